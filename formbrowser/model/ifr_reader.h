// Reads IFR, which comes from other drivers, without leaving its bounds.
#pragma once

#include <algorithm>
#include <optional>

#include "platform/runtime/bytes.h"
#include "platform/uefi/ifr.h"

namespace qyx::browser {

// One whole opcode: at least its header, and as many bytes as the header says.
class IfrOpcode {
 public:
  explicit IfrOpcode(ByteSpan bytes) : bytes_(bytes) {}

  const EFI_IFR_OP_HEADER* Header() const {
    return reinterpret_cast<const EFI_IFR_OP_HEADER*>(bytes_.data());
  }
  uint8_t Code() const { return Header()->OpCode; }
  bool OpensScope() const { return Header()->Scope; }
  ByteSpan Bytes() const { return bytes_; }

  template <typename Record>
  bool Holds() const {
    return bytes_.size() >= sizeof(Record);
  }

  // A copy of the opcode as a record. For one whose last fields are optional, `minimumSize` says
  // how much has to be there; the rest reads as zero.
  template <typename Record>
  Result<Record> As(size_t minimumSize = sizeof(Record)) const {
    if (bytes_.size() < minimumSize)
      return EFI_INVALID_PARAMETER;
    Record record{};
    std::copy_n(bytes_.data(), std::min(bytes_.size(), sizeof record),
                reinterpret_cast<uint8_t*>(&record));
    return record;
  }

  // The bytes from an offset on; none when the opcode is shorter.
  ByteSpan From(size_t offset) const { return bytes_.subspan(std::min(offset, bytes_.size())); }

 private:
  ByteSpan bytes_;
};

class IfrReader {
 public:
  explicit IfrReader(ByteSpan ifr) : rest_(ifr) {}

  // Nothing at the end of the data, or at an opcode whose length is wrong.
  std::optional<IfrOpcode> Peek() const {
    if (rest_.size() < sizeof(EFI_IFR_OP_HEADER))
      return std::nullopt;
    const size_t length = IfrOpcode{rest_}.Header()->Length;
    if (length < sizeof(EFI_IFR_OP_HEADER) || length > rest_.size())
      return std::nullopt;
    return IfrOpcode{rest_.first(length)};
  }

  std::optional<IfrOpcode> Next() {
    const auto opcode = Peek();
    if (opcode)
      rest_ = rest_.subspan(opcode->Bytes().size());
    return opcode;
  }

  // Not empty after the last opcode when the data is malformed.
  ByteSpan Rest() const { return rest_; }

 private:
  ByteSpan rest_;
};

}  // namespace qyx::browser
