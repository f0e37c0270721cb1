# Replays two stored rides alone and then in one process, one after the other, every tick
# printed, and fails unless the group printed each ride's own output byte for byte.
#   cmake -DHARNESS=<harness> -DLEVELS=<built levels folder> -DRIDES=<stored rides folder>
#         -P CompareGrouped.cmake
# The first ride is ridden in three checkpoint modes, so the second one starts after three
# games came and went in the process.
set(rides easy_04 medium_01)
set(grouped "")
set(expected "")
foreach(ride ${rides})
  file(STRINGS ${RIDES}/${ride}.keys check REGEX "^# check: " LIMIT_COUNT 1)
  string(REGEX REPLACE "^# check: " "" check "${check}")
  separate_arguments(check UNIX_COMMAND "${check}")
  set(args ${LEVELS}/${ride}.dat --script ${RIDES}/${ride}.keys ${check} --every)
  execute_process(COMMAND ${HARNESS} ${args} OUTPUT_VARIABLE alone RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ride} alone failed (${rc})")
  endif()
  string(APPEND expected "ride ${ride}\n${alone}")
  if(grouped)
    list(APPEND grouped --next)
  endif()
  list(APPEND grouped ${args})
endforeach()
execute_process(COMMAND ${HARNESS} ${grouped} OUTPUT_VARIABLE together RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the group failed (${rc})")
endif()
if(NOT together STREQUAL expected)
  message(FATAL_ERROR "grouped rides differ from the rides alone:\n--- alone\n${expected}\n--- grouped\n${together}")
endif()
string(REGEX MATCHALL "digest [0-9a-f]+" digests "${together}")
message(STATUS "${digests}")
