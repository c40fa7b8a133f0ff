#include "board/forms/builder/expression.h"

namespace qyx::forms::ifr {
namespace {

constexpr uint8_t ScopeBit = 0x80;

}  // namespace

void OpenScope(Blob& opCodes) {
  if (opCodes.size() < sizeof(EFI_IFR_OP_HEADER) || (opCodes[Blob::LengthOffset] & ScopeBit) != 0)
    return;
  opCodes[Blob::LengthOffset] |= ScopeBit;
  opCodes.Append(Record(EFI_IFR_END_OP));
}

Blob Expression::Enclosed() const {
  Blob enclosed = *this;
  if (size() > LengthOffset && enclosed[LengthOffset] != size())
    OpenScope(enclosed);
  return enclosed;
}

Expression Map(const Expression& value, std::initializer_list<MapCase> cases) {
  Blob map = Record(EFI_IFR_MAP_OP);
  OpenScope(map);
  for (const auto& [match, result] : cases)
    map.AppendBeforeEnd(Blob::Of(match.Enclosed(), result.Enclosed()), sizeof(EFI_IFR_OP_HEADER));
  return Expression{Blob::Of(value, map)};
}

}  // namespace qyx::forms::ifr
