# Resources that are packed at build time. Each call makes a library <target> and its header
# "<this folder>/<target>.h", which declares <symbol> as a std::span<const uint8_t>.
# tools/resources/README.md describes the source formats.

function(_qyx_resource kind target source symbol)
  cmake_path(ABSOLUTE_PATH source)
  set(stem ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(packer ${PROJECT_SOURCE_DIR}/tools/package_resource.py)
  file(GLOB modules ${PROJECT_SOURCE_DIR}/tools/resources/*.py)
  add_custom_command(
    OUTPUT ${stem}.cpp ${stem}.h
    COMMAND ${QYX_PYTHON} -B ${packer} ${kind} ${source} ${symbol} ${stem}.h
    DEPENDS ${source} ${packer} ${modules}
    DEPFILE ${stem}.d
    COMMENT "Packing ${target}")
  add_library(${target} STATIC ${stem}.cpp ${stem}.h)
endfunction()

# qyx_strings(<target> <file.strings> <namespace>::<Symbol>)
# One HII string package for each language, and the ids in <namespace>::string_id.
function(qyx_strings target source symbol)
  _qyx_resource(strings ${target} ${source} ${symbol})
endfunction()

# qyx_images(<target> <file.images> <namespace>::<Symbol>)
# An HII image package, and the ids in <namespace>::image_id.
function(qyx_images target source symbol)
  _qyx_resource(images ${target} ${source} ${symbol})
endfunction()

# qyx_embed(<target> <file> <namespace>::<Symbol>)
# Any file as it is, also one that a command of this folder makes. It is 8-aligned, and a zero byte
# lies behind it.
function(qyx_embed target source symbol)
  _qyx_resource(file ${target} ${source} ${symbol})
endfunction()
