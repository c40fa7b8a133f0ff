#include "flashsmi/tool_interface/image_staging.h"

#include "platform/runtime/pe_image.h"
#include "platform/runtime/protocol.h"

namespace qyx::tool_interface {
namespace {

Result<PeDirectory> ReadCertificateDirectory(ByteSpan file) {
  const PeLayout layout = TRY(PeLayout::Of(file));
  if (!layout.HasKnownMagic())
    return EFI_UNSUPPORTED;
  return ReadAt<PeDirectory>(file, TRY(layout.FindDirectoryEntry(file, PeCertificateDirectory)));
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
