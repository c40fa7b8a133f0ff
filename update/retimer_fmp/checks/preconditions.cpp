#include "update/retimer_fmp/checks/preconditions.h"

#include "include/tool_records.h"
#include "include/tool_smi.h"
#include "library/capsule/firmware_resources.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/protocol.h"
#include "update/retimer_fmp/checks/capsule_version.h"

namespace qyx::retimer {
namespace {

Result<MutableByteSpan> ToolSmiQueryCommandBuffer(uint16_t port) {
  SmiRegisters registers{.rax = ToolRequest(ToolCommand::GetBuffers), .rbx = ToolSignature};
  RaiseSoftwareSmi(port, registers);
  const auto address = static_cast<uint32_t>(registers.rcx);
  if (!ToolCallSucceeded(registers.rax) || address == 0)
    return EFI_NO_RESPONSE;
  return MutableBytesAt(PointerTo(address), VersionRecord::RequiredSpace);
}

Result<PowerRecord> ToolSmiQueryPowerStatus(MutableByteSpan record, uint16_t port) {
  std::ranges::fill(record, 0);
  TRY(WriteAt(record, 0, VersionRecord{}));
  SmiRegisters registers{.rax = ToolRequest(ToolCommand::GetVersion),
                         .rbx = ToolSignature,
                         .rdi = AddressOf(record.data())};
  RaiseSoftwareSmi(port, registers);
  // The request, left unanswered, would read as AC power and a full battery.
  if (!ToolCallSucceeded(registers.rax))
    return EFI_NO_RESPONSE;
  return ReadAt<PowerRecord>(record);
}

Result<PowerRecord> QueryPowerStatus(uint16_t port) {
  if (const Result<MutableByteSpan> commandBuffer = ToolSmiQueryCommandBuffer(port))
    return ToolSmiQueryPowerStatus(*commandBuffer, port);
  // A build of the tool interface without a command buffer takes records from anywhere.
  Bytes record = TRY(Bytes::WithSize(VersionRecord::RequiredSpace));
  return ToolSmiQueryPowerStatus(record, port);
}

Result<uint32_t> LowestSupportedVersionOf(EFI_HANDLE handle, const EFI_GUID& imageType) {
  auto* fmp = TRY(HandleProtocol<EFI_FIRMWARE_MANAGEMENT_PROTOCOL>(handle));
  const ImageInfo info = TRY(ReadImageInfo(*fmp));
  if (info.descriptorVersion <= 1)
    return EFI_NOT_FOUND;
  return TRY(info.Descriptors().Find(imageType)).LowestSupportedImageVersion;
}

Result<uint32_t> LowestSupportedVersionFromFmp(const EFI_GUID& imageType) {
  const auto handles = TRY(LocateHandles<EFI_FIRMWARE_MANAGEMENT_PROTOCOL>());
  for (EFI_HANDLE handle : handles) {
    if (const Result<uint32_t> lowest = LowestSupportedVersionOf(handle, imageType))
      return lowest;
  }
  return EFI_NOT_FOUND;
}

}  // namespace

LAST_ATTEMPT_STATUS CheckUpdatePreconditions(const Capsule& capsule, uint16_t softwareSmiPort) {
  const Result<PowerRecord> power = QueryPowerStatus(softwareSmiPort);
  if (power && power->batteryPercentage < power->batteryLowThreshold)
    return LAST_ATTEMPT_STATUS_ERROR_PWR_EVT_BATT;
  if (!power || power->acPresent == 0)
    return LAST_ATTEMPT_STATUS_ERROR_PWR_EVT_AC;
  return CheckVersionAgainstLowest(capsule) ? LAST_ATTEMPT_STATUS_SUCCESS
                                            : LAST_ATTEMPT_STATUS_ERROR_INCORRECT_VERSION;
}

bool CheckVersionAgainstLowest(const Capsule& capsule) {
  const uint32_t version = GetDeviceCapsuleVersion(capsule);
  for (const EFI_SYSTEM_RESOURCE_ENTRY& resource : SystemResources()) {
    if (resource.FwClass == capsule.Guid() && version >= resource.LowestSupportedFwVersion)
      return true;
  }
  const Result<uint32_t> lowest = LowestSupportedVersionFromFmp(capsule.Guid());
  return lowest && version >= *lowest;
}

}  // namespace qyx::retimer
