# PE32+ x86-64 images with clang and lld, and no library but our own.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER_TARGET x86_64-unknown-windows-gnu)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_AR llvm-ar-19)
set(CMAKE_RANLIB llvm-ranlib-19)
set(CMAKE_CXX_LINK_EXECUTABLE "lld-link-19 <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> /out:<TARGET>")
