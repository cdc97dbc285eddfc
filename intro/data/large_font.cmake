# The large-letter font of the title and the credits (made by tools/large_font).
qvn_embed_binary(TARGET intro_data SYMBOL large_font_data FILE ${CMAKE_CURRENT_LIST_DIR}/large_font.bin)
target_sources(intro_data PRIVATE ${CMAKE_CURRENT_LIST_DIR}/large_font.cpp)
