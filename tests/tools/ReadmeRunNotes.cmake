# What the README tells a new user about running the program: where the log file is and how to
# turn its lines on, and how to run against the stand-in store, whose options it names as the
# server reads them. Run as: cmake -DSOURCE=<source tree> -P ReadmeRunNotes.cmake
if(NOT SOURCE)
  message(FATAL_ERROR "SOURCE must be given")
endif()
file(READ "${SOURCE}/README.md" readme)
file(READ "${SOURCE}/tools/store_server/store_server.cpp" server)
file(READ "${SOURCE}/src/foundation/log/SLogFile.cpp" log)

# The log: the file name the program writes, its folder, and the switch of its lines.
string(REGEX MATCH "m_sFileName\\(u\"([^\"]+)\"\\)" found "${log}")
set(log_name "${CMAKE_MATCH_1}")
# Then the stand-in store: how to start it and point the program at it.
foreach(text IN ITEMS "~/.local/share/Tunewright/${log_name}" "TW_COMMON_FOLDER" "debugoptions.txt" "logging=on"
                      "tools/store_server" "TW_SHIPPING_HOST=127.0.0.1:" "TW_CA_FILE=" "--target store_server")
  string(FIND "${readme}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md does not say \"${text}\"")
  endif()
endforeach()
string(REGEX MATCHALL "store_server --cert[^\n]*\n[^\n]*" start "${readme}")
if(NOT start)
  message(FATAL_ERROR "README.md does not show how to start the stand-in store")
endif()
string(REGEX MATCHALL "--[a-z-]+" options "${start}")
foreach(option IN LISTS options)
  string(FIND "${server}" "option == \"${option}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md starts the stand-in store with ${option}, which it does not take")
  endif()
endforeach()
