#include "displayengine/toolkit/controls/edit.h"

#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/drawing/image_drawing.h"
#include "displayengine/toolkit/toolkit.h"
#include "displayengine/values/numeric_input.h"
#include "include/setup_pointer.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

namespace {

using enum AttributeEffect;

constexpr size_t MaxDecimalDigits = 20;
constexpr size_t MaxHexadecimalDigits = 16;
constexpr int32_t KeyboardDistance = 20;
constexpr int32_t CaretWidth = 1;

EditValueType ReadValueType(StringView word) {
  if (word == u"dec"sv)
    return EditValueType::Decimal;
  return word == u"hex"sv ? EditValueType::Hexadecimal : EditValueType::Text;
}

unsigned BaseOf(EditValueType type) { return type == EditValueType::Hexadecimal ? 16 : 10; }

// These come as characters too, but only their keys mean something.
bool IsCommandCharacter(char16_t character) {
  return character == u'\0' || (character >= u'\a' && character <= u'\f') ||
         character == key::Escape;
}

// Built in one block of its final size, so that no part of a password is left in a freed one.
Result<String> Joined(std::initializer_list<StringView> pieces) {
  size_t length = 0;
  for (const StringView piece : pieces)
    length += piece.size();
  String text;
  TRY(text.Reserve(length));
  for (const StringView piece : pieces)
    TRY(text.Append(piece));
  return text;
}

bool IsKeyboardShown(SetupPointerProtocol& pointer) {
  KeyboardAttributes attributes{};
  return Succeeded(pointer.GetKeyboardAttributes(&pointer, &attributes)) && attributes.visible;
}

void CloseKeyboard() {
  if (auto* pointer = FindProtocol<SetupPointerProtocol>())
    (void)pointer->CloseKeyboard(pointer);
}

}  // namespace

constinit const ClassRecord UiEdit::Class = CreateClassRecord<UiEdit>(u"UiEdit", Label::Class);

void UiEdit::OnInitialize() {
  Label::OnInitialize();
  SetAttribute(u"background-color", ColorText{palette::EditBackground});
  SetPointerTransparent(false);
  SetFocusable(true);
}

void UiEdit::OnDestroy() {
  if (auto* pointer = FindProtocol<SetupPointerProtocol>(); pointer && IsKeyboardShown(*pointer))
    CloseKeyboard();
  Label::OnDestroy();
}

namespace {

enum class EditAttribute : uint8_t {
  ValueType,
  Password,
  ReadOnly,
  MaxLength,
  MaxValue,
  MinValue,
};

constexpr AttributeName<EditAttribute> EditAttributeNames[] = {
    {u"valuetype", EditAttribute::ValueType}, {u"password", EditAttribute::Password},
    {u"readonly", EditAttribute::ReadOnly},   {u"maxlength", EditAttribute::MaxLength},
    {u"maxvalue", EditAttribute::MaxValue},   {u"minvalue", EditAttribute::MinValue},
};
constexpr AttributeNames EditAttributes{EditAttributeNames};

}  // namespace

AttributeEffect UiEdit::OnAttribute(const Attribute& attribute) {
  const std::optional<EditAttribute> id = EditAttributes.Find(attribute.name);
  if (!id)
    return Label::OnAttribute(attribute);
  switch (*id) {
    case EditAttribute::ValueType:
      return Update(valueType_, ReadValueType(attribute.value), None);
    case EditAttribute::Password:
      return Update(password_, attribute.IsTrue(), Repaint);
    case EditAttribute::ReadOnly:
      return Update(readOnly_, attribute.IsTrue(), Repaint);
    case EditAttribute::MaxLength:
      return Update(maxLength_, attribute.AsUnsigned(), None);
    case EditAttribute::MaxValue:
      return Update(maxValue_, attribute.AsUnsigned(), None);
    case EditAttribute::MinValue:
      return Update(minValue_, attribute.AsUnsigned(), None);
  }
  return Label::OnAttribute(attribute);
}

void UiEdit::OnFocusGained() {
  if (HasState(ControlState::Captured))
    return;
  AddState(ControlState::Captured);
  if (readOnly_)
    return;
  MoveCaret(Text().size());
  Label::OnFocusGained();
  Notify(msg::EditEntered);
}

void UiEdit::OnFocusLost() {
  RemoveState(ControlState::Captured);
  Label::OnFocusLost();
  CloseKeyboard();
  Notify(msg::EditLeft);
}

void UiEdit::OnPointerDown(Point point) {
  Label::OnPointerDown(point);
  auto* pointer = FindProtocol<SetupPointerProtocol>();
  if (IsDisabled() || pointer == nullptr || IsKeyboardShown(*pointer))
    return;
  const Rect rect = ScreenRect();
  (void)pointer->StartKeyboard(pointer, std::max(rect.left, 0),
                               std::max(rect.bottom + KeyboardDistance, 0));
}

// Nothing is passed on: the arrow keys do not lead out of an edit.
void UiEdit::OnKeyDown(uint32_t virtualKey) {
  if (virtualKey == key::Enter)
    Notify(msg::ValueAccepted);
  else
    EditKey(virtualKey);
}

void UiEdit::EditKey(uint32_t virtualKey) {
  const size_t caret = Caret();
  switch (virtualKey) {
    case key::Home:
      return MoveCaret(0);
    case key::End:
      return MoveCaret(Text().size());
    case key::Left:
      return MoveCaret(caret > 0 ? caret - 1 : 0);
    case key::Right:
      return MoveCaret(caret + 1);
    case key::Delete:
      (void)DeleteAt(caret);
      return;
    case key::Backspace:
      if (caret > 0 && Succeeded(DeleteAt(caret - 1)))
        MoveCaret(caret - 1);
      return;
    default:
      return;
  }
}

void UiEdit::MoveCaret(size_t index) {
  Apply(Update(caret_, std::min(index, Text().size()), Repaint));
}

EFI_STATUS UiEdit::DeleteAt(size_t index) {
  if (readOnly_)
    return EFI_WRITE_PROTECTED;
  if (index >= Text().size())
    return EFI_NOT_FOUND;
  ReplaceText(TRY(Joined({Text().substr(0, index), Text().substr(index + 1)})));
  return EFI_SUCCESS;
}

void UiEdit::OnCharacter(char16_t character) {
  if (readOnly_ || IsCommandCharacter(character))
    return;
  if (character == u'\r')
    CloseKeyboard();
  else
    (void)EditChar(character);  // A refusal is silent.
}

EFI_STATUS UiEdit::EditChar(char16_t character) {
  if (!HasRoomFor(character))
    return EFI_INVALID_PARAMETER;
  if (auto* hook = FindProtocol<EditKeyHookProtocol>(); hook != nullptr && Toolkit().editKeyHook)
    (void)hook->FilterCharacter(&character, valueType_, Text().size());
  if (character == u'\0')
    return EFI_ABORTED;

  const size_t caret = Caret();
  String text = TRY(Joined({Text().substr(0, caret), {&character, 1}, Text().substr(caret)}));
  if (!IsAcceptable(text)) {
    text.Wipe();
    return EFI_INVALID_PARAMETER;
  }
  ReplaceText(std::move(text));
  MoveCaret(caret + 1);
  return EFI_SUCCESS;
}

bool UiEdit::HasRoomFor(char16_t character) const {
  if (valueType_ == EditValueType::Decimal && !IsDigit(character))
    return false;
  if (valueType_ == EditValueType::Hexadecimal && !IsHexDigit(character))
    return false;
  return maxLength_ == 0 || Text().size() < maxLength_;
}

bool UiEdit::IsAcceptable(StringView text) const {
  if (valueType_ == EditValueType::Text)
    return true;
  if (text.size() >
      (valueType_ == EditValueType::Decimal ? MaxDecimalDigits : MaxHexadecimalDigits))
    return false;
  const Result<uint64_t> number = ParseNumber(text);
  return number && IsNumericInputReachable(*number, minValue_, maxValue_, BaseOf(valueType_));
}

Result<uint64_t> UiEdit::ParseNumber(StringView text) const {
  return ParseUnsigned(text, BaseOf(valueType_));
}

void UiEdit::PaintText() {
  if (!password_)
    return DrawWithCaret(ShownText());
  String stars;
  if (Failed(stars.Resize(Text().size())))
    return;
  std::ranges::fill(stars, u'*');
  DrawWithCaret(stars);
}

void UiEdit::DrawWithCaret(StringView shown) const {
  DrawText(shown);
  if (HasState(ControlState::Focused)) {
    const Rect caret = RectAt(CaretPosition(shown), {CaretWidth, FontSize()});
    FillRectColor(GetPaintManager().drawingContext, Intersection(caret, PaintRect()),
                  DrawnTextColor() | AlphaMask);
  }
}

// The top of the caret, in paint coordinates.
Point UiEdit::CaretPosition(StringView shown) const {
  const Rect room = TextRect();
  const uint32_t flags = DrawnTextFlags();
  const StringView before = shown.substr(0, Caret());
  const int32_t spareWidth = std::max(room.Width() - TextExtent(FontSize(), shown).width, 0);
  const int32_t spareHeight = room.Height() - FontSize();

  Point caret{room.left + TextExtent(FontSize(), before).width, room.top};
  if ((flags & TextFlag::SingleLine) != 0) {
    if ((flags & TextFlag::Right) != 0 && (flags & TextFlag::Center) == 0)
      caret.x += spareWidth;
    if ((flags & TextFlag::Bottom) != 0)
      caret.y += spareHeight;
    else if ((flags & TextFlag::VerticalCenter) != 0)
      caret.y += spareHeight / 2;
  } else if (caret.x > room.right) {
    // The caret is where the wrapped text before it ends.
    Rect end = room;
    DrawTextEx(nullptr, FontSize(), end, before, 0, 0, TextFlag::WordBreak | TextFlag::MeasureOnly);
    caret = {end.right, end.bottom - FontSize()};
  }
  if ((flags & TextFlag::Center) != 0)
    caret.x += spareWidth / 2;
  return {std::min(caret.x, room.right - CaretWidth), caret.y};
}

}  // namespace qyx::canvas
