// Commands 0x49 and 0x4B: the factory's copy of the Secure Boot keys. Its region holds eight bytes
// that are never changed, and then a store image.
#include "flashsmi/tool_interface/commands/commands.h"
#include "library/flash_map/flash_map.h"
#include "library/variable_store/variable_store.h"

namespace qyx::tool_interface {
namespace {

constexpr size_t PrefixSize = 8;
constexpr size_t HeadersSize = VarStoreImageHeaderSize();
constexpr uint8_t ErasedByte = 0xFF;

struct SavedKey {
  bool (*matches)(const VariableKey& key);
  bool isRequired;
};

constexpr SavedKey SavedKeys[] = {
    {IsPkVariable, true}, {IsKekVariable, true}, {IsDbVariable, true}, {IsDbxVariable, false}};

// An update that was interrupted leaves only a copy in deletion, which still counts.
ByteSpan FindKey(ByteSpan store, const SavedKey& key) {
  ByteSpan inDeletion;
  for (const VariableRecord& variable : VariablesOfImage(store)) {
    if (!key.matches(variable.key))
      continue;
    if (variable.IsAdded())
      return variable.whole;
    if (variable.IsInDeletion())
      inDeletion = variable.whole;
  }
  return inDeletion;
}

Result<Bytes> ExtractKeys(ByteSpan prefix, ByteSpan store) {
  ByteWriter copy;
  copy.WriteBytes(prefix).WriteBytes(TRY(Slice(store, 0, HeadersSize)));
  for (const SavedKey& key : SavedKeys) {
    const ByteSpan variable = FindKey(store, key);
    if (variable.empty() && key.isRequired)
      return EFI_NOT_FOUND;
    copy.WriteBytes(variable);
  }
  return copy.Finish();
}

// Makes the new store out of `image`, which holds the saved one and is erased behind it.
using StoreBuilder = EFI_STATUS (*)(MutableByteSpan image, ByteSpan currentStore);

EFI_STATUS KeepOnlyHeaders(MutableByteSpan image, ByteSpan currentStore) {
  return WriteBytesAt(image, 0, TRY(Slice(currentStore, 0, HeadersSize)));
}

EFI_STATUS MergeVariables(MutableByteSpan image, ByteSpan currentStore) {
  size_t size = image.size();
  return VarStoreMergeImage(image, size, currentStore);
}

class KeyCopyCommands : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    using enum ToolCommand;
    static constexpr auto Table = HandlerTable<KeyCopyCommands>({
        {CommonData, "S49Kn_ComDataCommun", Handler<&KeyCopyCommands::Serve>},
        {ReadCommonData, "S4BKn_ComDataRead00", Handler<&KeyCopyCommands::ReadChunk>},
    });
    return RegisterCommandTable(context_.chains, Table, *this);
  }

 private:
  struct ChunkedRead {
    AddressRange region;
    uint64_t offset = 0;
  };

  EFI_STATUS Serve() {
    const uint64_t address = caller_.Get(Ecx);
    auto record = TRY(buffer_.Read<ComDataRecord>(address));
    const EFI_STATUS status = RunFunction(record);
    // A function either has a status of its own for the tool, or could not begin.
    const bool couldNotBegin = Failed(status) && !IsRefusal(status);
    record.signature = ComDataRecord::ReplySignature;
    record.size = sizeof record;
    record.status = couldNotBegin ? ComDataRecord::StatusFailed : 0;
    TRY(buffer_.Write(address, record));
    return couldNotBegin ? EFI_UNSUPPORTED : status;
  }

  EFI_STATUS RunFunction(ComDataRecord& record) {
    const auto refuseFailure = [](EFI_STATUS status) {
      return Failed(status) ? Refusal(ToolStatus::Refused) : EFI_SUCCESS;
    };
    switch (record.function) {
      case ComDataFunction::Save:
        return Save();
      case ComDataFunction::BeginRead:
        return BeginRead(record);
      case ComDataFunction::Restore:
        return refuseFailure(RebuildStore(KeepOnlyHeaders));
      case ComDataFunction::Merge:
        return refuseFailure(RebuildStore(MergeVariables));
      default:
        return EFI_UNSUPPORTED;
    }
  }

  EFI_STATUS Save() {
    const AddressRange region = TRY(CopyRegion());
    const Result<Bytes> copy = BuildCopy(region, TRY(StoreRegion()));
    if (copy.Status() == EFI_OUT_OF_RESOURCES)
      return Refusal(ToolStatus::OutOfResources);
    if (!copy || copy->size() > region.size)
      return Refusal(ToolStatus::NotSupported);
    return Failed(Rewrite(region, *copy)) ? Refusal(ToolStatus::Refused) : EFI_SUCCESS;
  }

  // The keys may lie anywhere in the store, so all of it is read.
  Result<Bytes> BuildCopy(AddressRange region, AddressRange store) const {
    const Bytes prefix = TRY(Read({region.base, PrefixSize}));
    return ExtractKeys(prefix, TRY(Read(store)));
  }

  EFI_STATUS BeginRead(ComDataRecord& record) {
    const AddressRange region = TRY(CopyRegion());
    record.function = ComDataFunction::None;
    if (region.size == 64 * KiB) {
      record.sizeCode = ComDataRecord::SizeIs64KiB;
    } else {
      record.sizeCode = ComDataRecord::SizeIsGiven;
      record.regionSize = static_cast<uint32_t>(region.size);
    }
    read_ = ChunkedRead{region};
    return EFI_SUCCESS;
  }

  EFI_STATUS ReadChunk() {
    if (!read_)
      return EFI_UNSUPPORTED;
    const uint64_t sizeAddress = caller_.Get(Edi);
    if (TRY(buffer_.Read<uint32_t>(sizeAddress)) != ComDataChunkSize || caller_.Get(Esi) == 0)
      return EFI_UNSUPPORTED;
    const MutableByteSpan room = TRY(buffer_.Map({caller_.Get(Esi), ComDataChunkSize}));

    const auto chunk =
        room.first(std::min<size_t>(room.size(), read_->region.size - read_->offset));
    if (Failed(context_.flash.Read(read_->region.base, read_->offset, chunk)))
      return EFI_OUT_OF_RESOURCES;
    read_->offset += chunk.size();
    if (read_->offset == read_->region.size)
      read_.reset();
    TRY(buffer_.Write(sizeAddress, static_cast<uint32_t>(chunk.size())));
    return chunk.size() == room.size() ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }

  EFI_STATUS RebuildStore(StoreBuilder build) const {
    const AddressRange region = TRY(CopyRegion());
    const AddressRange store = TRY(StoreRegion());
    if (region.size < PrefixSize || region.size - PrefixSize > store.size)
      return EFI_BUFFER_TOO_SMALL;

    // The image is followed by one erased byte, so the saved copy is erased exactly when each of
    // its bytes equals the next one: a test that memcmp makes a word at a time, where a copy that
    // was never saved is a whole region of erased bytes.
    Bytes buffer = TRY(Bytes::WithSize(store.size + 1));
    std::ranges::fill(buffer, ErasedByte);
    const auto image = MutableByteSpan{buffer}.first(store.size);
    const auto saved = image.first(region.size - PrefixSize);
    TRY(context_.flash.Read(region.base, PrefixSize, saved));
    if (std::memcmp(buffer.data(), buffer.data() + 1, saved.size()) == 0)
      return EFI_NOT_READY;
    TRY(build(image, TRY(Read(store))));
    return Rewrite(store, image);
  }

  Result<AddressRange> CopyRegion() const {
    return context_.flash.ToolRange(TRY(FdmFindRegionById(FactoryCopyRegion, FactoryKeyCopyId)));
  }

  Result<AddressRange> StoreRegion() const {
    return context_.flash.ToolRange(TRY(FdmGetRegion(VariableStoreRegion)));
  }

  Result<Bytes> Read(AddressRange range) const {
    Bytes bytes = TRY(Bytes::WithSize(range.size));
    TRY(context_.flash.Read(range.base, 0, bytes));
    return bytes;
  }

  // What `content` does not fill stays erased.
  EFI_STATUS Rewrite(AddressRange region, ByteSpan content) const {
    for (unsigned attempt = 0; attempt < FlashAttempts; ++attempt) {
      if (Succeeded(context_.flash.Erase(region)) &&
          Succeeded(context_.flash.Write(region.base, content)))
        return EFI_SUCCESS;
    }
    return EFI_DEVICE_ERROR;
  }

  std::optional<ChunkedRead> read_;  // From its beginning to its last chunk.
};

}  // namespace

EFI_STATUS StartKeyCopyCommands(ToolSmiContext& context) {
  return StartTopic<KeyCopyCommands>(context, TopicSlot::KeyCopy);
}

}  // namespace qyx::tool_interface
