// Starting the toolkit, and the little state that its controls share.
#pragma once

#include <array>
#include <span>

#include "displayengine/toolkit/class_record.h"
#include "displayengine/toolkit/markup/parsed_template.h"

namespace qyx::canvas {

struct ToolkitState {
  // While it is on, edits show each character to the EditKeyHookProtocol.
  bool editKeyHook = false;

  // For a debugger: while it is on, the line has a "-" for each ancestor of the layout at work.
  bool layoutTrace = false;
  std::array<char16_t, 200> layoutTraceLine{};

  // The built-in templates that have been loaded, each parsed at its first load, in the order of
  // those loads: room for each that the toolkit's own controls load so. They stay where they are,
  // as loading one (a date's) loads another (its pickers') meanwhile.
  std::array<ParsedTemplate, 5> templates;
};

// Finds the window manager and makes the state. Calling it again does no harm.
EFI_STATUS StartToolkit();

ToolkitState& Toolkit();

// For RegisterClasses, after every start of the window manager.
std::span<const ClassRecord* const> ToolkitClasses();

}  // namespace qyx::canvas
