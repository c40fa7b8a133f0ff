// BootOptionsDxe: puts six options of different kinds in front of BootOrder, for the policy to
// sort.
#include "include/boot_manager.h"
#include "platform/runtime/event.h"
#include "platform/runtime/load_option.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"

namespace qyx::test {
namespace {

struct Option {
  uint16_t number;
  StringView description;
  const char16_t* path;
};

constexpr Option Options[] = {
    {0xB001, u"IPv6", u"Pci(3,0)/IPv6(::1)"},
    {0xB002, u"IPv4", u"Pci(3,0)/IPv4(10.0.0.1)"},
    {0xB003, u"Disk", u"Sata(1,0xFFFF,0)/HD(1,MBR,0x1234,0x800,0x800)"},
    {0xB004, u"Any USB disk", u"UsbClass(0xFFFF,0xFFFF,8,6,0x50)"},
    {0xB005, u"Orlend Recovery System", u"Sata(1,0xFFFF,0)/HD(2,MBR,0x1234,0x1000,0x800)"},
    {0xB006, u"Optical disk", u"Sata(2,0xFFFF,0)/CDROM(0,0x10,0x800)"},
};

// It is not active, so the host does not try it.
EFI_STATUS WriteOption(const Option& option) {
  const auto* converter = TRY(LocateProtocol<EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL>());
  const Owned<EFI_DEVICE_PATH_PROTOCOL> converted{converter->ConvertTextToDevicePath(option.path)};
  const ByteSpan path = TRY(DevicePathView::From(converted.get())).AllBytes();
  const Bytes value = TRY(ByteWriter{}
                              .Write(EFI_LOAD_OPTION{0, static_cast<uint16_t>(path.size())})
                              .WriteString(option.description)
                              .WriteBytes(path)
                              .Finish());
  const String name = TRY(Format(u"Boot%04x", option.number));
  return WriteVariable({name.CString(), EFI_GLOBAL_VARIABLE}, NonVolatileRuntimeAccess, value);
}

EFI_STATUS AddOptions() {
  ByteWriter order;
  for (const Option& option : Options) {
    TRY(WriteOption(option));
    order.Write(option.number);
  }
  order.WriteBytes(TRY(ReadVariable(BootOrderVariable)));
  return WriteVariable(BootOrderVariable, NonVolatileRuntimeAccess, TRY(order.Finish()));
}

struct BootOptions {
  EFI_STATUS Start() {
    return bootManagerInstalled.CreateProtocolNotify(BootManagerProtocol::Guid, TPL_CALLBACK,
                                                     [] { VERIFY(Succeeded(AddOptions())); });
  }

  Event bootManagerInstalled;
};

}  // namespace
}  // namespace qyx::test

EFI_STATUS qyx::ImageMain() { return StartOnce<test::BootOptions>(); }
