#include "formbrowser/browser.h"

#include "formbrowser/browsing/browser_extension.h"
#include "formbrowser/browsing/browsing_state.h"
#include "formbrowser/browsing/send_form.h"
#include "formbrowser/dialogs/browser_strings.h"
#include "formbrowser/dialogs/dialog_protocol.h"
#include "formbrowser/dialogs/status_popup.h"
#include "formbrowser/events/event_state.h"
#include "formbrowser/imports/import.h"
#include "formbrowser/service/browser_service.h"
#include "formbrowser/values/browser_callback.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {

namespace {

// The browser's state as a whole. The folders above the model keep theirs beside the part that all
// read. The engines let go of what they were given before the events and timers go.
struct BrowserImage {
  explicit BrowserImage(const BrowserSettings& settings) : browser(settings) {}
  EFI_STATUS Start() { return browser.Start(); }

  BrowsingState browsing;
  PasswordDetails passwordDetails;
  EventState events;
  Vector<IdRemapRecord> idRemaps;
  BrowserPrivateData browser;
};

BrowserImage& Image() { return ImageState<BrowserImage>(); }

}  // namespace

BrowserPrivateData& Browser() { return Image().browser; }
BrowsingState& Browsing() { return Image().browsing; }
PasswordDetails& BrowserPasswordDetails() { return Image().passwordDetails; }
EventState& BrowserEvents() { return Image().events; }
Vector<IdRemapRecord>& BrowserIdRemaps() { return Image().idRemaps; }

EFI_STATUS BrowserPrivateData::Start() {
  TRY(WaypointLibConstructor());
  hiiDatabase = FindProtocol<EFI_HII_DATABASE_PROTOCOL>();
  configRouting = FindProtocol<EFI_HII_CONFIG_ROUTING_PROTOCOL>();
  devicePathFromText = FindProtocol<EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL>();
  // Without a string database the browser still serves; without memory its dialogs would be blank.
  Result<EFI_HII_HANDLE> strings = AddBrowserStrings();
  if (strings.Status() == EFI_OUT_OF_RESOURCES)
    return EFI_OUT_OF_RESOURCES;
  hiiHandle = std::move(strings).ValueOr(nullptr);

  service = MakeBrowserService();
  formBrowser2 = {.SendForm = SendForm, .BrowserCallback = BrowserCallback};
  InitializeExtensions(extensionV1, extension2);
  dialog = MakeBrowserDialog();

  // In one call, so that a failure leaves nothing that points into the image when it is unloaded.
  const EFI_STATUS status = BootServices().InstallMultipleProtocolInterfaces(
      &handle, &EFI_FORM_BROWSER2_PROTOCOL::Guid, &formBrowser2, &BrowserServiceProtocol::Guid,
      &service, &FormBrowserExtension2Protocol::Guid, &extension2, &BrowserDialogProtocol::Guid,
      &dialog, nullptr);
  if (Failed(status) && hiiHandle)
    (void)RemoveHiiPackages(hiiHandle);
  return status;
}

EFI_STATUS InitializeFormBrowser(const BrowserSettings& settings) {
  return StartOnce<BrowserImage>(settings);
}

CurrentFormSetScope::CurrentFormSetScope(FormSetRecord* formSet)
    : previous_(std::exchange(Browser().run.currentFormSet, formSet)) {}

CurrentFormSetScope::~CurrentFormSetScope() { Browser().run.currentFormSet = previous_.Get(); }

}  // namespace qyx::browser
