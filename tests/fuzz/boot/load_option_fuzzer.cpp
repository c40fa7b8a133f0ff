// The input is a Boot#### variable among sound ones. No service may lose an option over it.
#include "boot/boot_library/paths.h"
#include "tests/boot/boot_machine.h"

using namespace qyx;
using namespace qyx::test;

namespace {

// Whether `kept` is what is left of `original` once some numbers are taken out.
bool IsLeftOf(std::span<const uint16_t> original, std::span<const uint16_t> kept) {
  auto next = original.begin();
  for (const uint16_t number : kept) {
    next = std::ranges::find(next, original.end(), number);
    if (next == original.end())
      return false;
    ++next;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestBed bed;
  BootMachine machine{bed};
  machine.AddUsbDevice(Path(node::Usb(1)), u"AB", machine.UsbFloppy);
  machine.AddFileSystem(machine.AddDisk(Path(node::Usb(1), node::Partition())));
  machine.SetOption(1, BlobAt(data, size));
  machine.AddOption(2, Path(node::Ipv6));
  machine.AddLegacyOption(3, SataEntry(BBS_CDROM));
  VERIFY(Succeeded(machine.Start()));

  const Order original{3, 1, 2};
  Order order = original;
  const size_t orderSize = order.size() * sizeof order[0];
  const BBS_TABLE entry = SataEntry(BBS_CDROM);
  (void)machine.policy->PlaceNewLegacyOption(true, 0, &entry, 1, order.data(), &orderSize);
  VERIFY(Succeeded(machine.policy->SortBootOrderByType(order.data(), order.size(), size % 3)));
  VERIFY(Succeeded(machine.policy->MoveFirstDiskToFront(order.data(), order.size())));
  VERIFY(std::ranges::is_permutation(order, original));

  if (const auto path = boot_library::BootOptionDevicePath(1)) {
    size_t index = 0;
    (void)machine.policy->FindInsertPosition(false, order.data(), order.size(), path->Raw(),
                                             &index);
    VERIFY(index <= order.size());
    (void)boot_library::CompareHardDriveNodes(*path, *path);
  }

  order = original;
  (void)machine.policy->OrderNetworkOptions(order.data(), order.size());
  VERIFY(std::ranges::is_permutation(order, original));

  // They take away the options of one kind, or the recovery option, and keep the rest in order.
  // The network option is of a kind that none of these asks for.
  constexpr BootTypeCode Kinds[] = {BootTypeCode::UefiHardDisk,  BootTypeCode::UefiUsbHardDisk,
                                    BootTypeCode::UefiUsbFloppy, BootTypeCode::UefiRemovableUsbDisk,
                                    BootTypeCode::UefiUsbClass,  BootTypeCode::UefiUnclassified,
                                    BootTypeCode::Recovery,      BootTypeCode::LegacyOptical};
  const BootTypeCode kind = Kinds[size / 3 % std::size(Kinds)];
  for (const bool recovery : {false, true}) {
    order = original;
    auto count = static_cast<uint16_t>(order.size());
    VERIFY(Succeeded(recovery ? machine.policy->RemoveRecoveryOption(order.data(), &count, true)
                              : machine.policy->RemoveOptionsOfType(order.data(), &count, kind)));
    const std::span kept{order.data(), count};
    VERIFY(IsLeftOf(original, kept) && std::ranges::find(kept, uint16_t{2}) != kept.end());
    VERIFY(!recovery || count + 1 >= original.size());
  }
  return 0;
}
