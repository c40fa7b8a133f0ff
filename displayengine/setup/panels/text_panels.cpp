#include "displayengine/setup/panels/text_panels.h"

#include "displayengine/browser/menu_entry.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/setup/messages.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {
namespace {

void ShowPageImage(const Part& part) {
  const EFI_IMAGE_INPUT* image = CurrentPageImage();
  part.SetImage(image).SetVisible(image != nullptr);
}

void ShowPageImageInMenuColor(const Part& part) {
  ShowPageImage(part);
  if (MenuStyleFixed())
    MenuHsvAdjust(part.Get());
}

}  // namespace

constinit const ClassRecord QyxFormTitlePanel::Class =
    CreateClassRecord<QyxFormTitlePanel>(u"QyxFormTitlePanel", Control::Class);

void QyxFormTitlePanel::OnInitialize() {
  Control::OnInitialize();
  LoadMarkup(FormTitlePanelMarkup, *this);
}

LResult QyxFormTitlePanel::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  if (message != msg::RefreshPanels)
    return Control::WindowProc(message, wParam, lParam);
  UpdateFormTitlePanel();
  return 0;
}

void QyxFormTitlePanel::UpdateFormTitlePanel() {
  ShowPageImageInMenuColor({*this, u"TitleImage"});
  const Part title{*this, u"TitleName"};
  if (CurrentStatement() == nullptr)
    title.SetText(u"");
  else if (IsMenuRootPage())
    title.SetText(CurrentPageTitle());
  else
    title.Print(u"%s > %s", CurrentPageTitle(), CurrentPage()->title);
}

constinit const ClassRecord QyxHelpTextPanel::Class =
    CreateClassRecord<QyxHelpTextPanel>(u"QyxHelpTextPanel", Control::Class);

void QyxHelpTextPanel::OnInitialize() {
  Control::OnInitialize();
  LoadMarkup(HelpTextPanelMarkup, *this);
}

LResult QyxHelpTextPanel::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  if (message != msg::RefreshPanels && message != msg::QuestionSelected)
    return Control::WindowProc(message, wParam, lParam);
  UpdateHelpTextPanel();
  return 0;
}

void QyxHelpTextPanel::UpdateHelpTextPanel() {
  const StatementDisplayRecord* statement = CurrentStatement();
  Part{*this, u"HelpTitle"}.SetText(statement && statement->prompt ? statement->prompt : u" ");
  Part{*this, u"HelpText"}.SetText(statement && statement->help ? statement->help : u" ");
  ShowPageImageInMenuColor({*this, u"HelpImage"});
  ShowPageImage({*this, u"HelpBkgImage"});
}

}  // namespace qyx::canvas
