#include "displayengine/toolkit/controls/label.h"

#include "displayengine/toolkit/drawing/window_system.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

namespace {

using enum AttributeEffect;

constexpr Color Black = 0xFF000000;
constexpr int32_t MaxFontSize = 255;

// Room that no text fills.
constexpr int32_t UnlimitedHeight = 9999;
constexpr Size UnlimitedRoom{99999, 99999};

constexpr uintptr_t MarqueeTimer = 2;
constexpr uint32_t MarqueeMilliseconds = 150;
constexpr StringView MarqueeGap = u"     ";

uint32_t WithAlignment(uint32_t flags, StringView word) {
  if (word == u"bottom"sv)
    return (flags & ~TextFlag::VerticalCenter) | TextFlag::Bottom | TextFlag::SingleLine;
  if (word == u"center"sv)
    return (flags & ~TextFlag::Right) | TextFlag::Center;
  if (word == u"singleline"sv)
    return flags | TextFlag::SingleLine;
  if (word == u"right"sv)
    return flags | TextFlag::Right;
  return flags;
}

// Words with a "|" between them. They add to what is set already.
uint32_t WithAlignments(uint32_t flags, StringView words) {
  for (size_t bar = words.find(u'|'); bar != StringView::npos; bar = words.find(u'|')) {
    flags = WithAlignment(flags, words.substr(0, bar));
    words.remove_prefix(bar + 1);
  }
  return WithAlignment(flags, words);
}

}  // namespace

constinit const ClassRecord Label::Class = CreateClassRecord<Label>(u"Label", Control::Class);

Label::~Label() {
  text_.Wipe();
  marqueeText_.Wipe();
}

void Label::OnDestroy() {
  if (marquee_)
    WindowManager().KillTimer(GetWindow(), MarqueeTimer);
  Control::OnDestroy();
}

namespace {

enum class LabelAttribute : uint8_t {
  Text,
  FontSize,
  TextColor,
  FocusTextColor,
  TextAlign,
  TextOverflow,
  ShowHtmlText,
  Marquee,
};

using Id = LabelAttribute;

constexpr AttributeName<Id> LabelAttributeNames[] = {
    {u"text", Id::Text},
    {u"font-size", Id::FontSize},
    {u"textcolor", Id::TextColor},
    {u"focustextcolor", Id::FocusTextColor},
    {u"text-align", Id::TextAlign},
    {u"text-overflow", Id::TextOverflow},
    {u"show_html_text", Id::ShowHtmlText},
    {u"marquee", Id::Marquee},
};
constexpr AttributeNames LabelAttributes{LabelAttributeNames};

}  // namespace

AttributeEffect Label::OnAttribute(const Attribute& attribute) {
  const std::optional<Id> id = LabelAttributes.Find(attribute.name);
  if (!id)
    return Control::OnAttribute(attribute);
  switch (*id) {
    case Id::Text:
      SetText(attribute.value);
      return None;
    case Id::FontSize:
      return Update(fontSize_, std::min(attribute.AsUnsignedLength(), MaxFontSize),
                    TextChangeEffect());
    case Id::TextColor:
      return Update(textColor_, attribute.AsColor(), Repaint);
    case Id::FocusTextColor:
      return Update(focusTextColor_, attribute.AsColor(), Repaint);
    case Id::TextAlign:
      return Update(alignment_, WithAlignments(alignment_, attribute.value), TextChangeEffect());
    case Id::TextOverflow: {
      const bool ellipsis = attribute.value.starts_with(u"ellipsis");
      return ellipsis || attribute.value.empty() ? Update(ellipsis_, ellipsis, Repaint) : None;
    }
    case Id::ShowHtmlText: {
      const bool isFlag = attribute.IsTrue() || attribute.value == u"false"sv;
      return isFlag ? Update(inlineMarkup_, attribute.IsTrue(), TextChangeEffect()) : None;
    }
    case Id::Marquee:
      return SetMarquee(attribute.IsTrue());
  }
  return Control::OnAttribute(attribute);
}

AttributeEffect Label::TextChangeEffect() const {
  return Width() == WrapContent || Height() == WrapContent ? Layout : Repaint;
}

void Label::SetText(StringView text) {
  if (text_ == text)
    return;
  if (Result<String> copy = String::From(text))
    ReplaceText(*std::move(copy));
}

void Label::ReplaceText(String text) {
  text_.Wipe();
  text_ = std::move(text);
  marqueeText_.Wipe();
  marqueeOffset_ = 0;
  lastMeasurement_.reset();
  Apply(TextChangeEffect());
}

StringView Label::ShownText() const { return marqueeText_.empty() ? text_ : marqueeText_; }

int32_t Label::FontSize() const {
  return fontSize_ != 0 ? fontSize_ : GetPaintManager().GetFontSize();
}

void Label::PaintLayer(Layer layer, const Rect& dirty) {
  if (layer == Layer::Text)
    PaintText();
  else
    Control::PaintLayer(layer, dirty);
}

void Label::PaintText() { DrawText(ShownText()); }

void Label::DrawText(StringView text) const {
  if (text.empty())
    return;
  Rect rect = TextRect();
  DrawTextEx(GetPaintManager().drawingContext, FontSize(), rect, text, DrawnTextColor(), 0,
             DrawnTextFlags());
}

Rect Label::TextRect() const {
  const Rect paint = PaintRect();
  return Translated(InnerRect(), paint.left, paint.top);
}

Color Label::DrawnTextColor() const {
  if (HasState(ControlState::Focused) && focusTextColor_ != 0)
    return focusTextColor_;
  return textColor_ != 0 ? textColor_ : Black;
}

uint32_t Label::DrawnTextFlags() const {
  uint32_t flags = alignment_;
  if ((flags & TextFlag::SingleLine) == 0)
    flags |= TextFlag::WordBreak;
  if (ellipsis_ && !marquee_)
    flags |= TextFlag::EndEllipsis;
  if (inlineMarkup_)
    flags |= TextFlag::InlineMarkup;
  return flags;
}

Size Label::MeasureDesiredSize(Size available) {
  Size desired = text_.empty() ? MeasureWithoutText(available) : MeasureWithText(available);
  desired.width = std::max(desired.width, 0);
  if (MaxWidth() > 0)
    desired.width = std::min(desired.width, MaxWidth());
  return desired;
}

Size Label::MeasureWithoutText(Size available) const {
  Size desired{Width(), Height()};
  if (Width() == WrapContent)
    desired.width = 1;
  else if (Width() == MatchParent)
    desired.width = available.width - GetPadding().Horizontal();
  if (Height() == WrapContent)
    desired.height = FontSize();
  else if (Height() == MatchParent)
    desired.height = available.height - GetPadding().Vertical();
  return desired;
}

Size Label::MeasureWithText(Size available) {
  const Padding& padding = GetPadding();
  const uint32_t flags = DrawnTextFlags() & ~TextFlag::EndEllipsis;

  if (Height() == WrapContent) {
    if (Width() == 0)
      return {0, FontSize()};
    int32_t lineWidth = Width() > 0 ? Width() : available.width;
    if (Width() != WrapContent)
      lineWidth -= padding.Horizontal();
    const int32_t textHeight = MeasureText({lineWidth, UnlimitedHeight}, flags).height;
    return {Width(), std::max({Extend(textHeight, padding.Vertical()), MinHeight(), 0})};
  }
  if (Height() == MatchParent)
    return {Width() == MatchParent ? available.width : Width(), available.height};
  if (Width() == WrapContent) {
    const int32_t textWidth = MeasureText(UnlimitedRoom, flags & ~TextFlag::WordBreak).width;
    return {Extend(textWidth, padding.Horizontal()), Height()};
  }
  return {Width(), Height()};
}

Size Label::MeasureText(Size room, uint32_t flags) {
  const int32_t fontSize = FontSize();
  if (!lastMeasurement_ || lastMeasurement_->room != room ||
      lastMeasurement_->fontSize != fontSize || lastMeasurement_->flags != flags) {
    // Alignment moves the text but does not change its size.
    constexpr uint32_t Placing =
        TextFlag::Center | TextFlag::Right | TextFlag::VerticalCenter | TextFlag::Bottom;
    Rect rect = RectAt({0, 0}, room);
    DrawTextEx(nullptr, fontSize, rect, text_, 0, 0, (flags & ~Placing) | TextFlag::MeasureOnly);
    // No text fits a line without width, and then nothing was measured.
    const Size extent = room.width > 0 ? Size{rect.Width(), rect.Height()} : Size{0, fontSize};
    lastMeasurement_ = Measurement{room, fontSize, flags, extent};
  }
  return lastMeasurement_->extent;
}

AttributeEffect Label::SetMarquee(bool on) {
  if (on) {
    WindowManager().SetTimer(GetWindow(), MarqueeTimer, MarqueeMilliseconds, nullptr);
  } else {
    WindowManager().KillTimer(GetWindow(), MarqueeTimer);
    marqueeOffset_ = 0;
    marqueeText_.Wipe();
  }
  return Update(marquee_, on, Repaint);
}

void Label::OnTimer(uintptr_t id) {
  Control::OnTimer(id);
  if (id == MarqueeTimer && marquee_)
    (void)MarqueeStep();
}

EFI_STATUS Label::MarqueeStep() {
  if (text_.empty() || (alignment_ & TextFlag::SingleLine) == 0)
    return EFI_UNSUPPORTED;

  String line;
  const ScopeExit wipeLine{[&line] { line.Wipe(); }};
  TRY(line.Reserve(text_.size() + MarqueeGap.size()));
  TRY(line.Append(text_));
  std::ranges::replace_if(line, [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');

  const int32_t room = InnerRect().Width();
  if (room == 0 || room >= TextExtent(FontSize(), line).width)
    return EFI_UNSUPPORTED;

  TRY(line.Append(MarqueeGap));
  if (++marqueeOffset_ >= line.size() - 2)
    marqueeOffset_ = 1;
  std::rotate(line.begin(), line.begin() + marqueeOffset_, line.end());
  std::swap(marqueeText_, line);
  Invalidate();
  return EFI_SUCCESS;
}

}  // namespace qyx::canvas
