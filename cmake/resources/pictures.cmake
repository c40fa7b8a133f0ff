# qyx_picture(<file> <source.svg> <width>x<height> [PALETTE <palette.h>])
# Renders the drawing, on black, into a file of this folder's build folder. The file's suffix names
# the format. With a palette, the drawing may name its colours as "$Name".
function(qyx_picture file source size)
  cmake_parse_arguments(PARSE_ARGV 3 picture "" PALETTE "")
  cmake_path(ABSOLUTE_PATH source)
  set(renderer ${PROJECT_SOURCE_DIR}/tools/render_picture.py)
  file(GLOB modules ${PROJECT_SOURCE_DIR}/tools/resources/*.py)
  set(options "")
  if(picture_PALETTE)
    cmake_path(ABSOLUTE_PATH picture_PALETTE NORMALIZE)
    set(options --palette ${picture_PALETTE})
  endif()
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${file}
    COMMAND ${QYX_PYTHON} -B ${renderer} ${source} ${size} ${file} ${options}
    DEPENDS ${source} ${renderer} ${modules} ${picture_PALETTE}
    COMMENT "Rendering ${file}")
endfunction()
