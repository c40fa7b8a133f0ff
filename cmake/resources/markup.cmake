# qyx_markup(<folder> <namespace>)
# Makes the header "<this folder>/<folder>.h" from the display engine's templates in <folder>. For
# help_dialog.xml it declares the UTF-16 view HelpDialogMarkup, without comments and indentation.
function(qyx_markup folder namespace)
  file(GLOB templates CONFIGURE_DEPENDS ${folder}/*.xml)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${templates})

  set(views "")
  foreach(template IN LISTS templates)
    cmake_path(GET template STEM stem)
    string(REPLACE "_" ";" words ${stem})
    set(name "")
    foreach(word IN LISTS words)
      string(SUBSTRING ${word} 0 1 initial)
      string(SUBSTRING ${word} 1 -1 rest)
      string(TOUPPER ${initial} initial)
      string(APPEND name ${initial}${rest})
    endforeach()

    file(READ ${template} text)
    string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" text "${text}")
    string(REGEX REPLACE "\n *" " " text "${text}")
    string(APPEND views
      "inline constexpr std::u16string_view ${name}Markup = uR\"xml(${text})xml\";\n")
  endforeach()

  file(CONFIGURE OUTPUT ${folder}.h @ONLY CONTENT
    "#pragma once\n#include <string_view>\nnamespace @namespace@ {\n@views@}\n")
endfunction()
