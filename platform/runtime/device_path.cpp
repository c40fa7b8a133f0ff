#include "platform/runtime/device_path.h"

#include "platform/runtime/protocol.h"

namespace qyx {
namespace {

constexpr size_t HeaderSize = sizeof(EFI_DEVICE_PATH_PROTOCOL);

// The size of a path with its end node, reading no further than `limit` bytes.
Result<size_t> MeasurePath(const uint8_t* path, size_t limit) {
  for (size_t offset = 0; FitsIn(offset, HeaderSize, limit);) {
    const uint8_t* node = path + offset;
    const size_t length = node[2] | node[3] << 8;
    if (length < HeaderSize)
      break;
    if (node[0] == END_DEVICE_PATH_TYPE && node[1] == END_ENTIRE_DEVICE_PATH_SUBTYPE)
      return offset + HeaderSize;
    offset += length;
  }
  return EFI_INVALID_PARAMETER;
}

}  // namespace

Result<DevicePathView> DevicePathView::Parse(ByteSpan bytes) {
  return DevicePathView{bytes.first(TRY(MeasurePath(bytes.data(), bytes.size())))};
}

Result<DevicePathView> DevicePathView::From(const EFI_DEVICE_PATH_PROTOCOL* path) {
  // Load options and HII records give a path's length in 16 bits.
  constexpr size_t LongestPath = UINT16_MAX;
  if (path == nullptr)
    return EFI_INVALID_PARAMETER;
  const auto* start = reinterpret_cast<const uint8_t*>(path);
  return DevicePathView{ByteSpan{start, TRY(MeasurePath(start, LongestPath))}};
}

Result<DevicePathView> DevicePathView::OfHandle(EFI_HANDLE handle) {
  return From(TRY(HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle)));
}

std::optional<DevicePathNode> DevicePathView::Find(uint8_t type, uint8_t subType) const {
  for (DevicePathNode node : *this) {
    if (node.Is(type, subType))
      return node;
  }
  return std::nullopt;
}

std::optional<DevicePathNode> DevicePathView::Last() const {
  std::optional<DevicePathNode> last;
  for (DevicePathNode node : *this)
    last = node;
  return last;
}

bool DevicePathView::StartsWith(DevicePathView prefix) const {
  const ByteSpan nodes = prefix.NodeBytes();
  return nodes.size() <= NodeBytes().size() && Equal(bytes_.first(nodes.size()), nodes);
}

Result<DevicePath> DevicePath::From(DevicePathView path) {
  DevicePath copy;
  TRY(copy.Append(path));
  return copy;
}

EFI_STATUS DevicePath::AppendNode(uint8_t type, uint8_t subType, ByteSpan payload) {
  const size_t length = HeaderSize + payload.size();
  if (length > UINT16_MAX)
    return EFI_INVALID_PARAMETER;
  const EFI_DEVICE_PATH_PROTOCOL header{
      type, subType, {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)}};
  return AppendNodes(BytesOf(header), payload);
}

EFI_STATUS DevicePath::AppendFilePath(StringView name) {
  const Bytes terminated = TRY(ByteWriter{}.WriteString(name).Finish());
  return AppendNode(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, terminated);
}

EFI_STATUS DevicePath::AppendInstance(DevicePathView instance) {
  constexpr auto Separator =
      NodeHeader<EFI_DEVICE_PATH_PROTOCOL>(END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE);
  return View().empty() ? Append(instance) : AppendNodes(BytesOf(Separator), instance.NodeBytes());
}

EFI_STATUS DevicePath::AppendNodes(ByteSpan first, ByteSpan second) {
  ByteWriter writer;
  writer.WriteBytes(View().NodeBytes()).WriteBytes(first).WriteBytes(second).Write(EndNode);
  bytes_ = TRY(writer.Finish());
  return EFI_SUCCESS;
}

Result<LocatedDevice> LocateDevice(const EFI_GUID& protocol, DevicePathView path) {
  const EFI_DEVICE_PATH_PROTOCOL* remaining = path.Raw();
  EFI_HANDLE handle = nullptr;
  TRY(BootServices().LocateDevicePath(&protocol, &remaining, &handle));
  return LocatedDevice{handle, TRY(DevicePathView::From(remaining))};
}

Result<Vector<DevicePath>> SplitInstances(DevicePathView path) {
  Vector<DevicePath> instances;
  DevicePath instance;
  for (DevicePathNode node : path) {
    if (node.Type() != END_DEVICE_PATH_TYPE)
      TRY(instance.Append(node));
    else if (!instance.View().empty())
      TRY(instances.Append(std::exchange(instance, {})));
  }
  if (!instance.View().empty())
    TRY(instances.Append(std::move(instance)));
  return instances;
}

}  // namespace qyx
