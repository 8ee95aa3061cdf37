# Every X server of the tests is started one way: tests/support/xvfbrun.sh runs the tst_x11*
# programs under an Xvfb of their own, with -noreset, so that a client that ends while the
# program starts (an xdotool search) cannot leave the server without clients to reset under the
# program. No test program starts an X server itself.
# Run as: cmake -DSOURCE_DIR=<tests> -P checkxservers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE units RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(offences "")
foreach(unit ${units})
  file(STRINGS ${SOURCE_DIR}/${unit} lines REGEX "\"X(vfb|org|ephyr)\"")
  if(lines)
    string(APPEND offences "  ${unit}\n")
  endif()
endforeach()
if(offences)
  message(FATAL_ERROR "Test programs that start an X server of their own (run them as tst_x11* "
                      "under tests/support/xvfbrun.sh):\n${offences}")
endif()
