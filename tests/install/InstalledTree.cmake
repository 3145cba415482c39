# Installs the build tree into a new temporary prefix and runs the installed-tree tests there,
# with the source-tree resources turned off; the prefix is removed afterwards.
# cmake -DBUILD_DIR=<build tree> -P InstalledTree.cmake
if(DEFINED ENV{TMPDIR})
  set(temp "$ENV{TMPDIR}")
else()
  set(temp "/tmp")
endif()
string(RANDOM LENGTH 10 suffix)
set(prefix "${temp}/tw-install-${suffix}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE_RECURSE "${prefix}")
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
endfunction()

run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(installed bin/make_demo_library bin/host_client share/tunewright/CuesmithPro.sxl
        share/tunewright/Data.def share/tunewright/images/icon_64x64.png)
  if(NOT EXISTS "${prefix}/${installed}")
    file(REMOVE_RECURSE "${prefix}")
    message(FATAL_ERROR "the install left out ${installed}")
  endif()
endforeach()
# The test program is installed only on request, never by a plain install.
if(EXISTS "${prefix}/bin/tests_installed_tree")
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "a plain install holds the test program")
endif()
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --component tests)
run("${CMAKE_COMMAND}" -E env TW_NO_SOURCE_RESOURCES=1 --unset=TW_RESOURCES_FOLDER
    "${prefix}/bin/tests_installed_tree")
file(REMOVE_RECURSE "${prefix}")
