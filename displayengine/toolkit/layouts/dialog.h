// A frame that loads a template and leaves the behaviour to its subclass:
//
//   auto* dialog = CreateFrame<HelpDialog>(rect, request);
#pragma once

#include "displayengine/toolkit/layouts/frame.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {

class Dialog : public Frame {
 public:
  static const ClassRecord Class;

  // The markup is loaded while CreateFrame runs. It may be empty.
  explicit Dialog(Template markup) : markup_(markup) {}

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) final;

 protected:
  // Sees every message after msg::Initialize first. True ends its handling.
  virtual bool DialogProc(MessageId /*message*/, WParam /*wParam*/, LParam /*lParam*/) {
    return false;
  }

  void OnInitialize() override;
  void OnKeyDown(uint32_t /*virtualKey*/) override {}

 private:
  Template markup_;
};

}  // namespace qyx::canvas
