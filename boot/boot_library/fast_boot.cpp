#include "boot/boot_library/fast_boot.h"

#include "boot/boot_library/boot_library.h"
#include "boot/boot_library/consoles.h"
#include "boot/boot_library/paths.h"
#include "platform/runtime/load_option.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/block_io.h"

namespace qyx::boot_library {
namespace {

bool SetupAsksForFastBoot() {
  constexpr uint16_t FastBootOption125 = 2;
  static_assert(LiesInSetupHead(SetupFields.option101) && LiesInSetupHead(SetupFields.option125));
  const auto setup = CopySetupVariable();
  return setup && *SetupFields.option101.In(*setup) == 0 &&
         GetSetupOption121(Library().settings.option121) == DefaultSetupOption121 &&
         *SetupFields.option125.In(*setup) == FastBootOption125;
}

Result<DevicePath> PathOfFirstBootOption() {
  const Bytes order = TRY(ReadVariable(BootOrderVariable));
  return BootOptionDevicePath(TRY(ReadAt<uint16_t>(order)));
}

// The target disk's path, if this boot is going to use it.
Result<DevicePath> WantedTargetDisk() {
  if (VariableExists(BootNextVariable) || !SetupAsksForFastBoot())
    return EFI_NOT_FOUND;
  DevicePath target = TRY(ReadDevicePathVariable(TargetHddDevPathVariable));
  if (!CompareHardDriveNodes(target, TRY(PathOfFirstBootOption())))
    return EFI_NOT_FOUND;
  return target;
}

}  // namespace

void CheckFastBootTargetDisk() {
  const auto target = WantedTargetDisk();
  if (!target)
    return;
  const auto isTarget = [&](EFI_HANDLE disk) {
    const auto path = DevicePathView::OfHandle(disk);
    return path && *path == target->View();
  };
  const auto disks = LocateHandles<EFI_BLOCK_IO_PROTOCOL>().ValueOr({});
  if (std::ranges::any_of(disks, isTarget))
    return;
  // While no disk at all is connected, nothing says that the target is gone.
  if (!disks.empty())
    (void)DeleteVariable(TargetHddDevPathVariable);
  ConnectAllWithWaypoints();
}

}  // namespace qyx::boot_library
