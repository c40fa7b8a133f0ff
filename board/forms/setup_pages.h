// Publishes the setup pages, and stands behind them as their ConfigAccess.
#pragma once

#include "board/forms/pages.h"
#include "board/forms/password.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/event.h"
#include "platform/runtime/hii.h"

namespace qyx::forms {

class SetupPages : public EFI_HII_CONFIG_ACCESS_PROTOCOL, Pinned {
 public:
  SetupPages();

  EFI_STATUS Start();

  // In the order of `Pages`.
  std::span<const EFI_HII_HANDLE> Handles() const { return handles_; }
  EFI_HII_HANDLE HandleOf(const EFI_GUID& page) const;

 private:
  EFI_STATUS Publish();
  void Withdraw();

  EFI_STATUS Extract(const char16_t* request, const char16_t** progress, char16_t** results);
  EFI_STATUS Route(const char16_t* configuration, const char16_t** progress);
  EFI_STATUS Answer(EFI_BROWSER_ACTION action, EFI_QUESTION_ID id, uint8_t type,
                    EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request);

  bool IsOurs(StringView configuration) const;
  EFI_STATUS FormOpened();
  EFI_STATUS FormClosed();
  EFI_STATUS PasswordEntered(EFI_STRING_ID text);
  bool Confirm(EFI_STRING_ID question) const;

  EFI_HANDLE driver_ = nullptr;
  DevicePath path_;
  String configHeader_;
  Vector<EFI_HII_HANDLE> handles_;
  Event endOfDxe_;
  PasswordExchange password_;
  bool textsAreCurrent_ = false;  // Those of information.h, which take long to gather.

  // What the user has made of the settings, on its way from one page to the next. It is the body of
  // a configuration response, and empty while the browser's pages have nothing to hand over.
  String edits_;
};

}  // namespace qyx::forms
