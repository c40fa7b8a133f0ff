#include "smm/platform_power/stored_state.h"

#include <algorithm>
#include <array>

#include "include/platform_power.h"
#include "include/power_registers.h"
#include "include/setup_variable.h"
#include "library/chipset/cmos.h"
#include "library/ec/ec.h"
#include "library/variable/variable.h"

namespace qyx::platform_power {
namespace {

constexpr BitField SmmFeatures{56, 4};

// Bytes of the extended CMOS that are marked with their own index.
constexpr uint8_t S4Marker = 0x7B;
constexpr uint8_t S5Marker = 0x7C;

constexpr uint8_t CmosBankSize = 128;
using CmosImage = std::array<uint8_t, 2 * CmosBankSize>;

struct CmosRegion {
  uint8_t offset;
  uint8_t length;
};
constexpr CmosRegion CmosBackupRegions[] = {{0x10, 0x2F}, {0x44, 0xBC}};

EFI_STATUS MirrorFastBootSwitch() {
  Bytes setup = TRY(ReadVariable(SetupVariable));
  const uint8_t mirrored = TRY(SetupFields.fastBootSwitch.In(setup));
  const Bytes variable = TRY(ReadVariable(FastBootSwitchVariable));
  const uint8_t wanted = TRY(ReadAt<uint8_t>(variable));
  if (mirrored != wanted) {
    (void)SetupFields.fastBootSwitch.Store(setup, wanted);  // It was just read, so it fits.
    // The controller follows `FBSWIF` whether or not the mirror could be stored.
    (void)WriteVariable(SetupVariable, NonVolatileRuntimeAccess, setup);
  }
  return EcSetRamFlag8D(wanted != 0);
}

CmosImage ReadCmos() {
  CmosImage image;
  for (uint8_t index = 0; index < CmosBankSize; ++index) {
    image[index] = CmosReadStandard(index);
    image[CmosBankSize + index] = CmosRead8(ExtendedCmos, index);
  }
  return image;
}

bool MatchInBackupRegions(ByteSpan left, ByteSpan right) {
  return std::ranges::all_of(CmosBackupRegions, [&](const CmosRegion& region) {
    return Equal(left.subspan(region.offset, region.length),
                 right.subspan(region.offset, region.length));
  });
}

}  // namespace

EFI_STATUS UpdateCpuFeatures() {
  uint32_t attributes = 0;
  Bytes features = TRY(ReadVariable(SetupCpuFeaturesVariable, &attributes));
  const uint64_t bits = SmmFeatures.Get(ReadMsr(SmmCapabilitiesMsr));
  const SmmFeatureFlags flags{.any = bits != 0,
                              .bit56 = (bits & Bit(0)) != 0,
                              .bit57 = (bits & Bit(1)) != 0,
                              .bit59 = (bits & Bit(3)) != 0};
  TRY(SetupCpuFeaturesFields.smmFeatures.Store(features, flags));
  return WriteVariable(SetupCpuFeaturesVariable, attributes, features);
}

EFI_STATUS SyncFbswif(EFI_SLEEP_TYPE type) {
  (void)MirrorFastBootSwitch();
  const uint8_t marker = type == SxS4 ? S4Marker : S5Marker;
  CmosWrite8(ExtendedCmos, marker, marker);
  return EFI_MEDIA_CHANGED;
}

EFI_STATUS BackupCmosToVariable() {
  const CmosImage image = ReadCmos();
  const Result<CmosImage> stored = ReadVariableAs<CmosImage>(CmosVariable);
  if (stored && MatchInBackupRegions(*stored, image))
    return EFI_SUCCESS;
  return WriteVariable(CmosVariable, NonVolatileRuntimeAccess, image);
}

}  // namespace qyx::platform_power
