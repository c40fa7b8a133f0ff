// What the screen shows, in words, for scripts that drive the board from outside: the texts with
// their places, and the visible windows with their classes. A script names a row by its prompt and
// taps the window that holds it, so that a row added above changes none of its steps.
//
// The board keeps the record in its device memory, which the emulator backs with a file; the script
// reads that file. Keep in step with tests/vm/harness/screen_report.py, which checks the signature
// and the sizes below before it believes a byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "include/geometry.h"

namespace qyx::windows {

class WindowManager;

struct ReportedText {
  Rect whole;
  Rect shown;
  std::array<char16_t, 64> text;  // Cut short, and ended by a 0 when it is shorter.
};
static_assert(sizeof(ReportedText) == 160);

struct ReportedWindow {
  Rect rect;       // In screen coordinates.
  int32_t parent;  // Its index in the report, or -1 for a top-level window.
  uint32_t reserved;
  std::array<char16_t, 32> className;
};
static_assert(sizeof(ReportedWindow) == 88);

struct ScreenReport {
  static constexpr uint64_t ExpectedSignature = 0x3154'5250'5358'5951;  // "QYXSPRT1"

  uint64_t signature;
  // Odd while the record is being written; a reader that sees it change reads again.
  uint32_t sequence;
  uint16_t textSize;
  uint16_t windowSize;
  uint32_t textCount;
  uint32_t windowCount;
  // Whether there was more than fits, which a script must not take for absent.
  uint32_t truncated;
  uint32_t reserved;
  std::array<ReportedText, 1024> texts;
  std::array<ReportedWindow, 2048> windows;
};
static_assert(offsetof(ScreenReport, texts) == 32);
static_assert(sizeof(ScreenReport) ==
              32 + 1024 * sizeof(ReportedText) + 2048 * sizeof(ReportedWindow));

// Visible windows come in the order of the tree, parents before their children, and texts in the
// order in which they were drawn. A closed screen reports nothing.
void WriteScreenReport(ScreenReport& report, WindowManager& manager);

}  // namespace qyx::windows
