// The HII cases against the host firmware's services, and the board's setup pages in them.
#include "board/forms/pages.h"
#include "include/setup_variable.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/protocol.h"
#include "tests/hii/cases.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

Result<EFI_HANDLE> FindSetupDriver() {
  for (EFI_HII_HANDLE handle : TRY(ListHiiHandles(EFI_HII_PACKAGE_FORMS))) {
    if (TRY(ReadAt<EFI_GUID>(TRY(ExportHiiPackages(handle)))) == forms::BootPageGuid)
      return GetHiiDriverHandle(handle);
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS CheckSetupPages() {
  const Bytes languages = MUST(ReadVariable({u"PlatformLangCodes", EFI_GLOBAL_VARIABLE}));
  Check(Equal(languages, BytesOf("en-US;zh-CN")));

  const auto* routing = MUST(LocateProtocol<EFI_HII_CONFIG_ROUTING_PROTOCOL>());
  const String header =
      MUST(MakeConfigHeader(SetupVariableGuid, forms::StorageName, MUST(FindSetupDriver())));
  const String request =
      MUST(Format(u"%s&OFFSET=%x&WIDTH=1", header, board::setting::Language.offset));
  const String chinese = MUST(Format(u"%s&VALUE=01", request));
  const char16_t* progress = nullptr;
  char16_t* results = nullptr;
  MUST(routing->RouteConfig(routing, chinese.CString(), &progress));
  MUST(routing->ExtractConfig(routing, request.CString(), &progress, &results));
  CheckText(String::Adopt(results).View().substr(0, chinese.size()), chinese);
  return EFI_SUCCESS;
}

// The host firmware does not know the language, and would put its own back.
EFI_STATUS CheckLanguageSurvived() {
  Check(Equal(MUST(ReadVariable({u"PlatformLang", EFI_GLOBAL_VARIABLE})), BytesOf("zh-CN")));
  return EFI_SUCCESS;
}

}  // namespace

void hii::Expect(bool condition, std::source_location where) { Check(condition, where); }

EFI_STATUS RunChecks() {
  if (BootNumber() > 1)
    return CheckLanguageSurvived();
  for (const hii::Case& testCase : hii::Cases()) {
    Log("Case %a", testCase.name);
    CheckSucceeded(testCase.run());
  }
  MUST(CheckSetupPages());
  ResetBoard();
}

}  // namespace qyx::test
