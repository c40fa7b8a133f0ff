#include "board/forms/setup_pages.h"

#include "board/forms/information.h"
#include "board/forms/language.h"
#include "board/forms/setup_images.h"
#include "board/forms/setup_strings.h"
#include "include/browser_dialog.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "platform/runtime/variable.h"

namespace qyx::forms {
namespace {

using board::SetupBytes;

// Of the driver's device path, and of the package list that the icons are copied from.
constexpr EFI_GUID SetupPagesGuid = "7a3c91d4-0e68-4b25-9f17-c4d2a85b36e0"_guid;

// Whoever can write the variable must not be able to stop the pages: one of another size is of
// another layout, or damaged, and counts as absent, so the pages show the defaults.
Result<SetupBytes> LoadSetup() {
  SetupBytes setup;
  const Result<size_t> size = ReadVariableInto(SetupVariable, setup);
  if (size && *size == setup.size())
    return setup;
  if (const EFI_STATUS status = size.Status();
      status != EFI_NOT_FOUND && status != EFI_BUFFER_TOO_SMALL)
    TRY(status);
  return board::DefaultSetup;
}

EFI_STATUS ApplyLanguage() {
  TRY(SelectLanguage(TRY(SetupFields.language.In(TRY(LoadSetup())))));
  return PublishLanguages();
}

EFI_STATUS GiveDefault(size_t offset, uint8_t type, EFI_IFR_TYPE_VALUE& value) {
  if (type > EFI_IFR_TYPE_NUM_SIZE_64)
    return EFI_UNSUPPORTED;
  const ByteSpan bytes = TRY(Slice(board::DefaultSetup, offset, size_t{1} << type));
  return WriteBytesAt(MutableBytesOf(value), 0, bytes);
}

}  // namespace

SetupPages::SetupPages()
    : EFI_HII_CONFIG_ACCESS_PROTOCOL{.ExtractConfig = Thunk<&SetupPages::Extract>,
                                     .RouteConfig = Thunk<&SetupPages::Route>,
                                     .Callback = Thunk<&SetupPages::Answer>} {}

EFI_STATUS SetupPages::Start() {
  TRY(ApplyLanguage());
  // In between, the host firmware's boot manager puts its own languages in place of ours.
  TRY(endOfDxe_.CreateInGroup(EFI_EVENT_GROUP_END_OF_DXE, TPL_CALLBACK,
                              [] { (void)ApplyLanguage(); }));

  const EFI_STATUS status = Publish();
  if (Failed(status))
    Withdraw();
  return status;
}

EFI_STATUS SetupPages::Publish() {
  // Configuration routing finds a driver by its device path.
  TRY(path_.AppendNode(HARDWARE_DEVICE_PATH, HW_VENDOR_DP, BytesOf(SetupPagesGuid)));
  TRY(InstallProtocol<EFI_DEVICE_PATH_PROTOCOL>(driver_, *path_.Raw()));
  TRY(InstallProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(driver_, *this));
  configHeader_ = TRY(MakeConfigHeader(SetupVariableGuid, StorageName, driver_));

  // The browser exports a page's whole list each time it draws, so a list gets only its own icon.
  const auto* images = TRY(LocateProtocol<EFI_HII_IMAGE_PROTOCOL>());
  EFI_HII_HANDLE icons = TRY(AddHiiPackages(SetupPagesGuid, nullptr, {ImagePackage}));
  const ScopeExit removeIcons{[&] { (void)RemoveHiiPackages(icons); }};

  TRY(handles_.Reserve(Pages().size()));
  for (const Page& page : Pages()) {
    const Fragment forms = FormsPackageOf(page);
    EFI_HII_HANDLE handle =
        TRY(AddHiiPackages(page.guid, driver_, {TRY(forms.View()), StringPackages}));
    TRY(handles_.Append(handle));
    const HiiImage icon = TRY(GetHiiImage(icons, page.icon));
    EFI_IMAGE_ID id = 0;
    TRY(images->NewImage(images, handle, &id, &icon));
    VERIFY(id == PageIconId);
  }
  return EFI_SUCCESS;
}

void SetupPages::Withdraw() {
  for (EFI_HII_HANDLE handle : handles_)
    (void)RemoveHiiPackages(handle);
  if (driver_ == nullptr)
    return;
  (void)UninstallProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(driver_, *this);
  (void)UninstallProtocol<EFI_DEVICE_PATH_PROTOCOL>(driver_, *path_.Raw());
}

EFI_HII_HANDLE SetupPages::HandleOf(const EFI_GUID& page) const {
  return handles_[std::ranges::find(Pages(), page, &Page::guid) - Pages().begin()];
}

bool SetupPages::IsOurs(StringView configuration) const {
  return EqualsIgnoringCase(configuration.substr(0, configHeader_.size()), configHeader_);
}

EFI_STATUS SetupPages::Extract(const char16_t* request, const char16_t** progress,
                               char16_t** results) {
  if (progress == nullptr || results == nullptr)
    return EFI_INVALID_PARAMETER;
  *progress = request;
  if (request != nullptr && !IsOurs(request))
    return EFI_NOT_FOUND;

  // Every visit starts by reading the storage. Edits that an earlier one abandoned must not return.
  edits_.Clear();
  textsAreCurrent_ = false;

  const auto* routing = TRY(LocateProtocol<EFI_HII_CONFIG_ROUTING_PROTOCOL>());
  const SetupBytes setup = TRY(LoadSetup());
  const StringView asked = ViewOf(request);
  if (asked.contains(u"&OFFSET="))
    return routing->BlockToConfig(routing, request, setup.data(), setup.size(), results, progress);

  const String everything = TRY(Format(u"%s&OFFSET=0&WIDTH=%04x", configHeader_, setup.size()));
  const char16_t* end = nullptr;
  TRY(routing->BlockToConfig(routing, everything.CString(), setup.data(), setup.size(), results,
                             &end));
  if (request != nullptr)
    *progress = request + asked.size();
  return EFI_SUCCESS;
}

EFI_STATUS SetupPages::Route(const char16_t* configuration, const char16_t** progress) {
  if (configuration == nullptr || progress == nullptr)
    return EFI_INVALID_PARAMETER;
  *progress = configuration;
  if (!IsOurs(configuration))
    return EFI_NOT_FOUND;

  const auto* routing = TRY(LocateProtocol<EFI_HII_CONFIG_ROUTING_PROTOCOL>());
  SetupBytes setup = TRY(LoadSetup());
  const uint8_t& language = setup[board::setting::Language.offset];
  const uint8_t oldLanguage = language;
  size_t size = setup.size();
  TRY(routing->ConfigToBlock(routing, configuration, setup.data(), &size, progress));
  TRY(WriteVariable(SetupVariable, NonVolatileRuntimeAccess, setup));
  textsAreCurrent_ = false;
  return language != oldLanguage ? SelectLanguage(language) : EFI_SUCCESS;
}

EFI_STATUS SetupPages::Answer(EFI_BROWSER_ACTION action, EFI_QUESTION_ID id, uint8_t type,
                              EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request) {
  if (id == 0 && action == EFI_BROWSER_ACTION_FORM_OPEN)
    return FormOpened();
  if (id == 0 && action == EFI_BROWSER_ACTION_FORM_CLOSE)
    return FormClosed();
  if (value == nullptr || request == nullptr)
    return EFI_INVALID_PARAMETER;

  switch (action) {
    case EFI_BROWSER_ACTION_DEFAULT_STANDARD:
    case EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING:
      return id >= question_id::MapBase ? GiveDefault(id - question_id::MapBase, type, *value)
                                        : EFI_UNSUPPORTED;
    case EFI_BROWSER_ACTION_CHANGING:
      return id == question_id::Password ? PasswordEntered(value->string) : EFI_SUCCESS;
    case EFI_BROWSER_ACTION_CHANGED:
      if (id == question_id::SaveAndExit && Confirm(string_id::SaveAndExitQuestion))
        *request = EFI_BROWSER_ACTION_REQUEST_SUBMIT;
      if (id == question_id::DiscardAndExit && Confirm(string_id::DiscardAndExitQuestion))
        *request = EFI_BROWSER_ACTION_REQUEST_EXIT;
      return EFI_SUCCESS;
    default:
      return EFI_UNSUPPORTED;
  }
}

EFI_STATUS SetupPages::FormOpened() {
  if (!std::exchange(textsAreCurrent_, true)) {
    TRY(UpdateInformation(HandleOf(InformationFormSetGuid), TRY(LoadSetup())));
    TRY(UpdatePasswordStatus(HandleOf(SecurityPageGuid)));
  }
  if (edits_.empty())
    return EFI_SUCCESS;
  const auto* browser = TRY(LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>());
  size_t size = edits_.SizeInBytes();
  return browser->BrowserCallback(browser, &size, edits_.data(), false, &SetupVariableGuid,
                                  StorageName);
}

// The browser calls this after each thing that the user does.
EFI_STATUS SetupPages::FormClosed() {
  password_.Cancel();
  edits_.Clear();

  const auto* browser = TRY(LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>());
  size_t size = 0;
  auto retrieve = [&](char16_t* buffer) {
    return browser->BrowserCallback(browser, &size, buffer, true, &SetupVariableGuid, StorageName);
  };
  char16_t none = 0;
  if (const EFI_STATUS status = retrieve(&none); status != EFI_BUFFER_TOO_SMALL)
    return status;
  auto edits = TRY(Vector<char16_t>::WithSize(size / sizeof(char16_t)));
  TRY(retrieve(edits.data()));
  edits_ = String::Adopt(edits.Release());
  return EFI_SUCCESS;
}

EFI_STATUS SetupPages::PasswordEntered(EFI_STRING_ID text) {
  if (text == 0) {
    password_.Cancel();
    return EFI_SUCCESS;
  }
  EFI_HII_HANDLE page = HandleOf(SecurityPageGuid);
  String password = TRY(GetHiiString(page, text));
  const EFI_STATUS status = password_.Enter(password);
  password.Wipe();
  (void)UpdatePasswordStatus(page);
  return status;
}

// Where nobody can ask, choosing the command is confirmation enough.
bool SetupPages::Confirm(EFI_STRING_ID question) const {
  const auto* dialogs = FindProtocol<BrowserDialogProtocol>();
  if (dialogs == nullptr)
    return true;
  const auto text = GetHiiString(HandleOf(ExitPageGuid), question);
  EFI_INPUT_KEY key{};
  return text &&
         Succeeded(dialogs->ConfirmDialog(ConfirmKind::YesNo, 0, 0, 0, &key, text->CString())) &&
         key.UnicodeChar == CHAR_CARRIAGE_RETURN;
}

}  // namespace qyx::forms
