# The credits scroller's text and wave table (made by tools/credits).
qvn_embed_binary(TARGET intro_data SYMBOL credits_text_data
                 FILE ${CMAKE_CURRENT_LIST_DIR}/credits_text.bin)
qvn_embed_binary(TARGET intro_data SYMBOL wave_table_data FILE ${CMAKE_CURRENT_LIST_DIR}/wave_table.bin)
target_sources(intro_data PRIVATE ${CMAKE_CURRENT_LIST_DIR}/credits_data.cpp)
