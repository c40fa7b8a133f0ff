#include "board/forms/boot_option.h"

#include "platform/runtime/load_option.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/loaded_image.h"

namespace qyx::forms {
namespace {

// As in CMakeLists.txt.
constexpr EFI_GUID SetupEntryFile = "b41e6d09-93a7-4c58-a2f6-5d70c8e3194b"_guid;

constexpr VariableId OptionVariable{u"Boot5E70", EFI_GLOBAL_VARIABLE};
constexpr uint32_t Attributes = NonVolatileRuntimeAccess;

}  // namespace

Result<Bytes> MakeFirmwareOption(StringView description, const EFI_GUID& file) {
  const auto* image = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle()));
  DevicePath path = TRY(DevicePath::From(TRY(DevicePathView::OfHandle(image->DeviceHandle))));
  TRY(path.AppendNode(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, BytesOf(file)));
  const ByteSpan pathBytes = path.View().AllBytes();
  return ByteWriter{}
      .Write(EFI_LOAD_OPTION{LOAD_OPTION_ACTIVE, static_cast<uint16_t>(pathBytes.size())})
      .WriteString(description)
      .WriteBytes(pathBytes)
      .Finish();
}

EFI_STATUS AddSetupBootOption() {
  TRY(WriteVariable(OptionVariable, Attributes, TRY(MakeFirmwareOption(u"Setup", SetupEntryFile))));

  auto stored = ReadVariable(BootOrderVariable);
  Bytes order = stored.Status() == EFI_NOT_FOUND ? Bytes{} : TRY(std::move(stored));
  ByteReader reader{order};
  while (const auto number = reader.Read<uint16_t>()) {
    if (*number == SetupOptionNumber)
      return EFI_SUCCESS;
  }
  TRY(order.AppendAll(BytesOf(SetupOptionNumber)));
  return WriteVariable(BootOrderVariable, Attributes, order);
}

}  // namespace qyx::forms
