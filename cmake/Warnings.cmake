# Compiler settings every target of the project takes.
add_library(qvn_options INTERFACE)
target_compile_options(qvn_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                            -Wno-sign-conversion -Wmissing-declarations)
if(QVN_WERROR)
  target_compile_options(qvn_options INTERFACE -Werror)
endif()
if(QVN_SANITIZE OR QVN_FUZZ)
  target_compile_options(qvn_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                              -fno-omit-frame-pointer)
  target_link_options(qvn_options INTERFACE -fsanitize=address,undefined)
endif()
if(QVN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QVN_FUZZ needs clang (CXX=clang++)")
  endif()
  # Coverage for libFuzzer in every library; the fuzzers link libFuzzer itself.
  target_compile_options(qvn_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
