# The system libraries the program calls. Every one is a Debian package installed by tools/setup.sh.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(JUCE CONFIG REQUIRED)

pkg_check_modules(TW_ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(TW_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(TW_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(TW_FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(TW_VORBIS REQUIRED IMPORTED_TARGET vorbisenc vorbisfile vorbis ogg)
pkg_check_modules(TW_CURL REQUIRED IMPORTED_TARGET libcurl)
# libcurl's headers only: the program opens the library when it first calls it
# (foundation/net/SCurlLibrary), so a start that downloads nothing does not load it.
add_library(tw_curl_headers INTERFACE)
target_include_directories(tw_curl_headers SYSTEM INTERFACE ${TW_CURL_INCLUDE_DIRS})
target_compile_options(tw_curl_headers INTERFACE ${TW_CURL_CFLAGS_OTHER})
target_link_libraries(tw_curl_headers INTERFACE ${CMAKE_DL_LIBS})
pkg_check_modules(TW_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(TW_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(TW_ALSA REQUIRED IMPORTED_TARGET alsa)
# The store's web view: JUCE compiles against GTK and WebKitGTK and loads both at run time.
pkg_check_modules(TW_WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.0)

pkg_check_modules(TW_XML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(TW_XSLT REQUIRED IMPORTED_TARGET libxslt libexslt)
pkg_check_modules(TW_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(TW_CRYPTOPP REQUIRED libcrypto++)
# Crypto++ is linked from its static archive: the shared library asks the dynamic loader to
# resolve some 30,000 symbols at every start, the largest share of the loader's work, while the
# program uses a handful of its classes.
find_library(TW_CRYPTOPP_ARCHIVE NAMES libcrypto++.a libcryptopp.a HINTS ${TW_CRYPTOPP_LIBRARY_DIRS} REQUIRED)
add_library(tw_cryptopp INTERFACE)
target_include_directories(tw_cryptopp SYSTEM INTERFACE ${TW_CRYPTOPP_INCLUDE_DIRS})
target_link_libraries(tw_cryptopp INTERFACE ${TW_CRYPTOPP_ARCHIVE} Threads::Threads)
pkg_check_modules(TW_MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TW_EXEMPI REQUIRED IMPORTED_TARGET exempi-2.0)
pkg_check_modules(TW_RAPIDJSON REQUIRED IMPORTED_TARGET RapidJSON)
pkg_check_modules(TW_SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
pkg_check_modules(TW_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample libswscale)
# FFmpeg's headers only: the program opens its libraries when it first calls them
# (engine/video/CFFmpegLibraries), so a start without video does not load them.
add_library(tw_ffmpeg_headers INTERFACE)
target_include_directories(tw_ffmpeg_headers SYSTEM INTERFACE ${TW_FFMPEG_INCLUDE_DIRS})
target_compile_options(tw_ffmpeg_headers INTERFACE ${TW_FFMPEG_CFLAGS_OTHER})
target_link_libraries(tw_ffmpeg_headers INTERFACE ${CMAKE_DL_LIBS})
pkg_check_modules(TW_ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(TW_SECRET REQUIRED IMPORTED_TARGET libsecret-1)
# GDBus: the host links' notification channel and the hand-off between launches, on the session bus.
pkg_check_modules(TW_GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(TW_UUID REQUIRED IMPORTED_TARGET uuid)
# Xlib: the program's check for a display before its first window (the toolkit loads it itself).
pkg_check_modules(TW_X11 REQUIRED IMPORTED_TARGET x11)

# libresample's pkg-config file is broken (no -lresample, leaked build flags): find it directly.
find_library(TW_RESAMPLE_LIB resample REQUIRED)
find_path(TW_RESAMPLE_INCLUDE libresample.h REQUIRED)
add_library(tw_resample INTERFACE)
target_link_libraries(tw_resample INTERFACE ${TW_RESAMPLE_LIB})
target_include_directories(tw_resample INTERFACE ${TW_RESAMPLE_INCLUDE})
