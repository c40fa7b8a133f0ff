#include "update/capsule_delivery/capsule_volume.h"

#include "platform/runtime/load_option.h"
#include "platform/runtime/protocol.h"

namespace qyx::capsule_delivery {
namespace {

constexpr size_t MostBootCandidates = 128;

// UEFI 2.8 defines delivery by file through the folder alone: an operating system names its
// capsule files as it likes, and each of them is applied, so any of them marks the volume.
bool VolumeHasCapsuleFiles(const File& root) {
  return !ListCapsuleDirectory(root).ValueOr({}).empty();
}

Result<CapsuleVolume> FindCapsuleVolumeAnyFs() {
  const auto handles = TRY(LocateHandles<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>());
  for (EFI_HANDLE handle : handles) {
    if (Result<File> root = File::OpenVolume(handle); root && VolumeHasCapsuleFiles(*root))
      return CapsuleVolume{DevicePathView::OfHandle(handle).ValueOr({}), std::move(*root)};
  }
  return EFI_NOT_FOUND;
}

// The nodes before the file name.
ByteSpan DevicePartOf(DevicePathView path) {
  const ByteSpan nodes = path.NodeBytes();
  const auto file = path.Find(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP);
  return file ? nodes.first(file->bytes.data() - nodes.data()) : nodes;
}

bool EndsWith(ByteSpan bytes, ByteSpan end) {
  return bytes.size() >= end.size() && Equal(bytes.last(end.size()), end);
}

// An option may name just the partition, so only the end of a volume's path is compared.
Result<CapsuleVolume> OpenVolumeOf(ByteSpan loadOption) {
  const ByteSpan device = DevicePartOf(TRY(LoadOption::Parse(loadOption)).path);
  const auto handles = TRY(LocateHandles<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>());
  for (EFI_HANDLE handle : handles) {
    const Result<DevicePathView> path = DevicePathView::OfHandle(handle);
    if (path && EndsWith(path->NodeBytes(), device))
      return CapsuleVolume{*path, TRY(File::OpenVolume(handle))};
  }
  return EFI_NOT_FOUND;
}

// The option numbers of `BootNext` and `BootOrder`.
Result<Vector<uint16_t>> ReadBootCandidates() {
  Vector<uint16_t> numbers;
  if (const auto next = ReadVariableAs<uint16_t>(BootNextVariable))
    TRY(numbers.Append(*next));

  const Bytes order = ReadVariable(BootOrderVariable).ValueOr({});
  ByteReader reader{order};
  while (reader.Remaining() >= sizeof(uint16_t) && numbers.size() < MostBootCandidates)
    TRY(numbers.Append(TRY(reader.Read<uint16_t>())));
  return numbers;
}

}  // namespace

Result<Vector<FileInfo>> ListCapsuleDirectory(const File& root) {
  File directory = TRY(root.Open(CapsuleDirectory, EFI_FILE_MODE_READ, EFI_FILE_DIRECTORY));
  // The listing grows as it needs, but a directory that reports no room for entries has none.
  Vector<FileInfo> files;
  if (TRY(directory.Info()).size == 0)
    return files;
  while (Result<FileInfo> entry = directory.NextEntry()) {
    if (!entry->IsDirectory() && entry->size != 0)
      TRY(files.Append(std::move(*entry)));
  }
  return files;
}

void CapsuleVolumes::CacheBootCurrent() {
  bootCurrent_ = {};
  if (const auto number = ReadVariableAs<uint16_t>(BootCurrentVariable))
    bootCurrent_ = ReadBootVariable(*number).ValueOr({});
}

Result<CapsuleVolume> CapsuleVolumes::FindCapsuleVolume() const {
  if (auto volume = FindCapsuleVolumeFromBootOptions();
      volume && VolumeHasCapsuleFiles(volume->root))
    return volume;
  return FindCapsuleVolumeAnyFs();
}

Result<CapsuleVolume> CapsuleVolumes::FindCapsuleVolumeFromBootOptions() const {
  if (!bootCurrent_.empty())
    return OpenVolumeOf(bootCurrent_);
  const Vector<uint16_t> numbers = TRY(ReadBootCandidates());
  for (const uint16_t number : numbers) {
    if (auto volume = OpenVolumeOf(ReadBootVariable(number).ValueOr({})))
      return volume;
  }
  return EFI_NOT_FOUND;
}

}  // namespace qyx::capsule_delivery
