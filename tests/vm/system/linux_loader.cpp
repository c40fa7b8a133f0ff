// On the first boot, opens the setup utility. From then on, starts \vmlinuz from the partition that
// this application came from.
#include "board/backend/shared_devices.h"
#include "board/forms/setup_entry.h"
#include "library/chipset/chipset.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/loaded_image.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

// The kernel keeps off the top 128 MB of the board's 512 MB, where the host firmware sets itself
// up again after a reset: with what Linux had left there, the host's start-up hung in about half of
// the boots after it, before any of our drivers had run.
constexpr char16_t CommandLine[] =
    u"initrd=\\initrd.img console=ttyS0 quiet iomem=relaxed cryptomgr.notests mitigations=off "
    u"no_timer_check mem=384M";

// Under Secure Boot the kernel would keep user space from ports and physical memory, unless the
// machine's owner has turned that off.
EFI_STATUS AllowHardwareAccess() {
  constexpr VariableId OwnerOverride{u"MokSBStateRT", "605dab50-e046-4300-abb6-3dd810dd8b23"_guid};
  return WriteVariable(OwnerOverride, EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                       BytesOf(uint8_t{1}));
}

// The script looks at the same byte again once the kernel is up.
void CheckLegacyMode() {
  const bool& ecAcpiMode = board::SharedDevices().ec.acpiMode;
  Check(!ecAcpiMode);
  CheckEqual(Pm1Control.Read() & Bit(0), 0);
  Log("The EC's ACPI mode is at offset %lx",
      AddressOf(&ecAcpiMode) - board::emulator::DeviceMemory.base);
}

EFI_STATUS StartLinux() {
  MUST(AllowHardwareAccess());
  const auto* self = MUST(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle()));
  DevicePath path = MUST(DevicePath::From(MUST(DevicePathView::OfHandle(self->DeviceHandle))));
  MUST(path.AppendFilePath(u"\\vmlinuz"));

  EFI_HANDLE kernel = nullptr;
  MUST(BootServices().LoadImage(false, ImageHandle(), path.Raw(), nullptr, 0, &kernel));
  auto* image = MUST(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(kernel));
  image->LoadOptions = const_cast<char16_t*>(CommandLine);
  image->LoadOptionsSize = sizeof CommandLine;
  CheckLegacyMode();
  Log("Starting Linux");
  return BootServices().StartImage(kernel, nullptr, nullptr);
}

}  // namespace

EFI_STATUS RunChecks() {
  if (BootNumber() > 1)
    return StartLinux();
  Log("The logo is up");
  WaitForKey();
  MUST(forms::RunSetup());
  Log("Saving did not reset the board");
  return EFI_ABORTED;
}

}  // namespace qyx::test
