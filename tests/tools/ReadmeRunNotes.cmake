# What the README tells a new user about running the program: where the log file is and how to
# turn its lines on, and how to run against the stand-in store, whose options it names as the
# server reads them and whose users it names with their passwords as the server holds them. Run as: cmake -DSOURCE=<source tree> -P ReadmeRunNotes.cmake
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

# The stand-in store's users, each named with the password the server holds for it: "`e-mail`
# (password `...`)". The server writes letters outside ASCII as UTF-8 escapes; the two it uses
# are read back here, and any other stops the check rather than let it pass unread.
string(REGEX MATCHALL "\\{\"[^\"]+@[^\"]+\", \"[^\"]*\", \"[^\"]+\"\\}" users "${server}")
if(NOT users)
  message(FATAL_ERROR "no users found in tools/store_server/store_server.cpp")
endif()
foreach(user IN LISTS users)
  string(REGEX MATCH "\\{\"([^\"]+)\", \"([^\"]*)\"" found "${user}")
  set(email "${CMAKE_MATCH_1}")
  set(password "${CMAKE_MATCH_2}")
  string(REPLACE "\\xC3\\xB6" "ö" password "${password}")
  string(REPLACE "\\xC3\\xA9" "é" password "${password}")
  string(FIND "${password}" "\\x" escape)
  if(NOT escape EQUAL -1)
    message(FATAL_ERROR "the password of ${email} holds an escape this check does not read: ${password}")
  endif()
  string(FIND "${readme}" "`${email}` (password `${password}`" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md does not name ${email} with its password `${password}`")
  endif()
endforeach()
