# What the virtual board holds besides drivers, and the tests that run on it. See board/README.md.

# qyx_board_file(<Name> GUID <file GUID> FILE <path>... [DEPENDS <target>...])
# A file of the board's firmware volume with a raw section for each path. A path may be a generated
# file of this folder, or of the targets that it depends on.
function(qyx_board_file name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "GUID" "FILE;DEPENDS")
  if(NOT QYX_FIRMWARE)
    return()
  endif()
  list(TRANSFORM arg_FILE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  add_custom_target(${name}.board ALL DEPENDS ${arg_FILE} ${arg_DEPENDS})
  list(TRANSFORM arg_FILE REPLACE ".+" "\"\\0\"")
  list(POP_FRONT arg_FILE first)
  list(JOIN arg_FILE ", " further)
  add_dependencies(board_contents ${name}.board)
  set_property(GLOBAL APPEND PROPERTY QYX_MANIFEST_ENTRIES
    "{\"name\": \"${name}\", \"role\": \"board\", \"type\": \"RAW\", \"guid\": \"${arg_GUID}\", \
\"file\": ${first}, \"further_sections\": [${further}]}")
endfunction()

# qyx_board_defaults(<Topic> <source>... [LIBRARIES <target>...])
# The sources define `EFI_STATUS qyx::board::Add<Topic>Defaults(Defaults&)`.
function(qyx_board_defaults topic)
  qyx_library(${topic}.defaults ${ARGN})
  target_link_libraries(${topic}.defaults PUBLIC board_defaults_writer)
  set_property(GLOBAL APPEND PROPERTY QYX_DEFAULTS_TOPICS ${topic})
endfunction()

function(_qyx_collect_board_defaults)
  get_property(topics GLOBAL PROPERTY QYX_DEFAULTS_TOPICS)
  foreach(topic IN LISTS topics)
    string(APPEND declarations "EFI_STATUS Add${topic}Defaults(Defaults& defaults);\n")
    string(APPEND calls "  TRY(Add${topic}Defaults(defaults));\n")
  endforeach()
  set(source ${PROJECT_BINARY_DIR}/board/defaults/all_topics.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/board/defaults/all_topics.cpp.in ${source} @ONLY)
  list(TRANSFORM topics APPEND .defaults)
  qyx_library(board_defaults ${source} LIBRARIES ${topics})
endfunction()
cmake_language(DEFER CALL _qyx_collect_board_defaults)

# qyx_test_application(<Name> <main source> [SOURCES <source>...] [LIBRARIES <target>...])
# An application that defines RunChecks; see tests/vm/support/check.h.
function(qyx_test_application name main)
  qyx_application(${name} MAIN ${main} ${ARGN} LIBRARIES vm_test_support)
endfunction()

function(_qyx_add_script name script)
  cmake_parse_arguments(arg "" "" "ARGUMENTS;OPTIONS" ${ARGN})
  cmake_path(ABSOLUTE_PATH script)
  add_test(NAME ${name} COMMAND ${QYX_PYTHON} -u ${script} ${arg_ARGUMENTS} ${arg_OPTIONS})
  set(path ${PROJECT_SOURCE_DIR}/tools:${PROJECT_SOURCE_DIR}/tests/vm)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "PYTHONPATH=${path};QYX_BUILD_FOLDER=${PROJECT_BINARY_DIR}" PROCESSORS 2 TIMEOUT 1200)
endfunction()

# A board test has a target of its own name that builds what it boots, so that `./qyx test` with a
# filter builds those tests' needs and nothing else. Every board packs the usual images itself.
function(_qyx_add_test_target name)
  add_custom_target(${name})
  add_dependencies(${name} board_contents ${ARGN})
endfunction()

# Only a script knows which of its folder's applications and drivers it starts, so it needs them
# all, and the folder's other targets too: the fixtures that its boots are given.
function(_qyx_depend_on_folder name)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  get_property(tests DIRECTORY PROPERTY TESTS)
  list(REMOVE_ITEM targets ${tests})
  if(targets)
    add_dependencies(${name} ${targets})
  endif()
endfunction()

# qyx_vm_test(<name> SCRIPT <Python file> [NEEDS <target>...])
# qyx_vm_test(<name> APPLICATION <Name> [ADD <Name>...] [WITHOUT <Name>...])
# A script needs the targets of its own folder, and those of other folders that NEEDS names.
function(qyx_vm_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCRIPT;APPLICATION" "ADD;WITHOUT;NEEDS")
  if(NOT QYX_FIRMWARE)
    return()
  endif()
  if(arg_SCRIPT)
    _qyx_add_script(${name} ${arg_SCRIPT})
    _qyx_add_test_target(${name} ${arg_NEEDS})
    # At the end of the folder, when its targets are all declared.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _qyx_depend_on_folder [[${name}]])")
  else()
    _qyx_add_script(${name} ${PROJECT_SOURCE_DIR}/tests/vm/run_application.py
      ARGUMENTS ${arg_APPLICATION} --add ${arg_ADD} --without ${arg_WITHOUT})
    list(TRANSFORM arg_ADD APPEND .board)
    _qyx_add_test_target(${name} ${arg_APPLICATION}.board ${arg_ADD})
  endif()
  # The harness lets the test boot and read only what this target builds: a warm build holds the
  # files that other tests built, which may be stale, so a missing NEEDS must fail at once.
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT QYX_TEST_TARGET=${name})
  set_property(GLOBAL APPEND PROPERTY QYX_BOARD_TESTS ${name})
endfunction()

# Leaves in `below` the targets of the folder and of every folder under it.
function(_qyx_targets_below folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    _qyx_targets_below(${subfolder})
    list(APPEND targets ${below})
  endforeach()
  set(below ${targets} PARENT_SCOPE)
endfunction()

# So that the harness, refusing a file, can name the target to add to NEEDS: the one that builds it.
# The build's own names for files (LinuxLoader.efi and the like) are not targets.
function(_qyx_write_target_names)
  _qyx_targets_below(${PROJECT_SOURCE_DIR})
  get_property(tests GLOBAL PROPERTY QYX_BOARD_TESTS)
  list(REMOVE_ITEM below ${tests})
  list(JOIN below "\n" names)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/target_names.txt CONTENT "${names}\n")
endfunction()
if(QYX_FIRMWARE)
  cmake_language(DEFER CALL _qyx_write_target_names)
endif()

# qyx_vm_benchmark(<name> <Python file>)
# Only `./qyx bench` runs it.
function(qyx_vm_benchmark name script)
  if(QYX_FIRMWARE)
    _qyx_add_script(${name} ${script} OPTIONS CONFIGURATIONS bench)
    set_tests_properties(${name} PROPERTIES LABELS bench)
  endif()
endfunction()
