#include "displayengine/setup/panels/hot_key_panel.h"

#include "displayengine/setup/engine_context.h"
#include "displayengine/setup/items/hot_key_item.h"
#include "displayengine/setup/messages.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {
namespace {

constexpr Size ItemSize{300, 20};
constexpr uint8_t NoGroup = 0;
// The keys of further groups each get an item of their own.
constexpr size_t MaxGroups = 10;

bool IsEndOfList(const HotKeyEntry& entry) {
  return entry.key.Key.ScanCode == SCAN_NULL && entry.key.Key.UnicodeChar == CHAR_NULL;
}

HotkeyItem* AppendItem(Control& container, StringView name) {
  auto* item = AppendControl<HotkeyItem>(container);
  if (item != nullptr) {
    item->SetAttribute(u"name", name);
    item->SetWidth(ItemSize.width);
    item->SetHeight(ItemSize.height);
  }
  return item;
}

HotkeyItem* ItemForGroup(Control& container, uint8_t group, size_t& groupCount) {
  if (group != NoGroup) {
    std::array<char16_t, 16> buffer;
    const StringView name = FormatTo(buffer, u"Hotkey_Group%02x", group);
    if (auto* item = container.FindChild<HotkeyItem>(name))
      return item;
    if (groupCount++ < MaxGroups)
      return AppendItem(container, name);
  }
  return AppendItem(container, u"Hotkey");
}

}  // namespace

constinit const ClassRecord QyxHotkeyPanel::Class =
    CreateClassRecord<QyxHotkeyPanel>(u"QyxHotkeyPanel", Control::Class);

void QyxHotkeyPanel::OnInitialize() {
  Control::OnInitialize();
  LoadMarkup(HotKeyPanelMarkup, *this);
  // The keys act on whatever has the focus, so a click must leave it there.
  if (Control* container = FindChild(u"Container"))
    container->SetFocusable(false);
}

LResult QyxHotkeyPanel::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  if (message != msg::RefreshPanels)
    return Control::WindowProc(message, wParam, lParam);
  FillHotkeyPanel();
  return 0;
}

void QyxHotkeyPanel::FillHotkeyPanel() {
  Control* container = FindChild(u"Container");
  if (container == nullptr)
    return;
  container->RemoveAll();
  size_t groupCount = 0;
  for (const HotKeyEntry* entry = CurrentPage()->hotKeys; entry && !IsEndOfList(*entry); ++entry) {
    if (!entry->visible)
      continue;
    if (HotkeyItem* item = ItemForGroup(*container, entry->groupId, groupCount))
      (void)item->AddEntry(*entry);
  }
}

}  // namespace qyx::canvas
