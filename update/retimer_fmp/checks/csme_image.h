// Reads images in the CSME partition format. An image is either a $FPT table of partitions or a
// chain of them. Each partition is a $CPD directory, one of whose files is its $MN2 manifest.
#pragma once

#include <expected>

#include "platform/runtime/bytes.h"

namespace qyx::retimer {

enum class CsmeError : uint16_t {
  BadArgument = 3,
  PartitionNotFound = 326,
  NoPartitionTable = 327,
  OutOfBounds = 505,
  BadFormat = 506,
  ManifestNotFound = 512,
  ExtensionNotFound = 513,
};

template <typename T>
using CsmeResult = std::expected<T, CsmeError>;

struct CsmeVersion {
  uint16_t major;
  uint16_t minor;
  uint16_t hotfix;
  uint16_t build;
};

CsmeResult<CsmeVersion> GetCsmePartitionVersion(ByteSpan image, Signature name);

// The range counts from the start of the image, and lies within it.
CsmeResult<AddressRange> FindCsmePartition(ByteSpan image, Signature name);

struct FptTable {
  ByteSpan entries;
  uint64_t highestEnd;
};
CsmeResult<FptTable> ValidateFptTable(ByteSpan image);

// A `subKey` other than 0 chooses among directories of the same name.
CsmeResult<AddressRange> WalkCpdChain(ByteSpan image, Signature name, uint32_t subKey = 0);

// `directory` runs to the end of the image, and so does the manifest that is returned.
CsmeResult<ByteSpan> FindPartitionManifest(ByteSpan directory, Signature name);

// From the manifest's extension 22: the length of the partition, and its sub-key.
CsmeResult<uint32_t> ManifestExt22Field12(ByteSpan directory, Signature name);
CsmeResult<uint32_t> ManifestExt22Field24(ByteSpan directory, Signature name);

}  // namespace qyx::retimer
