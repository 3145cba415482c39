# The demo-library command as a new user meets it: its help, a wrong option and targets it
# cannot use. Nothing here writes the library itself.
# Run as: cmake -DPROGRAM=<make_demo_library> -DWORK=<scratch folder> -P DemoCommandLine.cmake
if(NOT PROGRAM OR NOT WORK)
  message(FATAL_ERROR "PROGRAM and WORK must be given")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Runs the program in WORK with the given arguments and checks its exit code and that its
# output (stdout for a 0, else stderr) holds each expected text.
function(expect_run code)
  cmake_parse_arguments(RUN "" "" "ARGS;SAYS" ${ARGN})
  execute_process(COMMAND "${PROGRAM}" ${RUN_ARGS} WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL code)
    message(FATAL_ERROR "make_demo_library ${RUN_ARGS}: exit ${result}, expected ${code}\n${out}\n${err}")
  endif()
  if(code EQUAL 0)
    set(said "${out}")
  else()
    set(said "${err}")
  endif()
  foreach(text IN LISTS RUN_SAYS)
    string(FIND "${said}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "make_demo_library ${RUN_ARGS}: \"${text}\" missing from\n${said}")
    endif()
  endforeach()
endfunction()

# Nothing but WORK's own files may be left by a run that must not write.
function(expect_nothing_written)
  file(GLOB left RELATIVE "${WORK}" "${WORK}/*")
  list(REMOVE_ITEM left "a-file")
  if(left)
    message(FATAL_ERROR "a refused run left ${left} in ${WORK}")
  endif()
endfunction()

expect_run(0 ARGS --help SAYS "Usage: make_demo_library" "FOLDER")
expect_run(0 ARGS -h SAYS "Usage: make_demo_library")
expect_nothing_written()
expect_run(2 ARGS --bogus SAYS "unknown option --bogus" "Usage:")
expect_run(2 ARGS SAYS "no folder" "Usage:")
expect_run(2 ARGS one two SAYS "one folder only")
expect_nothing_written()

file(WRITE "${WORK}/a-file" "not a folder\n")
expect_run(1 ARGS "${WORK}/a-file" SAYS "The folder \"${WORK}/a-file\" cannot be made: it is a file.")
expect_run(1 ARGS "${WORK}/a-file/below/more" SAYS
  "The folder \"${WORK}/a-file/below/more\" cannot be made: \"${WORK}/a-file\" is a file.")
expect_nothing_written()
file(REMOVE_RECURSE "${WORK}")
