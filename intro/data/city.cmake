# The city's scene and flight path (made by tools/city).
qvn_embed_binary(TARGET intro_data SYMBOL city_scene_data FILE ${CMAKE_CURRENT_LIST_DIR}/city_scene.bin)
qvn_embed_binary(TARGET intro_data SYMBOL city_path_data FILE ${CMAKE_CURRENT_LIST_DIR}/city_path.bin)
target_sources(intro_data PRIVATE ${CMAKE_CURRENT_LIST_DIR}/city_data.cpp)
