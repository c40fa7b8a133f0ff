#include "tests/hii/cases.h"

#include "board/forms/builder/ifr.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/collation.h"
#include "tests/hii/hii_case_images.h"
#include "tests/hii/hii_case_strings.h"

namespace qyx::test::hii {
namespace {

namespace ifr = forms::ifr;

constexpr EFI_GUID CaseGuid = "0d5c7e41-98b2-4a63-bf10-6e3a92d4c758"_guid;
constexpr VariableId Variable{u"Kept", CaseGuid};
constexpr uint32_t Attributes = EFI_VARIABLE_BOOTSERVICE_ACCESS;

forms::Fragment Forms(EFI_FORM_ID formId = 1) {
  return ifr::Package(ifr::FormSet(CaseGuid).With(
      ifr::VarStore(1, CaseGuid, "Block", 4), ifr::EfiVarStore(2, CaseGuid, Attributes, "Kept", 2),
      ifr::Form(formId)));
}

// A driver with forms, strings, images and four bytes of settings.
class Driver : public EFI_HII_CONFIG_ACCESS_PROTOCOL, Pinned {
 public:
  Driver() : EFI_HII_CONFIG_ACCESS_PROTOCOL{Thunk<&Driver::Extract>, Thunk<&Driver::Route>} {}

  ~Driver() {
    (void)RemoveHiiPackages(list);
    (void)UninstallProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(handle, *this);
    (void)UninstallProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle, *path.Raw());
  }

  EFI_STATUS Start() {
    routing = TRY(LocateProtocol<EFI_HII_CONFIG_ROUTING_PROTOCOL>());
    TRY(path.AppendNode(HARDWARE_DEVICE_PATH, HW_VENDOR_DP, BytesOf(CaseGuid)));
    TRY(InstallProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle, *path.Raw()));
    TRY(InstallProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(handle, *this));
    list = TRY(AddHiiPackages(CaseGuid, handle, {Forms(), StringPackages, ImagePackage}));
    return EFI_SUCCESS;
  }

  Result<String> Config(StringView storage, StringView body) const {
    return Format(u"%s%s", TRY(MakeConfigHeader(CaseGuid, storage, handle)), body);
  }

  const EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = nullptr;
  DevicePath path;
  EFI_HANDLE handle = nullptr;
  EFI_HII_HANDLE list = nullptr;
  std::array<uint8_t, 4> block{0x11, 0x22, 0xAB, 0x44};

 private:
  EFI_STATUS Extract(const char16_t* request, const char16_t** progress, char16_t** results) {
    return routing->BlockToConfig(routing, request, block.data(), block.size(), results, progress);
  }

  EFI_STATUS Route(const char16_t* configuration, const char16_t** progress) {
    size_t size = block.size();
    return routing->ConfigToBlock(routing, configuration, block.data(), &size, progress);
  }
};

struct Removals {
  static EFI_STATUS EFIAPI Count(uint8_t /*type*/, const EFI_GUID* /*guid*/,
                                 const EFI_HII_PACKAGE_HEADER* /*package*/, EFI_HII_HANDLE handle,
                                 EFI_HII_DATABASE_NOTIFY_TYPE /*notify*/) {
    ++ImageState<Removals>().count;
    ImageState<Removals>().last = handle;
    return EFI_SUCCESS;
  }

  int count = 0;
  EFI_HII_HANDLE last = nullptr;
};

Result<Bytes> ExportedPackage(EFI_HII_HANDLE handle, uint8_t type) {
  const Bytes list = TRY(ExportHiiPackages(handle));
  for (const HiiPackage& package : TRY(SplitHiiPackages(list))) {
    if (package.type == type)
      return Bytes::From(package.bytes);
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS PackageLists() {
  Driver driver;
  TRY(driver.Start());
  Expect(TRY(ListHiiHandles(EFI_HII_PACKAGE_FORMS)).back() == driver.list);
  Expect(TRY(GetHiiDriverHandle(driver.list)) == driver.handle);
  Expect(Equal(TRY(ExportedPackage(driver.list, EFI_HII_PACKAGE_FORMS)), Forms()));
  Expect(Equal(TRY(ExportedPackage(driver.list, EFI_HII_PACKAGE_IMAGES)), ImagePackage));
  Expect(Succeeded(ExportedPackage(driver.list, EFI_HII_PACKAGE_DEVICE_PATH)));

  // One GUID may be used again, but not by the same driver.
  Expect(AddHiiPackages(CaseGuid, driver.handle, {ImagePackage}).Status() == EFI_INVALID_PARAMETER);
  TRY(RemoveHiiPackages(TRY(AddHiiPackages(CaseGuid, nullptr, {ImagePackage}))));

  const auto* database = TRY(LocateProtocol<EFI_HII_DATABASE_PROTOCOL>());
  TRY(StartOnce<Removals>());
  const Removals& removals = ImageState<Removals>();
  EFI_HANDLE notify = nullptr;
  TRY(database->RegisterPackageNotify(database, EFI_HII_PACKAGE_FORMS, nullptr, Removals::Count,
                                      EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, &notify));
  const ScopeExit unregister{[&] { (void)database->UnregisterPackageNotify(database, notify); }};

  TRY(UpdateHiiPackages(driver.list, {Forms(2)}));
  Expect(removals.count == 1 && removals.last == driver.list);
  Expect(Equal(TRY(ExportedPackage(driver.list, EFI_HII_PACKAGE_FORMS)), Forms(2)));
  Expect(TRY(GetHiiString(driver.list, string_id::Last)) == u"Last");

  EFI_HII_HANDLE list = std::exchange(driver.list, nullptr);
  TRY(RemoveHiiPackages(list));
  Expect(removals.count == 2);
  Expect(!TRY(ListHiiHandles()).Contains(list));
  return EFI_SUCCESS;
}

EFI_STATUS Strings() {
  Driver driver;
  TRY(driver.Start());
  EFI_HII_HANDLE list = driver.list;
  Expect(TRY(GetHiiString(list, string_id::Greeting)) == u"Hello");
  Expect(GetHiiString(list, string_id::Greeting - 1).Status() == EFI_NOT_FOUND);
  Expect(GetHiiString(list, string_id::Untranslated, "zh-CN").Status() == EFI_INVALID_LANGUAGE);
  Expect(GetHiiString(list, string_id::Greeting, "fr-FR").Status() == EFI_INVALID_LANGUAGE);

  constexpr VariableId Language{u"PlatformLang", EFI_GLOBAL_VARIABLE};
  constexpr uint32_t Kept =
      EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  TRY(WriteVariable(Language, Kept, BytesOf("zh-CN")));
  Expect(TRY(GetHiiString(list, string_id::Greeting)) == u"你好");
  Expect(TRY(GetHiiString(list, string_id::Untranslated)) == u"Only \"here\"\n");
  TRY(WriteVariable(Language, Kept, BytesOf("en-US")));

  const EFI_STRING_ID added = TRY(SetHiiString(list, 0, u"New"));
  Expect(added == string_id::Last + 1 && TRY(GetHiiString(list, added, "zh-CN")) == u"New");
  Expect(TRY(GetHiiString(list, TRY(SetHiiString(list, 0, u"One", "en-US")), "zh-CN")).empty());
  TRY(SetHiiString(list, string_id::Untranslated, u""));
  Expect(TRY(GetHiiString(list, string_id::Untranslated, "zh-CN")).empty());
  Expect(TRY(GetHiiString(list, string_id::Greeting, "zh-CN")) == u"你好");
  Expect(SetHiiString(list, added + 10, u"Beyond").Status() == EFI_NOT_FOUND);
  return EFI_SUCCESS;
}

bool Shows(const HiiImage& image, uint32_t flags, const std::array<uint32_t, 4>& pixels) {
  return image.Flags == flags && image.Width == pixels.size() && image.Height == 1 &&
         Equal(BytesAt(image.Bitmap, sizeof pixels), BytesOf(pixels));
}

EFI_STATUS Images() {
  Driver driver;
  TRY(driver.Start());
  constexpr uint32_t Transparent = EFI_IMAGE_TRANSPARENT;
  HiiImage plain = TRY(GetHiiImage(driver.list, image_id::Plain));
  Expect(Shows(plain, Transparent, {0x102030, 1, 0, 0}));
  Expect(Shows(TRY(GetHiiImage(driver.list, image_id::Matte)), Transparent,
               {0x102030, 1, 0xCCCCCC, 0}));
  Expect(Shows(TRY(GetHiiImage(driver.list, image_id::Background)), 0,
               {0x102030, 0, 0xCCCCCC, 0xFFFFFF}));
  Expect(GetHiiImage(driver.list, image_id::Background + 1).Status() == EFI_NOT_FOUND);

  // Alpha does not survive the database.
  const auto* images = TRY(LocateProtocol<EFI_HII_IMAGE_PROTOCOL>());
  plain.Bitmap[0].Reserved = 0x80;
  EFI_IMAGE_ID added = 0;
  TRY(images->NewImage(images, driver.list, &added, &plain));
  TRY(images->SetImage(images, driver.list, image_id::Background, &plain));
  Expect(added == image_id::Background + 1);
  for (const EFI_IMAGE_ID id : {added, image_id::Background})
    Expect(Shows(TRY(GetHiiImage(driver.list, id)), Transparent, {0x102030, 1, 0, 0}));
  return EFI_SUCCESS;
}

Result<String> Extract(const Driver& driver, const String& request) {
  const char16_t* progress = nullptr;
  char16_t* results = nullptr;
  TRY(driver.routing->ExtractConfig(driver.routing, request.CString(), &progress, &results));
  const String all = String::Adopt(results);
  return String::From(all.View().substr(0, all.View().find(u"&GUID=")));
}

EFI_STATUS Route(const Driver& driver, const String& configuration) {
  const char16_t* progress = nullptr;
  return driver.routing->RouteConfig(driver.routing, configuration.CString(), &progress);
}

EFI_STATUS Routing() {
  Driver driver;
  TRY(driver.Start());
  Expect(
      TRY(Extract(driver,
                  TRY(driver.Config(u"Block", u"&OFFSET=1&WIDTH=0002&OFFSET=0&WIDTH=1")))) ==
      TRY(driver.Config(u"Block", u"&OFFSET=1&WIDTH=0002&VALUE=ab22&OFFSET=0&WIDTH=1&VALUE=11")));
  TRY(Route(driver, TRY(driver.Config(u"Block", u"&OFFSET=1&WIDTH=3&VALUE=0001cd"))));
  Expect(driver.block == std::array<uint8_t, 4>{0x11, 0xCD, 0x01, 0x00});
  Expect(Route(driver, TRY(driver.Config(u"Block", u"&OFFSET=3&WIDTH=2&VALUE=0"))) ==
         EFI_BUFFER_TOO_SMALL);
  Expect(Extract(driver, TRY(driver.Config(u"Block", u"&OFFSET=3&WIDTH=2"))).Status() ==
         EFI_DEVICE_ERROR);
  Expect(Route(driver, TRY(String::From(u"OFFSET=0&WIDTH=1&VALUE=0"))) == EFI_INVALID_PARAMETER);

  // A variable store never reaches the driver.
  const String wholeVariable = TRY(driver.Config(u"Kept", u"&OFFSET=0&WIDTH=2"));
  Expect(Extract(driver, wholeVariable).Status() == EFI_NOT_FOUND);
  TRY(WriteVariable(Variable, Attributes, BytesOf(uint16_t{0x1234})));
  TRY(Route(driver, TRY(driver.Config(u"Kept", u"&OFFSET=1&WIDTH=1&VALUE=56"))));
  Expect(TRY(ReadVariableAs<uint16_t>(Variable)) == 0x5634);
  Expect(TRY(Extract(driver, wholeVariable)).View().ends_with(u"&VALUE=5634"));
  return DeleteVariable(Variable);
}

EFI_STATUS BlocksAndAlternatives() {
  Driver driver;
  TRY(driver.Start());
  const auto* routing = driver.routing;
  const String current = TRY(driver.Config(u"Block", u"&OFFSET=1&WIDTH=1&VALUE=05"));
  const char16_t* progress = nullptr;
  size_t size = driver.block.size();
  TRY(routing->ConfigToBlock(routing, current.CString(), driver.block.data(), &size, &progress));
  Expect(size == 1 && *progress == 0);

  const String all = TRY(Format(
      u"%s&%s&%s", current, TRY(driver.Config(u"Block", u"&ALTCFG=0000&OFFSET=1&WIDTH=1&VALUE=06")),
      TRY(driver.Config(u"Block", u"&ALTCFG=0001&OFFSET=1&WIDTH=1&VALUE=07"))));
  auto alternative = [&](uint16_t id) -> Result<String> {
    char16_t* found = nullptr;
    TRY(routing->GetAltConfig(routing, all.CString(), &CaseGuid, u"Block", nullptr, &id, &found));
    return String::Adopt(found);
  };
  Expect(TRY(alternative(0)).View().ends_with(u"&OFFSET=1&WIDTH=1&VALUE=06"));
  Expect(TRY(alternative(1)).View().ends_with(u"&OFFSET=1&WIDTH=1&VALUE=07"));
  Expect(alternative(2).Status() == EFI_NOT_FOUND);
  return EFI_SUCCESS;
}

EFI_STATUS Collation() {
  auto* collation = TRY(LocateProtocol<EFI_UNICODE_COLLATION_PROTOCOL>());
  for (const char16_t* pattern : {u"setup*", u"*.EFI", u"s?t*p?.[a-f]fi", u"*"})
    Expect(collation->MetaiMatch(collation, u"Setup2.efi", pattern) != 0);
  for (const char16_t* pattern : {u"setup", u"*.ef", u"[tu]etup*", u""})
    Expect(collation->MetaiMatch(collation, u"Setup2.efi", pattern) == 0);
  Expect(collation->StriColl(collation, u"abc", u"ABC") == 0);
  Expect(collation->StriColl(collation, u"abc", u"ABD") < 0);
  String text = TRY(String::From(u"aZ1"));
  collation->StrUpr(collation, text.data());
  Expect(text == u"AZ1");
  collation->StrLwr(collation, text.data());
  Expect(text == u"az1");
  return EFI_SUCCESS;
}

EFI_STATUS Font() {
  const auto* font = TRY(LocateProtocol<EFI_HII_FONT_PROTOCOL>());
  struct {
    EFI_FONT_DISPLAY_INFO info{.FontInfoMask = EFI_FONT_INFO_ANY_SIZE | EFI_FONT_INFO_ANY_STYLE};
    std::array<char16_t, 4> room{};
  } named;
  memcpy(reinterpret_cast<uint8_t*>(&named) + offsetof(EFI_FONT_DISPLAY_INFO, FontInfo.FontName),
         u"ttf", sizeof u"ttf");
  EFI_FONT_DISPLAY_INFO* found = nullptr;
  Expect(font->GetFontInfo(font, nullptr, &named.info, &found, nullptr) == EFI_NOT_FOUND);

  // One glyph stays in its cell, and leaves what is behind it.
  constexpr size_t Width = 3 * EFI_GLYPH_WIDTH;
  constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL Paper{1, 2, 3, 0};
  auto pixels = TRY(Vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>::WithSize(Width * EFI_GLYPH_HEIGHT));
  std::ranges::fill(pixels, Paper);
  EFI_IMAGE_OUTPUT image{Width, EFI_GLYPH_HEIGHT, {pixels.data()}};
  EFI_IMAGE_OUTPUT* target = &image;
  const EFI_FONT_DISPLAY_INFO system{.ForegroundColor = {0xFF, 0, 0, 0},
                                     .FontInfo = {.FontSize = EFI_GLYPH_HEIGHT}};
  TRY(font->StringToImage(font, EFI_HII_OUT_FLAG_CLIP | EFI_HII_OUT_FLAG_TRANSPARENT, u"A", &system,
                          &target, EFI_GLYPH_WIDTH, 0, nullptr, nullptr, nullptr));
  size_t inked = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (Equal(BytesOf(pixels[i]), BytesOf(Paper)))
      continue;
    ++inked;
    Expect(pixels[i].Blue == 0xFF && i % Width / EFI_GLYPH_WIDTH == 1);
  }
  Expect(inked != 0);
  return EFI_SUCCESS;
}

constexpr std::array AllCases = {
    Case{"PackageLists", PackageLists},
    Case{"Strings", Strings},
    Case{"Images", Images},
    Case{"Routing", Routing},
    Case{"BlocksAndAlternatives", BlocksAndAlternatives},
    Case{"Collation", Collation},
    Case{"Font", Font},
};

}  // namespace

std::span<const Case> Cases() { return AllCases; }

}  // namespace qyx::test::hii
