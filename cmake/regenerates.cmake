# Runs a generator tool into OUTPUT and fails unless the result equals the
# committed file COMMITTED byte for byte. Extra tool arguments in ARGS (a
# semicolon list) go before OUTPUT.
execute_process(COMMAND ${TOOL} ${ARGS} ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed with ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${OUTPUT} differs from the committed ${COMMITTED}: regenerate and commit it")
endif()
