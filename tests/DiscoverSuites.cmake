# Run after a test program is linked (tests/CMakeLists.txt, tw_discover_suites): lists the
# program's test suites and writes the ctest script that runs each suite as one test, in one
# process of its own. Starting a sanitised test program costs about a quarter of a second (the
# loader's relocations and the sanitiser's set-up), which one process per test case paid some
# two thousand times a run; a suite's cases share that start and still run alone.
#
# Inputs: TEST_EXECUTABLE, TEST_EMULATOR (a ;-list, may be empty), CTEST_FILE, TEST_TIMEOUT,
# TEST_ENVIRONMENT, TEST_FAIL_REGEX (may be empty), TEST_WORKING_DIR.

cmake_minimum_required(VERSION 3.20)

# A listing needs no display. Without DISPLAY the toolkit tries ":0", which may be the private
# X server another program's listing has just started beside this one (tests/support/display),
# and that server's end would break this listing's connection and fail it. ":" names no display,
# so the program runs headless. (A program with its own display sets DISPLAY again.)
set(ENV{DISPLAY} ":")

execute_process(
  COMMAND ${TEST_EMULATOR} "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

# Suite lines start in the first column and end with "."; a typed or parameterised suite adds
# "  # TypeParam = …" or carries its prefix ("Prefix/Suite."). Case lines are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(emulator "")
foreach(part IN LISTS TEST_EMULATOR)
  string(APPEND emulator " [==[${part}]==]")
endforeach()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${suite}]==]${emulator} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${TEST_TIMEOUT}"
      " WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]")
    if(TEST_FAIL_REGEX)
      string(APPEND script " FAIL_REGULAR_EXPRESSION [==[${TEST_FAIL_REGEX}]==]")
    endif()
    string(APPEND script ")\n")
  endif()
endforeach()
if(script STREQUAL "")
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite:\n${listing}")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
