# Runs one QtTest program. It passes only when it exits with 0 after QtTest's totals line with
# no failure: a program that leaves before its last case (an exit(0) reached from the code
# under test) fails, and so does one that fails or crashes after the line.
# Run as: cmake -DTEST_PROGRAM=<program> -DTIMEOUT=<seconds> -P runqtest.cmake
if(NOT TEST_PROGRAM)
  message(FATAL_ERROR "TEST_PROGRAM is not set")
endif()
if(NOT TIMEOUT)
  set(TIMEOUT 290)
endif()
execute_process(COMMAND ${TEST_PROGRAM}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output ERROR_VARIABLE output
  ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE
  TIMEOUT ${TIMEOUT})
if(NOT result STREQUAL "0")
  message(FATAL_ERROR "${TEST_PROGRAM} ended with ${result}")
endif()
if(NOT output MATCHES "(^|\n)Totals: [0-9]+ passed, 0 failed")
  message(FATAL_ERROR "${TEST_PROGRAM} ended without QtTest's totals line: it stopped early")
endif()
