# The maze's two wall pictures, its layout and its flight script (made by
# tools/maze).
foreach(maze_file maze_picture1 maze_picture2 maze_layout maze_script)
  qvn_embed_binary(TARGET intro_data SYMBOL ${maze_file}_data FILE ${CMAKE_CURRENT_LIST_DIR}/${maze_file}.bin)
endforeach()
target_sources(intro_data PRIVATE ${CMAKE_CURRENT_LIST_DIR}/maze_data.cpp)
