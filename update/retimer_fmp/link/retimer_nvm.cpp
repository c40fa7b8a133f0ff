#include "update/retimer_fmp/link/retimer_nvm.h"

#include "platform/runtime/event.h"

namespace qyx::retimer {
namespace {

// In the first dword of an image.
constexpr BitField DataStart{0, 24};

constexpr uint32_t VersionOffset = 8;
constexpr BitField Version{0, 24};

constexpr size_t BlockSize = RetimerAccess::BlockDwords * sizeof(uint32_t);
constexpr size_t BytesBetweenReports = 1 * KiB;
constexpr size_t AuthenticationMicroseconds = 5'000'000;

EFI_STATUS RunAtOffset(RetimerAccess& retimer, Opcode opcode, uint32_t offset) {
  TRY(retimer.WriteRetimerSbRegister(SbRegister::Metadata, std::array{offset}));
  return retimer.RunRetimerOpcode(opcode);
}

Result<uint32_t> ReadNvmDword(RetimerAccess& retimer, uint32_t offset) {
  TRY(RunAtOffset(retimer, Opcode::ReadNvm, offset));
  return retimer.ReadRetimerSbRegister(SbRegister::Data);
}

EFI_STATUS WriteBlock(RetimerAccess& retimer, ByteSpan block) {
  std::array<uint32_t, RetimerAccess::BlockDwords> dwords;
  TRY(WriteBytesAt(MutableBytesOf(dwords), 0, block));
  TRY(retimer.WriteRetimerSbRegister(SbRegister::Data,
                                     std::span{dwords}.first(block.size() / sizeof(uint32_t))));
  return retimer.RunRetimerOpcode(Opcode::WriteNvmBlock);
}

EFI_STATUS WriteBlocks(RetimerAccess& retimer, ByteSpan data,
                       EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS progress, size_t from,
                       size_t to) {
  TRY(RunAtOffset(retimer, Opcode::SetNvmOffset, 0));
  for (size_t offset = 0; offset < data.size(); offset += BlockSize) {
    if (offset % BytesBetweenReports == 0 && from != to)
      ReportProgress(progress, from + offset * (to - from) / data.size());
    TRY(WriteBlock(retimer, data.subspan(offset, std::min(BlockSize, data.size() - offset))));
  }
  return EFI_SUCCESS;
}

EFI_STATUS AuthenticateRetimerNvm(RetimerAccess& retimer) {
  TRY(retimer.WriteRetimerSbRegister(SbRegister::Metadata, std::array{0u},
                                     Acknowledgement::Optional));
  TRY(retimer.StartRetimerOpcode(Opcode::AuthenticateNvm));
  Stall(AuthenticationMicroseconds);

  // The retimer has restarted. The first enumeration only wakes it.
  (void)retimer.EnumerateRetimers();
  TRY(retimer.EnumerateRetimers());
  const EFI_STATUS status = retimer.WaitRetimerOpcode(Opcode::AuthenticateNvm);
  if (Failed(status))
    (void)retimer.ReadRetimerSbRegister(SbRegister::Metadata);
  return status;
}

}  // namespace

Result<ByteSpan> NvmDataOf(ByteSpan image) {
  const uint32_t start = DataStart.Get(TRY(ReadAt<uint32_t>(image)));
  if (start >= image.size())
    return EFI_INVALID_PARAMETER;
  return image.subspan(start, AlignDown(image.size() - start, sizeof(uint32_t)));
}

Result<uint32_t> NvmVersionOf(ByteSpan image) {
  return Version.Get(TRY(ReadAt<uint32_t>(TRY(NvmDataOf(image)), VersionOffset)));
}

Result<uint32_t> ReadRetimerVersion(RetimerAccess& retimer) {
  const Result<uint32_t> dword = ReadNvmDword(retimer, VersionOffset);
  if (!dword)
    return EFI_DEVICE_ERROR;
  return Version.Get(*dword);
}

EFI_STATUS WriteRetimerNvm(RetimerAccess& retimer, ByteSpan image,
                           EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS progress, size_t from,
                           size_t to) {
  if (to < from)
    return EFI_INVALID_PARAMETER;
  const ByteSpan data = TRY(NvmDataOf(image));
  if (Failed(WriteBlocks(retimer, data, progress, from, to)) ||
      Failed(AuthenticateRetimerNvm(retimer)))
    return EFI_DEVICE_ERROR;
  ReportProgress(progress, to);
  return EFI_SUCCESS;
}

}  // namespace qyx::retimer
