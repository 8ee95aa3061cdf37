# The units below the forms stay usable without widgets: none of them includes the banner,
# the message boxes, the main window, a form or dialog header, or a generated form class.
# Run as: cmake -DSOURCE_DIR=<src> -P checklayering.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

file(GLOB_RECURSE data_units RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/ZufsClientLib/*.h ${SOURCE_DIR}/ZufsClientLib/*.cpp ${SOURCE_DIR}/ZufsClientLib/*.c
  ${SOURCE_DIR}/record/*.h ${SOURCE_DIR}/record/*.cpp
  ${SOURCE_DIR}/eval/*.h ${SOURCE_DIR}/eval/*.cpp
  ${SOURCE_DIR}/mrvl/*.h ${SOURCE_DIR}/mrvl/*.cpp
  ${SOURCE_DIR}/TabSer/*.h ${SOURCE_DIR}/TabSer/*.cpp)
# eval/, mrvl/ and TabSer/ also hold forms; only their other units count.
list(FILTER data_units EXCLUDE REGEX "/(form|dialog)[^/]*$")
foreach(unit db servercon serverprobe globals pictures codelists util utilveh dates)
  list(APPEND data_units ${unit}.h ${unit}.cpp)
endforeach()

set(forbidden "^(formsysmsg|prompt|mainwindow)\\.h$|^(form|dialog)[^/]*\\.h$|^ui_[^/]*\\.h$")
set(violations "")
foreach(unit ${data_units})
  file(STRINGS ${SOURCE_DIR}/${unit} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
    get_filename_component(name "${header}" NAME)
    if(name MATCHES "${forbidden}")
      string(APPEND violations "\n  ${unit}: ${header}")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Units below the forms include widget headers:${violations}")
endif()
list(LENGTH data_units count)
message(STATUS "${count} units below the forms include no widget header")
