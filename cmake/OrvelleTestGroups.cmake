# Run by ctest before it runs anything (a test folder's TEST_INCLUDE_FILES):
# lists the cases of one test program and registers them in groups, each
# group one process. Most cases take a fraction of a second, and a process
# of a sanitized program costs about as much to start (its libraries, the
# software GL driver) as the case itself, so the cases of a suite run
# together, at most ORVELLE_GROUP_CASES a process. The suites named in
# ALONE_SUITES start whole games, and a program given a COST has long cases:
# those run a case a process, each under its own name, so ctest spreads
# them over the cores.
#
# A group is a test named after its program and suite ("core_tests: PrefsTest",
# "game_app_tests: PlayerTest 2/3": ctest finds a fixture's group by its test
# name, and two programs may hold suites of one name)
# that runs its cases under a small runner (tests/common/GroupRunner.cpp,
# with the test entry's part in tests/common/TestMain.cpp): a case that
# crashes is told as such and the ones after it run in a new process. Each case is also a test of its own name
# ("PrefsTest.ReadsBack") that tells its verdict from what the group wrote:
# passed, failed (with its output), skipped, or crashed; the group is its
# fixture, so `ctest -R 'PrefsTest.ReadsBack'` runs the group and tells the
# case. The group's test fails only for a fault of its process outside any
# case (a leak found at its end).
#
# Set by the program's include file: PROGRAM, WORKDIR, LISTFILE,
# INCLUDER (that file), PROPERTIES (the properties of every test, written
# out as arguments), CASE_PROPERTIES (those of the tests that tell one
# case's verdict), WAITING_SUITES (a regular expression of the suites whose
# cases mostly wait on a game they run: one ctest slot each, where any
# other test takes CORE_SLOTS), REPORTER (cmake/OrvelleCaseVerdict.sh), RUNNER (the
# group runner program), ALONE (ON for one
# case a process), ALONE_PER (what ALONE becomes: that many cases a
# process), ALONE_SUITES (a regular expression of suite names) and
# GROUP_CASES.

if(NOT EXISTS "${LISTFILE}" OR NOT "${LISTFILE}" IS_NEWER_THAN "${PROGRAM}"
   OR NOT "${LISTFILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
   OR NOT "${LISTFILE}" IS_NEWER_THAN "${INCLUDER}")
  execute_process(
    COMMAND "${PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKDIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE listed
    ERROR_VARIABLE listed_errors
    RESULT_VARIABLE listed_rc)
  get_filename_component(name "${PROGRAM}" NAME)
  set(RESULTS "${WORKDIR}/case-results/${name}")
  set(text "")
  if(NOT listed_rc EQUAL 0)
    # The program could not even list its cases: one test that fails and
    # shows why (and the next run lists again).
    add_test("${name}_NOT_LISTED" "${PROGRAM}" --gtest_list_tests)
    set_tests_properties("${name}_NOT_LISTED" PROPERTIES WORKING_DIRECTORY "${WORKDIR}" TIMEOUT 60)
    return()
  endif()

  # "Suite." lines, then "  Case" lines (with "  # GetParam() = ..." after
  # a parameterized one).
  set(suites "")
  string(REGEX REPLACE "  #[^\n]*" "" listed "${listed}")
  string(REPLACE ";" "\\;" listed "${listed}")
  string(REPLACE "\n" ";" lines "${listed}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      string(MAKE_C_IDENTIFIER "${suite}" key)
      set(cases_${key} "")
    elseif(line MATCHES "^  ([^ #]+)")
      string(MAKE_C_IDENTIFIER "${suite}" key)
      list(APPEND cases_${key} "${suite}.${CMAKE_MATCH_1}")
    endif()
  endforeach()

  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(cases "${cases_${key}}")
    list(LENGTH cases count)
    if(count EQUAL 0)
      continue()
    endif()
    set(alone "${ALONE}")
    if(NOT ALONE_SUITES STREQUAL "" AND suite MATCHES "^(${ALONE_SUITES})$")
      set(alone ON)
    endif()
    set(slots "${CORE_SLOTS}")
    if(NOT WAITING_SUITES STREQUAL "" AND suite MATCHES "^(${WAITING_SUITES})$")
      set(slots 1)
    endif()
    if(alone AND ALONE_PER GREATER 1)
      # Long cases, a few a process: grouped like any suite, and the group
      # keeps the program's cost, so it starts early.
      set(alone OFF)
      set(per ${ALONE_PER})
    elseif(alone)
      set(per 1)
    else()
      set(per ${GROUP_CASES})
    endif()
    # Groups of nearly equal size, none over per.
    math(EXPR groups "(${count} + ${per} - 1) / ${per}")
    math(EXPR size "(${count} + ${groups} - 1) / ${groups}")
    set(index 0)
    set(group 1)
    while(index LESS count)
      math(EXPR last "${index} + ${size} - 1")
      if(last GREATER_EQUAL count)
        math(EXPR last "${count} - 1")
      endif()
      set(filter "")
      foreach(i RANGE ${index} ${last})
        list(GET cases ${i} c)
        if(filter STREQUAL "")
          set(filter "${c}")
        else()
          string(APPEND filter ":${c}")
        endif()
      endforeach()
      if(alone)
        set(test "${filter}")
      elseif(groups EQUAL 1)
        set(test "${name}: ${suite}")
      else()
        set(test "${name}: ${suite} ${group}/${groups}")
      endif()
      if(alone)
        string(APPEND text "add_test([==[${test}]==] \"${PROGRAM}\" [==[--gtest_filter=${filter}]==])\n")
        string(APPEND text "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\" PROCESSORS ${slots} ${PROPERTIES})\n")
        string(APPEND text "set_tests_properties([==[${test}]==] PROPERTIES SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
      else()
        # The group's process writes each case's output and verdict into
        # its folder (tests/common/TestMain.cpp); each case is then a test of
        # its own name that tells its verdict, after its group (a fixture
        # ctest runs first, also when only the case is asked for).
        string(MAKE_C_IDENTIFIER "${suite}_${group}" folder)
        set(folder "${RESULTS}/${folder}")
        set(fixture "${test}")
        string(APPEND text "add_test([==[${test}]==] \"${RUNNER}\" [==[${folder}]==] \"${PROGRAM}\" [==[--gtest_filter=${filter}]==])\n")
        string(APPEND text "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\" PROCESSORS ${slots} ${PROPERTIES} FIXTURES_SETUP [==[${fixture}]==])\n")
        foreach(i RANGE ${index} ${last})
          list(GET cases ${i} c)
          string(REPLACE "%" "%25" file "${c}")
          string(REPLACE "/" "%2F" file "${file}")
          string(APPEND text "add_test([==[${c}]==] /bin/sh \"${REPORTER}\" [==[${folder}/${file}]==])\n")
          string(APPEND text "set_tests_properties([==[${c}]==] PROPERTIES FIXTURES_REQUIRED [==[${fixture}]==] SKIP_RETURN_CODE 77 TIMEOUT 60 ${CASE_PROPERTIES})\n")
        endforeach()
      endif()
      math(EXPR index "${last} + 1")
      math(EXPR group "${group} + 1")
    endwhile()
  endforeach()
  file(WRITE "${LISTFILE}" "${text}")
endif()
include("${LISTFILE}")
