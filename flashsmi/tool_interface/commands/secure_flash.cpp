// Command 0x48: staging a signed image for a secure update, and closing the flash to tools.
#include "flashsmi/tool_interface/commands/commands.h"
#include "flashsmi/tool_interface/image_staging.h"
#include "library/variable/variable.h"
#include "platform/hardware/cpu.h"

namespace qyx::tool_interface {
namespace {

// With the command buffer, its size is the limit.
constexpr uint64_t LargestChunkWithoutBuffer = 0x80000;
// The one status by which tools know a failed transfer, whatever the reason.
constexpr EFI_STATUS TransferFailed = Refusal(ToolStatus::BufferTooSmall);
// In ECX.
constexpr uint32_t ImageIsStaged = 1;

class SecureFlashCommand : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    static constexpr auto Table = HandlerTable<SecureFlashCommand>({
        {ToolCommand::SecureFlash, "S48Kn_CpSecureFlash", Handler<&SecureFlashCommand::Serve>},
    });
    return RegisterCommandTable(context_.chains, Table, *this);
  }

 private:
  EFI_STATUS Serve() {
    if (!context_.settings.secureFlash)
      return EFI_UNSUPPORTED;
    switch (const uint32_t request = caller_.Get(Ecx)) {
      case SecureFlashEndQueries:
        answersQueries_ = false;
        return EFI_SUCCESS;
      case SecureFlashRestrictWrites:
        context_.writesRestricted = true;
        return EFI_SUCCESS;
      case SecureFlashQuery:
        return AnswerQuery();
      default:
        return Transfer(request);
    }
  }

  std::optional<SecureFlashQueryRecord> ReadQueryRecord() const {
    const auto record = buffer_.Read<SecureFlashQueryRecord>(caller_.Get(Edi));
    if (!record || record->signature != SecureFlashQueryRecord::ExpectedSignature ||
        (record->flags & SecureFlashQueryRecord::ToolStagesImage) == 0)
      return std::nullopt;
    return *record;
  }

  EFI_STATUS AnswerQuery() const {
    auto record = ReadQueryRecord();
    if (!record || !answersQueries_)
      return Refusal(ToolStatus::Refused);
    record->signature = SecureFlashQueryRecord::ReplySignature;
    record->size = sizeof *record;
    return buffer_.Write(caller_.Get(Edi), *record);
  }

  EFI_STATUS Transfer(uint32_t imageSize) {
    // Taken out, so that any failure drops the transfer.
    std::optional<ImageStaging> staging = std::exchange(staging_, std::nullopt);
    if (ReadQueryRecord())
      return AcceptStagedImage(imageSize);

    const bool isFirstList = !staging;
    if (isFirstList)
      staging.emplace(TRY(FindStagingArea()), imageSize);
    Vector<ByteSpan> chunks = TRY(TakeChunks(staging->Remaining()));
    // Another processor can change the command buffer at any moment, so the headers that are
    // checked are those of a copy, and the copy is what is staged.
    Bytes firstChunk;
    if (isFirstList) {
      if (chunks.empty())
        return EFI_UNSUPPORTED;
      auto copy = Bytes::From(chunks.front());
      if (!copy)
        return TransferFailed;
      firstChunk = std::move(*copy);
      if (!StartsSignedImage(firstChunk))
        return EFI_UNSUPPORTED;
      chunks[0] = firstChunk;
    }

    // The image must be in memory, not in a cache, when the machine resets.
    const ScopeExit flush{[] { WriteBackAndInvalidateCaches(); }};
    for (const ByteSpan chunk : chunks) {
      if (Failed(staging->Append(chunk)))
        return TransferFailed;
    }
    if (staging->Remaining() == 0)
      return Complete(TRY(staging->Finish()));
    staging_ = staging;
    return EFI_SUCCESS;
  }

  // The tool has filled the staging area itself.
  EFI_STATUS AcceptStagedImage(uint32_t imageSize) const {
    const MutableByteSpan area = TRY(FindStagingArea());
    if (imageSize > area.size())
      return TransferFailed;
    return Complete(
        {.size = imageSize, .address = AddressOf(area.data()), .ready = 1, .compressed = 0});
  }

  // The operating system can write the variable, so it is no more trusted than a register.
  Result<MutableByteSpan> FindStagingArea() const {
    const auto info = ReadVariableAs<SecureFlashInfo>(SecureFlashInfoVariable);
    if (!info)
      return EFI_UNSUPPORTED;
    if (info->address == 0 || !context_.smram.IsOutside({info->address, info->size}))
      return Refusal(ToolStatus::OutsideBuffer);
    return MutableBytesAt(PointerTo(info->address), info->size);
  }

  // The whole list is checked before any of it is staged.
  Result<Vector<ByteSpan>> TakeChunks(uint64_t remaining) const {
    const uint64_t address = caller_.Get(Esi);
    const auto list = TRY(buffer_.Read<SecureFlashChunkList>(address));
    TRY(buffer_.Require({address, sizeof list + list.count * sizeof(SecureFlashChunk)}));

    Vector<ByteSpan> chunks;
    for (size_t index = 0; index < list.count; ++index) {
      const auto chunk = TRY(
          buffer_.Read<SecureFlashChunk>(address + sizeof list + index * sizeof(SecureFlashChunk)));
      const ByteSpan bytes = TRY(buffer_.Map({chunk.address, chunk.size}));
      const bool isTooLarge = !buffer_.Exists() && chunk.size > LargestChunkWithoutBuffer;
      if (isTooLarge || chunk.size > remaining || Failed(chunks.Append(bytes)))
        return TransferFailed;
      remaining -= chunk.size;
    }
    return chunks;
  }

  EFI_STATUS Complete(const SecureFlashInfo& info) const {
    TRY(WriteVariable(SecureFlashInfoVariable, NonVolatileRuntimeAccess, BytesOf(info)));
    caller_.Set(Ecx, ImageIsStaged);
    return EFI_SUCCESS;
  }

  bool answersQueries_ = true;
  std::optional<ImageStaging> staging_;  // While a transfer waits for more chunks.
};

}  // namespace

EFI_STATUS StartSecureFlashCommand(ToolSmiContext& context) {
  return StartTopic<SecureFlashCommand>(context, TopicSlot::SecureFlash);
}

}  // namespace qyx::tool_interface
