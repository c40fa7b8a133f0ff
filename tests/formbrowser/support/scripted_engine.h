// A display engine that draws nothing, and tells a test what the browser has sent it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "include/display_engine.h"
#include "include/display_records.h"
#include "platform/runtime/guard.h"

namespace qyx::test {

using Lines = std::vector<std::u16string>;

// A deep copy of a request.
struct ShownDialog {
  uint32_t flags = 0;
  DialogStyle style = DialogStyle::Plain;
  std::u16string title;
  Lines body;
  Lines inputs;
  Lines buttons;
  std::vector<HiiValue> optionValues;
  std::vector<HiiValue> buttonValues;
  HiiValue value{};
};

class ScriptedEngine : public DisplayEngineProtocol, Pinned {
 public:
  // Installs itself. It takes the consoles that have one of these kinds.
  explicit ScriptedEngine(uint32_t number = 1, uint32_t kinds = ConsoleKind::GraphicsOutput);

  size_t Count(DisplayEventType type) const;

  EFI_STATUS attachStatus = EFI_SUCCESS;
  std::vector<EFI_HANDLE> consoles;
  std::vector<DisplayEventType> events;
  std::u16string typed;
  std::vector<uint32_t> timerIds;
  std::optional<ShownDialog> dialog;  // The one that is open.
  // Sees each request as the browser sent it.
  std::function<void(const DialogRequest&)> onOpenDialog;

 private:
  EFI_STATUS Attach(const BrowserConsoleDevice* console);
  EFI_STATUS Detach(const BrowserConsoleDevice* console);
  EFI_STATUS Supports(const BrowserConsoleDevice* console);
  EFI_STATUS Receive(const DisplayEvent* event);

  uint32_t kinds_;
};

}  // namespace qyx::test
