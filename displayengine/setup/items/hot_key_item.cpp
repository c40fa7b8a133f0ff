#include "displayengine/setup/items/hot_key_item.h"

#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {
namespace {

constexpr size_t MaxKeys = 10;

}  // namespace

constinit const ClassRecord HotkeyItem::Class =
    CreateClassRecord<HotkeyItem>(u"HotkeyItem", Control::Class);

void HotkeyItem::OnInitialize() {
  Control::OnInitialize();
  if (Control* layout = LoadMarkup(HotKeyEntryMarkup, *this))
    LetPointerThrough(*layout);
}

EFI_STATUS HotkeyItem::AddEntry(const HotKeyEntry& entry) {
  Control* marks = FindChild(u"HotkeyLayout");
  Control* mark =
      marks != nullptr && keys_.size() < MaxKeys ? LoadMarkup(HotKeyMarkMarkup, *marks) : nullptr;
  if (mark == nullptr)
    return EFI_OUT_OF_RESOURCES;

  Part{*mark, u"HotkeyImage"}.SetImage(entry.image).SetVisible(entry.image != nullptr);
  const Part text{*mark, u"HotkeyMarkText"};
  text.SetVisible(entry.image == nullptr);
  if (entry.prompt != nullptr)
    text.Print(keys_.empty() ? u"%s" : u"/%s", entry.prompt);
  if (entry.help != nullptr)
    Part{*this, u"HelpText"}.SetText(entry.help);

  Key key{entry, mark};
  key.entry.prompt = key.entry.help = nullptr;
  key.entry.image = nullptr;
  return keys_.Append(key);
}

void HotkeyItem::OnPointerUp(Point point) {
  const bool isClick = HasState(ControlState::Captured) && PtInRect(ClientRect(), point);
  Control::OnPointerUp(point);
  if (!isClick || keys_.empty())
    return;
  const Key* key = std::ranges::find_if(keys_, [onScreen = ToScreen(point)](const Key& candidate) {
    return PtInRect(candidate.mark->ScreenRect(), onScreen);
  });
  clicked_ = (key != keys_.end() ? *key : keys_.front()).entry;
  Notify(msg::Clicked);
}

}  // namespace qyx::canvas
