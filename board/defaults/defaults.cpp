#include "board/defaults/defaults.h"

namespace qyx::board {

EFI_STATUS Defaults::Variable(const VariableId& variable, ByteSpan value, uint32_t attributes) {
  if (VariableExists(variable))
    return EFI_SUCCESS;
  return WriteVariable(variable, attributes, value);
}

EFI_STATUS Defaults::Flash(AddressRange region, ByteSpan content) {
  if (content.size() > region.size)
    return EFI_BAD_BUFFER_SIZE;
  if (age_ == Age::New)
    devices_.flash.cells.Load(board::Flash::OffsetOf(region.base), content);
  return EFI_SUCCESS;
}

}  // namespace qyx::board
