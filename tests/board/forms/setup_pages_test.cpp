#include "board/forms/setup_entry.h"
#include "board/forms/setup_forms.h"
#include "board/forms/setup_strings.h"
#include "include/browser_dialog.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "tests/support/expect.h"
#include "tests/support/fake_hii.h"

namespace qyx::forms {
namespace {

using test::Blob;
using test::Must;

// A browser that shows nothing, and a user who types what is lined up.
struct Visitor : EFI_FORM_BROWSER2_PROTOCOL, BrowserDialogProtocol {
  Visitor()
      : EFI_FORM_BROWSER2_PROTOCOL{Thunk<&Visitor::Send>, Thunk<&Visitor::Exchange>},
        BrowserDialogProtocol{.ConfirmDialog = Dismiss,
                              .StringDialog = StateThunk<&Visitor::Type>} {}

  EFI_STATUS Start() {
    TRY(InstallProtocol<EFI_FORM_BROWSER2_PROTOCOL>(*this));
    return InstallProtocol<BrowserDialogProtocol>(*this);
  }

  EFI_STATUS Send(const EFI_HII_HANDLE* handles, size_t count, const EFI_GUID*, EFI_FORM_ID,
                  const EFI_SCREEN_DESCRIPTOR*, EFI_BROWSER_ACTION_REQUEST* request) {
    EXPECT_TRUE(IsProtocolInstalled(UiReentryProtocol::Guid));
    pagesShown = handles != nullptr ? count : 0;
    *request = answer;
    return EFI_SUCCESS;
  }

  EFI_STATUS Exchange(size_t* size, char16_t* data, BOOLEAN retrieve, const EFI_GUID*,
                      const char16_t*) {
    if (retrieve != 0)
      return test::CopyOut(BytesAt(edits.data(), (ViewOf(edits.data()).size() + 1) * 2), size,
                           data);
    FormatTo(edits, u"%s", data);
    return EFI_SUCCESS;
  }

  EFI_STATUS Type(size_t, size_t, uint32_t length, char16_t* buffer, EFI_INPUT_KEY* key,
                  const char16_t*) {
    FormatTo(std::span{buffer, length}, u"%s", typed.at(attempts++));
    *key = {0, CHAR_CARRIAGE_RETURN};
    return EFI_SUCCESS;
  }

  static EFI_STATUS EFIAPI Dismiss(ConfirmKind, size_t, size_t, size_t, EFI_INPUT_KEY* key,
                                   const char16_t*, ...) {
    *key = {SCAN_ESC, 0};
    return EFI_SUCCESS;
  }

  std::array<char16_t, 64> edits{};
  std::array<const char16_t*, 3> typed{};
  size_t attempts = 0;
  size_t pagesShown = 0;
  EFI_BROWSER_ACTION_REQUEST answer = EFI_BROWSER_ACTION_REQUEST_NONE;
};

class SetupForms : public test::BedTest {
 protected:
  void SetUp() override {
    ASSERT_OK(bed.LoadDxe(StartSetupForms));
    ASSERT_OK(StartOnce<Visitor>());
  }

  static SetupPages& Driver() { return ImageState<SetupPages>(); }
  static Visitor& User() { return ImageState<Visitor>(); }

  static String Config(StringView body, StringView name = StorageName) {
    EFI_HANDLE driver = Must(GetHiiDriverHandle(Driver().Handles()[0]));
    return Must(Format(u"%s%s", Must(MakeConfigHeader(SetupVariableGuid, name, driver)), body));
  }

  EFI_STATUS Route(const String& configuration) {
    const char16_t* progress = nullptr;
    return hii.routing.RouteConfig(&hii.routing, configuration.CString(), &progress);
  }

  String Extract(StringView body) {
    const char16_t* progress = nullptr;
    char16_t* results = nullptr;
    EXPECT_OK(hii.routing.ExtractConfig(&hii.routing, Config(body).CString(), &progress, &results));
    return String::Adopt(results);
  }

  EFI_STATUS Call(EFI_BROWSER_ACTION action, EFI_QUESTION_ID id, uint8_t type = 0) {
    return Driver().Callback(&Driver(), action, id, type, &value, &request);
  }

  EFI_STATUS EnterPassword(const char16_t* text) {
    value.string =
        text != nullptr ? Must(SetHiiString(Driver().HandleOf(SecurityPageGuid), 0, text)) : 0;
    return Call(EFI_BROWSER_ACTION_CHANGING, question_id::Password, EFI_IFR_TYPE_STRING);
  }

  Blob Stored(const VariableId& id) { return bed.variables.Data(id.name, id.vendor); }

  test::FakeHii hii;
  EFI_IFR_TYPE_VALUE value{};
  EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
};

TEST_F(SetupForms, RoutingChangesOnlyTheBytesNamed) {
  Blob setup(SetupVariable.size, 0x5A);
  bed.variables.Set(SetupVariable.name, SetupVariable.vendor, setup);
  EXPECT_OK(Route(Config(u"&OFFSET=6e&WIDTH=1&VALUE=01")));
  setup[SetupFields.nativeResolution.offset] = 1;
  EXPECT_EQ(Stored(SetupVariable), setup);
  EXPECT_EQ(Extract(u"&OFFSET=6e&WIDTH=2"), Config(u"&OFFSET=6e&WIDTH=2&VALUE=5a01"));

  EXPECT_EQ(Route(Config(u"&OFFSET=0&WIDTH=1&VALUE=00", u"Other")), EFI_NOT_FOUND);
  EXPECT_EQ(Route(Config(u"&OFFSET=0&WIDTH=1&VALUE=00&OFFSET=4b0&WIDTH=1&VALUE=00")),
            EFI_BUFFER_TOO_SMALL);
  bed.variables.FailWrites(SetupVariable.name);
  EXPECT_EQ(Route(Config(u"&OFFSET=0&WIDTH=1&VALUE=00")), EFI_DEVICE_ERROR);
  EXPECT_EQ(Stored(SetupVariable), setup);
}

// A variable of another size, written by whoever could, leaves the pages with their defaults.
class DamagedSetup : public SetupForms, public testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    bed.variables.Set(SetupVariable.name, SetupVariable.vendor, Blob(GetParam(), 0x5A));
    SetupForms::SetUp();
  }
};
INSTANTIATE_TEST_SUITE_P(Sizes, DamagedSetup,
                         testing::Values(1, SetupVariable.size - 1, SetupVariable.size + 256));

TEST_P(DamagedSetup, CountsAsAbsent) {
  EXPECT_OK(Route(Config(u"&OFFSET=6e&WIDTH=1&VALUE=01")));
  Blob expected{board::DefaultSetup.begin(), board::DefaultSetup.end()};
  expected[SetupFields.nativeResolution.offset] = 1;
  EXPECT_EQ(Stored(SetupVariable), expected);
}

TEST_F(SetupForms, TheMapFormGetsTheDefaults) {
  const EFI_QUESTION_ID order = question_id::MapBase + board::setting::BootDeviceOrder.offset;
  EXPECT_OK(Call(EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING, order, EFI_IFR_TYPE_NUM_SIZE_16));
  EXPECT_EQ(uint64_t{value.u64}, 0x0201U);
  EXPECT_EQ(Call(EFI_BROWSER_ACTION_DEFAULT_STANDARD, 0xFFFF), EFI_INVALID_PARAMETER);
}

TEST_F(SetupForms, EditsGoFromPageToPageButNotIntoTheNextVisit) {
  FormatTo(User().edits, u"OFFSET=6e&WIDTH=1&VALUE=01");
  EXPECT_OK(Call(EFI_BROWSER_ACTION_FORM_CLOSE, 0));
  User().edits = {};
  EXPECT_OK(Call(EFI_BROWSER_ACTION_FORM_OPEN, 0));
  EXPECT_TRUE(ViewOf(User().edits.data()) == u"OFFSET=6e&WIDTH=1&VALUE=01");

  User().edits = {};
  Extract(u"");
  EXPECT_OK(Call(EFI_BROWSER_ACTION_FORM_OPEN, 0));
  EXPECT_TRUE(ViewOf(User().edits.data()).empty());
}

TEST_F(SetupForms, APasswordChangesOnlyRightAfterTheOldOneWasGiven) {
  EXPECT_OK(EnterPassword(u""));
  EXPECT_EQ(EnterPassword(u"ab"), EFI_ABORTED);
  EXPECT_OK(EnterPassword(u"first"));
  EXPECT_EQ(Must(GetHiiString(Driver().HandleOf(SecurityPageGuid), string_id::PasswordStatusValue)),
            u"Set");
  EXPECT_EQ(EnterPassword(u""), EFI_NOT_READY);
  EXPECT_EQ(EnterPassword(u"First"), EFI_NOT_READY);

  EXPECT_OK(EnterPassword(u"first"));
  EXPECT_OK(EnterPassword(nullptr));
  EXPECT_EQ(EnterPassword(u""), EFI_NOT_READY);
  EXPECT_OK(EnterPassword(u"first"));
  EXPECT_OK(Call(EFI_BROWSER_ACTION_FORM_CLOSE, 0));
  EXPECT_EQ(EnterPassword(u"second"), EFI_NOT_READY);

  EXPECT_OK(EnterPassword(u"first"));
  EXPECT_OK(EnterPassword(u"second"));
  EXPECT_OK(EnterPassword(u"second"));
  EXPECT_OK(EnterPassword(u""));
  EXPECT_FALSE(HasPassword());
}

TEST_F(SetupForms, OnlyASaltedHashIsStoredAndHiddenFromTheOperatingSystem) {
  EXPECT_OK(StorePassword(u"secret"));
  const Blob first = Stored(PasswordVariable);
  EXPECT_OK(StorePassword(u"secret"));
  const test::StoredVariable second = bed.variables.writes.back();
  constexpr size_t HashSize = 32;
  EXPECT_FALSE(Equal(ByteSpan{first}.last(HashSize), ByteSpan{second.data}.last(HashSize)));
  EXPECT_TRUE(std::ranges::search(first, ContentOf(StringView{u"secret"})).empty());
  EXPECT_EQ(second.attributes & EFI_VARIABLE_RUNTIME_ACCESS, 0U);
}

TEST_F(SetupForms, TheEntryWantsThePasswordAndResetsOnRequest) {
  EXPECT_OK(StorePassword(u"secret"));
  User().typed = {u"one", u"", u"secre"};
  EXPECT_EQ(RunSetup(), EFI_ACCESS_DENIED);
  EXPECT_EQ(User().pagesShown, 0U);

  User().attempts = 0;
  User().typed = {u"one", u"secret"};
  EXPECT_OK(RunSetup());
  EXPECT_EQ(User().pagesShown, Pages().size());
  EXPECT_TRUE(bed.runtime.resets.empty());

  EXPECT_OK(StorePassword(u""));
  User().answer = EFI_BROWSER_ACTION_REQUEST_RESET;
  EXPECT_OK(RunSetup());
  EXPECT_EQ(bed.runtime.resets.size(), 1U);
}

TEST_F(SetupForms, ARefusedConfirmationStays) {
  EXPECT_OK(Call(EFI_BROWSER_ACTION_CHANGED, question_id::SaveAndExit));
  EXPECT_OK(Call(EFI_BROWSER_ACTION_CHANGED, question_id::DiscardAndExit));
  EXPECT_EQ(request, EFI_BROWSER_ACTION_REQUEST_NONE);
}

}  // namespace
}  // namespace qyx::forms
