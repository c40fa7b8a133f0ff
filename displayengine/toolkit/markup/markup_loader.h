// Turns markup into controls. An element's name is a class name; its attributes go to the control.
#pragma once

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

// Markup that is built into the image: in ISO 8859-1, which takes half the room of UCS-2.
using Template = std::string_view;

// Adds the elements to `root` and answers the control of the first, or null. An element that gets
// no control is left out, and its children go to its parent.
Control* LoadMarkup(StringView markup, Control& root);
Control* LoadMarkup(Template markup, Control& root);

// The same for a template of the image that controls load again and again, as each picker of a
// date or each scroll bar does. It is parsed at its first load, and the parse is kept until the
// toolkit stops.
Control* LoadBuiltInMarkup(Template markup, Control& root);

// Applies "name='value' name='value'". Null is ignored. Never print a text from a form into such a
// list: a quote in it would end the value. Use SetAttribute.
void ApplyAttributeList(Control* control, StringView list);

}  // namespace qyx::canvas
