# Runs the harness twice on the same level, script and seed, every tick printed, and fails
# unless the two outputs are the same byte for byte.
#   cmake -DHARNESS=<harness> -DSCRIPT=<keys file> -P CompareRuns.cmake
foreach(run 1 2)
  execute_process(COMMAND ${HARNESS} generated:props300 --no-resources --script ${SCRIPT} --seed 7 --every
                  OUTPUT_VARIABLE out${run} RESULT_VARIABLE rc${run})
  if(NOT rc${run} EQUAL 0)
    message(FATAL_ERROR "harness run ${run} failed (${rc${run}})")
  endif()
endforeach()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "two runs differ:\n--- first\n${out1}\n--- second\n${out2}")
endif()
string(REGEX MATCH "final [^\n]*" final "${out1}")
string(REGEX MATCH "digest [0-9a-f]+" digest "${out1}")
message(STATUS "${final}; ${digest}")
