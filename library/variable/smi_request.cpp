#include "library/variable/smi_request.h"

#include "platform/hardware/cpu.h"
#include "platform/runtime/protocol.h"

namespace qyx {
namespace {

Result<MutableByteSpan> GetSharedBuffer() {
  void* buffer = nullptr;
  size_t size = 0;
  TRY(TRY(LocateProtocol<SecureVariableBufferProtocol>())->GetBuffer(&buffer, &size));
  return MutableBytesAt(buffer, size);
}

void VarLibRaiseSwSmi(const void* buffer, size_t length, uint8_t function, uint16_t port) {
  SmiRegisters registers{.rax = uint64_t{function} << 8 | SecureVariableSwSmi,
                         .rbx = length,
                         .rsi = AddressOf(buffer)};
  RaiseSoftwareSmi(port, registers);
}

}  // namespace

Result<Bytes> VarLibBuildSmiRequest(const VariableId& variable, uint32_t attributes,
                                    ByteSpan data) {
  return ByteWriter{}
      .Write(SecureVariableRequest{.function = SecureVariableRequest::SetVariable,
                                   .revision = SecureVariableRequest::CurrentRevision,
                                   .attributes = attributes,
                                   .dataSize = static_cast<uint32_t>(data.size()),
                                   .vendorGuid = variable.vendor})
      .WriteString(ViewOf(variable.name))
      .WriteBytes(data)
      .Finish();
}

Result<ByteSpan> VarLibRequestData(ByteSpan request) {
  ByteReader reader{request};
  const auto header = TRY(reader.Read<SecureVariableRequest>());
  while (TRY(reader.Read<char16_t>()) != u'\0') {
  }
  return reader.ReadBytes(header.dataSize);
}

EFI_STATUS VarLibSendSmiRequest(ByteSpan request, uint16_t port) {
  const auto buffer = GetSharedBuffer();
  if (!buffer || !FitsIn(sizeof(SecureVariableCommBuffer), request.size(), buffer->size()))
    return EFI_OUT_OF_RESOURCES;

  // No notification may reuse the buffer meanwhile.
  const RaisedTpl tpl{TPL_NOTIFY};
  const SecureVariableCommBuffer header{.signature = SecureVariableCommBuffer::ExpectedSignature,
                                        .payloadLength = static_cast<uint32_t>(request.size()),
                                        .status = EFI_UNSUPPORTED};
  TRY(WriteAt(*buffer, 0, header));
  TRY(WriteBytesAt(*buffer, sizeof header, request));
  VarLibRaiseSwSmi(buffer->data(), request.size(), SecureVariableSmiFunction, port);
  return TRY(ReadAt<SecureVariableCommBuffer>(*buffer)).status;
}

}  // namespace qyx
