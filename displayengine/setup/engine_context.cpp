#include "displayengine/setup/engine_context.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/setup/engine_strings.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/image.h"

namespace qyx::canvas {

EFI_STATUS EngineContext::Start() {
  if (settings.engineStringPackage)
    stringPackage = TRY(AddHiiPackages(EnginePackageListGuid, ImageHandle(), {EngineStrings}));
  return EFI_SUCCESS;
}

EngineContext::~EngineContext() {
  if (stringPackage != nullptr)
    (void)RemoveHiiPackages(stringPackage);
}

const Settings& BuildSettings() { return ImageState<EngineContext>().settings; }

BrowserServiceProtocol& Browser() { return ImageState<EngineContext>().browser; }

Result<String> EngineString(EFI_STRING_ID id) {
  EFI_HII_HANDLE package = ImageState<EngineContext>().stringPackage;
  if (package == nullptr)
    return EFI_UNSUPPORTED;
  return GetHiiString(package, id);
}

Result<OwnedStatement> GetStatement(uint32_t statementId) {
  if (CurrentPage() == nullptr)
    return EFI_NOT_READY;
  StatementDisplayRecord* statement = nullptr;
  TRY(Browser().GetStatementById(&Browser(), CurrentPage()->pageId, statementId, &statement));
  return OwnedStatement{statement};
}

Result<OwnedStatement> GetQuestion(uint32_t pageId, uint16_t questionId) {
  StatementDisplayRecord* statement = nullptr;
  TRY(Browser().GetStatementByQuestionId(&Browser(), pageId, questionId, &statement));
  return OwnedStatement{statement};
}

void SelectStatement(const StatementDisplayRecord& statement) {
  SendSelectQuestionEvent(statement.pageId, statement.questionId, statement.opCode);
}

void ToggleCheckBox(const StatementDisplayRecord& statement) {
  HiiValue value = statement.hiiValue;
  value.value.b = !value.value.b;
  SelectStatement(statement);
  (void)SendChangeValueEvent(statement.pageId, statement.questionId, value);
}

Size ScreenSize() {
  return {WindowManager().GetSystemMetrics(SystemMetric::ScreenWidth),
          WindowManager().GetSystemMetrics(SystemMetric::ScreenHeight)};
}

}  // namespace qyx::canvas
