#pragma once

#include <gmock/gmock.h>

#include "tests/flashsmi/tool_bed.h"
#include "tests/support/expect.h"

namespace qyx::test {

using testing::ElementsAre;
using testing::IsEmpty;
using tool_interface::EcActivity;

inline constexpr EFI_GUID TestVendor = "7c1e5a92-d640-4b38-95f7-a83b20c6e14d"_guid;

// OEM hooks that fail the controller's write and name its part by a code too large for CL.
struct EcOem : tool_interface::OemServices {
  void SetEcActivity(EcActivity activity) override { activities.push_back(activity); }
  EFI_STATUS WriteEc(ByteSpan) override { return answer; }
  EFI_STATUS GetEcPart(uint32_t& code) override {
    code = 9;
    return EFI_MEDIA_CHANGED;
  }
  EFI_STATUS AdjustWholeBiosRomMap(Vector<WholeBiosRomRow>& map) override {
    map.back().type = 1;
    return EFI_MEDIA_CHANGED;
  }

  EFI_STATUS answer = EFI_DEVICE_ERROR;
  std::vector<EcActivity> activities;
};

class ToolTest : public BedTest, public ToolBed {
 protected:
  ToolTest() : ToolBed(bed) {}

  std::vector<uint64_t> Resets() const { return bed.hardware.WritesToPort(0xCF9); }
  bool Exists(const VariableId& id) { return bed.variables.Find(id.name, id.vendor) != nullptr; }
  void Create(const VariableId& id) { bed.variables.Set(id.name, id.vendor, uint8_t{1}); }

  board::NorFlash& cells = bed.devices.flash.cells;
};

}  // namespace qyx::test
