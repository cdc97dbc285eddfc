# Compiler settings every target of the project takes.
add_library(qvn_options INTERFACE)
target_compile_options(qvn_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                            -Wno-sign-conversion)
if(QVN_WERROR)
  target_compile_options(qvn_options INTERFACE -Werror)
endif()
target_include_directories(qvn_options INTERFACE ${PROJECT_SOURCE_DIR})
if(QVN_SANITIZE)
  target_compile_options(qvn_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                              -fno-omit-frame-pointer)
  target_link_options(qvn_options INTERFACE -fsanitize=address,undefined)
endif()

# A GoogleTest executable registered with CTest.
function(qvn_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qvn_options GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                       PROPERTIES ENVIRONMENT "QVN_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                       DISCOVERY_TIMEOUT 60)
endfunction()

# A generator tool of ours (data generators, build helpers).
function(qvn_tool name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qvn_options)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()

# qvn_directory_library(LIBRARY TESTS LINKS...): every .cpp of the current
# source directory makes the static library LIBRARY (linking LINKS publicly),
# and every tests/*_test.cpp the test executable TESTS.
function(qvn_directory_library library tests)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${library} STATIC ${sources})
  target_link_libraries(${library} PUBLIC ${ARGN} qvn_options)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(test_sources)
    qvn_test(${tests} ${test_sources})
    target_link_libraries(${tests} PRIVATE ${library})
  endif()
endfunction()
