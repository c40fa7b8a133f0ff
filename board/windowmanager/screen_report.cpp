/*
 * Copies the drawn texts and the window tree into a fixed-size record that a reader may look at
 * while it is being written. WriteScreenReport puts the copy between two stores of the sequence
 * number, odd before and even after, and a Writer fills the two tables in between. Entries past
 * the counts keep what an earlier report left there, so the counts alone tell which are current.
 */
#include "board/windowmanager/screen_report.h"

#include <algorithm>

#include "board/windowmanager/window_manager.h"

namespace qyx::windows {
namespace {

// Zeros go in first, so a short text carries no tail of the entry's earlier use. A text of N units
// or more fills the array and leaves no closing 0.
template <size_t N>
void CopyText(std::array<char16_t, N>& target, StringView text) {
  target.fill(0);
  std::copy_n(text.begin(), std::min(text.size(), N), target.begin());
}

class Writer {
 public:
  explicit Writer(ScreenReport& report) : report_(report) {}

  void Texts(const DrawnTexts& texts) {
    for (const DrawnText& text : texts.Texts()) {
      if (report_.textCount == report_.texts.size()) {
        report_.truncated = 1;
        return;
      }
      ReportedText& entry = report_.texts[report_.textCount++];
      entry.whole = text.whole;
      entry.shown = text.shown;
      CopyText(entry.text, text.Text());
    }
  }

  // Children follow their parent, older siblings first.
  void Windows(const WindowNode& container, int32_t parent) {
    for (const WindowNode* window = container.firstChild; window; window = window->next) {
      // Skipping here also leaves out everything below the window, as the recursion is not
      // reached.
      if (window->hidden || window->IsDead())
        continue;
      if (report_.windowCount == report_.windows.size()) {
        report_.truncated = 1;
        return;
      }
      // The index is fixed before the recursion moves the count on, so a parent's index is smaller
      // than its children's.
      const auto index = static_cast<int32_t>(report_.windowCount++);
      ReportedWindow& entry = report_.windows[static_cast<size_t>(index)];
      entry.rect = window->rect;
      entry.parent = parent;
      entry.reserved = 0;
      CopyText(entry.className, ViewOf(window->className.data(), window->className.size()));
      Windows(*window, index);
    }
  }

 private:
  ScreenReport& report_;
};

}  // namespace

void WriteScreenReport(ScreenReport& report, WindowManager& manager) {
  // The reader runs beside the board's processors, so the stores must happen in this order.
  const uint32_t sequence =
      report.signature == ScreenReport::ExpectedSignature ? report.sequence | 1 : 1;
  // A valid record at 6 goes to 7 here and to 8 at the end. One left at 7 by an unfinished write
  // stays at 7, so the parity holds.
  __atomic_store_n(&report.sequence, sequence, __ATOMIC_SEQ_CST);
  report.signature = ScreenReport::ExpectedSignature;
  report.textSize = sizeof(ReportedText);
  report.windowSize = sizeof(ReportedWindow);
  report.textCount = 0;
  report.windowCount = 0;
  report.truncated = 0;
  report.reserved = 0;
  if (manager.screen.IsOpen()) {
    Writer writer{report};
    writer.Texts(manager.screen.texts);
    writer.Windows(manager.tree.Desktop(), -1);
  }
  __atomic_store_n(&report.sequence, sequence + 1, __ATOMIC_SEQ_CST);
}

}  // namespace qyx::windows
