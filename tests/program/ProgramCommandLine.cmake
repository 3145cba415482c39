# The program and tools/run.sh as a new user meets them on the command line: help and version,
# a wrong option, and a start without a display. Every run has an empty home of its own, which
# must stay empty: none of these may start the program (no preferences, no folders, no window).
# Run as: cmake -DPROGRAM=<tunewright> -DRUN_SCRIPT=<tools/run.sh> -DWORK=<scratch folder> -P ProgramCommandLine.cmake
if(NOT PROGRAM OR NOT RUN_SCRIPT OR NOT WORK)
  message(FATAL_ERROR "PROGRAM, RUN_SCRIPT and WORK must be given")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")

# Runs COMMAND with the home in WORK (and the given environment changes), then checks the exit
# code, that stdout (for 0) or stderr (otherwise) holds each expected text and that the home
# stayed empty.
function(expect_run code)
  cmake_parse_arguments(RUN "" "" "COMMAND;ENV;SAYS" ${ARGN})
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK}/home" "TW_RUN_BUILD_DIR=${WORK}/build-run"
                          --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME --unset=XDG_CACHE_HOME ${RUN_ENV}
                          ${RUN_COMMAND}
    WORKING_DIRECTORY "${WORK}" TIMEOUT 60
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result STREQUAL "${code}")
    message(FATAL_ERROR "${RUN_COMMAND}: exit ${result}, expected ${code}\nstdout: ${out}\nstderr: ${err}")
  endif()
  if(code EQUAL 0)
    set(said "${out}")
  else()
    set(said "${err}")
  endif()
  foreach(text IN LISTS RUN_SAYS)
    string(FIND "${said}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${RUN_COMMAND}: \"${text}\" missing from\n${said}")
    endif()
  endforeach()
  file(GLOB left RELATIVE "${WORK}" LIST_DIRECTORIES true "${WORK}/home/*" "${WORK}/home/.*")
  list(FILTER left EXCLUDE REGEX "/\\.\\.?$")
  if(EXISTS "${WORK}/build-run")
    list(APPEND left build-run)
  endif()
  if(left)
    message(FATAL_ERROR "${RUN_COMMAND} left ${left} behind")
  endif()
endfunction()

expect_run(0 COMMAND "${PROGRAM}" --help SAYS "Usage: tunewright" "--version" "tools/run.sh --xvfb")
expect_run(0 COMMAND "${PROGRAM}" -h SAYS "Usage: tunewright")
expect_run(0 COMMAND "${PROGRAM}" --version SAYS "tunewright (Cuesmith Pro 6) 6.0.8")
expect_run(0 COMMAND "${PROGRAM}" "${WORK}/song.seq" --help SAYS "Usage: tunewright")
expect_run(2 COMMAND "${PROGRAM}" --bogus SAYS "unknown option --bogus" "Usage: tunewright")

# Without a display: the reason naming DISPLAY and a non-zero end, whether it is unset or names
# a display no server serves.
expect_run(1 COMMAND "${PROGRAM}" ENV --unset=DISPLAY
  SAYS "cannot open the display" "DISPLAY is not set" "tools/run.sh --xvfb")
expect_run(1 COMMAND "${PROGRAM}" "${WORK}/song.seq" ENV "DISPLAY=:4711"
  SAYS "cannot open the display \":4711\" (DISPLAY)" "tools/run.sh --xvfb")

# The run script: its help without building, and no build without a display.
expect_run(0 COMMAND bash "${RUN_SCRIPT}" --help SAYS "Usage: tools/run.sh" "--xvfb")
expect_run(1 COMMAND bash "${RUN_SCRIPT}" ENV --unset=DISPLAY
  SAYS "cannot open the display" "DISPLAY" "--xvfb")
