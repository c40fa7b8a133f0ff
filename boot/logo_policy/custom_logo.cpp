#include "boot/logo_policy/custom_logo.h"

#include "library/variable/variable.h"
#include "platform/runtime/file.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/block_io.h"

namespace qyx::logo {
namespace {

struct LogoChoice {
  ImageFormat format;
  String name;
};

bool IsKnown(ImageFormat format) {
  using enum ImageFormat;
  return format == Bmp || format == Jpeg || format == Gif || format == Format4 || format == Tga;
}

// One that cannot lead out of the logo folder.
bool IsPlainName(StringView name) {
  return !name.empty() && name.size() <= MaxLogoNameLength && !name.contains(u'\\') &&
         !name.contains(u'/') && !name.contains(u"..");
}

Result<LogoChoice> ReadLogoChoice() {
  const Bytes variable = TRY(ReadVariable(CustomLogoNameVariable));
  ByteReader reader{variable};
  const auto format = TRY(reader.Read<ImageFormat>());
  String name = TRY(reader.ReadString());
  if (!IsKnown(format) || !IsPlainName(name))
    return EFI_INVALID_PARAMETER;
  return LogoChoice{format, std::move(name)};
}

Result<File> OpenOnSystemPartition(const String& path) {
  for (EFI_HANDLE partition : TRY(LocateHandles(EFI_PART_TYPE_EFI_SYSTEM_PART_GUID))) {
    const auto root = File::OpenVolume(partition);
    if (!root)
      continue;
    if (auto file = root->Open(path.CString()))
      return file;
  }
  return EFI_NOT_FOUND;
}

Result<Bytes> ReadLogoFile(StringView name) {
  File file = TRY(OpenOnSystemPartition(TRY(Format(u"%s%s", CustomLogoFolder, name))));
  const FileInfo info = TRY(file.Info());
  if (info.IsDirectory() || info.size < CustomLogoCheck::CheckedSize || info.size > MaxLogoFileSize)
    return EFI_UNSUPPORTED;
  Bytes content = TRY(Bytes::WithSize(info.size));
  TRY(file.Read(content));
  return content;
}

EFI_STATUS Validate(ByteSpan file) {
  auto state = TRY(ReadVariableAs<CustomLogoState>(CustomLogoStateVariable));
  const auto check = TRY(ReadVariableAs<CustomLogoCheck>(CustomLogoCheckVariable));
  uint32_t crc32 = 0;
  TRY(BootServices().CalculateCrc32(file.data(), CustomLogoCheck::CheckedSize, &crc32));
  if (crc32 == check.crc32)
    return EFI_SUCCESS;
  state.status = 0;
  (void)WriteVariable(CustomLogoStateVariable, NonVolatileRuntimeAccess, BytesOf(state));
  return EFI_CRC_ERROR;
}

}  // namespace

Result<LogoImage> LoadEspCustomLogo() {
  if (!GetPcd(CustomLogoPcd).ValueOr(false))
    return EFI_UNSUPPORTED;
  const LogoChoice choice = TRY(ReadLogoChoice());
  Bytes file = TRY(ReadLogoFile(choice.name));
  TRY(Validate(file));
  return LogoImage{choice.format, std::move(file)};
}

}  // namespace qyx::logo
