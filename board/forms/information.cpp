#include "board/forms/information.h"

#include "board/forms/password.h"
#include "board/forms/setup_strings.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/smbios.h"

namespace qyx::forms {
namespace {

// Where SMBIOS 3.3 has the number of a string.
struct SmbiosText {
  EFI_STRING_ID target;
  EFI_SMBIOS_TYPE type;
  uint8_t offset;
};

constexpr std::array SmbiosTexts = {
    SmbiosText{string_id::ProductNameValue, EFI_SMBIOS_TYPE_SYSTEM_INFORMATION, 0x05},
    SmbiosText{string_id::SerialNumberValue, EFI_SMBIOS_TYPE_SYSTEM_INFORMATION, 0x07},
    SmbiosText{string_id::FirmwareVersionValue, EFI_SMBIOS_TYPE_BIOS_INFORMATION, 0x05},
    SmbiosText{string_id::FirmwareDateValue, EFI_SMBIOS_TYPE_BIOS_INFORMATION, 0x08},
    SmbiosText{string_id::ProcessorValue, EFI_SMBIOS_TYPE_PROCESSOR_INFORMATION, 0x10},
};

// The formatted area of the next record of the type.
Result<ByteSpan> NextRecord(EFI_SMBIOS_TYPE type, EFI_SMBIOS_HANDLE& position) {
  const auto* smbios = TRY(LocateProtocol<EFI_SMBIOS_PROTOCOL>());
  EFI_SMBIOS_TABLE_HEADER* record = nullptr;
  TRY(smbios->GetNext(smbios, &position, &type, &record, nullptr));
  return BytesAt(record, record->Length);
}

Result<String> Read(const SmbiosText& source) {
  EFI_SMBIOS_HANDLE position = SMBIOS_HANDLE_PI_RESERVED;
  const ByteSpan record = TRY(NextRecord(source.type, position));
  auto number = TRY(ReadAt<uint8_t>(record, source.offset));
  AsciiView text = reinterpret_cast<const char*>(record.data() + record.size());
  for (; number > 1 && !text.empty(); --number)
    text = text.data() + text.size() + 1;
  if (number == 0 || text.empty())
    return EFI_NOT_FOUND;
  return Widen(text);
}

uint64_t MegabytesOf(ByteSpan device) {
  constexpr size_t SizeOffset = 0x0C;
  constexpr size_t ExtendedSizeOffset = 0x1C;
  constexpr uint16_t SeeExtendedSize = 0x7FFF;
  const uint16_t size = ReadAt<uint16_t>(device, SizeOffset).ValueOr(0);
  if (size == SeeExtendedSize)
    return ReadAt<uint32_t>(device, ExtendedSizeOffset).ValueOr(0);
  // Anything higher is unknown, or counts kilobytes.
  return size < SeeExtendedSize ? size : 0;
}

Result<String> MemorySize() {
  uint64_t megabytes = 0;
  EFI_SMBIOS_HANDLE position = SMBIOS_HANDLE_PI_RESERVED;
  while (const auto device = NextRecord(EFI_SMBIOS_TYPE_MEMORY_DEVICE, position))
    megabytes += MegabytesOf(*device);
  if (megabytes == 0)
    return EFI_NOT_FOUND;
  return Format(u"%d MB", megabytes);
}

Result<String> OwnerName(const board::SetupBytes& setup) {
  const auto name = TRY(SetupFields.ownerName.In(setup));
  if (name.front() == 0)
    return EFI_NOT_FOUND;
  return String::From(ViewOf(name.data(), name.size()));
}

// After ready-to-boot the database copies itself for the operating system at every change.
EFI_STATUS Change(EFI_HII_HANDLE page, EFI_STRING_ID target, const String& text) {
  if (TRY(GetHiiString(page, target)) == text)
    return EFI_SUCCESS;
  return SetHiiString(page, target, text.CString()).Status();
}

EFI_STATUS ShowWord(EFI_HII_HANDLE page, EFI_STRING_ID target, EFI_STRING_ID word) {
  return Change(page, target, TRY(GetHiiString(page, word)));
}

EFI_STATUS Show(EFI_HII_HANDLE page, EFI_STRING_ID target, const Result<String>& text) {
  if (!text)
    return ShowWord(page, target, string_id::Unknown);
  return Change(page, target, *text);
}

}  // namespace

EFI_STATUS UpdateInformation(EFI_HII_HANDLE page, const board::SetupBytes& setup) {
  for (const SmbiosText& source : SmbiosTexts)
    TRY(Show(page, source.target, Read(source)));
  TRY(Show(page, string_id::MemoryValue, MemorySize()));
  TRY(Show(page, string_id::OwnerValue, OwnerName(setup)));

  const bool secureBoot =
      ReadVariableAs<uint8_t>({u"SecureBoot", EFI_GLOBAL_VARIABLE}).ValueOr(0) != 0;
  return ShowWord(page, string_id::SecureBootValue,
                  secureBoot ? string_id::Enabled : string_id::Disabled);
}

EFI_STATUS UpdatePasswordStatus(EFI_HII_HANDLE page) {
  return ShowWord(page, string_id::PasswordStatusValue,
                  HasPassword() ? string_id::PasswordSet : string_id::PasswordNotSet);
}

}  // namespace qyx::forms
