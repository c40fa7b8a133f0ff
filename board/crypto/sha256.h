// SHA-256 (FIPS 180-4), for the board's stand-ins. The laptop's firmware has a service of its own.
#pragma once

#include <array>

#include "platform/runtime/bytes.h"

namespace qyx::board {

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  static Digest Of(ByteSpan message) { return Sha256{}.Add(message).Finish(); }

  Sha256();
  ~Sha256() { Wipe(block_.data(), block_.size()); }

  Sha256& Add(ByteSpan bytes);

  // Nothing can be added afterwards.
  Digest Finish();

 private:
  static constexpr size_t BlockSize = 64;

  void Compress();

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, BlockSize> block_{};
  uint64_t length_ = 0;
};

}  // namespace qyx::board
