// One statement of a page, as a row: its prompt and help at the left, its value at the right.
#pragma once

#include "displayengine/setup/window/screen_kind.h"
#include "displayengine/toolkit/controls/control.h"
#include "include/display_records.h"

namespace qyx::canvas {

class SetupPageItem : public Control {
 public:
  static const ClassRecord Class;

  // Builds the row anew. Nothing of the record is kept.
  // `pageWidth` is 0 for a page without a size of its own.
  void SetStatement(const StatementDisplayRecord& statement, ScreenKind screen, int32_t pageWidth);

  void SetControlState(uint32_t add, uint32_t remove) override;

 protected:
  void OnInitialize() override;

 private:
  void FitToPage(int32_t pageWidth);
  void LoadRow(const StatementDisplayRecord& statement);
  void FillSetupPageItem(const StatementDisplayRecord& statement, ScreenKind screen);
  void FillNumber(const StatementDisplayRecord& statement);
  void FillCheckBox(const StatementDisplayRecord& statement);
  void FillText(const StatementDisplayRecord& statement);
  void FillAction(const StatementDisplayRecord& statement, ScreenKind screen);
  void FillLink(const StatementDisplayRecord& statement);
  void FillDate(EFI_HII_DATE date);
  void FillTime(EFI_HII_TIME time);
  void ShowFocus(bool focused);
};

}  // namespace qyx::canvas
