# How libraries, drivers and applications are declared. Each works in all four builds.

# Adds every folder below the current one that has a CMakeLists.txt.
function(qyx_add_subdirectories)
  file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} */CMakeLists.txt)
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# qyx_library(<name> <source>... [LIBRARIES <target>...])
function(qyx_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  add_library(${name} STATIC ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PUBLIC ${arg_LIBRARIES})
  if(NOT name STREQUAL platform)
    target_link_libraries(${name} PUBLIC platform)
  endif()
  if(NOT QYX_FIRMWARE)
    target_compile_options(${name} PRIVATE -fno-exceptions)
  endif()
endfunction()

# Links <folder>/<file>.efi from object libraries and libraries.
function(_qyx_link target folder file type)
  set(subsystem efi_boot_service_driver)
  if(type STREQUAL APPLICATION)
    set(subsystem efi_application)
  elseif(type STREQUAL RUNTIME)
    set(subsystem efi_runtime_driver)
  endif()
  add_executable(${target})
  target_link_libraries(${target} PRIVATE image_runtime ${ARGN})
  # The first map names the library of each public symbol; the second gives every piece of every
  # section with the object that it came from, which the size figures count by library.
  target_link_options(${target} PRIVATE
    /subsystem:${subsystem} /map:${CMAKE_CURRENT_BINARY_DIR}/${target}.map
    /lldmap:${CMAKE_CURRENT_BINARY_DIR}/${target}.lldmap)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${folder} OUTPUT_NAME ${file} SUFFIX .efi)
  # The headers of an image of four sections then fit in the first 512 bytes of the file, which
  # the linker's DOS program would push them past.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${QYX_PYTHON} ${PROJECT_SOURCE_DIR}/tools/compact_pe_headers.py $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# Links one build of a driver or application, and enters it in the manifest. The `arg_` variables
# are the caller's.
function(_qyx_images name variant main role)
  set(file ${name})
  if(variant)
    set(file ${name}-${variant})
  endif()
  add_library(${file}.main OBJECT ${main})
  target_link_libraries(${file}.main PUBLIC ${name})

  set(shipped "")
  if(role STREQUAL product)
    set(shipped ${QYX_OUTPUT_DIR}/images/${file}.efi)
    _qyx_link(${file}.shipped ${QYX_OUTPUT_DIR}/images ${file} ${arg_TYPE}
      ${file}.main native_backend)
    add_dependencies(images ${file}.shipped)
  endif()
  _qyx_link(${file}.board ${PROJECT_BINARY_DIR}/board_images ${file} ${arg_TYPE}
    ${file}.main board_backend)

  list(TRANSFORM arg_DEPENDS REPLACE ".+" "\"\\0\"" OUTPUT_VARIABLE depends)
  list(JOIN depends ", " depends)
  list(TRANSFORM arg_SMM_DEPENDS REPLACE ".+" "\"\\0\"" OUTPUT_VARIABLE smm_depends)
  list(JOIN smm_depends ", " smm_depends)
  if(NOT role STREQUAL test)
    add_dependencies(board_contents ${file}.board)
  endif()
  set_property(GLOBAL APPEND PROPERTY QYX_MANIFEST_ENTRIES
    "{\"name\": \"${file}\", \"role\": \"${role}\", \"type\": \"${arg_TYPE}\", \
\"guid\": \"${arg_GUID}\", \"depends\": [${depends}], \"smm_depends\": [${smm_depends}], \
\"shipped\": \"${shipped}\", \
\"file\": \"${PROJECT_BINARY_DIR}/board_images/${file}.efi\"}")
endfunction()

function(_qyx_module name role)
  cmake_parse_arguments(arg "" "TYPE;GUID;MAIN" "DEPENDS;SMM_DEPENDS;SOURCES;LIBRARIES;VARIANT" ${ARGN})
  if(NOT arg_MAIN)
    set(arg_MAIN main.cpp)
  endif()
  if(arg_SOURCES)
    qyx_library(${name} ${arg_SOURCES} LIBRARIES ${arg_LIBRARIES})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${arg_LIBRARIES} platform)
  endif()
  if(QYX_FIRMWARE)
    _qyx_images(${name} "" ${arg_MAIN} ${role})
    if(arg_VARIANT)
      _qyx_images(${name} ${arg_VARIANT} ${role})
    endif()
  endif()
endfunction()

# qyx_driver(<Name> TYPE DXE|RUNTIME|SMM|COMBINED GUID <file GUID>
#            [DEPENDS <protocol GUID>...]      all must be installed before it is dispatched
#            [SMM_DEPENDS <protocol GUID>...]  what only the SMM half of a combined driver needs
#            SOURCES <source>... [LIBRARIES <target>...]
#            [MAIN <source>]                   defines ImageMain; main.cpp by default
#            [VARIANT <suffix> <source>])      a second build with another main file
#
# <Name> is a library of everything but the main file, for host tests to link. The firmware build
# adds <Name>.shipped and <Name>.board.
function(qyx_driver name)
  _qyx_module(${name} product ${ARGN})
endfunction()

# The same for a stand-in that only the virtual board has.
function(qyx_board_driver name)
  _qyx_module(${name} board ${ARGN})
endfunction()

# The same for a driver that is on the board only when a test adds it.
function(qyx_test_driver name)
  if(QYX_FIRMWARE)
    _qyx_module(${name} test ${ARGN})
  endif()
endfunction()

# qyx_application(<Name> [GUID <file GUID>] [MAIN <source>] [SOURCES <source>...]
#                 [LIBRARIES <target>...])
# A UEFI application for the virtual board. With a GUID it is a file of the board's firmware.
function(qyx_application name)
  set(role test)
  if(GUID IN_LIST ARGN)
    set(role board)
  endif()
  if(QYX_FIRMWARE)
    _qyx_module(${name} ${role} TYPE APPLICATION ${ARGN})
  endif()
endfunction()

# manifest.json tells the board's packer about every image.
function(_qyx_write_manifest)
  get_property(entries GLOBAL PROPERTY QYX_MANIFEST_ENTRIES)
  list(JOIN entries ",\n  " entries)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/manifest.json CONTENT "[\n  ${entries}\n]\n")
endfunction()

if(QYX_FIRMWARE)
  add_custom_target(images)
  # The images and files of the board's firmware, unpacked: each board test packs its own.
  add_custom_target(board_contents)
  add_custom_target(board_firmware
    COMMAND ${QYX_PYTHON} ${PROJECT_SOURCE_DIR}/tools/pack_firmware.py
      ${PROJECT_BINARY_DIR}/manifest.json ${QYX_OUTPUT_DIR}/board/firmware.fd
    COMMENT "Packing the board's firmware")
  add_dependencies(board_firmware board_contents)
  cmake_language(DEFER CALL _qyx_write_manifest)
endif()
