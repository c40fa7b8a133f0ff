#include "displayengine/setup/panels/setup_page_panel.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/browser/menu_entry.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/setup/items/front_page_item.h"
#include "displayengine/setup/items/setup_page_item.h"
#include "displayengine/setup/messages.h"
#include "displayengine/setup/panels/front_page_grid.h"
#include "displayengine/setup/part.h"
#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/values/question_values.h"
#include "platform/runtime/bytes.h"

namespace qyx::canvas {
namespace {

constexpr Size TileSize{240, 175};

Result<OwnedStatement> StatementOf(const Control& item) {
  return GetStatement(static_cast<uint32_t>(item.UserData()));
}

void PageItemChosen(ListView& /*page*/, Control& item, int32_t /*index*/) {
  const Result<OwnedStatement> found = StatementOf(item);
  if (!found || !(*found)->selectable)
    return;
  const StatementDisplayRecord& statement = **found;
  if (statement.operand == EFI_IFR_CHECKBOX_OP)
    return ToggleCheckBox(statement);
  SelectStatement(statement);
  (void)SendOpenQuestionEvent(statement.pageId, statement.questionId, statement.opCode);
}

void PageSelectionChanged(ListView& /*page*/, Control& item, int32_t /*index*/) {
  const Result<OwnedStatement> statement = StatementOf(item);
  const StatementDisplayRecord* current = CurrentStatement();
  if (statement && (current == nullptr || current->opCode != (*statement)->opCode))
    SelectStatement(**statement);
}

// The selection follows the pointer over the tiles.
void FrontPageTileStateHook(Control& tile, uint32_t add, uint32_t /*remove*/) {
  if ((add & ControlState::Hot) == 0)
    return;
  if (const auto statement = StatementOf(tile); statement && (*statement)->selectable)
    SelectStatement(**statement);
}

void PressEscape() {
  const EFI_KEY_DATA escape{.Key = {.ScanCode = SCAN_ESC}};
  (void)WindowManager().KeyInput(&escape);
}

}  // namespace

constinit const ClassRecord QyxSetupPagePanel::Class =
    CreateClassRecord<QyxSetupPagePanel>(u"QyxSetupPagePanel", ListView::Class);

void QyxSetupPagePanel::OnInitialize() {
  ListView::OnInitialize();
  itemActivatedHook = PageItemChosen;
  selectionChangedHook = PageSelectionChanged;

  screen_ = CurrentScreenKind();
  if (IsGrid()) {
    if (const EFI_IMAGE_INPUT* image = MenuStyleFixed() ? nullptr : CurrentPageImage())
      SetAttribute(u"background-image", ImageReference(*image).ValueOr({}));
    ApplyAttributeList(this, u"layout='cellspnanning' background-image-style='stretch'");
    return;
  }
  ApplyAttributeList(this, AttributeText{}
                               .Add(u"vscrollbar", u"true")
                               .Add(u"background-color", palette::Background)
                               .Add(u"child-padding", u"0"));
  SetAttribute(u"padding", IsCenteredMenu(screen_) ? u"0,10,0,0" : u"5,20,5,0");
}

LResult QyxSetupPagePanel::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case msg::RefreshPanels:
      FillSetupPagePanel();
      return 0;
    case msg::QuestionSelected:
      SelectCurrentQuestion();
      return 0;
    case msg::StatementChanged:
      (void)UpdateStatementItem(*PointerTo<const DisplayEvent>(lParam));
      return 0;
    default:
      return ListView::WindowProc(message, wParam, lParam);
  }
}

// --- The items

void QyxSetupPagePanel::FillSetupPagePanel() {
  const PageDisplayRecord& page = *CurrentPage();
  RemoveAll();
  if (std::exchange(filledPageId_, page.pageId) != page.pageId && VerticalScrollBar() != nullptr)
    VerticalScrollBar()->SetScrollPosition(0);

  for (const uint32_t id : std::span{page.statementIds, page.statementCount}) {
    const Result<OwnedStatement> statement = GetStatement(id);
    if (Control* item = statement ? AppendItem(**statement) : nullptr) {
      item->SetUserData(id);
      ShowStatement(*item, **statement);
    }
  }
  if (IsGrid())
    ArrangeGrid(page.statementCount);
  SelectCurrentQuestion();
  // The current statement may have no tile, and the arrow keys need one to start from.
  if (IsGrid() && SelectedItem() == nullptr)
    SetSelection(0);
}

// Null for a statement that gets no item.
Control* QyxSetupPagePanel::AppendItem(const StatementDisplayRecord& statement) {
  if (!IsGrid())
    return AppendControl<SetupPageItem>(*this);
  if (statement.operand != EFI_IFR_REF_OP && statement.operand != EFI_IFR_ACTION_OP)
    return nullptr;
  Control* tile = AppendControl<FrontPageItem>(*this);
  if (tile != nullptr) {
    tile->SetWidth(TileSize.width);
    tile->SetHeight(TileSize.height);
    tile->stateHook = FrontPageTileStateHook;
  }
  return tile;
}

void QyxSetupPagePanel::ShowStatement(Control& item,
                                      const StatementDisplayRecord& statement) const {
  if (auto* row = item.As<SetupPageItem>())
    row->SetStatement(statement, screen_, Width());
  else if (auto* tile = item.As<FrontPageItem>())
    tile->SetStatement(statement);
}

void QyxSetupPagePanel::ArrangeGrid(uint32_t count) {
  const Rect room = ClientRect();
  const auto [gap, scrolls] =
      ComputeFrontPageGrid({room.Width(), room.Height()}, TileSize, static_cast<int32_t>(count));
  std::array<char16_t, 80> buffer;
  ApplyAttributeList(this, FormatTo(buffer, u"cellwidth='%d' cellheight='%d' vscrollbar='%s'",
                                    gap.width, gap.height, scrolls ? u"true" : u"false"));
  SetPadding({gap.width, gap.height, gap.width, gap.height});
}

int32_t QyxSetupPagePanel::IndexOfStatement(uint32_t statementId) const {
  for (int32_t index = 0; index < ItemCount(); ++index) {
    if (ItemAt(index)->UserData() == statementId)
      return index;
  }
  return NoItem;
}

void QyxSetupPagePanel::SelectCurrentQuestion() {
  const StatementDisplayRecord* current = CurrentStatement();
  if (const int32_t index = current ? IndexOfStatement(current->statementId) : NoItem;
      index != NoItem)
    SetSelection(index);
}

EFI_STATUS QyxSetupPagePanel::UpdateStatementItem(const DisplayEvent& event) {
  // The event need not be longer than the two fields that count.
  const ByteSpan bytes = BytesAt(&event, event.size);
  const uint32_t pageId = TRY(ReadAt<uint32_t>(bytes, offsetof(QuestionEvent, pageId)));
  const uint16_t questionId = TRY(ReadAt<uint16_t>(bytes, offsetof(QuestionEvent, questionId)));
  const OwnedStatement statement = TRY(GetQuestion(pageId, questionId));
  Control* item =
      pageId == filledPageId_ ? ItemAt(IndexOfStatement(statement->statementId)) : nullptr;
  if (item == nullptr)
    return EFI_NOT_FOUND;
  ShowStatement(*item, *statement);
  return EFI_SUCCESS;
}

// --- The focus and the keys

void QyxSetupPagePanel::OnFocusGained() {
  if (VerticalScrollBar() != nullptr && VerticalScrollBar()->ScrollPosition() == 0)
    SelectCurrentQuestion();
  ListView::OnFocusGained();
}

void QyxSetupPagePanel::OnKeyDown(uint32_t virtualKey) {
  const bool isStep = virtualKey == key::KeypadPlus || virtualKey == key::KeypadMinus;
  if (isStep && IsCurrentStatementSelected())
    StepSelectedValue(virtualKey == key::KeypadPlus ? StepDirection::Increase
                                                    : StepDirection::Decrease);
  else if (virtualKey == key::Left && !IsGrid() && !IsMenuRootPage())
    PressEscape();
  else
    ListView::OnKeyDown(virtualKey == key::Right && !IsGrid() ? key::Enter : virtualKey);
}

// The up key stops at the first row, and does not carry the focus out of the panel.
int32_t QyxSetupPagePanel::FindItemInDirection(int32_t index, uint32_t virtualKey) const {
  const int32_t found = ListView::FindItemInDirection(index, virtualKey);
  return found == NoItem && virtualKey == key::Up ? index : found;
}

// Only then are + and - the panel's; otherwise the list has them.
bool QyxSetupPagePanel::IsCurrentStatementSelected() const {
  const StatementDisplayRecord* current = CurrentStatement();
  const Control* item = SelectedItem();
  return current != nullptr && item != nullptr && item->UserData() == current->statementId;
}

void QyxSetupPagePanel::StepSelectedValue(StepDirection direction) {
  const StatementDisplayRecord* current = CurrentStatement();
  // A row that was scrolled out of sight has lost the bit, and must not change unseen.
  if (!current->selectable || !SelectedItem()->HasState(ControlState::Selected))
    return;
  if (const Result<HiiValue> value = StepQuestionValue(*current, direction))
    (void)SendChangeValueEvent(current->pageId, current->questionId, *value);
}

}  // namespace qyx::canvas
