# Sets QYX_LIBCXX_HEADERS. Installing Debian's package would remove other versions of libc++, so its
# headers are unpacked into the build folder, without the configuration that we replace.
set(QYX_LIBCXX_HEADERS ${QYX_OUTPUT_DIR}/libcxx/include CACHE PATH "libc++ 19 headers")

if(NOT EXISTS ${QYX_LIBCXX_HEADERS}/span)
  message(STATUS "Unpacking the libc++ headers")
  set(download ${QYX_OUTPUT_DIR}/libcxx/download)
  file(REMOVE_RECURSE ${download})
  file(MAKE_DIRECTORY ${download})
  execute_process(
    COMMAND sh -ec "apt-get -qq download libc++-19-dev; dpkg-deb --extract *.deb ."
    WORKING_DIRECTORY ${download} RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "Could not fetch libc++-19-dev (try apt-get update):\n${errors}")
  endif()
  file(REMOVE ${download}/usr/lib/llvm-19/include/c++/v1/__config_site)
  file(RENAME ${download}/usr/lib/llvm-19/include/c++/v1 ${QYX_LIBCXX_HEADERS})
  file(REMOVE_RECURSE ${download})
endif()
