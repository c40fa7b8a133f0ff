#include "update/retimer_fmp/checks/retimer_sections.h"

#include "include/retimer.h"
#include "update/retimer_fmp/checks/tag.h"

namespace qyx::retimer {
namespace {

constexpr AsciiView NvmTag = "$_IFLASH_RETIMER";
constexpr size_t NvmSizeOffset = 20;
constexpr size_t NvmOffset = 24;

constexpr AsciiView ParameterTag = "$_RETIMER_PARAM_";
constexpr size_t VersionOffset = 24;

}  // namespace

Result<RetimerSections> FindRetimerSections(const Capsule& capsule) {
  if (capsule.Guid() != RetimerImageTypeGuid)
    return EFI_NOT_FOUND;

  // The last NVM block before the parameters counts.
  ByteSpan fromNvmTag;
  ByteSpan rest = capsule.Body();
  for (; !rest.empty() && !StartsWithTag(rest, ParameterTag); rest = rest.subspan(1)) {
    if (StartsWithTag(rest, NvmTag))
      fromNvmTag = rest;
  }
  const uint32_t nvmSize = ReadAt<uint32_t>(fromNvmTag, NvmSizeOffset).ValueOr(0);
  if (nvmSize == 0)
    return EFI_NOT_FOUND;

  RetimerSections sections;
  sections.nvm = TRY(Slice(fromNvmTag, NvmOffset, nvmSize));
  sections.nvmBlock = fromNvmTag.first(NvmOffset + nvmSize);
  if (!rest.empty()) {
    sections.version = TRY(ReadAt<uint16_t>(rest, VersionOffset));
    sections.parameterBlock = rest.first(VersionOffset + sizeof sections.version);
  }
  return sections;
}

}  // namespace qyx::retimer
