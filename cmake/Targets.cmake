# How the project declares its targets.
#
# Headers are included by their path from the project root
# ("intro/music/sequencer.h"), but no target has the root on its include path:
# each library publishes only its own folder, under an include tree of its own
# in the build, so a target sees the headers of exactly the libraries it links
# and a missing link is a build error.

# qvn_library(NAME [SOURCES file...] [LINKS lib...] [PRIVATE_LINKS lib...])
# The library of the current source folder: the SOURCES given, or else every
# .cpp of the folder (a folder of headers only makes an interface library).
# LINKS are public dependencies, PRIVATE_LINKS private ones.
function(qvn_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(include_root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(link_parent ${include_root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS} qvn_options PRIVATE ${ARG_PRIVATE_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS} qvn_options)
  endif()
endfunction()

# qvn_test(NAME source... [LINKS lib...]): a GoogleTest executable registered
# with CTest, its cases discovered one by one so that ctest spreads them.
# Without QVN_TESTS the executable is still declared, so that what refers to
# it stays valid, but it is neither built by default nor registered.
function(qvn_test name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(NOT QVN_TESTS)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_UNPARSED_ARGUMENTS})
    return()
  endif()
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} qvn_options GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The parameters stay out of the names (NO_PRETTY_VALUES): a line of ctest
  # that names a test and its result fits a terminal.
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QVN_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                       DISCOVERY_TIMEOUT 60)
endfunction()

# qvn_folder_tests(NAME LINKS lib...): every tests/*_test.cpp of the current
# folder as the test executable NAME.
function(qvn_folder_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(sources)
    qvn_test(${name} ${sources} ${ARGN})
  endif()
endfunction()

# qvn_regenerates_test(NAME TOOL tool COMMITTED file [ARGS arg...]): runs the
# generator tool with ARGS and an output file of the committed file's name in
# the build, and fails unless the two files are equal byte for byte.
function(qvn_regenerates_test name)
  cmake_parse_arguments(ARG "" "TOOL;COMMITTED" "ARGS" ${ARGN})
  get_filename_component(output_name ${ARG_COMMITTED} NAME)
  string(REPLACE ";" "$<SEMICOLON>" tool_args "${ARG_ARGS}")
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:${ARG_TOOL}> "-DARGS=${tool_args}"
                   -DCOMMITTED=${ARG_COMMITTED} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${output_name}
                   -P ${PROJECT_SOURCE_DIR}/cmake/regenerates.cmake)
endfunction()

# A generator tool of ours (data generators, build helpers).
function(qvn_tool name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qvn_options)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()
