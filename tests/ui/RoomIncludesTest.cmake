# Runs the rooms' include check (CHECK) on one small file per case, in WORK, and fails unless
# each case passes or fails as its row says. A row: name, room, the rooms it uses (comma
# separated), the include line, and whether the check lets it through.
cmake_minimum_required(VERSION 3.25)

set(cases
  "own room|panel|widgets|#include \"ui/panel/MeterBar.h\"|pass"
  "same folder|panel|widgets|#include \"MeterBar.h\"|pass"
  "a room it uses|panel|widgets|#include \"ui/widgets/PanelStyle.h\"|pass"
  "one of several it uses|window|widgets,scope,panel|#include \"ui/scope/ScopeArea.h\"|pass"
  "another subsystem|scope|widgets|#include \"session/RadioController.h\"|pass"
  "a library header|widgets||#include <QWidget>|pass"
  "a room it does not use|panel|widgets|#include \"ui/scope/ScopeArea.h\"|fail"
  "widgets reaching up|widgets||#include \"ui/panel/MeterBar.h\"|fail"
  "a room named like one it uses|panel|widgets|#include \"ui/widgetsextra/Thing.h\"|fail"
  "the top of ui|window|widgets|#include \"ui/ApplicationShutdown.h\"|fail"
  "a climb out of the folder|scope|widgets|#include \"../panel/MeterBar.h\"|fail"
  "a climb inside a path|scope|widgets|#include \"ui/widgets/../panel/MeterBar.h\"|fail"
  "angle brackets|scope|widgets|#include <ui/panel/MeterBar.h>|fail"
  "spaces after the hash|scope|widgets|#  include \"ui/panel/MeterBar.h\"|fail"
  "indented|scope|widgets|  #include \"ui/panel/MeterBar.h\"|fail"
)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(mismatches "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 room)
  list(GET fields 2 uses)
  list(GET fields 3 line)
  list(GET fields 4 expected)
  string(REPLACE "," ";" uses "${uses}")
  math(EXPR index "${index} + 1")
  # An allowed include beside the case's, so that the check reads past the first line.
  set(source ${WORK}/case${index}.cpp)
  set(other ${WORK}/case${index}.h)
  file(WRITE ${source} "#include \"case${index}.h\"\n\n${line}\n\nint f() { return 0; }\n")
  file(WRITE ${other} "#pragma once\n#include <string>\n")
  set(stamp ${WORK}/case${index}.stamp)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOM=${room} "-DUSES=${uses}" "-DFILES=${other};${source}"
      -DSTAMP=${stamp} -P ${CHECK}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0)
    set(outcome pass)
  else()
    set(outcome fail)
  endif()
  if(NOT outcome STREQUAL expected)
    string(APPEND mismatches "\n  ${name}: ${line} should ${expected} in ${room}, did ${outcome}:"
      " ${output}")
  elseif(outcome STREQUAL pass AND NOT EXISTS ${stamp})
    string(APPEND mismatches "\n  ${name}: passed without writing its stamp")
  elseif(outcome STREQUAL fail AND (EXISTS ${stamp} OR NOT output MATCHES "case${index}\\.cpp"))
    string(APPEND mismatches "\n  ${name}: failed without naming the file, or wrote its stamp")
  endif()
endforeach()
if(mismatches)
  message(FATAL_ERROR "The include check got these wrong:${mismatches}")
endif()
