# Helpers shared by every subsystem's CMakeLists.
#
# The layers: every library sits in one layer of the table orvelle_layers
# sets, lowest first. A library may declare DEPS on libraries of its own layer
# or of lower ones, never of a higher one, and the DEPS within one layer may
# not form a cycle; configure stops with a plain message otherwise. A lower
# library reaches a higher one only through an interface it declares itself
# and the game's wiring installs. The same table, written to
# ORVELLE_LAYER_TABLE, lets the include check (cmake/CheckIncludes.cmake) hold
# every #include "x/..." under src/ to the same order.
set(ORVELLE_LAYER_TABLE "${CMAKE_BINARY_DIR}/OrvelleLayers.cmake")

# orvelle_layers(LAYER ...)
#   The layer table, lowest layer first. Called once, before any library.
function(orvelle_layers)
  set_property(GLOBAL PROPERTY ORVELLE_LAYERS ${ARGN})
  # The DEPS are checked once every library (of src/, tests, tools) exists.
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _orvelle_check_layers)
endfunction()

# orvelle_library(NAME LAYER LAYER [SOURCES ...] [EXCLUDE REGEX ...]
#                 [DEPS ...] [RESET FUNCTION])
#   One static library per subsystem, made of every .cpp/.c file under the
#   current folder (recursively; SOURCES lists them instead, EXCLUDE drops
#   the matching ones), in layer LAYER. The folder, less the folders of
#   other libraries and programs inside it, is the library's for the include
#   check. RESET names the library's function that puts its globals back for
#   tests; the test entry calls it before each test.
# The standard headers nearly every file of src/ includes are compiled once a
# library: parsing them was a fifth of a file's compile time under the
# sanitizers. The files still include what they use.
option(ORVELLE_PCH "Precompile the common standard headers of each library" ON)
set(ORVELLE_PCH_HEADERS <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <functional> <map> <memory> <mutex> <set> <string>
  <string_view> <unordered_map> <utility> <vector>)
function(_orvelle_precompile target)
  if(ORVELLE_PCH)
    foreach(header ${ORVELLE_PCH_HEADERS})
      target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
  endif()
endfunction()

function(orvelle_library name)
  cmake_parse_arguments(ARG "" "RESET;LAYER" "SOURCES;DEPS;EXCLUDE" ${ARGN})
  get_property(layers GLOBAL PROPERTY ORVELLE_LAYERS)
  list(JOIN layers " < " order)
  if(NOT ARG_LAYER)
    message(FATAL_ERROR "orvelle_library(${name}) names no LAYER; the layers: ${order}")
  endif()
  if(NOT ARG_LAYER IN_LIST layers)
    message(FATAL_ERROR "orvelle_library(${name}): the layer ${ARG_LAYER} is not in the layer table "
      "(orvelle_layers); the layers: ${order}")
  endif()
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  endif()
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER ARG_SOURCES EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT ARG_SOURCES)
    # A subsystem whose code has not arrived yet still gives a (empty) library.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${empty}" "// no sources yet\n")
    set(ARG_SOURCES "${empty}")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  _orvelle_precompile(${name})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_RESET)
    set_property(TARGET ${name} PROPERTY ORVELLE_RESET ${ARG_RESET})
  endif()
  set_property(TARGET ${name} PROPERTY ORVELLE_LAYER ${ARG_LAYER})
  set_property(TARGET ${name} PROPERTY ORVELLE_DEPS ${ARG_DEPS})
  _orvelle_own_folder(${name})
  orvelle_declare_library(${name})
endfunction()

# orvelle_program(NAME SOURCES ... DEPS ...)
#   A program of src/ (the game's entry, the developer's tools): above every
#   layer, written to the build folder's top.
function(orvelle_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  _orvelle_own_folder(${name})
endfunction()

# orvelle_declare_library(NAME)
#   Lists a subsystem library for the link check (tests/link_check), which
#   links all of it against only the dependencies it declares.
function(orvelle_declare_library name)
  set_property(GLOBAL APPEND PROPERTY ORVELLE_LIBRARIES ${name})
endfunction()

# Records the current folder (relative to src/) as the one target name's
# sources live in, for the include check.
function(_orvelle_own_folder name)
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(TARGET ${name} PROPERTY ORVELLE_FOLDER "${folder}")
  set_property(GLOBAL APPEND PROPERTY ORVELLE_FOLDER_OWNERS ${name})
endfunction()

# The declared DEPS of every library against the layer table (see the top of
# this file); writes the table for the include check when they hold.
function(_orvelle_check_layers)
  get_property(layers GLOBAL PROPERTY ORVELLE_LAYERS)
  get_property(libs GLOBAL PROPERTY ORVELLE_LIBRARIES)
  set(problems "")
  foreach(lib ${libs})
    get_target_property(layer ${lib} ORVELLE_LAYER)
    list(FIND layers ${layer} rank)
    set(rank_${lib} ${rank})
    set(same_${lib} "")
    get_target_property(deps ${lib} ORVELLE_DEPS)
    foreach(dep ${deps})
      if(NOT dep IN_LIST libs)
        continue()  # a system library
      endif()
      get_target_property(dep_layer ${dep} ORVELLE_LAYER)
      list(FIND layers ${dep_layer} dep_rank)
      if(dep_rank GREATER rank)
        list(APPEND problems "${lib} (layer ${layer}) declares DEPS ${dep}, which sits in the higher layer ${dep_layer}.")
      elseif(dep_rank EQUAL rank)
        list(APPEND same_${lib} ${dep})
      endif()
    endforeach()
  endforeach()

  # Within a layer: peel off the libraries whose same-layer DEPS are all
  # peeled already; whatever stays is on a cycle or leads into one.
  set(left ${libs})
  set(progress TRUE)
  while(progress)
    set(progress FALSE)
    foreach(lib ${left})
      set(blocked FALSE)
      foreach(dep ${same_${lib}})
        if(dep IN_LIST left)
          set(blocked TRUE)
          break()
        endif()
      endforeach()
      if(NOT blocked)
        list(REMOVE_ITEM left ${lib})
        set(progress TRUE)
      endif()
    endforeach()
  endwhile()
  set(reported "")
  foreach(start ${left})
    if(start IN_LIST reported)
      continue()
    endif()
    # Follow DEPS that are still left until one comes round again.
    set(path ${start})
    set(at ${start})
    while(TRUE)
      foreach(dep ${same_${at}})
        if(dep IN_LIST left)
          set(at ${dep})
          break()
        endif()
      endforeach()
      list(FIND path ${at} seen)
      if(NOT seen EQUAL -1)
        break()
      endif()
      list(APPEND path ${at})
    endwhile()
    list(SUBLIST path ${seen} -1 cycle)
    list(APPEND reported ${cycle})
    list(APPEND cycle ${at})
    list(JOIN cycle " -> " text)
    get_target_property(layer ${at} ORVELLE_LAYER)
    list(APPEND problems "the DEPS within layer ${layer} form a cycle: ${text}.")
  endforeach()

  if(problems)
    list(JOIN problems "\n  " text)
    list(JOIN layers " < " order)
    message(FATAL_ERROR "Layer order broken:\n  ${text}\n"
      "A library may depend only on its own layer (without a cycle) or lower ones; the layers: "
      "${order}. A lower library reaches a higher one only through an "
      "interface it declares itself, installed by the game's wiring.")
  endif()
  _orvelle_write_layer_table("${layers}" "${libs}")
endfunction()

# The include check's table: for each library and program, its folder under
# src/, its layer's rank (programs above every layer) and the libraries it
# reaches through its DEPS.
function(_orvelle_write_layer_table layers libs)
  list(LENGTH layers top)
  get_property(owners GLOBAL PROPERTY ORVELLE_FOLDER_OWNERS)
  set(text "# Generated by _orvelle_check_layers: the layer table for cmake/CheckIncludes.cmake.\n")
  string(APPEND text "set(LAYERS \"${layers}\")\nset(OWNERS \"${owners}\")\n")
  foreach(owner ${owners})
    get_target_property(folder ${owner} ORVELLE_FOLDER)
    if(owner IN_LIST libs)
      get_target_property(layer ${owner} ORVELLE_LAYER)
      list(FIND layers ${layer} rank)
      get_target_property(deps ${owner} ORVELLE_DEPS)
    else()
      set(layer "(program)")
      set(rank ${top})
      get_target_property(deps ${owner} LINK_LIBRARIES)
    endif()
    # Everything reached through DEPS, for the same-layer includes.
    set(reach "")
    set(stack ${deps})
    list(LENGTH stack left)
    while(left GREATER 0)
      list(POP_FRONT stack dep)
      if(dep IN_LIST libs AND NOT dep IN_LIST reach)
        list(APPEND reach ${dep})
        get_target_property(more ${dep} ORVELLE_DEPS)
        if(more)
          list(APPEND stack ${more})
        endif()
      endif()
      list(LENGTH stack left)
    endwhile()
    string(APPEND text "set(FOLDER_${owner} \"${folder}\")\nset(LAYER_${owner} \"${layer}\")\n"
      "set(RANK_${owner} ${rank})\nset(REACH_${owner} \"${reach}\")\n")
  endforeach()
  file(CONFIGURE OUTPUT "${ORVELLE_LAYER_TABLE}" CONTENT "${text}" @ONLY)
endfunction()

# Include folders, GoogleTest and the data-folder definitions every test
# program and test support file is compiled with, and no warning let pass
# in them (see _orvelle_test_warnings).
function(_orvelle_test_settings target scope)
  _orvelle_test_warnings(${target})
  target_include_directories(${target} ${scope} "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${target} ${scope} GTest::gtest GTest::gmock Threads::Threads)
  target_compile_definitions(${target} ${scope}
    ORVELLE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    ORVELLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# A warning in a test source fails its build, with GCC (the compiler of the
# test preset and of CI); other compilers warn of other things, which stay
# warnings. Only the target's own sources: what it links keeps its flags.
function(_orvelle_test_warnings target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Werror>)
endfunction()

# The reset functions of target and every library it links, users before
# what they use (a library's reset may still call the ones below it).
function(_orvelle_collect_resets target out_var)
  set(seen "")
  set(order "")
  set(stack ${target})
  while(stack)
    list(POP_FRONT stack lib)
    if(NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(reset ${lib} ORVELLE_RESET)
    if(reset)
      list(APPEND order ${reset})
    endif()
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(deps)
      list(APPEND stack ${deps})
    endif()
  endwhile()
  set(${out_var} ${order} PARENT_SCOPE)
endfunction()

# One source per test folder defining ResetLinkedGlobals(), which the test
# entry calls: it resets the globals of every library the folder's tests link.
function(_orvelle_reset_source prefix libs out_var)
  set(resets "")
  foreach(lib ${libs})
    _orvelle_collect_resets(${lib} found)
    foreach(r ${found})
      if(NOT r IN_LIST resets)
        list(APPEND resets ${r})
      endif()
    endforeach()
  endforeach()
  set(text "// Generated by orvelle_tests: resets the globals of the libraries linked here.\n")
  foreach(r ${resets})
    string(APPEND text "void ${r}();\n")
  endforeach()
  string(APPEND text "void ResetLinkedGlobals()\n{\n")
  foreach(r ${resets})
    string(APPEND text "    ${r}();\n")
  endforeach()
  string(APPEND text "}\n")
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${prefix}_reset_globals.cpp")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}")
  set(${out_var} "${file}" PARENT_SCOPE)
endfunction()

# Links a test program at a fixed address. Every test case runs in a
# process of its own, and a position-independent program this size (with the
# sanitizers' tables) spent a third of each start applying its relocations.
function(_orvelle_fixed_address target)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

# A test program's files are compiled in batches, ORVELLE_TEST_BATCH files
# included into one source each, so the GoogleTest and game headers are
# parsed once a batch instead of once a file. A batch holds every folder's
# files today: the six folders of more than 16 files took 199 s of CPU as one
# source each and 263 s in batches of 16. The files of a batch share one
# translation unit: what a test file defines for itself goes in the unnamed
# namespace under a name that says which file it belongs to (or into the
# folder's support library or header when two files need the same helper);
# a clash is a compile error. CMake leaves a file with a definition of its
# own (set_property(SOURCE ... COMPILE_DEFINITIONS)) out of the batches, so
# such definitions are given to the whole program instead. Once a file is
# included rather than compiled itself, GCC warns of every fixture in the
# unnamed namespace (-Wsubobject-linkage), which it does not otherwise.
# The test files are compiled at -O0 in the Debug configurations: half the
# compile time of -O1 under the sanitizers. In the sanitized build they are
# also compiled without the undefined-behaviour checks (a quarter of what is
# left of their compile time); they keep AddressSanitizer, so a test's own
# misuse of memory (and the death tests that make one on purpose) is still
# caught. The code under test and the test support libraries keep the
# build's flags.
set(ORVELLE_TEST_FILE_FLAGS "")
if(ORVELLE_SANITIZE)
  set(ORVELLE_TEST_FILE_FLAGS -fno-sanitize=undefined)
endif()
set(ORVELLE_CORE_SLOTS 2 CACHE STRING "ctest slots a test that keeps a core busy takes (make test gives this many a core)")
set(ORVELLE_GROUP_CASES 12 CACHE STRING "Most cases of one suite run in one test process")
set(ORVELLE_TEST_BATCH 48 CACHE STRING "Test files compiled together as one source (0: each alone)")
function(_orvelle_test_compile target)
  if(ORVELLE_TEST_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${ORVELLE_TEST_BATCH})
    target_compile_options(${target} PRIVATE
      $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0> ${ORVELLE_TEST_FILE_FLAGS})
endfunction()

# orvelle_tests(LIBS ... [SUPPORT FOLDER ...] [ENV ...] [LABELS ...] [COST SECONDS [CASES_A_PROCESS N]]
#               [ALONE_SUITES SUITE ...] [WAITING_SUITES SUITE ...])
#   Every *_test.cpp in the current folder goes into the folder's one test
#   program, <prefix>_tests (tests/game/app gives game_app_tests), linked with
#   LIBS and GoogleTest; CTest runs its cases a suite a process (at most
#   ORVELLE_GROUP_CASES a process: cmake/OrvelleTestGroups.cmake), or a
#   case a process under the case's own name (Suite.Case) for the suites
#   ALONE_SUITES names and for every suite of a program with a COST. One program a folder
#   keeps the link steps few: the test files of a folder share one program's
#   namespace, so what a file defines for itself goes in an unnamed namespace.
#   The folder's support/*.cpp files make its test support library
#   (<prefix>_test_support, built once), which the program links, with the
#   support libraries of the test folders SUPPORT names (relative to tests/,
#   e.g. "graphics" or "game/app"), which are set up before this one. The
#   program's name is left in ORVELLE_TEST_PROGRAM for the folder's own
#   additions (a fixture it depends on, a definition one file needs). COST,
#   a case's usual run time in seconds, lets ctest start the long cases of a
#   fresh build folder first (it has no timings of its own yet), so they do
#   not run on alone at the end; its cases are long, so each is a process,
#   or CASES_A_PROCESS of them where a process's start and end (the
#   libraries, the leak check) are a fair part of a case.
#   WAITING_SUITES names the suites (regular expressions) whose cases spend
#   most of their time waiting on a game they run, which keeps a core busy
#   for half of it or less: ctest counts such a test as one slot and any
#   other as ORVELLE_CORE_SLOTS, and `make test` gives ctest that many slots
#   a core, so the waits of the game runs overlap without more busy tests
#   than cores.
#   UNLISTED builds the program but leaves its cases out of the folder's
#   tests (the file that registers them is left in ORVELLE_TEST_GROUPS_FILE:
#   tests/probe runs them in a ctest of their own).
function(orvelle_tests)
  cmake_parse_arguments(ARG "UNLISTED" "COST;CASES_A_PROCESS" "LIBS;SUPPORT;ENV;LABELS;ALONE_SUITES;WAITING_SUITES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" prefix "${rel}")
  file(GLOB support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp")
  set(support_libs "")
  foreach(folder ${ARG_SUPPORT})
    string(REPLACE "/" "_" lib "${folder}_test_support")
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "tests/${rel}: tests/${folder} has no test support library (yet)")
    endif()
    list(APPEND support_libs ${lib})
  endforeach()
  # The test entry is compiled once and linked into every program (an object
  # library, so nothing is dropped).
  if(NOT TARGET orvelle_test_main)
    add_library(orvelle_test_main OBJECT "${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp")
    target_link_libraries(orvelle_test_main PUBLIC GTest::gtest ${CMAKE_DL_LIBS})
    target_include_directories(orvelle_test_main PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(orvelle_test_main PRIVATE
      ORVELLE_ASAN_OPTIONS="${ORVELLE_TEST_ASAN_OPTIONS}")
    _orvelle_test_warnings(orvelle_test_main)
  endif()
  # Runs a group of cases for ctest (cmake/OrvelleTestGroups.cmake): plain,
  # so that it starts in a millisecond.
  if(NOT TARGET orvelle_group_runner)
    add_executable(orvelle_group_runner "${PROJECT_SOURCE_DIR}/tests/common/GroupRunner.cpp")
    target_include_directories(orvelle_group_runner PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(orvelle_group_runner PRIVATE -fno-sanitize=all)
    target_link_options(orvelle_group_runner PRIVATE -fno-sanitize=all)
    set_target_properties(orvelle_group_runner PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    _orvelle_test_warnings(orvelle_group_runner)
  endif()
  set(common orvelle_test_main)
  _orvelle_reset_source(${prefix} "${ARG_LIBS};${support_libs}" reset_source)
  add_library(${prefix}_test_reset OBJECT "${reset_source}")
  list(APPEND common ${prefix}_test_reset)
  if(support)
    add_library(${prefix}_test_support STATIC ${support})
    _orvelle_test_settings(${prefix}_test_support PUBLIC)
    target_link_libraries(${prefix}_test_support PUBLIC ${support_libs} ${ARG_LIBS})
    list(APPEND common ${prefix}_test_support)
  endif()
  list(APPEND common ${support_libs})
  set(exe "${prefix}_tests")
  set(ORVELLE_TEST_PROGRAM "${exe}" PARENT_SCOPE)
  if(NOT tests)
    return()
  endif()
  # For the own-names check (tests/own_names).
  set_property(GLOBAL APPEND PROPERTY ORVELLE_TEST_FOLDERS "${CMAKE_CURRENT_SOURCE_DIR}")
  add_executable(${exe} ${tests})
  add_dependencies(${exe} orvelle_group_runner)
  _orvelle_test_settings(${exe} PRIVATE)
  _orvelle_fixed_address(${exe})
  _orvelle_test_compile(${exe})
  target_link_libraries(${exe} PRIVATE ${common} ${ARG_LIBS})
  # Headless defaults are set by the test entry (tests/common/TestMain.cpp).
  # The cases are listed when ctest starts (cmake/OrvelleTestGroups.cmake)
  # and run a suite a process, or a case a process where they are long.
  set(props "TIMEOUT 300")
  if(ARG_ENV)
    string(REPLACE ";" "\\;" env "${ARG_ENV}")
    string(APPEND props " ENVIRONMENT [==[${env}]==]")
  endif()
  if(ARG_LABELS)
    string(APPEND props " LABELS [==[${ARG_LABELS}]==]")
  endif()
  set(alone OFF)
  if(ARG_COST)
    string(APPEND props " COST ${ARG_COST}")
    set(alone ON)
  endif()
  set(case_props "")
  if(ARG_LABELS)
    set(case_props "LABELS [==[${ARG_LABELS}]==]")
  endif()
  string(REPLACE ";" "|" alone_suites "${ARG_ALONE_SUITES}")
  string(REPLACE ";" "|" waiting_suites "${ARG_WAITING_SUITES}")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_groups.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(PROGRAM [==[$<TARGET_FILE:${exe}>]==])
set(WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(LISTFILE [==[${CMAKE_CURRENT_BINARY_DIR}/${exe}_groups_tests.cmake]==])
set(PROPERTIES [===[${props}]===])
set(CASE_PROPERTIES [===[${case_props}]===])
set(REPORTER [==[${PROJECT_SOURCE_DIR}/cmake/OrvelleCaseVerdict.sh]==])
set(RUNNER [==[$<TARGET_FILE:orvelle_group_runner>]==])
set(ALONE ${alone})
set(ALONE_PER [==[${ARG_CASES_A_PROCESS}]==])
set(ALONE_SUITES [==[${alone_suites}]==])
set(WAITING_SUITES [==[${waiting_suites}]==])
set(CORE_SLOTS ${ORVELLE_CORE_SLOTS})
set(GROUP_CASES ${ORVELLE_GROUP_CASES})
set(INCLUDER [==[${include_file}]==])
if(EXISTS \"\${PROGRAM}\")
  include([==[${PROJECT_SOURCE_DIR}/cmake/OrvelleTestGroups.cmake]==])
else()
  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)
endif()
")
  set(ORVELLE_TEST_GROUPS_FILE "${include_file}" PARENT_SCOPE)
  if(NOT ARG_UNLISTED)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  endif()
endfunction()

# AddressSanitizer options of every test program (the test entry, the
# replay entry) and of the game's runs under test: see
# tests/common/TestMain.cpp.
set(ORVELLE_TEST_ASAN_OPTIONS "intercept_tls_get_addr=0")

# Headless defaults for the tests whose programs have no test entry (the
# replays, the script conformance runs): SDL draws offscreen through Mesa's
# OpenGL and plays sound nowhere, and the sanitizers run as in the others.
set(ORVELLE_TEST_ENV
  "SDL_VIDEODRIVER=offscreen;SDL_RENDER_DRIVER=opengl;SDL_AUDIODRIVER=dummy;LP_NUM_THREADS=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ASAN_OPTIONS=${ORVELLE_TEST_ASAN_OPTIONS}")

# orvelle_benchmarks(LIBS ...)
#   Every *_bench.cpp in the current folder becomes bench_<stem>.
function(orvelle_benchmarks)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp")
  foreach(src ${benches})
    get_filename_component(stem "${src}" NAME_WE)
    string(REGEX REPLACE "_bench$" "" stem "${stem}")
    add_executable(bench_${stem} "${src}")
    target_include_directories(bench_${stem} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/bench")
    target_link_libraries(bench_${stem} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
    target_compile_definitions(bench_${stem} PRIVATE ORVELLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(bench_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  endforeach()
endfunction()

# orvelle_fuzzers(LIBS ...)
#   Every *_fuzz.cpp in the current folder defines LLVMFuzzerTestOneInput.
#   In the fuzz build it becomes the libFuzzer program fuzz_<stem>; in the test
#   build it becomes replay_<stem>, a CTest test that feeds it every input kept
#   in fuzz/corpus/<stem>/ (inputs that once found a fault stay there).
function(orvelle_fuzzers)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB fuzzers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp")
  foreach(src ${fuzzers})
    get_filename_component(stem "${src}" NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" stem "${stem}")
    if(ORVELLE_FUZZ)
      add_executable(fuzz_${stem} "${src}")
      target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer,address,undefined)
      set(target fuzz_${stem})
    else()
      # The replay entry is compiled once for all of them.
      if(NOT TARGET orvelle_replay_main)
        add_library(orvelle_replay_main OBJECT "${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp")
        target_compile_definitions(orvelle_replay_main PRIVATE
          ORVELLE_ASAN_OPTIONS="${ORVELLE_TEST_ASAN_OPTIONS}")
      endif()
      add_executable(replay_${stem} "${src}")
      target_link_libraries(replay_${stem} PRIVATE orvelle_replay_main)
      # Like the test files, the entry is compiled at -O0 in the Debug
      # configurations and without the undefined-behaviour checks; the code
      # it feeds keeps the build's flags.
      target_compile_options(replay_${stem} PRIVATE $<$<CONFIG:Debug>:-O0> ${ORVELLE_TEST_FILE_FLAGS})
      _orvelle_fixed_address(replay_${stem})
      add_test(NAME replay_${stem} COMMAND replay_${stem} "${PROJECT_SOURCE_DIR}/fuzz/corpus/${stem}")
      set_tests_properties(replay_${stem} PROPERTIES ENVIRONMENT "${ORVELLE_TEST_ENV}" TIMEOUT 300)
      set(target replay_${stem})
    endif()
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} Threads::Threads)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  endforeach()
endfunction()
