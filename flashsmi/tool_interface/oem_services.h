// Where a laptop's maker steps into the commands. A platform with hooks of its own derives from
// this class, and names the result in main.cpp.
#pragma once

#include <span>

#include "flashsmi/tool_interface/settings.h"
#include "platform/runtime/variable.h"

namespace qyx::tool_interface {

// A row of a preserve table stands for every vendor or for every name with these. The row that has
// both is the wildcard row, whose flag tells what happens to the variables that are not listed.
inline constexpr EFI_GUID AnyVendor = "ffffffff-ffff-ffff-ffff-ffffffffffff"_guid;
inline constexpr char16_t AnyName[] = u"PreservedTable2OtherAllName";

enum class PreserveFlag : uint8_t { Keep = 0, Delete = 1 };

struct PreserveRow {
  VariableId variable;
  PreserveFlag flag = PreserveFlag::Keep;
};
using VariablePreserveTable = std::span<const PreserveRow>;

enum class EcActivity : uint8_t { Idle, Running };

// A hook answers EFI_UNSUPPORTED when it has done nothing, EFI_MEDIA_CHANGED when it has changed
// its arguments for the driver to go on with, and EFI_SUCCESS when it has done the whole work.
class OemServices {
 public:
  virtual ~OemServices() = default;

  // Command 0x10.
  virtual void CheckPermission(const VersionRecord&) {}
  virtual void GetAcStatus(uint8_t& acPresent);
  virtual void GetBatteryLife(uint8_t& percentage);

  // Command 0x11: what the tool finds in AH.
  virtual uint8_t CheckApplication();

  // Commands 0x12 and 0x1E. The counts are those of the rows before the end row.
  virtual EFI_STATUS AdjustRomMaps(ProtectRomMap& protectMap, size_t protectCount,
                                   PrivateRomMap& privateMap, size_t privateCount);
  virtual EFI_STATUS AdjustWholeBiosRomMap(Vector<WholeBiosRomRow>&) { return EFI_UNSUPPORTED; }

  // Command 0x16. `Purify` is asked only when there is no table.
  virtual EFI_STATUS GetPreserveTable(VariablePreserveTable& table);
  virtual EFI_STATUS Purify() { return EFI_UNSUPPORTED; }

  // Command 0x1F.
  virtual void OnBootBlockStep(uint8_t /*step*/) {}

  // Commands 0x20 and 0x21. The image lies in the command buffer.
  virtual void BeforeEcWrite(ByteSpan /*image*/) {}
  virtual void SetEcActivity(EcActivity) {}
  virtual EFI_STATUS WriteEc(ByteSpan /*image*/) { return EFI_UNSUPPORTED; }
  virtual EFI_STATUS AfterEcWrite(uint8_t /*action*/) { return EFI_UNSUPPORTED; }
  virtual EFI_STATUS GetEcPart(uint32_t& /*partCode*/) { return EFI_UNSUPPORTED; }

  // Command 0x41.
  virtual EFI_STATUS QueryVideoBios(const ExtDataInputRecord&, ExtDataOutputRecord&) {
    return EFI_UNSUPPORTED;
  }
  virtual EFI_STATUS QueryLogoUpdate(const ExtDataInputRecord&, ExtDataOutputRecord&) {
    return EFI_UNSUPPORTED;
  }
  virtual EFI_STATUS QuerySignatureCheck(const ExtDataInputRecord&, ExtDataOutputRecord&) {
    return EFI_UNSUPPORTED;
  }
  virtual EFI_STATUS QueryReserved(const ExtDataInputRecord&, ExtDataOutputRecord&) {
    return EFI_UNSUPPORTED;
  }
};

// Whether a hook or a chipset member leaves the rest of the work to the driver.
constexpr bool LeavesWork(EFI_STATUS answer) {
  return answer == EFI_UNSUPPORTED || answer == EFI_MEDIA_CHANGED;
}

}  // namespace qyx::tool_interface
