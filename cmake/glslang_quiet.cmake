# cmake -P glslang_quiet.cmake -- <glslangValidator> <arguments>...
# (after --, cmake leaves -D arguments alone)
#
# Runs glslangValidator and passes on what it prints, but for the note
# `ERROR: Source entry point must be "main"`: glslang prints it for every shader compiled
# with --source-entrypoint, and the compile goes on and succeeds, so left in a build log
# it looks like a failure each time. Everything else it prints (its real errors and
# warnings) is passed on, and the script fails with glslang's exit status.
# The command is everything after the "--" that follows this script's path.
set(command)
set(first -1)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(first EQUAL -1 AND "${CMAKE_ARGV${i}}" STREQUAL "--")
    math(EXPR first "${i} + 1")
  endif()
endforeach()
foreach(i RANGE ${first} ${last})
  list(APPEND command "${CMAKE_ARGV${i}}")
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
string(REPLACE "ERROR: Source entry point must be \"main\"\n" "" log "${log}")
string(REGEX REPLACE "^\n+" "" log "${log}")
string(REGEX REPLACE "\n+$" "" log "${log}")
if(NOT log STREQUAL "")
  message(NOTICE "${log}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "glslangValidator failed (${status})")
endif()
