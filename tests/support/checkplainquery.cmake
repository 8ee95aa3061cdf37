# The plain query of the database objects (DbAccess, DataBase, DataBaseSer) cannot tell a failed
# read from no rows. It stays only where a failed read changes nothing the user sees, is asked or
# is stored, with a comment that starts "// plain query:" on the line above the statement.
# Every other read is an answeredQuery. The data layer itself (db.cpp, servercon.cpp) is not
# scanned.
# Run as: cmake -DSOURCE_DIR=<src> -P checkplainquery.cmake
cmake_policy(SET CMP0007 NEW)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

file(GLOB_RECURSE units RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(REMOVE_ITEM units db.cpp servercon.cpp)

# A call of a member query with arguments: dbAccess()->query(...), localDb()->query(...),
# db.query(...). A bare query(...) is a member of the caller's own class or QSqlQuery's
# constructor, never one of the database objects.
set(call "(\\.|->)[ \t]*query[ \t]*\\(")
set(call_without_arguments "(\\.|->)[ \t]*query[ \t]*\\([ \t]*\\)")
set(reason "^[ \t]*// plain query:")
# A line that ends a statement or a block, or opens one: the statement below it starts there.
set(statement_end "[;{}][ \t]*$|^[ \t]*$|^[ \t]*#|^[ \t]*//|^[ \t]*(public|private|protected)[ \t]*:")

set(offences "")
set(count 0)
foreach(unit ${units})
  file(READ ${SOURCE_DIR}/${unit} text)
  if(NOT text MATCHES "query")
    continue()
  endif()
  # One list item per line; the semicolons of the code must not split it.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\\" "<backslash>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(LENGTH lines line_count)
  set(index 0)
  foreach(line IN LISTS lines)
    math(EXPR index "${index} + 1")
    string(REPLACE "<semicolon>" ";" line "${line}")
    if(line MATCHES "^[ \t]*(//|/\\*|\\*( |/|$))" OR NOT line MATCHES "${call}"
       OR line MATCHES "${call_without_arguments}")
      continue()
    endif()
    math(EXPR count "${count} + 1")
    # Walk up over the lines of the same statement to the line above its start.
    set(above ${index})
    set(explained FALSE)
    while(above GREATER 1)
      math(EXPR above "${above} - 1")
      math(EXPR item "${above} - 1")
      list(GET lines ${item} previous)
      string(REPLACE "<semicolon>" ";" previous "${previous}")
      if(previous MATCHES "${reason}")
        set(explained TRUE)
        break()
      endif()
      if(previous MATCHES "^[ \t]*//")
        # A comment of more lines: its first line may be the reason.
        continue()
      endif()
      if(previous MATCHES "${statement_end}")
        break()
      endif()
    endwhile()
    if(NOT explained)
      string(APPEND offences "\n  ${unit}:${index}")
    endif()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "Plain queries without a \"// plain query:\" reason on the line above "
                      "(use answeredQuery, or say why a failed read changes nothing):${offences}")
endif()
message(STATUS "${count} plain queries, each with its reason")
