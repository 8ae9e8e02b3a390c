# The shader compile step as tarven_shader runs it (glslang_quiet.cmake): a shader that
# compiles prints nothing, a broken one fails with glslang's errors, and neither shows
# glslang's note on --source-entrypoint.
#   cmake -DGLSLANG=<glslangValidator> -DQUIET=<glslang_quiet.cmake> -DINCLUDE=<app-framework/shaders>
#         -DSHADERS=<this folder> -DOUT=<scratch folder> -P glslang_quiet_test.cmake
file(MAKE_DIRECTORY ${OUT})
function(compile name status_var log_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -P ${QUIET} -- ${GLSLANG} -V --target-env vulkan1.3 --quiet -S frag -e fragment
            --source-entrypoint fragment -I${INCLUDE} -o ${OUT}/${name}.spv ${SHADERS}/${name}.frag
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(${status_var} ${status} PARENT_SCOPE)
  set(${log_var} "${log}" PARENT_SCOPE)
endfunction()

compile(includes_framework status log)
if(NOT status EQUAL 0 OR NOT log STREQUAL "" OR NOT EXISTS ${OUT}/includes_framework.spv)
  message(FATAL_ERROR "a shader that compiles: status ${status}, printed:\n${log}")
endif()

compile(broken status log)
if(status EQUAL 0)
  message(FATAL_ERROR "a broken shader compiled")
endif()
if(NOT log MATCHES "undeclared_color' : undeclared identifier")
  message(FATAL_ERROR "glslang's error is missing from:\n${log}")
endif()
if(log MATCHES "Source entry point")
  message(FATAL_ERROR "the entry-point note is still printed:\n${log}")
endif()
