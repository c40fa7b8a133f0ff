#include "tests/support/hii_package_codec.h"

#include <cstring>

namespace qyx::test {
namespace {

using Language = FakeHiiDatabase::Language;
using Picture = FakeHiiDatabase::Picture;
using RawPackage = FakeHiiDatabase::RawPackage;

// Strings and images number their end and skip blocks alike.
static_assert(EFI_HII_SIBT_END == EFI_HII_IIBT_END && EFI_HII_SIBT_SKIP2 == EFI_HII_IIBT_SKIP2);

void Append(RawPackage& bytes, ByteSpan more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

// Calls `readBlock(type, id)` for each block with content, and gives the last id.
Result<uint16_t> ReadBlocks(ByteReader& reader, auto readBlock) {
  uint16_t id = 0;
  while (true) {
    const auto type = TRY(reader.Read<uint8_t>());
    if (type == EFI_HII_SIBT_END)
      return id;
    if (type == EFI_HII_SIBT_SKIP2)
      id += TRY(reader.Read<uint16_t>());
    else
      TRY(readBlock(type, ++id));
  }
}

void WriteBlocks(RawPackage& bytes, const auto& byId, uint16_t lastId, auto writeBlock) {
  uint16_t written = 0;
  auto skipTo = [&](uint16_t id) {
    if (id == written)
      return;
    bytes.push_back(EFI_HII_SIBT_SKIP2);
    Append(bytes, BytesOf(static_cast<uint16_t>(id - written)));
  };
  for (const auto& [id, content] : byId) {
    skipTo(id - 1);
    writeBlock(content);
    written = id;
  }
  skipTo(lastId);
  bytes.push_back(EFI_HII_SIBT_END);
}

Result<Language> UnpackStrings(ByteSpan package) {
  ByteReader reader{package};
  const auto header = TRY(reader.Read<EFI_HII_STRING_PACKAGE_HDR>());
  Language language;
  language.tag = TRY(reader.ReadAsciiString());
  TRY(reader.Seek(header.StringInfoOffset));
  language.lastId = TRY(ReadBlocks(reader, [&](uint8_t type, uint16_t id) -> EFI_STATUS {
    if (type != EFI_HII_SIBT_STRING_UCS2)
      return EFI_UNSUPPORTED;
    // Whole, rather than a character at a time: the browser's own package alone has hundreds of
    // strings, and every bed takes it apart again.
    const ByteSpan rest = reader.Rest();
    size_t end = 0;
    while (end + 1 < rest.size() && (rest[end] | rest[end + 1]) != 0)
      end += 2;
    std::u16string& text = language.strings[id];
    text.resize(end / sizeof(char16_t));
    std::memcpy(text.data(), rest.data(), end);
    TRY(reader.Skip(end));
    // The terminator, which is missing if the package ends first.
    return reader.Read<char16_t>().Status();
  }));
  return language;
}

EFI_STATUS UnpackImages(ByteSpan package, std::map<EFI_IMAGE_ID, Picture>& images) {
  ByteReader reader{package};
  TRY(reader.Seek(TRY(reader.Peek<EFI_HII_IMAGE_PACKAGE_HDR>()).ImageInfoOffset));
  return ReadBlocks(
             reader,
             [&](uint8_t type, uint16_t id) -> EFI_STATUS {
               if (type != EFI_HII_IIBT_IMAGE_24BIT && type != EFI_HII_IIBT_IMAGE_24BIT_TRANS)
                 return EFI_UNSUPPORTED;
               Picture& picture = images[id];
               picture.flags = type == EFI_HII_IIBT_IMAGE_24BIT_TRANS ? EFI_IMAGE_TRANSPARENT : 0;
               picture.width = TRY(reader.Read<uint16_t>());
               picture.height = TRY(reader.Read<uint16_t>());
               const size_t count = size_t{picture.width} * picture.height;
               const ByteSpan bytes = TRY(reader.ReadBytes(count * sizeof(EFI_HII_RGB_PIXEL)));
               const auto* pixels = reinterpret_cast<const EFI_HII_RGB_PIXEL*>(bytes.data());
               picture.pixels.assign(pixels, pixels + count);
               return EFI_SUCCESS;
             })
      .Status();
}

RawPackage PackStrings(const Language& language) {
  EFI_HII_STRING_PACKAGE_HDR header{};
  header.HdrSize = header.StringInfoOffset =
      static_cast<uint32_t>(sizeof header + language.tag.size() + 1);
  header.LanguageName = 1;
  // Every export packs the strings again, so the body is given its room at once: a block of
  // each string, and at most a skip before each one and the end.
  constexpr size_t Skip = 1 + sizeof(uint16_t);
  size_t room = header.HdrSize + Skip + 1;
  for (const auto& [id, text] : language.strings)
    room += Skip + 1 + sizeof(char16_t) * (text.size() + 1);
  RawPackage body;
  body.reserve(room);
  Append(body, BytesOf(header).subspan(sizeof header.Header));
  Append(body, ContentOf(language.tag));
  body.push_back(0);
  WriteBlocks(body, language.strings, language.lastId, [&](const std::u16string& text) {
    body.push_back(EFI_HII_SIBT_STRING_UCS2);
    Append(body, ContentOf(text));
    Append(body, BytesOf(u'\0'));
  });
  return MakePackage(EFI_HII_PACKAGE_STRINGS, body);
}

RawPackage PackImages(const std::map<EFI_IMAGE_ID, Picture>& images) {
  const EFI_HII_IMAGE_PACKAGE_HDR header{{}, sizeof(EFI_HII_IMAGE_PACKAGE_HDR), 0};
  RawPackage body;
  Append(body, BytesOf(header).subspan(sizeof header.Header));
  WriteBlocks(body, images, images.rbegin()->first, [&](const Picture& picture) {
    const uint8_t type =
        picture.flags != 0 ? EFI_HII_IIBT_IMAGE_24BIT_TRANS : EFI_HII_IIBT_IMAGE_24BIT;
    Append(body, BytesOf(EFI_HII_IIBT_IMAGE_24BIT_BLOCK{type, picture.width, picture.height}));
    Append(body, ContentOf(picture.pixels));
  });
  return MakePackage(EFI_HII_PACKAGE_IMAGES, body);
}

}  // namespace

EFI_STATUS Unpack(const HiiPackage& package, FakeHiiDatabase::PackageList& list) {
  if (package.type == EFI_HII_PACKAGE_STRINGS)
    list.languages.push_back(TRY(UnpackStrings(package.bytes)));
  else if (package.type == EFI_HII_PACKAGE_IMAGES)
    TRY(UnpackImages(package.bytes, list.images));
  else if (package.type < EFI_HII_PACKAGE_END)
    list.packages.emplace_back(package.bytes.begin(), package.bytes.end());
  return EFI_SUCCESS;
}

std::vector<RawPackage> Pack(const FakeHiiDatabase::PackageList& list) {
  std::vector<RawPackage> packages;
  packages.reserve(list.packages.size() + list.languages.size() + 1);
  packages = list.packages;
  for (RawPackage& package : PackStringsAndImages(list))
    packages.push_back(std::move(package));
  return packages;
}

std::vector<RawPackage> PackStringsAndImages(const FakeHiiDatabase::PackageList& list) {
  std::vector<RawPackage> packages;
  packages.reserve(list.languages.size() + 1);
  for (const Language& language : list.languages)
    packages.push_back(PackStrings(language));
  if (!list.images.empty())
    packages.push_back(PackImages(list.images));
  return packages;
}

RawPackage MakePackage(uint8_t type, ByteSpan body) {
  const auto length = static_cast<uint32_t>(sizeof(EFI_HII_PACKAGE_HEADER) + body.size());
  RawPackage package;
  package.reserve(length);
  Append(package, BytesOf(EFI_HII_PACKAGE_HEADER{length, type}));
  Append(package, body);
  return package;
}

uint8_t TypeOf(const RawPackage& package) { return ReadAt<EFI_HII_PACKAGE_HEADER>(package)->Type; }

}  // namespace qyx::test
