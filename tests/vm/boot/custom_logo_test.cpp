// Sets a logo as the operating system's tool does, and shows what becomes of it.
#include "board/boot/boot_screen.h"
#include "boot/logo_policy/settings.h"
#include "platform/runtime/file.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/firmware_management.h"
#include "platform/uefi/loaded_image.h"
#include "tests/vm/boot/logo_checks.h"

namespace qyx::test {
namespace {

EFI_STATUS SetCustomLogo(uint32_t crcError) {
  const auto* self = MUST(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle()));
  File file = MUST(MUST(File::OpenVolume(self->DeviceHandle)).Open(u"EFI\\orlend\\logo\\mine.bmp"));
  std::array<uint8_t, CustomLogoCheck::CheckedSize> start;
  MUST(file.Read(start));
  CustomLogoCheck check{};
  MUST(BootServices().CalculateCrc32(start.data(), start.size(), &check.crc32));
  check.crc32 ^= crcError;

  constexpr uint32_t Attributes = NonVolatileRuntimeAccess;
  const Bytes name = MUST(ByteWriter{}.Write(ImageFormat::Bmp).WriteString(u"mine.bmp").Finish());
  MUST(WriteVariable(CustomLogoNameVariable, Attributes, name));
  MUST(WriteVariable(CustomLogoStateVariable, Attributes, BytesOf(CustomLogoState{1, {}})));
  return WriteVariable(CustomLogoCheckVariable, Attributes, BytesOf(check));
}

EFI_STATUS ShowWithOemFirmwareClass() {
  struct {
    EFI_SYSTEM_RESOURCE_TABLE header{1, 1, EFI_SYSTEM_RESOURCE_TABLE_FIRMWARE_RESOURCE_VERSION};
    EFI_SYSTEM_RESOURCE_ENTRY entry{};
  } table;
  table.entry.FwClass = logo::GateSettings{}.firmwareClass;
  MUST(BootServices().InstallConfigurationTable(&EFI_SYSTEM_RESOURCE_TABLE_GUID, &table));
  CheckSucceeded(board::DrawBootLogos());
  ShowScreen("substitute");
  return BootServices().InstallConfigurationTable(&EFI_SYSTEM_RESOURCE_TABLE_GUID, nullptr);
}

}  // namespace

EFI_STATUS RunChecks() {
  if (BootNumber() == 1) {
    ShowScreen("firmware");
    MUST(SetCustomLogo(0));
    ResetBoard();
  }
  ShowScreen("custom");

  MUST(SetCustomLogo(1));
  MUST(board::DrawBootLogos());
  CheckEqual(MUST(ReadVariableAs<CustomLogoState>(CustomLogoStateVariable)).status, 0);
  ShowScreen("wrong-crc");

  MUST(SetCustomLogo(0));
  return ShowWithOemFirmwareClass();
}

}  // namespace qyx::test
