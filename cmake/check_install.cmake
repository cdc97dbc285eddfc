# Installs the build into PREFIX and checks that the programs and their
# manual pages land where a user finds them (the test install_layout).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed with ${result}")
endif()
foreach(file bin/intro bin/appgen share/man/man1/intro.1 share/man/man1/appgen.1)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${PREFIX}/${file} was not installed")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/intro --version OUTPUT_VARIABLE version RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT version MATCHES "^intro ")
  message(FATAL_ERROR "the installed intro does not run: ${result} ${version}")
endif()
file(REMOVE_RECURSE ${PREFIX})
