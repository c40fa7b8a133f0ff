// Device paths that have been checked once and can then be walked freely.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/uefi/device_path.h"

namespace qyx {

inline constexpr EFI_DEVICE_PATH_PROTOCOL EndNode{
    END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}};

// The header of a node whose whole record is `Node`.
template <typename Node>
constexpr EFI_DEVICE_PATH_PROTOCOL NodeHeader(uint8_t type, uint8_t subType) {
  return {type, subType, {sizeof(Node) & 0xFF, sizeof(Node) >> 8}};
}

struct DevicePathNode {
  ByteSpan bytes;  // With the header.

  uint8_t Type() const { return bytes[0]; }
  uint8_t SubType() const { return bytes[1]; }
  bool Is(uint8_t type, uint8_t subType) const { return Type() == type && SubType() == subType; }
  ByteSpan Payload() const { return bytes.subspan(sizeof(EFI_DEVICE_PATH_PROTOCOL)); }

  // Fails if the node is too short for the record.
  template <typename Record>
  Result<Record> As() const {
    return ReadAt<Record>(bytes);
  }
};

// A well-formed path, not owned. Iterating gives every node but the final end node.
class DevicePathView {
 public:
  class Iterator {
   public:
    explicit Iterator(const uint8_t* node) : node_(node) {}
    DevicePathNode operator*() const { return {{node_, Length()}}; }
    Iterator& operator++() { return *this = Iterator{node_ + Length()}; }
    bool operator==(const Iterator&) const = default;

   private:
    size_t Length() const { return node_[2] | node_[3] << 8; }

    const uint8_t* node_;
  };

  // The empty path.
  DevicePathView() : bytes_(BytesOf(EndNode)) {}

  // The path at the start of bytes from outside; EFI_INVALID_PARAMETER if it is malformed.
  static Result<DevicePathView> Parse(ByteSpan bytes);

  // A path that firmware handed over without a size; EFI_INVALID_PARAMETER for null.
  static Result<DevicePathView> From(const EFI_DEVICE_PATH_PROTOCOL* path);

  static Result<DevicePathView> OfHandle(EFI_HANDLE handle);

  // For protocol members, few of which declare their input const.
  EFI_DEVICE_PATH_PROTOCOL* Raw() const {
    return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(const_cast<uint8_t*>(bytes_.data()));
  }

  ByteSpan AllBytes() const { return bytes_; }
  ByteSpan NodeBytes() const { return bytes_.first(bytes_.size() - sizeof EndNode); }
  bool empty() const { return NodeBytes().empty(); }
  Iterator begin() const { return Iterator{bytes_.data()}; }
  Iterator end() const { return Iterator{bytes_.data() + NodeBytes().size()}; }

  std::optional<DevicePathNode> Find(uint8_t type, uint8_t subType) const;
  std::optional<DevicePathNode> Last() const;

  // Of the empty path, the end node.
  DevicePathNode First() const { return empty() ? DevicePathNode{bytes_} : *begin(); }

  // The rest of the path, from one of its nodes on.
  DevicePathView StartingAt(DevicePathNode node) const {
    return DevicePathView{bytes_.subspan(node.bytes.data() - bytes_.data())};
  }

  bool StartsWith(DevicePathView prefix) const;
  bool operator==(const DevicePathView& other) const {
    return Equal(NodeBytes(), other.NodeBytes());
  }

 private:
  friend class DevicePath;
  explicit DevicePathView(ByteSpan bytes) : bytes_(bytes) {}

  ByteSpan bytes_;
};

// A path in the pool. It starts empty; an operation that fails leaves it as it was.
class DevicePath {
 public:
  static Result<DevicePath> From(DevicePathView path);

  EFI_STATUS Append(DevicePathView path) { return AppendNodes(path.NodeBytes()); }
  EFI_STATUS Append(DevicePathNode node) { return AppendNodes(node.bytes); }
  EFI_STATUS AppendNode(uint8_t type, uint8_t subType, ByteSpan payload = {});
  EFI_STATUS AppendFilePath(StringView name);

  // Adds a further instance to a multi-instance path.
  EFI_STATUS AppendInstance(DevicePathView instance);

  DevicePathView View() const { return bytes_.empty() ? DevicePathView{} : DevicePathView{bytes_}; }
  operator DevicePathView() const { return View(); }
  EFI_DEVICE_PATH_PROTOCOL* Raw() const { return View().Raw(); }

  // Hands the pool block to a protocol's caller. Null if nothing was ever stored.
  [[nodiscard]] EFI_DEVICE_PATH_PROTOCOL* Release() {
    return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(bytes_.Release());
  }

 private:
  EFI_STATUS AppendNodes(ByteSpan first, ByteSpan second = {});

  Bytes bytes_;
};

struct LocatedDevice {
  EFI_HANDLE handle;
  DevicePathView remaining;  // What lies behind the handle's own path.
};

// The last handle along the path that carries the protocol.
Result<LocatedDevice> LocateDevice(const EFI_GUID& protocol, DevicePathView path);

// The instances of a multi-instance path, such as the value of "ConIn".
Result<Vector<DevicePath>> SplitInstances(DevicePathView path);

}  // namespace qyx
