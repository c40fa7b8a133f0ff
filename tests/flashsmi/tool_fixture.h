#pragma once

#include <gmock/gmock.h>

#include "tests/flashsmi/tool_bed.h"
#include "tests/support/expect.h"

namespace qyx::test {

using testing::ElementsAre;
using testing::IsEmpty;

inline constexpr EFI_GUID TestVendor = "7c1e5a92-d640-4b38-95f7-a83b20c6e14d"_guid;

class ToolTest : public BedTest, public ToolBed {
 protected:
  ToolTest() : ToolBed(bed) {}

  std::vector<uint64_t> Resets() const { return bed.hardware.WritesToPort(0xCF9); }
  bool Exists(const VariableId& id) { return bed.variables.Find(id.name, id.vendor) != nullptr; }
  void Create(const VariableId& id) { bed.variables.Set(id.name, id.vendor, uint8_t{1}); }

  board::NorFlash& cells = bed.devices.flash.cells;
};

}  // namespace qyx::test
