# qyx_markup(<folder> <namespace> PALETTE <palette.h>)
# Makes the header "<this folder>/<folder>.h" from the display engine's templates in <folder>. For
# help_dialog.xml it declares the Template HelpDialogMarkup, without comments and indentation.
# The degree sign is the only character beyond ASCII that a template may hold. A template names each
# colour from the palette, as '$Name', and gets it as the number that the attribute reads.

# Sets <prefix><Name> to "0xAARRGGBB" for each colour of the palette header.
function(_qyx_read_palette file prefix)
  file(READ ${file} text)
  # The declarations end in semicolons, which would split a CMake list.
  string(REPLACE ";" "" text "${text}")
  string(REGEX MATCHALL "\ninline constexpr[^\n]*" declarations "${text}")
  if(NOT declarations)
    message(FATAL_ERROR "${file} declares no colour")
  endif()
  foreach(declaration IN LISTS declarations)
    string(STRIP "${declaration}" declaration)
    set(digit "[0-9A-F]")
    set(argb "${digit}${digit}${digit}${digit}${digit}${digit}${digit}${digit}")
    if(NOT declaration MATCHES "^inline constexpr Color ([A-Z][A-Za-z0-9]*) = 0x(${argb})$")
      message(FATAL_ERROR "${file}: cannot read the colour \"${declaration}\"")
    endif()
    set(${prefix}${CMAKE_MATCH_1} "0x${CMAKE_MATCH_2}" PARENT_SCOPE)
  endforeach()
endfunction()

function(qyx_markup folder namespace)
  cmake_parse_arguments(PARSE_ARGV 2 markup "" PALETTE "")
  if(NOT markup_PALETTE)
    message(FATAL_ERROR "qyx_markup(${folder}) needs its PALETTE")
  endif()
  cmake_path(ABSOLUTE_PATH markup_PALETTE NORMALIZE)
  _qyx_read_palette(${markup_PALETTE} colour_)
  file(GLOB templates CONFIGURE_DEPENDS ${folder}/*.xml)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${templates} ${markup_PALETTE})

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
    if(text MATCHES "='(0x[0-9A-Fa-f]+)'")
      message(FATAL_ERROR "${template} writes the colour ${CMAKE_MATCH_1} as a number: name it from "
        "${markup_PALETTE}")
    endif()
    string(REGEX MATCHALL "'[$][A-Za-z0-9]*'" references "${text}")
    list(REMOVE_DUPLICATES references)
    foreach(reference IN LISTS references)
      string(REGEX REPLACE "^'[$](.*)'$" "\\1" colour "${reference}")
      if(NOT DEFINED colour_${colour})
        message(FATAL_ERROR "${template}: the palette has no colour ${reference}")
      endif()
      string(REPLACE "${reference}" "'${colour_${colour}}'" text "${text}")
    endforeach()
    if(text MATCHES "[$][^']*")
      message(FATAL_ERROR "${template}: \"${CMAKE_MATCH_0}\" is no colour of the palette; a colour "
        "stands alone in its quotes, as '$Name'")
    endif()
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
