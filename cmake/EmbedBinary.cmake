# qvn_embed_binary(TARGET target SYMBOL name FILE path)
# Compiles the bytes of a committed data file into `target` as
#   extern const std::array<uint8_t, N> name;   (namespace intro_data)
# declared in a generated header <embedded/name.h>.
set(QVN_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_binary_script.cmake)
function(qvn_embed_binary)
  cmake_parse_arguments(ARG "" "TARGET;SYMBOL;FILE;NAMESPACE" "" ${ARGN})
  if(NOT ARG_NAMESPACE)
    set(ARG_NAMESPACE intro_data)
  endif()
  set(out_dir ${CMAKE_BINARY_DIR}/embedded)
  set(source ${out_dir}/${ARG_SYMBOL}.cpp)
  set(header ${out_dir}/embedded/${ARG_SYMBOL}.h)
  add_custom_command(
    OUTPUT ${source} ${header}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${ARG_FILE} -DSOURCE=${source} -DHEADER=${header}
            -DSYMBOL=${ARG_SYMBOL} -DNAMESPACE=${ARG_NAMESPACE} -P ${QVN_EMBED_SCRIPT}
    DEPENDS ${ARG_FILE} ${QVN_EMBED_SCRIPT}
    COMMENT "Embedding ${ARG_FILE}")
  target_sources(${ARG_TARGET} PRIVATE ${source} ${header})
  target_include_directories(${ARG_TARGET} PUBLIC ${out_dir})
endfunction()
