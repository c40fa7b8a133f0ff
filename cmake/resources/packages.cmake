# Resources that are packed at build time. Each call makes a library <target> and its header
# "<this folder>/<target>.h", which declares <symbol> as a std::span<const uint8_t>.
# tools/resources/README.md describes the source formats.

function(_qyx_resource kind target source symbol)
  cmake_parse_arguments(PARSE_ARGV 4 resource "" PALETTE "")
  cmake_path(ABSOLUTE_PATH source)
  set(stem ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(packer ${PROJECT_SOURCE_DIR}/tools/package_resource.py)
  file(GLOB modules ${PROJECT_SOURCE_DIR}/tools/resources/*.py)
  set(options "")
  if(resource_PALETTE)
    cmake_path(ABSOLUTE_PATH resource_PALETTE NORMALIZE)
    set(options --palette ${resource_PALETTE})
  endif()
  add_custom_command(
    OUTPUT ${stem}.cpp ${stem}.h
    COMMAND ${QYX_PYTHON} -B ${packer} ${kind} ${source} ${symbol} ${stem}.h ${options}
    DEPENDS ${source} ${packer} ${modules} ${resource_PALETTE}
    DEPFILE ${stem}.d
    COMMENT "Packing ${target}")
  add_library(${target} STATIC ${stem}.cpp ${stem}.h)
endfunction()

# qyx_strings(<target> <file.strings> <namespace>::<Symbol>)
# One HII string package for each language, and the ids in <namespace>::string_id.
function(qyx_strings target source symbol)
  _qyx_resource(strings ${target} ${source} ${symbol})
endfunction()

# qyx_images(<target> <file.images> <namespace>::<Symbol> [PALETTE <palette.h>])
# An HII image package, and the ids in <namespace>::image_id. With a palette, the list and its
# drawings may name its colours as "$Name".
function(qyx_images target source symbol)
  _qyx_resource(images ${target} ${source} ${symbol} ${ARGN})
endfunction()

# qyx_embed(<target> <file> <namespace>::<Symbol>)
# Any file as it is, also one that a command of this folder makes. It is 8-aligned, and a zero byte
# lies behind it.
function(qyx_embed target source symbol)
  _qyx_resource(file ${target} ${source} ${symbol})
endfunction()
