// The variable write through a software SMI: its buffer in DXE and its handler in SMM.
#pragma once

#include "include/secure_variable.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/smm.h"

namespace qyx::board {

class SecureVariableBuffer : public SecureVariableBufferProtocol, Pinned {
 public:
  SecureVariableBuffer();
  ~SecureVariableBuffer();

  EFI_STATUS Start();
  MutableByteSpan Buffer() const;

 private:
  EFI_STATUS GetBuffer(void** buffer, size_t* size);

  EFI_PHYSICAL_ADDRESS address_ = 0;
};

// Needs `SecureVariableBuffer`, and reads and writes no other memory outside SMRAM.
class SecureVariableHandler : Pinned {
 public:
  EFI_STATUS Start();

 private:
  EFI_STATUS OnSmi(EFI_HANDLE, const void*, void* source, size_t*);
  EFI_STATUS Serve();

  MutableByteSpan buffer_;
  EFI_SMM_CPU_PROTOCOL* cpu_ = nullptr;
  SoftwareSmi smi_;
};

}  // namespace qyx::board
