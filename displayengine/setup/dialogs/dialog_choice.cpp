#include "displayengine/setup/dialogs/dialog_choice.h"

#include "displayengine/setup/dialogs/date_time_dialog.h"
#include "displayengine/setup/dialogs/entry_dialogs.h"
#include "displayengine/setup/dialogs/message_dialogs.h"
#include "displayengine/setup/dialogs/one_of_dialog.h"
#include "displayengine/setup/dialogs/ordered_list_dialog.h"
#include "displayengine/setup/dialogs/password_dialogs.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/setup/window/panel_placement.h"

namespace qyx::canvas {
namespace {

Rect NumericRectWithoutForm(const Rect& screen) {
  constexpr Size DialogSize{360, 200};
  constexpr int32_t Lift = 30;
  return RectAt(
      {(screen.Width() - DialogSize.width) / 2, (screen.Height() - DialogSize.height) / 2 - Lift},
      DialogSize);
}

template <typename T>
Result<SetupDialog*> Create(const Rect& rect, DialogRequestCopy& request,
                            DisplayEngine& mainWindow) {
  SetupDialog* dialog = CreateFrame<T>(rect, std::move(request), mainWindow);
  if (dialog == nullptr)
    return EFI_OUT_OF_RESOURCES;
  return dialog;
}

// For the dialogs that place themselves once they know their size.
constexpr Rect NotPlacedYet{};

Result<SetupDialog*> CreateMessageDialog(DialogRequestCopy& request, DisplayEngine& mainWindow) {
  if ((request.flags & DialogFlag::Help) != 0)
    return Create<HelpDialog>(NotPlacedYet, request, mainWindow);
  if ((request.flags & DialogFlag::ConfirmPage) != 0)
    return Create<ConfirmPageDialog>(mainWindow.GetDialogArea(), request, mainWindow);
  if ((request.flags & (DialogFlag::Question | DialogFlag::Message)) != 0)
    return Create<PopUpDialog>(NotPlacedYet, request, mainWindow);
  return EFI_UNSUPPORTED;
}

}  // namespace

Result<SetupDialog*> CreateDialogWindow(const DialogRequest& request, DisplayEngine& mainWindow) {
  DialogRequestCopy copy = TRY(CopyDialogRequest(request));
  const Rect helpPanel = TRY(mainWindow.GetPanelRectByName(panel_name::HelpText));
  switch (request.Type()) {
    case DialogType::Message:
      return CreateMessageDialog(copy, mainWindow);
    case DialogType::OneOf:
      return Create<OneOfDialog>(NotPlacedYet, copy, mainWindow);
    case DialogType::OrderedList:
      return Create<OrderedListDialog>(helpPanel, copy, mainWindow);
    case DialogType::Numeric:
      return Create<NumericDialog>(
          copy.hasForm ? helpPanel : NumericRectWithoutForm(mainWindow.ScreenRect()), copy,
          mainWindow);
    case DialogType::String:
      return Create<StringDialog>(helpPanel, copy, mainWindow);
    case DialogType::Date:
    case DialogType::Time:
      return Create<DateTimeDialog>(NotPlacedYet, copy, mainWindow);
    case DialogType::Password:
      // The browser reads as many texts as it has asked for.
      if (copy.hasForm || copy.inputCount > 1)
        return Create<PasswordDialog>(NotPlacedYet, copy, mainWindow);
      return Create<PasswordConfirmDialog>(NotPlacedYet, copy, mainWindow);
  }
  return EFI_UNSUPPORTED;
}

bool ClosesOnClickOutside(const DialogRequest& request) {
  const DialogType type = request.Type();
  return CurrentPage() != nullptr && (type == DialogType::Message || type == DialogType::OneOf ||
                                      type == DialogType::Date || type == DialogType::Time);
}

}  // namespace qyx::canvas
