# qyx_markup(<folder> <namespace>)
# Makes the header "<this folder>/<folder>.h" from the display engine's templates in <folder>. For
# help_dialog.xml it declares the Template HelpDialogMarkup, without comments and indentation.
# The degree sign is the only character beyond ASCII that a template may hold.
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
    if(text MATCHES "[^\t -~°]")
      message(FATAL_ERROR "${template} holds a character beyond ASCII")
    endif()
    string(REPLACE "°" [[)xml" "\xB0" R"xml(]] text "${text}")
    string(APPEND views
      "inline constexpr std::string_view ${name}Markup = R\"xml(${text})xml\";\n")
  endforeach()

  file(CONFIGURE OUTPUT ${folder}.h @ONLY CONTENT
    "#pragma once\n#include <string_view>\nnamespace @namespace@ {\n@views@}\n")
endfunction()
