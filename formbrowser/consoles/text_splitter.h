// One text screen made of all that the browser has taken, and of the one that the system had
// before.
#pragma once

#include "formbrowser/consoles/fan_out.h"
#include "platform/uefi/console.h"

namespace qyx::browser {

// Light grey on black and empty, as the next owner of the screen expects it.
void ResetTextScreen(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* screen);

class TextSplitter : public FanOut<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL> {
 public:
  TextSplitter();

  void Setup();
  void SwitchIn();
  void Teardown();
  void MirrorMode();

 private:
  using Output = EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL;

  EFI_STATUS RefuseReset(BOOLEAN extendedVerification);
  EFI_STATUS Write(const char16_t* text);
  EFI_STATUS Test(const char16_t* text);
  EFI_STATUS DescribeMode(size_t mode, size_t* columns, size_t* rows);
  EFI_STATUS ChangeMode(size_t mode);
  EFI_STATUS ChangeAttribute(size_t attribute);
  EFI_STATUS Clear();
  EFI_STATUS MoveCursor(size_t column, size_t row);
  EFI_STATUS ShowCursor(BOOLEAN visible);
  void TrackCursor(const char16_t* text);

  EFI_SIMPLE_TEXT_OUTPUT_MODE mode_{.MaxMode = 1};
};

}  // namespace qyx::browser
