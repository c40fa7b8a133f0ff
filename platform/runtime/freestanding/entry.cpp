// The entry point of every image: DXE, SMM, combined, or application.
#include "platform/runtime/image.h"
#include "platform/runtime/protocol.h"

// The linker's list of static constructors: a marker, the functions, and a null.
extern "C" void (*const __CTOR_LIST__[])();

namespace qyx {
namespace {

constinit Image image;

void RunStaticConstructors() {
  size_t count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr)
    ++count;
  for (; count > 0; --count)
    __CTOR_LIST__[count]();
}

// A combined driver is loaded twice, and only the SMM core knows which copy this is.
EFI_STATUS FindSmmTable() {
  const auto* base = FindProtocol<EFI_SMM_BASE2_PROTOCOL>();
  BOOLEAN inSmram = false;
  if (base == nullptr || Failed(base->InSmm(base, &inSmram)) || !inSmram)
    return EFI_SUCCESS;
  return base->GetSmstLocation(base, &image.smmTable);
}

}  // namespace

Image& CurrentImage() { return image; }

extern "C" EFI_STATUS EFIAPI ImageEntry(EFI_HANDLE handle, EFI_SYSTEM_TABLE* systemTable) {
  image.handle = handle;
  image.systemTable = systemTable;
  TRY(FindSmmTable());
  RunStaticConstructors();
  const EFI_STATUS status = ImageMain();
  if (Failed(status))
    DestroyImageState();
  return status;
}

}  // namespace qyx
