# Installs the build tree into a new temporary prefix and runs the installed-tree tests there,
# with the source-tree resources turned off; the prefix is removed afterwards.
# The program comes with its desktop entry, checked with desktop-file-validate when given.
# cmake -DBUILD_DIR=<build tree> [-DDESKTOP_FILE_VALIDATE=<tool>] -P InstalledTree.cmake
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
        share/tunewright/Data.def share/tunewright/images/icon_64x64.png bin/tunewright
        share/applications/tunewright.desktop share/icons/hicolor/16x16/apps/tunewright.png
        share/icons/hicolor/48x48/apps/tunewright.png share/icons/hicolor/256x256/apps/tunewright.png
        share/icons/hicolor/512x512/apps/tunewright.png)
  if(NOT EXISTS "${prefix}/${installed}")
    file(REMOVE_RECURSE "${prefix}")
    message(FATAL_ERROR "the install left out ${installed}")
  endif()
endforeach()
# The icon theme's pictures are installed once, in the theme.
if(EXISTS "${prefix}/share/tunewright/icons")
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "the icon theme's pictures went into the resources too")
endif()
file(READ "${prefix}/share/applications/tunewright.desktop" entry)
if(NOT entry MATCHES "\nExec=tunewright %F\n")
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "the desktop entry does not start the program with its files")
endif()
if(DESKTOP_FILE_VALIDATE)
  run("${DESKTOP_FILE_VALIDATE}" "${prefix}/share/applications/tunewright.desktop")
endif()
# The test program is installed only on request, never by a plain install.
if(EXISTS "${prefix}/bin/tests_installed_tree")
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "a plain install holds the test program")
endif()
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --component tests)
run("${CMAKE_COMMAND}" -E env TW_NO_SOURCE_RESOURCES=1 --unset=TW_RESOURCES_FOLDER
    "${prefix}/bin/tests_installed_tree")
file(REMOVE_RECURSE "${prefix}")
