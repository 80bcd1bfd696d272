cmake_policy(VERSION 3.25)
# Runs COMMAND (through EMULATOR when set) and checks its exit code and that
# its output (stdout and stderr) matches EXPECTED_OUTPUT.
execute_process(COMMAND ${EMULATOR} ${COMMAND}
    RESULT_VARIABLE exit_code
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
set(output "${out}${err}")
if(NOT exit_code STREQUAL EXPECTED_EXIT)
    message(FATAL_ERROR "exit code ${exit_code}, expected ${EXPECTED_EXIT}; output:\n${output}")
endif()
if(NOT output MATCHES "${EXPECTED_OUTPUT}")
    message(FATAL_ERROR "output does not match '${EXPECTED_OUTPUT}':\n${output}")
endif()
