// Text, which the pointer passes through.
#pragma once

#include <optional>

#include "displayengine/toolkit/controls/control.h"
#include "displayengine/toolkit/drawing/text.h"

namespace qyx::canvas {

class Label : public Control {
 public:
  static const ClassRecord Class;

  Label() { SetPointerTransparent(true); }
  ~Label() override;

  StringView Text() const { return text_; }
  // Without memory the old text stays.
  void SetText(StringView text);

  // What is on the screen: the text, or its rotation while the marquee runs.
  StringView ShownText() const;
  int32_t FontSize() const;
  Color TextColor() const { return textColor_; }  // 0 draws black.

  Size MeasureDesiredSize(Size available) override;
  void PaintLayer(Layer layer, const Rect& dirty) override;

 protected:
  void OnDestroy() override;
  AttributeEffect OnAttribute(const Attribute& attribute) override;
  void OnTimer(uintptr_t id) override;

  // The old text is wiped, since in an edit it may be a password.
  void ReplaceText(String text);
  virtual void PaintText();
  void DrawText(StringView text) const;

  // Where, in what colour and how DrawText draws.
  Rect TextRect() const;
  Color DrawnTextColor() const;
  uint32_t DrawnTextFlags() const;

 private:
  // Layouts ask again and again, and measuring text is the costliest thing they do.
  struct Measurement {
    Size room;
    int32_t fontSize;
    uint32_t flags;
    Size extent;
  };

  AttributeEffect TextChangeEffect() const;
  Size MeasureWithoutText(Size available) const;
  Size MeasureWithText(Size available);
  Size MeasureText(Size room, uint32_t flags);

  AttributeEffect SetMarquee(bool on);
  EFI_STATUS MarqueeStep();

  String text_;
  int32_t fontSize_ = 0;  // 0 is the paint manager's.
  Color textColor_ = 0;
  Color focusTextColor_ = 0;
  uint32_t alignment_ = TextFlag::VerticalCenter;
  bool ellipsis_ = false;
  bool inlineMarkup_ = false;
  std::optional<Measurement> lastMeasurement_;

  bool marquee_ = false;
  size_t marqueeOffset_ = 0;
  String marqueeText_;
};

}  // namespace qyx::canvas
