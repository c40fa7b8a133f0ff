#include "tests/support/fake_console.h"

#include <array>

#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

struct TextMode {
  size_t columns;
  size_t rows;
};
constexpr TextMode TextModes[] = {{80, 25}, {80, 50}, {100, 31}};
constexpr size_t DefaultAttribute = EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK);
constexpr size_t LargestAttribute = 0x7F;

// A state of zero in the registration matches any.
bool Matches(const EFI_KEY_DATA& registered, const EFI_KEY_DATA& pressed) {
  const auto [shift, toggle] = registered.KeyState;
  return registered.Key == pressed.Key && (shift == 0 || shift == pressed.KeyState.KeyShiftState) &&
         (toggle == 0 || toggle == pressed.KeyState.KeyToggleState);
}

// A blank row of each mode, made once: a row is blanked as one copy of it, where filling it under
// the sanitizer checked every character's store.
const std::u16string& BlankRow(size_t mode) {
  static const auto blanks = [] {
    std::array<std::u16string, std::size(TextModes)> rows;
    for (size_t i = 0; i < rows.size(); ++i)
      rows[i].assign(TextModes[i].columns, u' ');
    return rows;
  }();
  return blanks[mode];
}

// The rows of a screen are a block of the host's each, and every bed of a browse has three screens:
// a screen takes the rows of one that has gone, with their storage, and blanks them.
std::vector<std::vector<std::u16string>>& SpareRows() {
  static auto& spare = *new std::vector<std::vector<std::u16string>>;
  return spare;
}

}  // namespace

FakeKeyboard::FakeKeyboard(EFI_HANDLE onHandle)
    : EFI_SIMPLE_TEXT_INPUT_PROTOCOL{Thunk<&FakeKeyboard::DoReset>,
                                     Thunk<&FakeKeyboard::DoReadKeyStroke>},
      EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL{
          .Reset = Thunk<&FakeKeyboard::DoReset>,
          .ReadKeyStrokeEx = Thunk<&FakeKeyboard::DoReadKeyStrokeEx>,
          .SetState = Thunk<&FakeKeyboard::DoSetState>,
          .RegisterKeyNotify = Thunk<&FakeKeyboard::DoRegisterKeyNotify>,
          .UnregisterKeyNotify = Thunk<&FakeKeyboard::DoUnregisterKeyNotify>} {
  auto hasKey = [this] { return !waiting.empty(); };
  WaitForKey = Bed().events.CreateWaitEvent(hasKey);
  WaitForKeyEx = Bed().events.CreateWaitEvent(hasKey);
  using Plain = EFI_SIMPLE_TEXT_INPUT_PROTOCOL;
  using Extended = EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL;
  handle = onHandle;
  if (Failed(Bed().protocols.InstallMultiple(&handle,
                                             {{&Plain::Guid, static_cast<Plain*>(this)},
                                              {&Extended::Guid, static_cast<Extended*>(this)}})))
    Hang("the handle cannot take a keyboard");
}

void FakeKeyboard::MakeConsole() {
  EFI_SYSTEM_TABLE& system = Bed().tables.system;
  system.ConsoleInHandle = handle;
  system.ConIn = this;
  FakeTables::UpdateCrc(system.Hdr);
}

void FakeKeyboard::Push(const EFI_KEY_DATA& key) {
  waiting.push_back(key);
  const RaisedTpl raised{std::max(Bed().events.Tpl(), TPL_CALLBACK)};
  for (const Notification& notification : std::list{notifications_}) {
    if (EFI_KEY_DATA copy = key; Matches(notification.key, key))
      (void)notification.function(&copy);
  }
}

void FakeKeyboard::Press(uint16_t scanCode, uint32_t modifiers) {
  Push({{scanCode, CHAR_NULL}, {EFI_SHIFT_STATE_VALID | modifiers, toggleState}});
}

void FakeKeyboard::Type(std::u16string_view text, uint32_t modifiers) {
  for (const char16_t character : text)
    Push({{SCAN_NULL, character}, {EFI_SHIFT_STATE_VALID | modifiers, toggleState}});
}

void FakeKeyboard::PressLater(uint16_t scanCode, uint32_t modifiers) {
  Bed().events.WhenIdle([=, this] { Press(scanCode, modifiers); });
}

void FakeKeyboard::TypeLater(std::u16string_view text, uint32_t modifiers) {
  for (const char16_t character : text)
    Bed().events.WhenIdle([=, this] { Type({&character, 1}, modifiers); });
}

EFI_STATUS FakeKeyboard::DoReset(BOOLEAN) {
  TRY(EnterProtocol("Reset"));
  ++resets;
  waiting.clear();
  return EFI_SUCCESS;
}

EFI_STATUS FakeKeyboard::DoReadKeyStroke(EFI_INPUT_KEY* key) {
  EFI_KEY_DATA data;
  do  // A stroke of modifiers alone is only for the extended protocol.
    TRY(DoReadKeyStrokeEx(&data));
  while (data.Key == EFI_INPUT_KEY{});
  *key = data.Key;
  return EFI_SUCCESS;
}

EFI_STATUS FakeKeyboard::DoReadKeyStrokeEx(EFI_KEY_DATA* key) {
  TRY(EnterProtocol("ReadKeyStroke"));
  if (!key)
    return EFI_INVALID_PARAMETER;
  if (waiting.empty()) {
    *key = {{}, {EFI_SHIFT_STATE_VALID, toggleState}};
    Bed().events.NoteEmptyPoll();
    return EFI_NOT_READY;
  }
  *key = waiting.front();
  waiting.pop_front();
  return EFI_SUCCESS;
}

EFI_STATUS FakeKeyboard::DoSetState(const EFI_KEY_TOGGLE_STATE* state) {
  TRY(EnterProtocol("SetState"));
  if (!state)
    return EFI_INVALID_PARAMETER;
  if ((*state & EFI_TOGGLE_STATE_VALID) == 0)
    return EFI_UNSUPPORTED;
  toggleState = *state;
  return EFI_SUCCESS;
}

EFI_STATUS FakeKeyboard::DoRegisterKeyNotify(const EFI_KEY_DATA* key,
                                             EFI_KEY_NOTIFY_FUNCTION function,
                                             void** registration) {
  TRY(EnterProtocol("RegisterKeyNotify"));
  if (!key || !function || !registration)
    return EFI_INVALID_PARAMETER;
  *registration = &notifications_.emplace_back(*key, function);
  return EFI_SUCCESS;
}

EFI_STATUS FakeKeyboard::DoUnregisterKeyNotify(void* registration) {
  TRY(EnterProtocol("UnregisterKeyNotify"));
  const size_t removed = notifications_.remove_if(
      [&](const Notification& notification) { return &notification == registration; });
  return removed != 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

FakeTextOutput::FakeTextOutput(EFI_HANDLE onHandle)
    : EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL{Thunk<&FakeTextOutput::DoReset>,
                                      Thunk<&FakeTextOutput::DoOutputString>,
                                      Thunk<&FakeTextOutput::DoTestString>,
                                      Thunk<&FakeTextOutput::DoQueryMode>,
                                      Thunk<&FakeTextOutput::DoSetMode>,
                                      Thunk<&FakeTextOutput::DoSetAttribute>,
                                      Thunk<&FakeTextOutput::DoClearScreen>,
                                      Thunk<&FakeTextOutput::DoSetCursorPosition>,
                                      Thunk<&FakeTextOutput::DoEnableCursor>,
                                      &mode_},
      mode_{.MaxMode = std::size(TextModes), .Attribute = DefaultAttribute, .CursorVisible = true} {
  if (!SpareRows().empty()) {
    rows = std::move(SpareRows().back());
    SpareRows().pop_back();
  }
  Blank();
  handle = Bed().protocols.Install<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(*this, onHandle);
}

FakeTextOutput::~FakeTextOutput() {
  constexpr size_t Most = 8;
  if (SpareRows().size() < Most)
    SpareRows().push_back(std::move(rows));
}

void FakeTextOutput::MakeConsole() {
  EFI_SYSTEM_TABLE& system = Bed().tables.system;
  system.ConsoleOutHandle = system.StandardErrorHandle = handle;
  system.ConOut = system.StdErr = this;
  FakeTables::UpdateCrc(system.Hdr);
}

// In place: the browser clears the screen at every form, and rows made anew each time cost a fuzz
// input of the browser a hundred allocations.
void FakeTextOutput::Blank() {
  rows.resize(TextModes[mode_.Mode].rows);
  for (std::u16string& row : rows)
    row = BlankRow(mode_.Mode);
  mode_.CursorColumn = mode_.CursorRow = 0;
}

void FakeTextOutput::LineFeed() {
  if (++mode_.CursorRow < std::ssize(rows))
    return;
  --mode_.CursorRow;
  std::ranges::rotate(rows, rows.begin() + 1);
  rows.back() = BlankRow(mode_.Mode);
}

void FakeTextOutput::Put(char16_t character) {
  if (character == CHAR_CARRIAGE_RETURN) {
    mode_.CursorColumn = 0;
  } else if (character == CHAR_LINEFEED) {
    LineFeed();
  } else if (character == CHAR_BACKSPACE) {
    mode_.CursorColumn = std::max(mode_.CursorColumn - 1, 0);
  } else {
    rows[mode_.CursorRow][mode_.CursorColumn] = character;
    if (++mode_.CursorColumn == std::ssize(rows.front())) {
      mode_.CursorColumn = 0;
      LineFeed();
    }
  }
}

EFI_STATUS FakeTextOutput::DoReset(BOOLEAN) {
  mode_.Attribute = DefaultAttribute;
  return DoSetMode(0);
}

EFI_STATUS FakeTextOutput::DoOutputString(const char16_t* text) {
  TRY(EnterProtocol("OutputString"));
  output += text;
  for (const char16_t character : std::u16string_view{text})
    Put(character);
  return EFI_SUCCESS;
}

EFI_STATUS FakeTextOutput::DoTestString(const char16_t*) { return EnterProtocol("TestString"); }

EFI_STATUS FakeTextOutput::DoQueryMode(size_t number, size_t* columns, size_t* rowCount) {
  TRY(EnterProtocol("QueryMode"));
  if (number >= std::size(TextModes))
    return EFI_UNSUPPORTED;
  *columns = TextModes[number].columns;
  *rowCount = TextModes[number].rows;
  return EFI_SUCCESS;
}

EFI_STATUS FakeTextOutput::DoSetMode(size_t number) {
  TRY(EnterProtocol("SetMode"));
  if (number >= std::size(TextModes))
    return EFI_UNSUPPORTED;
  mode_.Mode = static_cast<int32_t>(number);
  Blank();
  return EFI_SUCCESS;
}

EFI_STATUS FakeTextOutput::DoSetAttribute(size_t attribute) {
  TRY(EnterProtocol("SetAttribute"));
  if (attribute > LargestAttribute)
    return EFI_UNSUPPORTED;
  mode_.Attribute = static_cast<int32_t>(attribute);
  return EFI_SUCCESS;
}

EFI_STATUS FakeTextOutput::DoClearScreen() {
  TRY(EnterProtocol("ClearScreen"));
  ++clears;
  Blank();
  return EFI_SUCCESS;
}

EFI_STATUS FakeTextOutput::DoSetCursorPosition(size_t column, size_t row) {
  TRY(EnterProtocol("SetCursorPosition"));
  if (row >= rows.size() || column >= rows.front().size())
    return EFI_UNSUPPORTED;
  mode_.CursorColumn = static_cast<int32_t>(column);
  mode_.CursorRow = static_cast<int32_t>(row);
  return EFI_SUCCESS;
}

EFI_STATUS FakeTextOutput::DoEnableCursor(BOOLEAN visible) {
  TRY(EnterProtocol("EnableCursor"));
  mode_.CursorVisible = visible;
  return EFI_SUCCESS;
}

}  // namespace qyx::test
