#include "formbrowser/consoles/text_splitter.h"

#include "platform/runtime/string.h"
#include "platform/runtime/thunk.h"

namespace qyx::browser {

void ResetTextScreen(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* screen) {
  if (screen == nullptr)
    return;
  (void)screen->SetAttribute(screen, EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK));
  (void)screen->ClearScreen(screen);
}

TextSplitter::TextSplitter()
    : FanOut({.Reset = Thunk<&TextSplitter::RefuseReset>,
              .OutputString = Thunk<&TextSplitter::Write>,
              .TestString = Thunk<&TextSplitter::Test>,
              .QueryMode = Thunk<&TextSplitter::DescribeMode>,
              .SetMode = Thunk<&TextSplitter::ChangeMode>,
              .SetAttribute = Thunk<&TextSplitter::ChangeAttribute>,
              .ClearScreen = Thunk<&TextSplitter::Clear>,
              .SetCursorPosition = Thunk<&TextSplitter::MoveCursor>,
              .EnableCursor = Thunk<&TextSplitter::ShowCursor>,
              .Mode = &mode_}) {}

void TextSplitter::Setup() { prior_ = SystemTable().ConOut; }

void TextSplitter::SwitchIn() {
  if (FanOut::SwitchIn())
    SystemTable().ConOut = this;
}

void TextSplitter::Teardown() {
  FanOut::Teardown();
  SystemTable().ConOut = prior_;
  ResetTextScreen(prior_);
}

void TextSplitter::MirrorMode() {
  if (const Output* leader = Leader(); leader != nullptr && leader->Mode != nullptr)
    mode_ = *leader->Mode;
}

EFI_STATUS TextSplitter::RefuseReset(BOOLEAN) { return EFI_UNSUPPORTED; }

EFI_STATUS TextSplitter::Write(const char16_t* text) {
  (void)ChangeAttribute(mode_.Attribute);
  const EFI_STATUS status = devices_.CallAll<&Output::OutputString>(prior_, text);
  if (devices_.empty()) {
    TrackCursor(text);
  } else {
    mode_.CursorColumn = Leader()->Mode->CursorColumn;
    mode_.CursorRow = Leader()->Mode->CursorRow;
  }
  return status;
}

void TextSplitter::TrackCursor(const char16_t* text) {
  size_t columns = 0;
  size_t rows = 0;
  if (Failed(DescribeMode(mode_.Mode, &columns, &rows)))
    return;
  const auto lastColumn = static_cast<int32_t>(columns) - 1;
  const auto lastRow = static_cast<int32_t>(rows) - 1;
  int32_t& column = mode_.CursorColumn;
  int32_t& row = mode_.CursorRow;

  for (const char16_t character : ViewOf(text)) {
    if (character == CHAR_BACKSPACE) {
      if (column > 0) {
        --column;
      } else if (row > 0) {
        column = lastColumn;
        --row;
      }
    } else if (character == CHAR_LINEFEED) {
      row = std::min(row + 1, lastRow);
    } else if (character == CHAR_CARRIAGE_RETURN) {
      column = 0;
    } else if (column < lastColumn) {
      ++column;
    } else {
      column = 0;
      row = std::min(row + 1, lastRow);
    }
  }
}

EFI_STATUS TextSplitter::Test(const char16_t* text) {
  return devices_.CallAll<&Output::TestString>(prior_, text);
}

EFI_STATUS TextSplitter::DescribeMode(size_t mode, size_t* columns, size_t* rows) {
  Output* leader = Leader();
  if (leader == nullptr || mode > INT32_MAX || static_cast<int32_t>(mode) >= mode_.MaxMode)
    return EFI_UNSUPPORTED;
  *columns = *rows = 0;
  (void)leader->QueryMode(leader, mode, columns, rows);
  return *columns != 0 || *rows != 0 ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

// The engines have chosen the modes of the devices.
EFI_STATUS TextSplitter::ChangeMode(size_t mode) {
  return prior_ != nullptr ? prior_->SetMode(prior_, mode) : EFI_UNSUPPORTED;
}

EFI_STATUS TextSplitter::ChangeAttribute(size_t attribute) {
  if (attribute > INT32_MAX)
    return EFI_UNSUPPORTED;
  mode_.Attribute = static_cast<int32_t>(attribute);
  return devices_.CallAll<&Output::SetAttribute>(prior_, attribute);
}

EFI_STATUS TextSplitter::Clear() {
  mode_.CursorColumn = mode_.CursorRow = 0;
  mode_.CursorVisible = true;
  return devices_.CallAll<&Output::ClearScreen>(prior_);
}

EFI_STATUS TextSplitter::MoveCursor(size_t column, size_t row) {
  size_t columns = 0;
  size_t rows = 0;
  TRY(DescribeMode(mode_.Mode, &columns, &rows));
  if (column >= columns || row >= rows)
    return EFI_UNSUPPORTED;
  mode_.CursorColumn = static_cast<int32_t>(column);
  mode_.CursorRow = static_cast<int32_t>(row);
  return devices_.CallAll<&Output::SetCursorPosition>(prior_, column, row);
}

EFI_STATUS TextSplitter::ShowCursor(BOOLEAN visible) {
  mode_.CursorVisible = visible;
  return devices_.CallAll<&Output::EnableCursor>(prior_, visible);
}

}  // namespace qyx::browser
