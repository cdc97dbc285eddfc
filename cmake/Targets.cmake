# How the project declares its targets.
#
# Headers are included by their path from the project root
# ("intro/music/sequencer.h"), but no target has the root on its include path:
# each library publishes only its own folder, under an include tree of its own
# in the build, so a target sees the headers of exactly the libraries it links
# and a missing link is a build error.

# qvn_headers_of(OUT lib...): the include folders of the libraries given and
# of every library of ours they link, for code that uses their headers
# without linking them (a module resolves their symbols in the program).
function(qvn_headers_of out)
  set(folders)
  set(pending ${ARGN})
  set(seen)
  while(pending)
    list(POP_FRONT pending library)
    if(NOT TARGET ${library} OR library IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${library})
    get_target_property(library_folders ${library} INTERFACE_INCLUDE_DIRECTORIES)
    if(library_folders)
      list(APPEND folders ${library_folders})
    endif()
    get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# qvn_library(NAME [SOURCES file...] [LINKS lib...] [PRIVATE_LINKS lib...]
#             [HEADERS_OF lib...] [MODULE_CODE])
# The library of the current source folder: the SOURCES given, or else every
# .cpp of the folder (a folder of headers only makes an interface library).
# LINKS are public dependencies, PRIVATE_LINKS private ones; HEADERS_OF are
# libraries whose headers it uses but whose code it leaves to the program
# (see qvn_module). MODULE_CODE builds it position-independent, for a module.
function(qvn_library name)
  cmake_parse_arguments(ARG "MODULE_CODE" "" "SOURCES;LINKS;PRIVATE_LINKS;HEADERS_OF" ${ARGN})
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
    if(ARG_HEADERS_OF)
      qvn_headers_of(header_folders ${ARG_HEADERS_OF})
      target_include_directories(${name} PUBLIC ${header_folders})
    endif()
    if(ARG_MODULE_CODE)
      set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS} qvn_options)
  endif()
endfunction()

# Where the program's modules are, relative to the folder of the program, in
# the build as installed: a private folder, below lib/quorvane so that the
# package does not take them for libraries of the system's (no ldconfig).
set(QVN_MODULE_FOLDER lib/quorvane/modules)
set(QVN_MODULE_PATH_FROM_PROGRAM ../${QVN_MODULE_FOLDER})

# qvn_module(NAME LIBRARY lib ENTRY file.cpp [HEADERS_OF lib...]): the module
# NAME.so, loaded by the program when it needs it (frontend/cli/modules.h):
# the library `lib` whole (a MODULE_CODE library that takes the program's
# code by HEADERS_OF) and its entry point, which uses the headers of the
# HEADERS_OF libraries. The libraries of ours that it uses stay in the
# program, which exports their symbols to it.
function(qvn_module name)
  cmake_parse_arguments(ARG "" "LIBRARY;ENTRY" "HEADERS_OF" ${ARGN})
  add_library(${name} MODULE ${ARG_ENTRY})
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_LIBRARY}>" qvn_options)
  qvn_headers_of(header_folders ${ARG_HEADERS_OF})
  target_include_directories(${name} PRIVATE ${header_folders})
  target_compile_definitions(${name} PRIVATE QVN_VERSION="${PROJECT_VERSION}")
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY
                        ${CMAKE_BINARY_DIR}/${QVN_MODULE_FOLDER})
  install(TARGETS ${name} LIBRARY DESTINATION ${QVN_MODULE_FOLDER})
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
