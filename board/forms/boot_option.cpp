#include "board/forms/boot_option.h"

#include "board/defaults/defaults.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/loaded_image.h"

namespace qyx::forms {
namespace {

// As in CMakeLists.txt.
constexpr EFI_GUID SetupEntryFile = "b41e6d09-93a7-4c58-a2f6-5d70c8e3194b"_guid;

// Far above the numbers that boot managers hand out.
constexpr uint16_t OptionNumber = 0x5E70;
constexpr VariableId OptionVariable{u"Boot5E70", EFI_GLOBAL_VARIABLE};
constexpr VariableId BootOrder{u"BootOrder", EFI_GLOBAL_VARIABLE};
constexpr uint32_t Attributes = board::Defaults::UsualAttributes;

Result<Bytes> MakeOption() {
  const auto* image = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle()));
  DevicePath path = TRY(DevicePath::From(TRY(DevicePathView::OfHandle(image->DeviceHandle))));
  TRY(path.AppendNode(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, BytesOf(SetupEntryFile)));
  const ByteSpan pathBytes = path.View().AllBytes();
  return ByteWriter{}
      .Write(EFI_LOAD_OPTION{LOAD_OPTION_ACTIVE, static_cast<uint16_t>(pathBytes.size())})
      .WriteString(u"Setup")
      .WriteBytes(pathBytes)
      .Finish();
}

}  // namespace

EFI_STATUS AddSetupBootOption() {
  TRY(WriteVariable(OptionVariable, Attributes, TRY(MakeOption())));

  auto stored = ReadVariable(BootOrder);
  Bytes order = stored.Status() == EFI_NOT_FOUND ? Bytes{} : TRY(std::move(stored));
  ByteReader reader{order};
  while (const auto number = reader.Read<uint16_t>()) {
    if (*number == OptionNumber)
      return EFI_SUCCESS;
  }
  TRY(order.AppendAll(BytesOf(OptionNumber)));
  return WriteVariable(BootOrder, Attributes, order);
}

}  // namespace qyx::forms
