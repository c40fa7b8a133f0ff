#include "tables/smbios_oem_data/pcd_text.h"

#include <algorithm>

namespace qyx::smbios_oem {

AsciiView GetPcdText(const Pcd<ByteSpan>& pcd) {
  const ByteSpan value = GetPcd(pcd).ValueOr({});
  return ViewOf(reinterpret_cast<const char*>(value.data()), value.size());
}

Result<AsciiString> GetWidePcdText(const Pcd<ByteSpan>& pcd) {
  ByteReader reader{GetPcd(pcd).ValueOr({})};
  AsciiString text;
  while (const auto character = static_cast<char>(reader.Read<char16_t>().ValueOr(0)))
    TRY(text.Append(character));
  return text;
}

void SetPcdText(const Pcd<ByteSpan>& pcd, AsciiView text, size_t size) {
  if (text.empty())
    return;
  const size_t zeros = std::max(size, text.size() + 1) - text.size();
  if (const auto value = ByteWriter{}.WriteBytes(ContentOf(text)).WriteZeros(zeros).Finish())
    (void)SetPcd(pcd, *value);
}

}  // namespace qyx::smbios_oem
