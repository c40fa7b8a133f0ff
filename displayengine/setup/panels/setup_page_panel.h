// The statements of the current page: rows, or on the front page a grid of tiles. An item's user
// data is the id of its statement.
#pragma once

#include "displayengine/setup/window/screen_kind.h"
#include "displayengine/toolkit/layouts/list_view.h"
#include "displayengine/values/step_direction.h"
#include "include/display_event.h"
#include "include/display_records.h"

namespace qyx::canvas {

class QyxSetupPagePanel : public ListView {
 public:
  static const ClassRecord Class;

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;
  int32_t FindItemInDirection(int32_t index, uint32_t virtualKey) const override;

 protected:
  void OnInitialize() override;
  void OnFocusGained() override;
  void OnKeyDown(uint32_t virtualKey) override;

 private:
  bool IsGrid() const { return screen_ == ScreenKind::FrontPage; }
  int32_t IndexOfStatement(uint32_t statementId) const;

  void FillSetupPagePanel();
  void ArrangeGrid(uint32_t count);
  Control* AppendItem(const StatementDisplayRecord& statement);
  void ShowStatement(Control& item, const StatementDisplayRecord& statement) const;
  void SelectCurrentQuestion();
  EFI_STATUS UpdateStatementItem(const DisplayEvent& event);
  bool IsCurrentStatementSelected() const;
  void StepSelectedValue(StepDirection direction);

  ScreenKind screen_ = ScreenKind::Setup;
  uint32_t filledPageId_ = 0;
};

}  // namespace qyx::canvas
