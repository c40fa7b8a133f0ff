// Parses the layout package, once a boot, for the form browser and the display engine alike.
#pragma once

#include <span>
#include <string_view>

#include "include/layout_records.h"
#include "platform/runtime/result.h"

namespace qyx::layout {

struct LayoutLists {
  LIST_ENTRY* layouts = nullptr;      // of LayoutRecord
  LIST_ENTRY* vfrSections = nullptr;  // of LayoutVfrRecord
};

// The lists that LayoutPackageProtocol keeps, parsing its package if nobody has yet.
Result<LayoutLists> GetLayoutLists();

// The records point into the package. Every text that they point to ends inside its opcode, and
// every opcode is as long as its record. A failure leaves nothing allocated.
Result<LayoutLists> ParseLayoutPackage(const LayoutPackageHeader* package);

// 1 if the layout whose opcodes these are uses properties of the first format, else 2.
uint32_t LayoutFormatVersion(std::span<const uint8_t> opcodesAfterBegin);

PseudoClass PseudoClassCode(std::string_view text);

}  // namespace qyx::layout
