#include "displayengine/toolkit/drawing/text_layout.h"

#include <array>

#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/markup/number_parsing.h"

namespace qyx::canvas {
namespace {

constexpr char16_t ColorTag = u'c';
constexpr char16_t FontTag = u'f';

// Sizes and texts come from forms; these keep the sums of them from overflowing.
constexpr int32_t LargestFontSize = 1024;
constexpr int32_t LowestLine = 1 << 29;

// What the open tags of one kind have replaced. Tags beyond the tenth are ignored.
template <typename T>
class TagStack {
 public:
  bool IsEmpty() const { return depth_ == 0; }

  // Both answer the value that holds from now on.
  T Open(T current, T wanted) {
    if (++depth_ > saved_.size())
      return current;
    saved_[depth_ - 1] = current;
    return wanted;
  }
  T Close(T current) { return --depth_ < saved_.size() ? saved_[depth_] : current; }

 private:
  std::array<T, 10> saved_{};
  size_t depth_ = 0;
};

bool IsStartTag(StringView text) {
  return text.size() >= 3 && text[0] == u'<' && text[1] >= u'a' && text[1] <= u'z' &&
         (text[2] == u' ' || text[2] == u'>');
}

bool IsEndTag(StringView text) { return text.starts_with(u"</c>") || text.starts_with(u"</f>"); }

class TextLayout {
 public:
  TextLayout(DeviceContext* context, const Rect& rect, StringView text, uint32_t flags)
      : context_(context), rect_(rect), flags_(flags), text_(text), pen_(rect.TopLeft()) {}

  TextEnd Run(int32_t fontSize) {
    SetFontSize(fontSize);
    while (!text_.empty() && Step()) {
    }
    context_->font->height = fontSize;
    return {pen_, lineHeight_, !text_.empty()};
  }

 private:
  // Characters that are drawn with one call.
  struct TextRun {
    StringView text;
    int32_t width;
    bool fillsLine;  // The next character did not fit.
  };

  bool Has(uint32_t flags) const { return (flags_ & flags) == flags; }

  bool IsTag(StringView text) const {
    return Has(TextFlag::InlineMarkup) && (IsStartTag(text) || IsEndTag(text));
  }

  // Consumes one line end, tag or run. False ends the text.
  bool Step() {
    if (IsTag(text_))
      return IsEndTag(text_) ? CloseTag() : OpenTag();
    if (text_.front() == u'\n' || (pen_.x >= rect_.right && pen_.x != rect_.left))
      return StartLine();
    Place(NextRun());
    return true;
  }

  bool StartLine() {
    if (text_.front() == u'\n')
      text_.remove_prefix(1);
    if (Has(TextFlag::SingleLine))
      return false;
    pen_ = {rect_.left, std::min(pen_.y + lineHeight_, LowestLine)};
    lineHeight_ = context_->font->height;
    while (text_.starts_with(u' '))
      text_.remove_prefix(1);
    return true;
  }

  bool OpenTag() {
    const char16_t name = text_[1];
    const StringView argument = SkipWhiteSpace(text_.substr(2));
    if (name == ColorTag) {
      SetColor(colors_.Open(CurrentColor(), ParseUnsignedLong(argument, 16).value));
    } else if (name == FontTag) {
      const bool hasSize = !argument.empty() && IsDigit(argument.front());
      SetFontSize(fontSizes_.Open(context_->font->height,
                                  hasSize ? ParseLong(argument, 10).value : DefaultFontSize));
    }
    SkipTag();
    return true;
  }

  bool CloseTag() {
    const bool closesColor = text_[2] == ColorTag;
    if (closesColor ? colors_.IsEmpty() : fontSizes_.IsEmpty())
      return false;
    if (closesColor)
      SetColor(colors_.Close(CurrentColor()));
    else
      SetFontSize(fontSizes_.Close(context_->font->height));
    SkipTag();
    return true;
  }

  void SkipTag() {
    const size_t end = text_.find(u'>');
    text_.remove_prefix(end == StringView::npos ? text_.size() : end + 1);
  }

  Color CurrentColor() const { return WindowManager().GetTextColor(context_); }

  void SetColor(Color color) {
    if (!Has(TextFlag::MeasureOnly))
      WindowManager().SetTextColor(context_, color);
  }

  void SetFontSize(int32_t size) {
    context_->font->height = std::clamp(size, 1, LargestFontSize);
    lineHeight_ = std::max(lineHeight_, context_->font->height);
  }

  bool EndsRun(size_t index) const {
    return index == text_.size() || text_[index] == u'\n' ||
           (text_[index] == u'<' && IsTag(text_.substr(index)));
  }

  TextRun NextRun() const {
    // No character is wider than its line is high, so this many need not be measured one by one.
    const int32_t room = rect_.right - pen_.x;
    const auto certain = static_cast<size_t>(std::max(room - 1, 0) / lineHeight_);
    size_t length = 0;
    while (length < certain && !EndsRun(length))
      ++length;

    int32_t width = TextWidth(context_, text_.substr(0, length));
    for (; !EndsRun(length); ++length) {
      const int32_t characterWidth = TextWidth(context_, text_.substr(length, 1));
      if (width + characterWidth > room)
        return BreakBefore(length);
      width += characterWidth;
    }
    return {text_.substr(0, length), width, false};
  }

  TextRun BreakBefore(size_t length) const {
    if (Has(TextFlag::WordBreak) && text_[length] != u' ') {
      if (const size_t space = text_.substr(0, length).rfind(u' '); space != StringView::npos)
        length = space + 1;
    }
    // A line takes one character however narrow it is, or the text would never end.
    if (length == 0 && pen_.x == rect_.left)
      length = 1;
    const StringView text = text_.substr(0, length);
    return {text, TextWidth(context_, text), true};
  }

  void Place(const TextRun& run) {
    if (!Has(TextFlag::MeasureOnly)) {
      if (Has(TextFlag::Center) && !Has(TextFlag::SingleLine))
        pen_.x += std::max(rect_.Width() - run.width, 0) / 2;
      Draw(run);
    }
    text_.remove_prefix(run.text.size());
    pen_.x = run.fillsLine ? rect_.right : pen_.x + run.width;
  }

  void Draw(const TextRun& run) const {
    if (run.fillsLine && Has(TextFlag::EndEllipsis | TextFlag::SingleLine)) {
      if (const auto shortened = EllipsisText(context_, run.text, rect_.right - pen_.x)) {
        Draw(*shortened);
        return;
      }
    }
    Draw(run.text);
  }

  void Draw(StringView text) const {
    WindowManager().TextOut(context_, pen_.x, pen_.y, text.data(),
                            static_cast<int32_t>(text.size()));
  }

  DeviceContext* const context_;
  const Rect rect_;
  const uint32_t flags_;

  StringView text_;  // What is left of it.
  Point pen_;
  int32_t lineHeight_ = 0;
  TagStack<Color> colors_;
  TagStack<int32_t> fontSizes_;
};

}  // namespace

TextEnd LayOutText(DeviceContext* context, int32_t fontSize, const Rect& rect, StringView text,
                   uint32_t flags) {
  return TextLayout{context, rect, text, flags}.Run(fontSize);
}

}  // namespace qyx::canvas
