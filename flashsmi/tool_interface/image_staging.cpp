#include "flashsmi/tool_interface/image_staging.h"

#include "platform/runtime/protocol.h"

namespace qyx::tool_interface {
namespace {

// From the PE/COFF format.
constexpr uint16_t DosSignature = 'M' | 'Z' << 8;
constexpr size_t PeOffsetField = 0x3C;
constexpr Signature PeSignature = "PE\0\0"_signature;
constexpr size_t OptionalHeaderOffset = 24;
constexpr uint16_t Pe32Magic = 0x10B;
constexpr uint16_t Pe32PlusMagic = 0x20B;
constexpr size_t Pe32DirectoryCountField = 92;
constexpr size_t Pe32PlusDirectoryCountField = 108;
constexpr uint32_t CertificateDirectory = 4;

struct DataDirectory {
  uint32_t address;
  uint32_t size;
};

Result<DataDirectory> ReadCertificateDirectory(ByteSpan file) {
  const bool hasDosHeader = TRY(ReadAt<uint16_t>(file)) == DosSignature;
  const uint64_t pe = hasDosHeader ? TRY(ReadAt<uint32_t>(file, PeOffsetField)) : 0;
  const uint64_t optionalHeader = pe + OptionalHeaderOffset;
  const uint16_t magic = TRY(ReadAt<uint16_t>(file, optionalHeader));
  if (TRY(ReadAt<Signature>(file, pe)) != PeSignature ||
      (magic != Pe32Magic && magic != Pe32PlusMagic))
    return EFI_UNSUPPORTED;

  ByteReader directories{file};
  TRY(directories.Seek(optionalHeader + (magic == Pe32Magic ? Pe32DirectoryCountField
                                                            : Pe32PlusDirectoryCountField)));
  if (TRY(directories.Read<uint32_t>()) <= CertificateDirectory)
    return EFI_NOT_FOUND;
  TRY(directories.Skip(CertificateDirectory * sizeof(DataDirectory)));
  return directories.Read<DataDirectory>();
}

// Gives the compressed size. The output is first limited to twice the input.
Result<uint32_t> Compress(ByteSpan piece, MutableByteSpan room) {
  const auto* service = TRY(LocateProtocol<ImageCompressProtocol>());
  const auto pieceSize = static_cast<uint32_t>(piece.size());
  uint32_t size = 2 * pieceSize;
  EFI_STATUS status = EFI_BUFFER_TOO_SMALL;
  for (int attempt = 0; attempt < 2 && status == EFI_BUFFER_TOO_SMALL && size <= room.size();
       ++attempt)
    status = service->Compress(piece.data(), pieceSize, room.data(), &size);
  TRY(status);
  if (size > room.size())
    return EFI_BUFFER_TOO_SMALL;
  return size;
}

}  // namespace

bool StartsSignedImage(ByteSpan start) {
  return ReadCertificateDirectory(start).ValueOr({}).size != 0;
}

EFI_STATUS ImageStaging::Append(ByteSpan chunk) {
  if (chunk.size() > Remaining())
    return EFI_INVALID_PARAMETER;
  if (IsCompressed()) {
    for (size_t done = 0; done < chunk.size(); done += StagedPieceHeader::MaxSourceSize) {
      const size_t size = std::min<size_t>(chunk.size() - done, StagedPieceHeader::MaxSourceSize);
      TRY(AppendPiece(chunk.subspan(done, size)));
    }
  } else {
    TRY(WriteBytesAt(area_, received_, chunk));
  }
  received_ += static_cast<uint32_t>(chunk.size());
  return EFI_SUCCESS;
}

EFI_STATUS ImageStaging::AppendPiece(ByteSpan piece) {
  const uint64_t dataOffset = compressed_.storedSize + sizeof(StagedPieceHeader);
  if (dataOffset > area_.size())
    return EFI_BUFFER_TOO_SMALL;
  const StagedPieceHeader header{.sourceSize = static_cast<uint32_t>(piece.size()),
                                 .compressedSize = TRY(Compress(piece, area_.subspan(dataOffset)))};
  TRY(WriteAt(area_, compressed_.storedSize, header));
  ++compressed_.pieceCount;
  compressed_.sourceSize += header.sourceSize;
  compressed_.storedSize += sizeof header + header.compressedSize;
  return EFI_SUCCESS;
}

Result<SecureFlashInfo> ImageStaging::Finish() {
  if (IsCompressed())
    TRY(WriteAt(area_, 0, compressed_));
  return SecureFlashInfo{.size = IsCompressed() ? compressed_.storedSize : imageSize_,
                         .address = AddressOf(area_.data()),
                         .ready = 1,
                         .compressed = IsCompressed()};
}

}  // namespace qyx::tool_interface
