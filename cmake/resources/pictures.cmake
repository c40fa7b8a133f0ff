# qyx_picture(<file> <source.svg> <width>x<height>)
# Renders the drawing, on black, into a file of this folder's build folder. The file's suffix names
# the format.
function(qyx_picture file source size)
  cmake_path(ABSOLUTE_PATH source)
  set(renderer ${PROJECT_SOURCE_DIR}/tools/render_picture.py)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${file}
    COMMAND ${QYX_PYTHON} -B ${renderer} ${source} ${size} ${file}
    DEPENDS ${source} ${renderer}
    COMMENT "Rendering ${file}")
endfunction()
