# Run by ctest before it runs anything (a test folder's TEST_INCLUDE_FILES):
# lists the cases of one test program and registers them in groups, each
# group one process. Most cases take a fraction of a second, and a process
# of a sanitized program costs about as much to start (its libraries, the
# software GL driver) as the case itself, so the cases of a suite run
# together, at most ORVELLE_GROUP_CASES a process. The suites named in
# ALONE_SUITES start whole games, and a program given a COST has long cases:
# those run a case a process, each under its own name, so ctest spreads
# them over the cores. What a group runs is named in its filter; a case's
# own failure shows in the group's output.
#
# Set by the program's include file: PROGRAM, WORKDIR, LISTFILE,
# INCLUDER (that file), PROPERTIES (the properties of every test, written
# out as arguments), ALONE (ON for one case a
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
    if(alone)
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
        set(test "${suite}")
      else()
        set(test "${suite} ${group}/${groups}")
      endif()
      string(APPEND text "add_test([==[${test}]==] \"${PROGRAM}\" [==[--gtest_filter=${filter}]==])\n")
      string(APPEND text "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\" ${PROPERTIES})\n")
      if(alone)
        string(APPEND text "set_tests_properties([==[${test}]==] PROPERTIES SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
      endif()
      math(EXPR index "${last} + 1")
      math(EXPR group "${group} + 1")
    endwhile()
  endforeach()
  file(WRITE "${LISTFILE}" "${text}")
endif()
include("${LISTFILE}")
