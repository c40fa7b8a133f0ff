#include "platform/runtime/load_option.h"

#include "platform/runtime/print.h"

namespace qyx {

Result<LoadOption> LoadOption::Parse(ByteSpan bytes) {
  ByteReader reader{bytes};
  const auto header = TRY(reader.Read<EFI_LOAD_OPTION>());
  String description = TRY(reader.ReadString());
  const ByteSpan pathList = TRY(reader.ReadBytes(header.FilePathListLength));
  const DevicePathView path = TRY(DevicePathView::Parse(pathList));
  return LoadOption{header.Attributes, std::move(description), path, reader.Rest()};
}

Result<Bytes> ReadBootVariable(uint16_t number) {
  std::array<char16_t, sizeof "Boot####"> name;
  FormatTo(name, u"Boot%04x", number);
  return ReadVariable({name.data(), EFI_GLOBAL_VARIABLE});
}

}  // namespace qyx
