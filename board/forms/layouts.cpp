#include "board/forms/layouts.h"

#include "board/forms/setup_strings.h"
#include "include/display_engine.h"
#include "include/form_set_classes.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/graphics.h"

namespace qyx::forms {
namespace {

using namespace layout;
namespace text = string_id;

constexpr EFI_GUID LayoutListGuid = "3d85b7e2-6c14-4f9a-8a53-e71f04c9d2b6"_guid;

enum : uint16_t { SetupLayout = 1, SinglePageLayout, FrontPageLayout, CenteredMenuLayout };

// The title and help panels (3 and 6) draw white text, which this white screen cannot use.
enum : uint16_t { StatusPanel = 2, MenuPanel = 4, PagePanel = 5, HotKeyPanel = 7 };

// Distances from the edges of the screen. With these the engine can centre the panels on a screen
// that is larger than 1920 x 1080.
struct Margins {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

Section Place(uint16_t panel, const Margins& margins) {
  // The engine adds one to a left margin other than 0.
  return Panel(panel).With(
      Property("left", Pixels(std::max(margins.left - 1, 0))), Property("top", Pixels(margins.top)),
      Property("right", Pixels(margins.right)), Property("bottom", Pixels(margins.bottom)));
}

Section Layouts(Size screen) {
  constexpr int32_t Side = 70;
  constexpr int32_t Top = 75;
  constexpr int32_t StatusHeight = 104;
  constexpr int32_t HotKeyHeight = 130;
  constexpr int32_t Bar = 4;  // The blue ones, right of the menu and above the hot keys.
  const auto menuAndPage = [&](int32_t top, int32_t menuWidth) {
    return Place(MenuPanel, {0, top, screen.width - menuWidth, HotKeyHeight + Bar}) +
           Place(PagePanel, {menuWidth + Bar, top, Side, HotKeyHeight + Bar});
  };
  const Section status = Place(StatusPanel, {.bottom = screen.height - StatusHeight});
  const Section hotKeys = Place(HotKeyPanel, {.top = screen.height - HotKeyHeight});

  return Layout(SetupLayout, {EngineIdGuid}).With(menuAndPage(Top, 440), hotKeys) +
         // One page has no menu. Its panel only tells where the bars go.
         Layout(SinglePageLayout, {EngineIdGuid})
             .With(status, menuAndPage(StatusHeight + 40, Side), hotKeys) +
         Layout(FrontPageLayout, {EngineIdGuid})
             .With(status, Place(PagePanel, {Side, StatusHeight, Side, HotKeyHeight + Bar}),
                   hotKeys) +
         // The engine puts the page into a frame of its own.
         Layout(CenteredMenuLayout, {EngineIdGuid}).With(Panel(PagePanel));
}

// A console splitter is none: it has no device path.
EFI_GRAPHICS_OUTPUT_PROTOCOL* FindDisplay() {
  for (EFI_HANDLE handle : LocateHandles<EFI_GRAPHICS_OUTPUT_PROTOCOL>().ValueOr({})) {
    if (FindProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle) != nullptr)
      return FindProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(handle);
  }
  return nullptr;
}

// The design size, unless the display has no mode that large: then its largest.
Size ScreenFor(EFI_GRAPHICS_OUTPUT_PROTOCOL& display) {
  Size largest{};
  for (uint32_t mode = 0; mode < display.Mode->MaxMode; ++mode) {
    size_t size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* information = nullptr;
    if (Failed(display.QueryMode(&display, mode, &size, &information)))
      continue;
    const Size used{std::min<int32_t>(information->HorizontalResolution, DesignSize.width),
                    std::min<int32_t>(information->VerticalResolution, DesignSize.height)};
    FreePool(information);
    if (used.width * used.height > largest.width * largest.height)
      largest = used;
  }
  return largest != Size{} ? largest : DesignSize;
}

// In the order of the hot-key bar. Keys of one group share an entry there.
enum : uint16_t {
  HelpKey = 1,
  UpKey,
  DownKey,
  PreviousKey,
  NextKey,
  DefaultsKey,
  EscapeKey,
  LeftKey,
  RightKey,
  EnterKey,
  SaveKey
};
enum : uint16_t { NoGroup, ItemGroup, MenuGroup, ValueGroup };

Section Key(StringView name, const HotKeyFields& fields) {
  return HotKey(fields).With(Property("key-string", Text(name)));
}

using enum HotKeyAction;

Section NavigationKeys() {
  return Key(u"F1", {HelpKey, ShowHelp, text::KeyF1, text::HotKeyHelp}) +
         Key(u"Up", {UpKey, Up, text::KeyUp, text::HotKeySelectItem, 0, ItemGroup}) +
         Key(u"Down", {DownKey, Down, text::KeyDown, 0, 0, ItemGroup}) +
         Key(u"Enter", {EnterKey, Enter, text::KeyEnter, text::HotKeyEnter});
}

Section SidewaysKeys(EFI_STRING_ID help) {
  return Key(u"Left", {LeftKey, Left, text::KeyLeft, help, 0, MenuGroup}) +
         Key(u"Right", {RightKey, Right, text::KeyRight, 0, 0, MenuGroup});
}

// Outside the setup utility the browser saves and stays.
Section FormKeys(EFI_STRING_ID saveHelp) {
  return NavigationKeys() + SidewaysKeys(text::HotKeySelectMenu) +
         Key(u"F5",
             {PreviousKey, PreviousValue, text::KeyF5, text::HotKeyChangeValue, 0, ValueGroup}) +
         Key(u"F6", {NextKey, NextValue, text::KeyF6, 0, 0, ValueGroup}) +
         Key(u"F9", {DefaultsKey, LoadDefault, text::KeyF9, text::HotKeyDefaults}) +
         Key(u"Esc", {EscapeKey, DiscardAndExit, text::KeyEsc, text::HotKeyExit}) +
         Key(u"F10", {SaveKey, SaveAndExit, text::KeyF10, saveHelp});
}

Section FormSets() {
  constexpr EFI_GUID AnyOtherFormSet{};
  const Section menuKeys = NavigationKeys() + Key(u"Esc", {EscapeKey, DiscardAndExit});
  return Vfr().With(
      FormSet(AnyOtherFormSet, SinglePageLayout).With(FormKeys(text::HotKeySave)),
      FormSet(SetupUtilityClassGuid, SetupLayout).With(FormKeys(text::HotKeySaveAndExit)),
      FormSet(FrontPageFormSetGuid, FrontPageLayout)
          .With(NavigationKeys(), SidewaysKeys(text::HotKeySelectItem)),
      FormSet(BootDeviceMenuFormSetGuid, CenteredMenuLayout).With(menuKeys),
      FormSet(PavikMenuFormSetGuid, CenteredMenuLayout).With(menuKeys));
}

}  // namespace

Section BoardLayouts(Size screen) { return Layouts(screen) + FormSets(); }

EFI_STATUS LayoutProvider::Start() {
  package = reinterpret_cast<const LayoutPackageHeader*>(TRY(bytes_.View()).data());
  resourceHandle = packageListHandle =
      TRY(AddHiiPackages(LayoutListGuid, nullptr, {StringPackages}));
  ScopeExit remove{[&] { (void)RemoveHiiPackages(resourceHandle); }};
  TRY(InstallProtocol<LayoutPackageProtocol>(*this));
  remove.Dismiss();

  if (fitsDisplay_ &&
      Succeeded(displayArrival_.CreateProtocolNotify(EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid,
                                                     TPL_CALLBACK, [this] { FitDisplay(); })))
    displayArrival_.Signal();
  return EFI_SUCCESS;
}

// Laid out for the design size, the hot-key bar would lie below a smaller screen. The engine then
// moves it to the top, where it covers everything.
void LayoutProvider::FitDisplay() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* display = FindDisplay();
  if (display == nullptr)
    return;
  displayArrival_.Close();
  const bool isParsed = layouts != nullptr;
  if (const Size screen = ScreenFor(*display); screen != DesignSize && !isParsed) {
    Fragment fitted = layout::Package(BoardLayouts(screen));
    if (const auto bytes = fitted.View()) {
      package = reinterpret_cast<const LayoutPackageHeader*>(bytes->data());
      bytes_ = std::move(fitted);
    }
  }
}

}  // namespace qyx::forms
