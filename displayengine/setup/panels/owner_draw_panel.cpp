#include "displayengine/setup/panels/owner_draw_panel.h"

#include "displayengine/setup/panels/system_info.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/values/date_time.h"

namespace qyx::canvas {
namespace {

constexpr uintptr_t ClockTimer = 1;

}  // namespace

constinit const ClassRecord QyxOwnerDrawPanel::Class =
    CreateClassRecord<QyxOwnerDrawPanel>(u"QyxOwnerDrawPanel", Control::Class);

void QyxOwnerDrawPanel::OnInitialize() {
  Control::OnInitialize();
  LoadMarkup(StatusStripMarkup, *this);
  UpdateOwnerDrawClock();
  UpdateOwnerDrawSystemInfo();
}

AttributeEffect QyxOwnerDrawPanel::OnAttribute(const Attribute& attribute) {
  if (attribute.name == u"RefreshInterval")
    refreshInterval_ = static_cast<uint32_t>(attribute.AsUnsigned());
  else if (attribute.name == u"visibility")
    SetVisible(attribute.IsTrue());
  else
    return Control::OnAttribute(attribute);
  RestartClock();
  return AttributeEffect::None;
}

void QyxOwnerDrawPanel::RestartClock() {
  WindowManager().KillTimer(GetWindow(), ClockTimer);
  if (!IsVisible() || refreshInterval_ == 0)
    return;
  WindowManager().SetTimer(GetWindow(), ClockTimer, refreshInterval_, nullptr);
  UpdateOwnerDrawClock();
}

void QyxOwnerDrawPanel::OnTimer(uintptr_t id) {
  if (id == ClockTimer)
    UpdateOwnerDrawClock();
}

// A label that gets the text it has is not painted again, so the strip changes once a second.
void QyxOwnerDrawPanel::UpdateOwnerDrawClock() {
  EFI_TIME now{};
  if (Failed(RuntimeServices().GetTime(&now, nullptr)))
    return;
  Part{*this, u"OwnerDrawDateValue"}.Print(u"%04d/%02d/%02d", now.Year, now.Month, now.Day);
  Part{*this, u"OwnerDrawWeekdayValue"}.SetText(WeekdayOfDate(now.Year, now.Month, now.Day));
  const Part time{*this, u"OwnerDrawTimeValue"};
  if (MenuStyleFixed())
    time.Print(u"%02d:%02d", now.Hour, now.Minute);
  else
    time.Print(u"%02d:%02d:%02d", now.Hour, now.Minute, now.Second);
}

void QyxOwnerDrawPanel::UpdateOwnerDrawSystemInfo() {
  const Result<SystemInfo> info = ReadSystemInfo();
  if (!info)
    return;
  const auto show = [this](StringView name, StringView text) {
    Part{*this, name}.SetText(text).SetVisible(!text.empty());
  };
  show(u"OwnerDrawSystemInfoProcessor", info->processor);
  show(u"OwnerDrawSystemInfoMemFrequency", info->memoryFrequency);
  show(u"OwnerDrawSystemInfoMemSize", info->memorySize);
}

}  // namespace qyx::canvas
