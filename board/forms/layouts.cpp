#include "board/forms/layouts.h"

#include "board/forms/setup_strings.h"
#include "include/display_engine.h"
#include "include/form_set_classes.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/protocol.h"

namespace qyx::forms {
namespace {

using namespace layout;
namespace text = string_id;

constexpr EFI_GUID LayoutListGuid = "3d85b7e2-6c14-4f9a-8a53-e71f04c9d2b6"_guid;

enum : uint16_t { SetupLayout = 1, FrontPageLayout, CenteredMenuLayout };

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

Section Layouts() {
  constexpr Margins HotKeyBar{.left = 0, .top = 950, .right = 0, .bottom = 0};
  return Layout(SetupLayout, {EngineIdGuid})
             .With(Place(MenuPanel, {.left = 0, .top = 75, .right = 1480, .bottom = 134}),
                   Place(PagePanel, {.left = 444, .top = 75, .right = 70, .bottom = 134}),
                   Place(HotKeyPanel, HotKeyBar)) +
         Layout(FrontPageLayout, {EngineIdGuid})
             .With(Place(StatusPanel, {.left = 0, .top = 0, .right = 0, .bottom = 976}),
                   Place(PagePanel, {.left = 70, .top = 104, .right = 70, .bottom = 134}),
                   Place(HotKeyPanel, HotKeyBar)) +
         // The engine puts the page into a frame of its own.
         Layout(CenteredMenuLayout, {EngineIdGuid}).With(Panel(PagePanel));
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
      FormSet(AnyOtherFormSet, SetupLayout).With(FormKeys(text::HotKeySave)),
      FormSet(SetupUtilityClassGuid, SetupLayout).With(FormKeys(text::HotKeySaveAndExit)),
      FormSet(FrontPageFormSetGuid, FrontPageLayout)
          .With(NavigationKeys(), SidewaysKeys(text::HotKeySelectItem)),
      FormSet(BootDeviceMenuFormSetGuid, CenteredMenuLayout).With(menuKeys),
      FormSet(PavikMenuFormSetGuid, CenteredMenuLayout).With(menuKeys));
}

}  // namespace

Section BoardLayouts() { return Layouts() + FormSets(); }

EFI_STATUS LayoutProvider::Start() {
  package = reinterpret_cast<const LayoutPackageHeader*>(TRY(bytes_.View()).data());
  resourceHandle = packageListHandle =
      TRY(AddHiiPackages(LayoutListGuid, nullptr, {StringPackages}));
  ScopeExit remove{[&] { (void)RemoveHiiPackages(resourceHandle); }};
  TRY(InstallProtocol<LayoutPackageProtocol>(*this));
  remove.Dismiss();
  return EFI_SUCCESS;
}

}  // namespace qyx::forms
