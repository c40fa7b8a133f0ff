#include "board/windowmanager/drawn_texts.h"

#include "library/graphics/rectangle.h"

namespace qyx::windows {

void DrawnTexts::Note(const Rect& whole, const Rect& shown, StringView text) {
  if (IsRectEmpty(shown) || std::ranges::all_of(text, [](char16_t c) { return c == u' '; }))
    return;
  text = text.substr(0, DrawnText::Longest);
  for (DrawnText& known : texts_) {
    if (known.whole == whole && known.Text() == text) {
      UnionRect(known.shown, known.shown, shown);
      return;
    }
  }
  DrawnText noted{.whole = whole, .shown = shown, .length = static_cast<uint8_t>(text.size())};
  std::ranges::copy(text, noted.characters.begin());
  // Without memory the text is not noted; the picture is drawn all the same.
  (void)texts_.Append(noted);
}

void DrawnTexts::Cover(const Rect& area) {
  texts_.RemoveIf([&](const DrawnText& known) { return ContainsRect(area, known.shown); });
}

void DrawnTexts::CopyFrom(const DrawnTexts& source, const Rect& area, Point offset, bool replaces) {
  // The source may be this very surface, which a scroll copies onto itself.
  Vector<DrawnText> arriving;
  for (const DrawnText& known : source.texts_) {
    Rect part{};
    if (!IntersectRect(part, known.shown, area))
      continue;
    DrawnText moved = known;
    moved.whole = Translated(known.whole, offset.x, offset.y);
    moved.shown = Translated(part, offset.x, offset.y);
    (void)arriving.Append(moved);
  }
  if (replaces)
    Cover(Translated(area, offset.x, offset.y));
  for (const DrawnText& text : arriving)
    Note(text.whole, text.shown, text.Text());
}

}  // namespace qyx::windows
