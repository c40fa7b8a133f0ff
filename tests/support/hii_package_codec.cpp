#include "tests/support/hii_package_codec.h"

#include <algorithm>
#include <cstring>

namespace qyx::test {
namespace {

using Language = FakeHiiDatabase::Language;
using Picture = FakeHiiDatabase::Picture;
using Pictures = FakeHiiDatabase::Pictures;
using RawPackage = FakeHiiDatabase::RawPackage;

// Strings and images number their end and skip blocks alike.
static_assert(EFI_HII_SIBT_END == EFI_HII_IIBT_END && EFI_HII_SIBT_SKIP2 == EFI_HII_IIBT_SKIP2);

void Append(std::vector<uint8_t>& bytes, ByteSpan more) {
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

void WriteBlocks(std::vector<uint8_t>& bytes, const auto& byId, uint16_t lastId, auto writeBlock) {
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

// Every package is written so, alone or within a whole list: `writeBody` appends what follows the
// header, whose length is then known.
void WritePackage(std::vector<uint8_t>& bytes, uint8_t type, auto writeBody) {
  const size_t start = bytes.size();
  Append(bytes, BytesOf(EFI_HII_PACKAGE_HEADER{0, type}));
  writeBody();
  const EFI_HII_PACKAGE_HEADER header{static_cast<uint32_t>(bytes.size() - start), type};
  std::memcpy(bytes.data() + start, &header, sizeof header);
}

void WriteStrings(std::vector<uint8_t>& bytes, const Language& language) {
  WritePackage(bytes, EFI_HII_PACKAGE_STRINGS, [&] {
    EFI_HII_STRING_PACKAGE_HDR header{};
    header.HdrSize = header.StringInfoOffset =
        static_cast<uint32_t>(sizeof header + language.tag.size() + 1);
    header.LanguageName = 1;
    Append(bytes, BytesOf(header).subspan(sizeof header.Header));
    Append(bytes, ContentOf(language.tag));
    bytes.push_back(0);
    WriteBlocks(bytes, language.strings, language.lastId, [&](const std::u16string& text) {
      bytes.push_back(EFI_HII_SIBT_STRING_UCS2);
      Append(bytes, ContentOf(text));
      Append(bytes, BytesOf(u'\0'));
    });
  });
}

void WriteImages(std::vector<uint8_t>& bytes, const Pictures& images) {
  WritePackage(bytes, EFI_HII_PACKAGE_IMAGES, [&] {
    const EFI_HII_IMAGE_PACKAGE_HDR header{{}, sizeof(EFI_HII_IMAGE_PACKAGE_HDR), 0};
    Append(bytes, BytesOf(header).subspan(sizeof header.Header));
    WriteBlocks(bytes, images, images.LastId(), [&](const Picture& picture) {
      const uint8_t type =
          picture.flags != 0 ? EFI_HII_IIBT_IMAGE_24BIT_TRANS : EFI_HII_IIBT_IMAGE_24BIT;
      Append(bytes, BytesOf(EFI_HII_IIBT_IMAGE_24BIT_BLOCK{type, picture.width, picture.height}));
      Append(bytes, ContentOf(picture.Pixels()));
    });
  });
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

// The image packages that lists took, for a later list of the same bytes: a harness's every input
// adds the same artwork of most of a megabyte, and comparing it costs less than copying it. They
// are never changed, so a list that shares one can't see what another did.
std::vector<std::shared_ptr<const RawPackage>>& KeptImages() {
  static auto& kept = *new std::vector<std::shared_ptr<const RawPackage>>;
  return kept;
}

// The kept bytes of a package read before, or a copy of them.
std::shared_ptr<const RawPackage> ImageBytes(ByteSpan package) {
  const auto& kept = KeptImages();
  const auto same = std::ranges::find_if(
      kept, [&](const auto& bytes) { return std::ranges::equal(*bytes, package); });
  return same != kept.end() ? *same
                            : std::make_shared<const RawPackage>(package.begin(), package.end());
}

// Only a package that was read whole is kept, so that a malformed one never pushes out another.
void KeepImages(const std::shared_ptr<const RawPackage>& bytes) {
  constexpr size_t Most = 4;
  auto& kept = KeptImages();
  if (std::ranges::find(kept, bytes) != kept.end())
    return;
  if (kept.size() == Most)
    kept.erase(kept.begin());
  kept.push_back(bytes);
}

// Each block is checked as it is read, and a picture points into the kept bytes, which the list
// holds from the first picture on.
EFI_STATUS UnpackImages(ByteSpan package, FakeHiiDatabase::PackageList& list) {
  const std::shared_ptr<const RawPackage> bytes = ImageBytes(package);
  ByteReader reader{*list.imagePackages.emplace_back(bytes)};
  TRY(reader.Seek(TRY(reader.Peek<EFI_HII_IMAGE_PACKAGE_HDR>()).ImageInfoOffset));
  Pictures& images = list.images;
  TRY(ReadBlocks(reader, [&](uint8_t type, uint16_t id) -> EFI_STATUS {
    if (type != EFI_HII_IIBT_IMAGE_24BIT && type != EFI_HII_IIBT_IMAGE_24BIT_TRANS)
      return EFI_UNSUPPORTED;
    Picture picture;
    picture.flags = type == EFI_HII_IIBT_IMAGE_24BIT_TRANS ? EFI_IMAGE_TRANSPARENT : 0;
    picture.width = TRY(reader.Read<uint16_t>());
    picture.height = TRY(reader.Read<uint16_t>());
    const size_t count = size_t{picture.width} * picture.height;
    const ByteSpan bytes = TRY(reader.ReadBytes(count * sizeof(EFI_HII_RGB_PIXEL)));
    picture.packed = reinterpret_cast<const EFI_HII_RGB_PIXEL*>(bytes.data());
    images.Set(id, std::move(picture));
    return EFI_SUCCESS;
  }));
  KeepImages(bytes);
  return EFI_SUCCESS;
}

}  // namespace

const Picture* Pictures::Find(EFI_IMAGE_ID id) const {
  const auto found = std::ranges::lower_bound(entries_, id, {}, &Entry::first);
  return found != entries_.end() && found->first == id ? &found->second : nullptr;
}

// A package's pictures come in rising order, and so do those that NewImage adds.
void Pictures::Set(EFI_IMAGE_ID id, Picture picture) {
  if (entries_.empty() || entries_.back().first < id) {
    entries_.emplace_back(id, std::move(picture));
    return;
  }
  const auto found = std::ranges::lower_bound(entries_, id, {}, &Entry::first);
  if (found != entries_.end() && found->first == id)
    found->second = std::move(picture);
  else
    entries_.emplace(found, id, std::move(picture));
}

EFI_STATUS Unpack(const HiiPackage& package, FakeHiiDatabase::PackageList& list) {
  if (package.type == EFI_HII_PACKAGE_STRINGS)
    list.languages.push_back(TRY(UnpackStrings(package.bytes)));
  else if (package.type == EFI_HII_PACKAGE_IMAGES)
    TRY(UnpackImages(package.bytes, list));
  else if (package.type < EFI_HII_PACKAGE_END)
    list.packages.emplace_back(package.bytes.begin(), package.bytes.end());
  return EFI_SUCCESS;
}

std::vector<RawPackage> Pack(const FakeHiiDatabase::PackageList& list) {
  std::vector<RawPackage> packages = list.packages;
  for (RawPackage& package : PackStringsAndImages(list))
    packages.push_back(std::move(package));
  return packages;
}

std::vector<RawPackage> PackStringsAndImages(const FakeHiiDatabase::PackageList& list) {
  std::vector<RawPackage> packages(list.languages.size());
  for (size_t i = 0; i < list.languages.size(); ++i)
    WriteStrings(packages[i], list.languages[i]);
  if (!list.images.empty())
    WriteImages(packages.emplace_back(), list.images);
  return packages;
}

void PackList(const FakeHiiDatabase::PackageList& list, std::vector<uint8_t>& bytes) {
  const size_t start = bytes.size();
  Append(bytes, BytesOf(EFI_HII_PACKAGE_LIST_HEADER{list.guid, 0}));
  for (const RawPackage& package : list.packages)
    Append(bytes, package);
  for (const Language& language : list.languages)
    WriteStrings(bytes, language);
  if (!list.images.empty())
    WriteImages(bytes, list.images);
  WritePackage(bytes, EFI_HII_PACKAGE_END, [] {});
  const EFI_HII_PACKAGE_LIST_HEADER header{list.guid, static_cast<uint32_t>(bytes.size() - start)};
  std::memcpy(bytes.data() + start, &header, sizeof header);
}

RawPackage MakePackage(uint8_t type, ByteSpan body) {
  RawPackage package;
  WritePackage(package, type, [&] { Append(package, body); });
  return package;
}

uint8_t TypeOf(const RawPackage& package) { return ReadAt<EFI_HII_PACKAGE_HEADER>(package)->Type; }

}  // namespace qyx::test
