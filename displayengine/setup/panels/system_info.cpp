#include "displayengine/setup/panels/system_info.h"

#include "platform/runtime/bytes.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/smbios.h"

namespace qyx::canvas {
namespace {

// Offsets into the records, by SMBIOS 3.3.
constexpr size_t ProcessorVersion = 0x10;
constexpr size_t ConfiguredMemorySpeed = 0x20;
constexpr size_t StartingAddress = 0x04;  // These two in KiB.
constexpr size_t EndingAddress = 0x08;
constexpr size_t ExtendedStartingAddress = 0x0F;  // These two in bytes.
constexpr size_t ExtendedEndingAddress = 0x17;
constexpr uint32_t SeeExtendedAddress = 0xFFFFFFFF;

// `record` is the formatted area, which the strings follow.
Result<String> GetSmbiosString(ByteSpan record, uint8_t number) {
  if (number == 0)
    return EFI_INVALID_PARAMETER;
  AsciiView text = reinterpret_cast<const char*>(record.data() + record.size());
  for (; number > 1 && !text.empty(); --number)
    text = text.data() + text.size() + 1;
  if (text.empty())
    return EFI_ABORTED;
  return Widen(text);
}

Result<String> DescribeProcessor(ByteSpan record) {
  return GetSmbiosString(record, TRY(ReadAt<uint8_t>(record, ProcessorVersion)));
}

Result<String> DescribeMemoryFrequency(ByteSpan record) {
  const uint16_t speed = TRY(ReadAt<uint16_t>(record, ConfiguredMemorySpeed));
  if (speed == 0)
    return EFI_NOT_FOUND;
  return Format(u"DRAM Frequency: %d MHz", speed);
}

Result<String> DescribeMemorySize(ByteSpan record) {
  const uint32_t first = TRY(ReadAt<uint32_t>(record, StartingAddress));
  const uint32_t last = TRY(ReadAt<uint32_t>(record, EndingAddress));
  if (first != SeeExtendedAddress || last != SeeExtendedAddress)
    return Format(u"Memory Size: %d MB", (last - first) / KiB + 1);
  const uint64_t start = TRY(ReadAt<uint64_t>(record, ExtendedStartingAddress));
  const uint64_t end = TRY(ReadAt<uint64_t>(record, ExtendedEndingAddress));
  return Format(u"Memory Size: %d GB", (end - start) / (KiB * MiB) + 1);
}

void TakeIfKnown(String& field, Result<String> text) {
  if (text)
    field = *std::move(text);
}

}  // namespace

Result<SystemInfo> ReadSystemInfo() {
  const auto* smbios = TRY(LocateProtocol<EFI_SMBIOS_PROTOCOL>());
  SystemInfo info;
  EFI_SMBIOS_HANDLE handle = SMBIOS_HANDLE_PI_RESERVED;
  EFI_SMBIOS_TABLE_HEADER* header = nullptr;
  while (smbios->GetNext(smbios, &handle, nullptr, &header, nullptr) == EFI_SUCCESS) {
    const ByteSpan record = BytesAt(header, header->Length);
    if (header->Type == EFI_SMBIOS_TYPE_PROCESSOR_INFORMATION)
      info.processor = DescribeProcessor(record).ValueOr({});
    else if (header->Type == EFI_SMBIOS_TYPE_MEMORY_DEVICE)
      TakeIfKnown(info.memoryFrequency, DescribeMemoryFrequency(record));
    else if (header->Type == EFI_SMBIOS_TYPE_MEMORY_ARRAY_MAPPED_ADDRESS)
      TakeIfKnown(info.memorySize, DescribeMemorySize(record));
  }
  return info;
}

}  // namespace qyx::canvas
