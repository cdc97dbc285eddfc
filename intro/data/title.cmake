# The title's stars and text screens (made by tools/title).
qvn_embed_binary(TARGET intro_data SYMBOL title_stars_data FILE ${CMAKE_CURRENT_LIST_DIR}/title_stars.bin)
qvn_embed_binary(TARGET intro_data SYMBOL title_text_data FILE ${CMAKE_CURRENT_LIST_DIR}/title_text.bin)
target_sources(intro_data PRIVATE ${CMAKE_CURRENT_LIST_DIR}/title_data.cpp)
