// Building and taking apart binary test data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/uefi/device_path.h"
#include "tests/support/violation.h"

namespace qyx::test {

using Blob = std::vector<uint8_t>;

inline Blob BlobAt(const void* data, size_t size) {
  const auto* first = static_cast<const uint8_t*>(data);
  return {first, first + size};
}

// The bytes of a record, or of the elements of a vector, span, array or string, seen in place.
template <typename T>
std::span<const uint8_t> BytesOfPart(const T& value) {
  if constexpr (requires { std::span{value}; }) {
    const auto elements = std::span{value};
    return {reinterpret_cast<const uint8_t*>(elements.data()), elements.size_bytes()};
  } else {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
    return {reinterpret_cast<const uint8_t*>(&value), sizeof(T)};
  }
}

// A copy of those bytes.
template <typename T>
Blob BlobOf(const T& value) {
  const auto bytes = BytesOfPart(value);
  return {bytes.begin(), bytes.end()};
}

// The parts are appended in place: beds join records at every step of a fuzz input.
template <typename... Parts>
Blob Join(const Parts&... parts) {
  const std::span<const uint8_t> pieces[] = {BytesOfPart(parts)...};
  size_t size = 0;
  for (const auto piece : pieces)
    size += piece.size();
  Blob whole;
  whole.reserve(size);
  for (const auto piece : pieces)
    whole.insert(whole.end(), piece.begin(), piece.end());
  return whole;
}

template <typename T>
T RecordAt(std::span<const uint8_t> bytes, size_t offset = 0) {
  if (offset > bytes.size() || sizeof(T) > bytes.size() - offset)
    Hang("the bytes are too few for the record that the test expects in them");
  T record;
  std::memcpy(&record, bytes.data() + offset, sizeof(T));
  return record;
}

// The usual way of a service to fill its caller's buffer, or to say how large it must be.
inline EFI_STATUS CopyOut(std::span<const uint8_t> bytes, size_t* size, void* buffer) {
  if (!size)
    return EFI_INVALID_PARAMETER;
  if (std::exchange(*size, bytes.size()) < bytes.size())
    return EFI_BUFFER_TOO_SMALL;
  if (!buffer && !bytes.empty())
    return EFI_INVALID_PARAMETER;
  std::ranges::copy(bytes, static_cast<uint8_t*>(buffer));
  return EFI_SUCCESS;
}

// The nodes of a device path, without the one that ends it.
inline Blob NodesOf(const EFI_DEVICE_PATH_PROTOCOL* path) {
  Blob nodes;
  while (path && path->Type != END_DEVICE_PATH_TYPE) {
    const auto* start = reinterpret_cast<const uint8_t*>(path);
    const auto length = static_cast<size_t>(path->Length[0] | path->Length[1] << 8);
    if (length < sizeof(*path))
      Hang("a device path with a node shorter than its header reached the firmware");
    nodes.insert(nodes.end(), start, start + length);
    path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(start + length);
  }
  return nodes;
}

}  // namespace qyx::test
