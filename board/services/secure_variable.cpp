#include "board/services/secure_variable.h"

#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"

namespace qyx::board {
namespace {

constexpr size_t BufferPages = 16;
constexpr size_t BufferSize = BufferPages * 4 * KiB;

EFI_STATUS Apply(ByteSpan payload) {
  ByteReader reader{payload};
  const auto request = TRY(reader.Read<SecureVariableRequest>());
  if (request.function != SecureVariableRequest::SetVariable)
    return EFI_UNSUPPORTED;
  const String name = TRY(reader.ReadString());
  const ByteSpan data = TRY(reader.ReadBytes(request.dataSize));
  return WriteVariable({name.CString(), request.vendorGuid}, request.attributes, data);
}

}  // namespace

SecureVariableBuffer::SecureVariableBuffer()
    : SecureVariableBufferProtocol{.GetBuffer = StateThunk<&SecureVariableBuffer::GetBuffer>} {}

SecureVariableBuffer::~SecureVariableBuffer() {
  if (address_ != 0)
    (void)BootServices().FreePages(address_, BufferPages);
}

EFI_STATUS SecureVariableBuffer::Start() {
  // Once it is locked, SMM can no longer reach boot-services memory.
  TRY(BootServices().AllocatePages(AllocateAnyPages, EfiReservedMemoryType, BufferPages,
                                   &address_));
  return InstallProtocol<SecureVariableBufferProtocol>(*this);
}

MutableByteSpan SecureVariableBuffer::Buffer() const {
  return MutableBytesAt(PointerTo(address_), BufferSize);
}

EFI_STATUS SecureVariableBuffer::GetBuffer(void** buffer, size_t* size) {
  if (buffer == nullptr || size == nullptr)
    return EFI_INVALID_PARAMETER;
  *buffer = PointerTo(address_);
  *size = BufferSize;
  return EFI_SUCCESS;
}

EFI_STATUS SecureVariableHandler::Start() {
  const auto* provider = TRY(LocateBootProtocol<SecureVariableBufferProtocol>());
  buffer_ = static_cast<const SecureVariableBuffer*>(provider)->Buffer();
  cpu_ = TRY(LocateProtocol<EFI_SMM_CPU_PROTOCOL>());
  return smi_.Register(SecureVariableSwSmi, StateThunk<&SecureVariableHandler::OnSmi>);
}

EFI_STATUS SecureVariableHandler::OnSmi(EFI_HANDLE, const void*, void* source, size_t*) {
  constexpr BitField Function{8, 8};
  const SaveState caller{*cpu_, static_cast<EFI_SMM_SW_CONTEXT*>(source)->SwSmiCpuIndex};
  const uint32_t eax = TRY(caller.Read(EFI_SMM_SAVE_STATE_REGISTER_RAX));
  const uint32_t esi = TRY(caller.Read(EFI_SMM_SAVE_STATE_REGISTER_RSI));
  if (Function.Get(eax) != SecureVariableSmiFunction ||
      esi != static_cast<uint32_t>(AddressOf(buffer_.data())))
    return EFI_SUCCESS;
  return WriteAt(buffer_, offsetof(SecureVariableCommBuffer, status), Serve());
}

EFI_STATUS SecureVariableHandler::Serve() {
  ByteReader reader{buffer_};
  const auto header = TRY(reader.Read<SecureVariableCommBuffer>());
  if (header.signature != SecureVariableCommBuffer::ExpectedSignature)
    return EFI_INVALID_PARAMETER;
  const Bytes payload = TRY(Bytes::From(TRY(reader.ReadBytes(header.payloadLength))));
  return Apply(payload);
}

}  // namespace qyx::board
