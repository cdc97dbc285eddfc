# The Sound Blaster mixer's volume table (65 x 256 bytes), made by
# tools/sb_volume; its accessor lives with the mixer in intro/music.
qvn_embed_binary(TARGET intro_data SYMBOL sb_volume_table_data
                 FILE ${CMAKE_CURRENT_LIST_DIR}/sb_volume_table.bin)
