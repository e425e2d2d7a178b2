# Runs the probe's cases (GroupProbe_test.cpp) grouped, as ctest runs every
# test program's, in a ctest of their own, and holds each case to what that
# ctest says of it: the crashes fail under their own names and the cases
# after them still run, the skips are skipped, the failure fails with its
# output, and the group itself passes. Then one case asked for by name runs
# with its group, alone. Each run with two orders of the cases.
# Given: CTEST, GROUPS_FILE (the probe's registering file), WORK.

set(problems "")
function(expect_line out pattern what)
  if(NOT out MATCHES "${pattern}")
    set(problems "${problems}\n  ${what}" PARENT_SCOPE)
  endif()
endfunction()

foreach(seed 1 2)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  file(WRITE "${WORK}/CTestTestfile.cmake" "include([==[${GROUPS_FILE}]==])\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env GTEST_RANDOM_SEED=${seed}
      "${CTEST}" --test-dir "${WORK}" --output-on-failure
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  message("--- seed ${seed} ---\n${out}")
  if(rc EQUAL 0)
    set(problems "${problems}\n  seed ${seed}: ctest passed a run with failed cases")
  endif()
  set(dots " \\.+ *")
  expect_line("${out}" "GroupProbe${dots}Passed" "seed ${seed}: the group's own test did not pass")
  expect_line("${out}" "GroupProbeSkipped${dots}Passed" "seed ${seed}: the skipped group's own test did not pass")
  # The group passed, so its output is only in ctest's log.
  file(READ "${WORK}/Testing/Temporary/LastTest.log" log)
  expect_line("${log}" "cases run shuffled with seed ${seed};" "seed ${seed}: the seed was not printed")
  expect_line("${log}" "Randomizing tests' orders with a seed of ${seed} " "seed ${seed}: the cases did not run in the seed's order")
  foreach(passing Passes PassesToo PassesAsWell)
    expect_line("${out}" "GroupProbe\\.${passing}${dots}Passed" "seed ${seed}: ${passing} was not told passed")
  endforeach()
  foreach(skipping GroupProbe.Skips GroupProbeSkipped.SkipsOne GroupProbeSkipped.SkipsTwo)
    string(REPLACE "." "\\." pattern "${skipping}")
    expect_line("${out}" "${pattern}${dots}\\*+Skipped" "seed ${seed}: ${skipping} was not told skipped")
  endforeach()
  foreach(failing Aborts FailsAnExpectation WritesThroughABadPointer EndsItsProcessWithZero)
    expect_line("${out}" "GroupProbe\\.${failing}${dots}\\*+Failed" "seed ${seed}: ${failing} was not told failed")
  endforeach()
  expect_line("${out}" "crashed: its process killed by signal 6" "seed ${seed}: the abort was not told as one")
  expect_line("${out}" "AddressSanitizer: SEGV|crashed: its process killed by signal 11"
    "seed ${seed}: the bad pointer's crash was not shown")
  expect_line("${out}" "crashed: its process exited with code 0" "seed ${seed}: the early end was not told")
  expect_line("${out}" "the probe's own failure" "seed ${seed}: the failure's output was not shown")
  expect_line("${out}" "tests passed, 4 tests failed out of 12" "seed ${seed}: the summary's count is wrong")
endforeach()

# One case by name: it runs with its group (its fixture), and it alone is told.
execute_process(
  COMMAND "${CTEST}" --test-dir "${WORK}" -R "^GroupProbe\\.Skips$"
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
message("--- one case ---\n${out}")
expect_line("${out}" "GroupProbe\\.Skips \\.+ *\\*+Skipped" "one case: GroupProbe.Skips was not run and told skipped")
expect_line("${out}" "out of 2\n" "one case: more than the case and its group ran")
if(NOT rc EQUAL 0)
  set(problems "${problems}\n  one case: ctest failed asking for a skipped case")
endif()

if(problems)
  message(FATAL_ERROR "The grouped cases were not told as what they did:${problems}")
endif()
