#include "board/forms/builder/expression.h"

namespace qyx::forms::ifr {
namespace {

constexpr uint8_t ScopeBit = 0x80;

}  // namespace

void OpenScope(Fragment& opCodes) {
  if (opCodes.size() < sizeof(EFI_IFR_OP_HEADER) ||
      (opCodes[Fragment::LengthOffset] & ScopeBit) != 0)
    return;
  opCodes[Fragment::LengthOffset] |= ScopeBit;
  opCodes.Append(Record(EFI_IFR_END_OP));
}

Fragment Expression::Enclosed() const {
  Fragment enclosed = *this;
  if (enclosed.size() > LengthOffset && enclosed[LengthOffset] != enclosed.size())
    OpenScope(enclosed);
  return enclosed;
}

Expression Map(const Expression& value, std::initializer_list<MapCase> cases) {
  Fragment map = Record(EFI_IFR_MAP_OP);
  OpenScope(map);
  for (const auto& [match, result] : cases)
    map.AppendBeforeEnd(Fragment::Of(match.Enclosed(), result.Enclosed()),
                        sizeof(EFI_IFR_OP_HEADER));
  return Expression{Fragment::Of(value, map)};
}

}  // namespace qyx::forms::ifr
