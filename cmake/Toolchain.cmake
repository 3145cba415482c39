# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

set(TW_WARNING_FLAGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12's optimiser reports overlapping copies inside std::string for every
  # "literal" + std::string expression (a known false positive of that compiler); the warning says
  # nothing about our code there, so it is off for that compiler only.
  list(APPEND TW_WARNING_FLAGS -Wno-restrict)
endif()

if(TW_SANITIZE_THREAD)
  # The ThreadSanitizer build of the threaded parts' tests (README, Testing); it cannot be
  # combined with AddressSanitizer.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(TW_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitised build's programs are run by the tests, never shipped: linked position-dependent,
  # a test program has no run-time relocations to apply (a position-independent one has two to four
  # million, which cost every test process about a tenth of a second at start) and its file is a
  # third smaller to write at each link.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(TW_FUZZ)
  # Coverage for libFuzzer in every object; only the fuzz programs link its main.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TW_FUZZ needs clang (tools/fuzz.sh configures clang-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The test command's build (tools/build_and_test.sh) needs only line tables in its debug
# information: a sanitiser's report names file and line with them, and the objects are less
# than half the size, which saves about a fifth of each compile and much of each link.
option(TW_FULL_DEBUG_INFO "Full debug information in Debug builds (-g; off: line tables, -g1)" ON)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  # -O1 keeps the sanitised test build quick enough to run the whole suite.
  if(TW_FULL_DEBUG_INFO)
    set(CMAKE_CXX_FLAGS_DEBUG "-g -O1")
    set(CMAKE_C_FLAGS_DEBUG "-g -O1")
  else()
    set(CMAKE_CXX_FLAGS_DEBUG "-g1 -O1")
    set(CMAKE_C_FLAGS_DEBUG "-g1 -O1")
  endif()
endif()

# The linker. mold links the large sanitised test programs several times faster than GNU gold,
# and gold about twice as fast as the default linker: the fastest one installed is used
# (tools/setup.sh installs mold), unless turned off. The configure output says which.
find_program(TW_MOLD_LINKER mold)
find_program(TW_GOLD_LINKER ld.gold)
option(TW_USE_MOLD "Link with mold when it is installed" ON)
option(TW_USE_GOLD "Link with GNU gold when it is installed and mold is not used" ON)
set(tw_linker "the compiler's default linker")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(TW_USE_MOLD AND TW_MOLD_LINKER AND (CMAKE_CXX_COMPILER_ID STREQUAL "Clang"
      OR CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1))
    add_link_options(-fuse-ld=mold)
    set(tw_linker "mold (${TW_MOLD_LINKER})")
  elseif(TW_USE_GOLD AND TW_GOLD_LINKER AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=gold)
    set(tw_linker "GNU gold (${TW_GOLD_LINKER}); mold is faster: tools/setup.sh installs it")
  endif()
endif()
message(STATUS "Linker: ${tw_linker}")

# Static libraries are thin archives: an archive names its objects in the build folder instead of
# holding copies of them, which would keep every library's code on the disk twice (some 300 MB in
# the sanitised build). The linker reads the objects where they are; no archive is installed.
foreach(language C CXX)
  set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# tw_resource_dir_sources(<files>...)
# The source-tree resource folder, the last place the program looks for its resources, is
# compiled only into the files that look there: a path in every compile command would make
# each checkout's objects differ and defeat the compiler cache between checkouts.
function(tw_resource_dir_sources)
  set_source_files_properties(${ARGN} DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" PROPERTIES
    COMPILE_DEFINITIONS "TW_RESOURCE_DIR=\"${TW_RESOURCE_DIR}\"")
endfunction()

# Precompiled headers: the JUCE and standard-library headers nearly every file of the big
# targets includes are parsed once (see tw_precompile) instead of once per file, which saves most of a
# cold build (CI: a fresh clone and no compiler cache). With the compiler cache in use they
# would cost more than they save: a precompiled header holds its checkout's paths, so no other
# checkout could reuse an object built with it. So by default they are on only when the cache
# is not used (no ccache, or CCACHE_DISABLE set at configure time).
if(CCACHE_PROGRAM AND NOT "$ENV{CCACHE_DISABLE}" MATCHES "^(1|[Tt][Rr][Uu][Ee]|[Yy][Ee][Ss])$")
  set(tw_pch_default OFF)
else()
  set(tw_pch_default ON)
endif()
option(TW_PRECOMPILED_HEADERS "Precompile the JUCE and standard headers the areas and the tests include" ${tw_pch_default})
set(TW_PRECOMPILED "<JuceHeader.h>" <algorithm> <atomic> <cmath> <cstdint> <cstring> <functional> <map>
  <memory> <mutex> <optional> <string> <utility> <vector>)

# tw_precompile(<target> [TESTS] [ONE_BY_ONE])
# Gives a target the precompiled headers when they are on, and the unity build (tw_unity_build)
# unless ONE_BY_ONE (a library of the tests' support, whose files are not written for batches).
# Every area shares the one header the first of them compiles, and every test program shares one
# more, which adds the test framework, compiled by the first program: their compile flags are the
# same, so one compiled header serves all instead of one per target. Static libraries of the
# areas' flags (the fuzz targets, the tests' support and fixtures) share the areas' header too.
# (A flag or macro that differs makes the compiler ignore the header and read the text again:
# the areas define none of their own, and a library's files are compiled position-independent
# for a shared object (-fPIC), an executable's for an executable (-fPIE): of the executables only
# the test programs, which share their own header, take one.)
function(tw_precompile target)
  cmake_parse_arguments(ARG "TESTS;ONE_BY_ONE" "" "" ${ARGN})
  if(NOT ARG_ONE_BY_ONE)
    tw_unity_build(${target})
  endif()
  if(NOT TW_PRECOMPILED_HEADERS)
    return()
  endif()
  if(ARG_TESTS)
    set(owner_property TW_TEST_PCH_OWNER)
    set(headers ${TW_PRECOMPILED} <gtest/gtest.h> <gmock/gmock.h>)
  else()
    set(owner_property TW_AREA_PCH_OWNER)
    set(headers ${TW_PRECOMPILED})
  endif()
  get_property(owner GLOBAL PROPERTY ${owner_property})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY ${owner_property} ${target})
  endif()
endfunction()

# Unity builds: the files of each area library and each test program are compiled in batches,
# TW_UNITY_BATCH_SIZE files to one translation unit (CMake's UNITY_BUILD), so the compiler starts,
# loads the precompiled header and instantiates the shared templates once per batch instead of
# once per file. Like the precompiled headers they are on by default only when the compiler
# cache is off (CI, a fresh clone): with the cache, touching one file would recompile its whole
# batch, and a batch's object is reused only while none of its files changes. Files of one area
# therefore share a translation unit: their file-local names (anonymous namespaces, static
# functions, constants) must differ, no file says `using namespace` at file scope, and a macro a
# .cpp defines is #undef'd at its end. A file with compile definitions of its own is compiled
# alone (CMake leaves it out of the batches; tw_file_definitions gives a few files' definitions to
# their whole target instead). A batch that fails to compile lists its files.
option(TW_UNITY_BUILD "Compile each area and test program in batches of files (unity build)" ${tw_pch_default})
# The batch size: measured on two cores, compiling the test program of the foundation area (47
# files) took 421 s of processor time file by file, 240 s in batches of 8, 204 s of 16 and 178 s of
# 32 (at most 2.1 GB of memory per compile). Each batch fewer saves a start, a header load and the
# shared templates of a whole batch, so batches of 64 put nearly every area and test program in one.
set(TW_UNITY_BATCH_SIZE 64 CACHE STRING "Files per unity batch (0: the whole target in one)")
set(TW_UNITY_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/UnityCompile.sh")

# tw_unity_build(<target>)
# Gives a target the unity build when it is on; tw_area and tw_precompile call it, so every
# area library, the program's library and every test program has it.
function(tw_unity_build target)
  if(NOT TW_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE ${TW_UNITY_BATCH_SIZE})
  # The compile command of a failing batch names the batch's files (cmake/UnityCompile.sh).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC warns of a class with linkage deriving from one in an anonymous namespace only when
    # the class is in an included file, to catch it in headers; in a batch every .cpp is an
    # included file, so a test fixture in an anonymous namespace would be reported there.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  set(launcher sh "${TW_UNITY_LAUNCHER}")
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND launcher ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
endfunction()

# tw_file_definitions(<target> FILES <files>... DEFINITIONS <definitions>...)
# Compile definitions that only some files of a target use, such as a path of this build.
# Without the unity build they are those files' own, so the target's other objects stay the same
# in every checkout for the compiler cache. In a unity build a file with definitions of its own
# would leave its batch and be compiled alone (a compiler start, a header load and the test
# framework's templates more for each), so the whole target takes them there: its batches are
# this build's own anyway. A file that tests whether one is defined must not be in such a target.
function(tw_file_definitions target)
  cmake_parse_arguments(ARG "" "" "FILES;DEFINITIONS" ${ARGN})
  get_target_property(unity ${target} UNITY_BUILD)
  if(unity)
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  else()
    set_source_files_properties(${ARG_FILES} TARGET_DIRECTORY ${target} PROPERTIES
      COMPILE_DEFINITIONS "${ARG_DEFINITIONS}")
  endif()
endfunction()

# Each area's include folder (tw_area) lies under this one.
set(TW_AREA_INCLUDE_ROOT "${PROJECT_BINARY_DIR}/area_include")

# tw_area(<name> [LINKS <areas and libraries>...])
# Declares the library of one area from every .cpp file in its folder.
function(tw_area name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    # An area that has no code yet still gives the areas above it a library to link.
    set(anchor "${CMAKE_CURRENT_BINARY_DIR}/${name}_anchor.cpp")
    file(WRITE "${anchor}" "namespace tw { int ${name}AreaAnchor = 0; }\n")
    set(sources "${anchor}")
  endif()
  add_library(${name} STATIC ${sources})
  # The area's include folder holds one link, named after the area, to the area's sources. Its
  # files include "area/room/File.h" and find their own headers there and, through the areas they
  # link, those of the areas beneath; a header of an area above is not on the path.
  set(include_dir "${TW_AREA_INCLUDE_ROOT}/${name}")
  file(MAKE_DIRECTORY "${include_dir}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${include_dir}/${name}" SYMBOLIC)
  target_include_directories(${name} PUBLIC "${include_dir}")
  target_compile_options(${name} PRIVATE ${TW_WARNING_FLAGS})
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
  tw_unity_build(${name})
  if(NOT name STREQUAL "platform")
    # Every area above the platform layer includes JUCE in most of its files.
    tw_precompile(${name})
  endif()
endfunction()
