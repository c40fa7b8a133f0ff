# How tests, fuzz harnesses and benchmarks are declared. Each call does nothing in the builds that
# it is not for, and links the test bed.
enable_testing()

if(NOT QYX_FIRMWARE)
  find_package(GTest REQUIRED)
endif()

# qyx_test(<name> <source>... [LIBRARIES <target>...])
function(qyx_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  if(NOT QYX_BUILD STREQUAL host)
    return()
  endif()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} test_main)
  # Optimising test bodies takes longer than it saves.
  target_compile_options(${name} PRIVATE -O0)
  target_compile_definitions(${name} PRIVATE QYX_TEST_FOLDER="${CMAKE_CURRENT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# qyx_fuzzer(<name> <source>... [LIBRARIES <target>...])
# The fuzz build explores from the files in seeds/<name>/. The host build replays them as a test
# without the fuzzer, in the orders that show each input to be independent of the ones before it
# (tests/fuzz/replay.cpp); the bench build makes the same program without the sanitizers, so that
# valgrind counts what an input costs.
function(qyx_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  if(NOT QYX_BUILD MATCHES "^(host|fuzz|bench)$")
    return()
  endif()
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
  file(GLOB seed_files CONFIGURE_DEPENDS ${seeds}/*)
  if(NOT seed_files)
    message(FATAL_ERROR "${name} needs at least one input in ${seeds}")
  endif()
  if(QYX_BUILD STREQUAL fuzz)
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS}
      ${PROJECT_SOURCE_DIR}/tests/fuzz/harness_runtime.cpp)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} test_support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
  if(QYX_BUILD STREQUAL host)
    add_test(NAME ${name} COMMAND ${name} --independent ${seed_files})
  endif()
endfunction()

# qyx_benchmark(<name> <source>... [LIBRARIES <target>...])
function(qyx_benchmark name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  if(NOT QYX_BUILD STREQUAL bench)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} test_support benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/benchmarks)
endfunction()
