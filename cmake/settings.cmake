# Compiler and linker options of the four builds. QYX_BUILD is the name of the preset.
if(NOT QYX_BUILD MATCHES "^(firmware|host|fuzz|bench)$")
  message(FATAL_ERROR "Configure with a preset: cmake --preset firmware, host, fuzz or bench")
endif()
string(COMPARE EQUAL ${QYX_BUILD} firmware QYX_FIRMWARE)

# Where the images and the board's firmware end up.
cmake_path(GET PROJECT_BINARY_DIR PARENT_PATH QYX_OUTPUT_DIR)

# Debian's own interpreter, which sees the python3-* packages.
set(QYX_PYTHON /usr/bin/python3 CACHE FILEPATH "Runs the scripts in tools/")

set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(QYX_CCACHE ccache)
if(QYX_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${QYX_CCACHE})
endif()

# Generated headers lie in the build folder, at the path of the folder that makes them.
include_directories(${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})

add_compile_options(
  -Wall -Wextra -Werror -Wimplicit-fallthrough -Wno-missing-field-initializers
  -fno-strict-aliasing)

if(QYX_FIRMWARE)
  include(${CMAKE_CURRENT_LIST_DIR}/libcxx_headers.cmake)
  include_directories(SYSTEM ${QYX_LIBCXX_HEADERS})
  add_compile_options(
    -Os -ffreestanding -fbuiltin -nostdlibinc -U_WIN32 -U_WIN64 -U__MINGW32__ -U__MINGW64__
    "SHELL:-idirafter ${PROJECT_SOURCE_DIR}/platform/runtime/freestanding/libc"
    -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-c++-static-destructors
    -fno-stack-protector -fno-unwind-tables -fno-asynchronous-unwind-tables -fno-auto-import
    -fno-aligned-allocation -fnew-alignment=8 -mno-red-zone -mno-stack-arg-probe -mno-sse -mno-mmx
    -mno-ms-bitfields -ffunction-sections -fdata-sections
    # The linker folds no identical functions: for MinGW targets the compiler gives each its own
    # section name, and lld compares those too. So the compiler merges them, within each file.
    "SHELL:-Xclang -fmerge-functions")
  # A fixed time stamp keeps the images byte for byte the same from build to build. Asking for a
  # reproducible link instead would add a debug directory, a section of its own that no loader
  # reads, and half a kilobyte to each image.
  add_link_options(
    /lldmingw /nodefaultlib /entry:ImageEntry /dll /noimplib /exclude-all-symbols /base:0
    /nxcompat /build-id:no /opt:ref /opt:icf /timestamp:0)
else()
  add_link_options(-fuse-ld=lld-19)
  if(QYX_BUILD STREQUAL bench)
    add_compile_options(-O2)
  else()
    set(sanitizers -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all)
    add_compile_options(-O1 -gline-tables-only -fno-omit-frame-pointer ${sanitizers})
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(${sanitizers})
  endif()
  if(QYX_BUILD STREQUAL fuzz)
    # Neither ninja nor the compiler cache reads the list of what is left uninstrumented. Its
    # digest in every command line makes ninja rebuild what a change to it decides, and the cache
    # must hash the list itself, as it leaves a macro out of what it compares.
    set(uninstrumented ${PROJECT_SOURCE_DIR}/tests/fuzz/uninstrumented.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${uninstrumented})
    file(MD5 ${uninstrumented} uninstrumentedDigest)
    if(QYX_CCACHE)
      list(INSERT CMAKE_CXX_COMPILER_LAUNCHER 1 CCACHE_EXTRAFILES=${uninstrumented})
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=${uninstrumented}
      -DQYX_UNINSTRUMENTED_LIST=${uninstrumentedDigest})
  endif()
endif()
