#include "platform/runtime/hii.h"

#include "platform/runtime/device_path.h"
#include "platform/runtime/panic.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"

namespace qyx {
namespace {

constexpr AsciiView FallbackLanguage = "en-US";

// Such "languages" hold keywords for tools, not texts for people.
constexpr AsciiView KeywordLanguagePrefix = "x-UEFI";

const EFI_HII_PACKAGE_LIST_HEADER* AsPackageList(const Bytes& bytes) {
  return reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(bytes.data());
}

// The size in bytes that `fetch(buffer, &sizeInBytes)` answers for an empty buffer. Anything but
// EFI_BUFFER_TOO_SMALL means there is nothing to fetch.
template <typename T>
Result<size_t> SizeToFetch(auto fetch) {
  size_t size = 0;
  T none{};
  const EFI_STATUS status = fetch(&none, &size);
  if (status != EFI_BUFFER_TOO_SMALL)
    return Failed(status) ? status : EFI_NOT_FOUND;
  return size;
}

// Calls `fetch(buffer, &sizeInBytes)` once for the size and once more for the data.
template <typename T>
Result<Vector<T>> FetchSized(auto fetch) {
  size_t size = TRY(SizeToFetch<T>(fetch));
  auto items = TRY(Vector<T>::WithSize((size + sizeof(T) - 1) / sizeof(T)));
  TRY(fetch(items.data(), &size));
  return items;
}

// Where a list of languages is fetched: most, such as "en-US;zh-CN", fit the first, and take no
// block of the pool. Every string that is set passes here.
struct LanguageRoom {
  char local[64] = {};
  Vector<char> pooled;
};

// Asked for twice, as any list: once for its size and once more for the list.
Result<AsciiView> GetLanguages(EFI_HII_HANDLE handle, LanguageRoom& room) {
  const auto* strings = TRY(LocateProtocol<EFI_HII_STRING_PROTOCOL>());
  const auto fetch = [&](char* buffer, size_t* size) {
    return strings->GetLanguages(strings, handle, buffer, size);
  };
  size_t size = TRY(SizeToFetch<char>(fetch));
  const size_t capacity = size;
  char* buffer = capacity == 0 ? nullptr : room.local;
  if (capacity > sizeof room.local) {
    room.pooled = TRY(Vector<char>::WithSize(capacity));
    buffer = room.pooled.data();
  }
  TRY(fetch(buffer, &size));
  return buffer != nullptr ? ViewOf(buffer, capacity) : AsciiView{};
}

// The language as a terminated tag, cut to the buffer as the printer would cut it. Without the
// printer, as every string that is got or set passes here.
void CopyTag(PlatformLanguage::Buffer& tag, AsciiView language) {
  const size_t size = std::min(language.size(), tag.size() - 1);
  std::copy_n(language.data(), size, tag.data());
  tag[size] = '\0';
}

// The first entry of a list of languages, which it takes off the list. Empty between two ';'.
AsciiView TakeLanguage(AsciiView& languages) {
  const AsciiView entry = languages.substr(0, languages.find(';'));
  languages.remove_prefix(std::min(entry.size() + 1, languages.size()));
  return entry;
}

AsciiView PrimarySubtag(AsciiView language) { return language.substr(0, language.find('-')); }

// Lower is better.
int Distance(AsciiView language, AsciiView wanted) {
  if (PrimarySubtag(language) == PrimarySubtag(wanted))
    return 0;
  return language == FallbackLanguage ? 1 : 2;
}

Result<String> GetNearestString(EFI_HII_HANDLE handle, EFI_STRING_ID id, AsciiView wanted) {
  LanguageRoom room;
  const AsciiView list = TRY(GetLanguages(handle, room));
  for (const int distance : {0, 1, 2}) {
    for (AsciiView languages = list; !languages.empty();) {
      const AsciiView language = TakeLanguage(languages);
      if (language.empty() || Distance(language, wanted) != distance ||
          language.starts_with(KeywordLanguagePrefix))
        continue;
      auto text = GetHiiString(handle, id, language);
      if (text || text.Status() == EFI_OUT_OF_RESOURCES)
        return text;
    }
  }
  return EFI_NOT_FOUND;
}

}  // namespace

Result<Bytes> MakeHiiPackageList(const EFI_GUID& guid, std::initializer_list<ByteSpan> packages) {
  // An image package is hundreds of kilobytes, which growing for the end marker would copy again.
  size_t size = sizeof(EFI_HII_PACKAGE_LIST_HEADER) + sizeof(EFI_HII_PACKAGE_HEADER);
  for (const ByteSpan package : packages)
    size += package.size();
  ByteWriter list;
  list.Reserve(size);
  list.Write(EFI_HII_PACKAGE_LIST_HEADER{guid, 0});
  for (const ByteSpan package : packages)
    list.WriteBytes(package);
  list.Write(EFI_HII_PACKAGE_HEADER{sizeof(EFI_HII_PACKAGE_HEADER), EFI_HII_PACKAGE_END});
  list.Patch(offsetof(EFI_HII_PACKAGE_LIST_HEADER, PackageLength),
             static_cast<uint32_t>(list.Offset()));
  return list.Finish();
}

Result<EFI_HII_HANDLE> AddHiiPackages(const EFI_GUID& guid, EFI_HANDLE driver,
                                      std::initializer_list<ByteSpan> packages) {
  const auto* database = TRY(LocateProtocol<EFI_HII_DATABASE_PROTOCOL>());
  const Bytes list = TRY(MakeHiiPackageList(guid, packages));
  EFI_HII_HANDLE handle = nullptr;
  TRY(database->NewPackageList(database, AsPackageList(list), driver, &handle));
  return handle;
}

EFI_STATUS UpdateHiiPackages(EFI_HII_HANDLE handle, std::initializer_list<ByteSpan> packages) {
  const auto* database = TRY(LocateProtocol<EFI_HII_DATABASE_PROTOCOL>());
  const auto header = TRY(ReadAt<EFI_HII_PACKAGE_LIST_HEADER>(TRY(ExportHiiPackages(handle))));
  const Bytes list = TRY(MakeHiiPackageList(header.PackageListGuid, packages));
  return database->UpdatePackageList(database, handle, AsPackageList(list));
}

EFI_STATUS RemoveHiiPackages(EFI_HII_HANDLE handle) {
  const auto* database = TRY(LocateProtocol<EFI_HII_DATABASE_PROTOCOL>());
  return database->RemovePackageList(database, handle);
}

Result<Vector<EFI_HII_HANDLE>> ListHiiHandles(uint8_t packageType) {
  const auto* database = TRY(LocateProtocol<EFI_HII_DATABASE_PROTOCOL>());
  auto handles = FetchSized<EFI_HII_HANDLE>([&](EFI_HII_HANDLE* buffer, size_t* size) {
    return database->ListPackageLists(database, packageType, nullptr, size, buffer);
  });
  if (handles.Status() == EFI_NOT_FOUND)
    return Vector<EFI_HII_HANDLE>{};
  return handles;
}

Result<EFI_HANDLE> GetHiiDriverHandle(EFI_HII_HANDLE handle) {
  const auto* database = TRY(LocateProtocol<EFI_HII_DATABASE_PROTOCOL>());
  EFI_HANDLE driver = nullptr;
  TRY(database->GetPackageListHandle(database, handle, &driver));
  return driver;
}

Result<Bytes> ExportHiiPackages(EFI_HII_HANDLE handle) {
  // To the database, no handle means all lists.
  if (handle == nullptr)
    return EFI_NOT_FOUND;
  const auto* database = TRY(LocateProtocol<EFI_HII_DATABASE_PROTOCOL>());
  return FetchSized<uint8_t>([&](uint8_t* buffer, size_t* size) {
    return database->ExportPackageLists(database, handle, size,
                                        reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(buffer));
  });
}

Result<Vector<HiiPackage>> SplitHiiPackages(ByteSpan packageList) {
  const auto listHeader = TRY(ReadAt<EFI_HII_PACKAGE_LIST_HEADER>(packageList));
  ByteReader reader{TRY(Slice(packageList, 0, listHeader.PackageLength))};
  TRY(reader.Skip(sizeof listHeader));

  Vector<HiiPackage> packages;
  while (!reader.AtEnd()) {
    const auto header = TRY(reader.Peek<EFI_HII_PACKAGE_HEADER>());
    if (header.Type == EFI_HII_PACKAGE_END)
      break;
    if (header.Length < sizeof header)
      return EFI_INVALID_PARAMETER;
    const ByteSpan bytes = TRY(reader.ReadBytes(header.Length));
    TRY(packages.Append({static_cast<uint8_t>(header.Type), bytes}));
  }
  return packages;
}

Result<Vector<AsciiView>> SplitLanguages(AsciiView languages) {
  Vector<AsciiView> entries;
  while (!languages.empty()) {
    const AsciiView entry = TakeLanguage(languages);
    if (!entry.empty())
      TRY(entries.Append(entry));
  }
  return entries;
}

PlatformLanguage::PlatformLanguage() {
  if (Failed(ReadVariableInto({u"PlatformLang", EFI_GLOBAL_VARIABLE}, MutableBytesOf(tag_))))
    CopyTag(tag_, FallbackLanguage);
}

Result<String> GetHiiString(EFI_HII_HANDLE handle, EFI_STRING_ID id,
                            const PlatformLanguage& language) {
  auto text = GetHiiString(handle, id, language.Tag());
  if (text || text.Status() == EFI_OUT_OF_RESOURCES)
    return text;
  return GetNearestString(handle, id, language.Tag());
}

Result<String> GetHiiString(EFI_HII_HANDLE handle, EFI_STRING_ID id, AsciiView language) {
  if (handle == nullptr || id == 0)
    return EFI_NOT_FOUND;
  const auto* strings = TRY(LocateProtocol<EFI_HII_STRING_PROTOCOL>());
  PlatformLanguage::Buffer tag;
  CopyTag(tag, language);
  auto text = TRY(FetchSized<char16_t>([&](char16_t* buffer, size_t* size) {
    return strings->GetString(strings, tag.data(), handle, id, buffer, size, nullptr);
  }));
  return String::Adopt(text.Release());
}

Result<EFI_STRING_ID> SetHiiString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char16_t* text) {
  LanguageRoom room;
  // Walked in place, without a list of its own: each temporary string of a form passes here.
  for (AsciiView languages = TRY(GetLanguages(handle, room)); !languages.empty();) {
    const AsciiView language = TakeLanguage(languages);
    if (!language.empty() && !language.starts_with(KeywordLanguagePrefix))
      id = TRY(SetHiiString(handle, id, text, language));
  }
  if (id == 0)
    return EFI_NOT_FOUND;
  return id;
}

Result<EFI_STRING_ID> SetHiiString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char16_t* text,
                                   AsciiView language) {
  const auto* strings = TRY(LocateProtocol<EFI_HII_STRING_PROTOCOL>());
  PlatformLanguage::Buffer tag;
  CopyTag(tag, language);
  if (id == 0) {
    TRY(strings->NewString(strings, handle, &id, tag.data(), nullptr, text, nullptr));
    return id;
  }
  // A list that lacks the string in every language lacks it here too (UEFI 2.8 tells the two
  // apart for GetString). Asking first keeps such an id from SetString: the host firmware of
  // the virtual board then copies megabytes over whatever lies beyond the list's strings,
  // depending on what its stack held.
  size_t size = 0;
  char16_t none = 0;
  if (strings->GetString(strings, tag.data(), handle, id, &none, &size, nullptr) == EFI_NOT_FOUND)
    return EFI_NOT_FOUND;
  TRY(strings->SetString(strings, handle, id, tag.data(), text, nullptr));
  return id;
}

Result<HiiImage> GetHiiImage(EFI_HII_HANDLE handle, EFI_IMAGE_ID id) {
  const auto* images = TRY(LocateProtocol<EFI_HII_IMAGE_PROTOCOL>());
  HiiImage image;
  TRY(images->GetImage(images, handle, id, &image));
  return image;
}

EFI_STATUS AppendConfigHex(String& text, ByteSpan bytes, size_t width) {
  if (bytes.empty())
    return EFI_SUCCESS;
  VERIFY(width != 0 && bytes.size() % width == 0);
  const size_t start = text.size();
  TRY(text.Resize(start + 2 * bytes.size()));
  char16_t* digit = text.begin() + start;
  for (size_t number = 0; number < bytes.size(); number += width) {
    for (size_t byte = number + width; byte > number; --byte) {
      *digit++ = u"0123456789abcdef"[bytes[byte - 1] >> 4];
      *digit++ = u"0123456789abcdef"[bytes[byte - 1] & 0xF];
    }
  }
  return EFI_SUCCESS;
}

Result<String> MakeConfigHeader(const EFI_GUID& guid, StringView name, EFI_HANDLE driver) {
  const auto path =
      driver ? DevicePathView::OfHandle(driver) : Result<DevicePathView>{EFI_NOT_FOUND};
  const ByteSpan pathBytes = path ? path->AllBytes() : ByteSpan{};
  // Written in parts, the header would otherwise grow a few times over.
  String header;
  TRY(header.Reserve(std::size(u"GUID=&NAME=&PATH=") - 1 + 2 * sizeof guid + 4 * name.size() +
                     2 * pathBytes.size()));
  TRY(header.Append(u"GUID="));
  TRY(AppendConfigHex(header, BytesOf(guid), 1));
  TRY(header.Append(u"&NAME="));
  TRY(AppendConfigText(header, name));
  TRY(header.Append(u"&PATH="));
  TRY(AppendConfigHex(header, pathBytes, 1));
  return header;
}

}  // namespace qyx
