/*
 * Keeps package lists in memory, with strings and images taken apart and other packages raw, and
 * answers the HII database, string and image calls from them. The constructor fills the protocol
 * tables with thunks to the private methods, and each of these enters its service in the bed
 * first, which can end the call before anything changes. Adding, removing or updating a list calls
 * the notifications registered for its package types. Strings of lists that go away move to a
 * store shared by all databases of the process, where Take looks before it unpacks a string
 * package.
 */
#include "tests/support/fake_hii_database.h"

#include <algorithm>
#include <set>

#include "platform/runtime/device_path.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "tests/support/hii_package_codec.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

using Self = FakeHiiDatabase;

// Whether the caller's buffer of `*size` bytes holds `needed`; if it is too small, `*size` becomes
// what it must be.
EFI_STATUS CheckRoom(size_t needed, const void* buffer, size_t* size) {
  // A null buffer is accepted only with a size of 0, which is how a caller asks for the size: if
  // anything is needed, it gets EFI_BUFFER_TOO_SMALL and the number of bytes.
  if (size == nullptr || (buffer == nullptr && *size != 0))
    return EFI_INVALID_PARAMETER;
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  return EFI_SUCCESS;
}

// On success `*size` stays as the caller gave it, so List and ReadText set it to the true length
// afterwards.
EFI_STATUS HandOut(ByteSpan bytes, void* buffer, size_t* size) {
  TRY(CheckRoom(bytes.size(), buffer, size));
  std::ranges::copy(bytes, static_cast<uint8_t*>(buffer));
  return EFI_SUCCESS;
}

// Not SplitHiiPackages: the fake must not draw on the pool, whose failures tests inject.
Result<std::vector<HiiPackage>> PackagesOf(const EFI_HII_PACKAGE_LIST_HEADER* list) {
  if (list == nullptr)
    return EFI_INVALID_PARAMETER;
  // The reader covers just the length that the list states for itself, so the walk is bounded by
  // that even if no end package comes.
  ByteReader reader{BytesAt(list, list->PackageLength)};
  TRY(reader.Skip(sizeof *list));
  std::vector<HiiPackage> packages;
  while (true) {
    const auto header = TRY(reader.Peek<EFI_HII_PACKAGE_HEADER>());
    if (header.Type == EFI_HII_PACKAGE_END)
      return packages;
    // A length of 0 would leave the reader where it is, and the loop would never end.
    if (header.Length < sizeof header)
      return EFI_INVALID_PARAMETER;
    packages.push_back({static_cast<uint8_t>(header.Type), TRY(reader.ReadBytes(header.Length))});
  }
}

// Strings and images are kept apart from the raw packages, so they have to be looked for where
// they are kept. EFI_HII_PACKAGE_TYPE_ALL matches every list, even one with no packages.
bool HasPackage(const Self::PackageList& list, uint8_t type) {
  if (type == EFI_HII_PACKAGE_STRINGS)
    return !list.languages.empty();
  if (type == EFI_HII_PACKAGE_IMAGES)
    return !list.images.empty();
  return type == EFI_HII_PACKAGE_TYPE_ALL ||
         std::ranges::any_of(list.packages,
                             [&](const auto& package) { return TypeOf(package) == type; });
}

Result<Self::Picture> ToPicture(const EFI_IMAGE_INPUT* image) {
  if (image == nullptr || image->Bitmap == nullptr)
    return EFI_INVALID_PARAMETER;
  Self::Picture picture{image->Flags & EFI_IMAGE_TRANSPARENT, image->Width, image->Height, {}, {}};
  // The size_t matters: 65535 * 65535 would overflow the int that two uint16_t are promoted to.
  // The picture's packed pointer stays null, so Pixels() reads the copy made here.
  for (const auto& pixel : std::span{image->Bitmap, size_t{image->Width} * image->Height})
    picture.pixels.push_back({pixel.Blue, pixel.Green, pixel.Red});
  return picture;
}

// The strings of lists that are gone, as their packages had them. Every bed adds the browser's own
// package, with hundreds of strings, and taking them apart anew was a tenth of what a form
// harness's input cost.
std::vector<Self::Language>& SpareLanguages() {
  // Static, so that it outlives each database and the next bed can draw on it.
  static std::vector<Self::Language> languages;
  return languages;
}

}  // namespace

// What no driver of ours calls stays null.
FakeHiiDatabase::FakeHiiDatabase()
    : EFI_HII_DATABASE_PROTOCOL{}, EFI_HII_STRING_PROTOCOL{}, EFI_HII_IMAGE_PROTOCOL{} {
  NewPackageList = Thunk<&Self::Add>;
  RemovePackageList = Thunk<&Self::Remove>;
  UpdatePackageList = Thunk<&Self::Update>;
  ListPackageLists = Thunk<&Self::List>;
  ExportPackageLists = Thunk<&Self::Export>;
  RegisterPackageNotify = Thunk<&Self::Register>;
  UnregisterPackageNotify = Thunk<&Self::Unregister>;
  GetPackageListHandle = Thunk<&Self::DriverOf>;
  NewString = Thunk<&Self::AddText>;
  GetString = Thunk<&Self::ReadText>;
  SetString = Thunk<&Self::WriteText>;
  GetLanguages = Thunk<&Self::ListLanguages>;
  NewImage = Thunk<&Self::AddPicture>;
  GetImage = Thunk<&Self::ReadPicture>;
  SetImage = Thunk<&Self::WritePicture>;
}

FakeHiiDatabase::~FakeHiiDatabase() {
  for (PackageList& list : lists_)
    Spare(list.languages);
}

// Moves the unchanged languages to the store and leaves the list with none at all. An empty source
// marks strings that were added or set by a call; these match no package and are dropped.
void FakeHiiDatabase::Spare(std::vector<Language>& languages) {
  constexpr size_t Most = 16;
  auto& spare = SpareLanguages();
  for (Language& language : languages) {
    if (language.source.empty())
      continue;
    // At 16 entries the oldest makes room, so the store stays bounded however many beds a process
    // runs.
    if (spare.size() == Most)
      spare.erase(spare.begin());
    spare.push_back(std::move(language));
  }
  languages.clear();
}

// Unpacks each kept source again and compares the result with the kept strings. It catches a
// change to a language that did not clear its source, which would otherwise leak into a later
// list.
bool FakeHiiDatabase::SpareStringsAreAsPublished() {
  return std::ranges::all_of(SpareLanguages(), [](const Language& spare) {
    PackageList fresh;
    if (Failed(Unpack({EFI_HII_PACKAGE_STRINGS, spare.source}, fresh)))
      return false;
    const Language& published = fresh.languages.front();
    return published.tag == spare.tag && published.strings == spare.strings &&
           published.lastId == spare.lastId;
  });
}

// Only string packages go through the store; the others are unpacked each time.
EFI_STATUS FakeHiiDatabase::Take(const HiiPackage& package, PackageList& list) {
  if (package.type != EFI_HII_PACKAGE_STRINGS)
    return Unpack(package, list);
  auto& spare = SpareLanguages();
  const auto same = std::ranges::find_if(spare, [&](const Language& language) {
    // All bytes are compared, so a match means the same tag, ids and texts.
    return std::ranges::equal(language.source, package.bytes);
  });
  if (same != spare.end()) {
    // Moved out, not shared, because the new list may change its strings. A second list with the
    // same package, added while this one lives, is unpacked anew unless the store holds another
    // match.
    list.languages.push_back(std::move(*same));
    spare.erase(same);
    return EFI_SUCCESS;
  }
  TRY(Unpack(package, list));
  // Set only once the package is unpacked. Without a source, Spare would not keep this language.
  list.languages.back().source.assign(package.bytes.begin(), package.bytes.end());
  return EFI_SUCCESS;
}

bool FakeHiiDatabase::HoldsText(std::u16string_view text) const {
  for (const PackageList& list : lists_) {
    for (const Language& language : list.languages) {
      if (std::ranges::any_of(language.strings,
                              [&](const auto& entry) { return entry.second.contains(text); }))
        return true;
    }
  }
  return false;
}

// The pointer stays good while other lists come and go, since std::list does not move its
// elements, but not once this list is removed.
Result<Self::PackageList*> FakeHiiDatabase::Find(EFI_HII_HANDLE handle) {
  const auto list = std::ranges::find(lists_, handle, &PackageList::handle);
  if (list == lists_.end())
    return EFI_NOT_FOUND;
  return &*list;
}

// The tag must match exactly. An unknown handle gives EFI_NOT_FOUND and an unknown tag
// EFI_INVALID_LANGUAGE, and ReadText passes both on.
Result<Self::Language*> FakeHiiDatabase::Find(EFI_HII_HANDLE handle, std::string_view tag) {
  auto& languages = TRY(Find(handle))->languages;
  const auto language = std::ranges::find(languages, tag, &Language::tag);
  if (language == languages.end())
    return EFI_INVALID_LANGUAGE;
  return &*language;
}

void FakeHiiDatabase::Announce(EFI_HII_DATABASE_NOTIFY_TYPE type, const PackageList& list,
                               std::optional<uint8_t> packageType) {
  // A copy, because a notification may unregister itself.
  for (const Notify& notify : std::vector{notifies_}) {
    // Without a packageType, value_or compares the notification's type with itself, so every type
    // passes, as Add and Remove want. Update names one type at a time. The function is then called
    // once for each package of its type, and not at all if the list has none.
    if (notify.type != type || packageType.value_or(notify.packageType) != notify.packageType)
      continue;
    // A copy, as a notification may change the list. Only strings and images are packed anew.
    std::vector<RawPackage> packages;
    if (notify.packageType == EFI_HII_PACKAGE_STRINGS ||
        notify.packageType == EFI_HII_PACKAGE_IMAGES)
      packages = PackStringsAndImages(list);
    else
      std::ranges::copy_if(
          list.packages, std::back_inserter(packages),
          [&](const RawPackage& package) { return TypeOf(package) == notify.packageType; });
    for (const RawPackage& package : packages) {
      const auto* header = reinterpret_cast<const EFI_HII_PACKAGE_HEADER*>(package.data());
      // PackStringsAndImages gives both kinds, so a notification for strings has to pass over the
      // images here.
      if (header->Type == notify.packageType)
        (void)notify.function(notify.packageType, nullptr, header, list.handle, type);
    }
  }
}

EFI_STATUS FakeHiiDatabase::Add(const EFI_HII_PACKAGE_LIST_HEADER* header, EFI_HANDLE driver,
                                EFI_HII_HANDLE* handle) {
  TRY(Bed().EnterService("NewPackageList", TestBed::Phase::Boot));
  const auto packages = TRY(PackagesOf(header));
  // The same GUID may be added again for another driver; only the pair of GUID and driver must be
  // new.
  const bool isTwin = std::ranges::any_of(lists_, [&](const PackageList& list) {
    return list.guid == header->PackageListGuid && list.driver == driver;
  });
  if (isTwin || handle == nullptr)
    return EFI_INVALID_PARAMETER;

  // Built on the side and added to lists_ only at the end, so a package that fails to unpack
  // leaves no half-made list behind. Its handle number is spent all the same.
  PackageList list;
  list.handle = PointerTo<OpaqueHiiHandle>(++lastHandle_);
  list.guid = header->PackageListGuid;
  list.driver = driver;
  for (const HiiPackage& package : packages)
    TRY(Take(package, list));
  // A driver with a device path gets it as one more package, which the caller's list need not
  // bring.
  if (const auto path = DevicePathView::OfHandle(driver))
    list.packages.push_back(MakePackage(EFI_HII_PACKAGE_DEVICE_PATH, path->AllBytes()));

  *handle = list.handle;
  // The list joins lists_ before the notifications run, so that they can already look it up by its
  // handle.
  Announce(EFI_HII_DATABASE_NOTIFY_NEW_PACK, lists_.emplace_back(std::move(list)));
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::Remove(EFI_HII_HANDLE handle) {
  TRY(Bed().EnterService("RemovePackageList", TestBed::Phase::Boot));
  // Announced while the list is still there, so that a notification can read what is about to go.
  Announce(EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, *TRY(Find(handle)));
  // Found again, as a notification may have changed the lists.
  if (const auto removed = Find(handle))
    Spare((*removed)->languages);
  // Matches by handle and does nothing if a notification has already removed the list, which still
  // counts as success.
  lists_.remove_if([&](const PackageList& list) { return list.handle == handle; });
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::Update(EFI_HII_HANDLE handle,
                                   const EFI_HII_PACKAGE_LIST_HEADER* header) {
  TRY(Bed().EnterService("UpdatePackageList", TestBed::Phase::Boot));
  const auto packages = TRY(PackagesOf(header));
  PackageList& list = *TRY(Find(handle));
  list.exported.clear();
  std::set<uint8_t> types;
  // Gathered into a set so that each type is announced and cleared once, even if the update brings
  // several packages of it. Types that it does not bring keep their packages: an update with forms
  // and strings leaves the images alone.
  for (const HiiPackage& package : packages)
    types.insert(package.type);

  for (const uint8_t type : types) {
    Announce(EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, list, type);
    std::erase_if(list.packages,
                  [&](const RawPackage& package) { return TypeOf(package) == type; });
    if (type == EFI_HII_PACKAGE_STRINGS)
      Spare(list.languages);
    if (type == EFI_HII_PACKAGE_IMAGES) {
      // Both go together, as pictures can point into the bytes that imagePackages keeps alive.
      list.images.clear();
      list.imagePackages.clear();
    }
  }
  // New packages come in only after the loop above, as removing by type would take them too.
  for (const HiiPackage& package : packages)
    TRY(Take(package, list));
  for (const uint8_t type : types)
    Announce(EFI_HII_DATABASE_NOTIFY_ADD_PACK, list, type);
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::List(uint8_t type, const EFI_GUID* guid, size_t* size,
                                 EFI_HII_HANDLE* handles) {
  TRY(Bed().EnterService("ListPackageLists", TestBed::Phase::Boot));
  // Lists cannot be looked up by GUID, only by package type.
  if (guid != nullptr)
    return EFI_UNSUPPORTED;
  std::vector<EFI_HII_HANDLE> found;
  for (const PackageList& list : lists_) {
    if (HasPackage(list, type))
      found.push_back(list.handle);
  }
  if (found.empty())
    return EFI_NOT_FOUND;
  // The size counts bytes, not handles: two lists with handles of 8 bytes need 16.
  TRY(HandOut(ContentOf(found), static_cast<void*>(handles), size));
  *size = ContentOf(found).size();
  return EFI_SUCCESS;
}

// Packs only if exported is empty, so asking for the size and then for the bytes packs once.
// Whatever changes a list must clear exported, or the old bytes would be handed out again.
EFI_STATUS FakeHiiDatabase::Export(EFI_HII_HANDLE handle, size_t* size,
                                   EFI_HII_PACKAGE_LIST_HEADER* buffer) {
  TRY(Bed().EnterService("ExportPackageLists", TestBed::Phase::Boot));
  PackageList& list = *TRY(Find(handle));
  // Into the storage of the export before, as a list changes little.
  if (list.exported.empty())
    PackList(list, list.exported);
  return HandOut(list.exported, buffer, size);
}

EFI_STATUS FakeHiiDatabase::Register(uint8_t packageType, const EFI_GUID* guid,
                                     EFI_HII_DATABASE_NOTIFY function,
                                     EFI_HII_DATABASE_NOTIFY_TYPE type, EFI_HANDLE* handle) {
  TRY(Bed().EnterService("RegisterPackageNotify", TestBed::Phase::Boot));
  // Compares two conditions: a GUID must be given for GUID packages and must be null for any other
  // type.
  if (handle == nullptr || (packageType == EFI_HII_PACKAGE_TYPE_GUID) != (guid != nullptr))
    return EFI_INVALID_PARAMETER;
  *handle = PointerTo<OpaqueHandle>(++lastHandle_);
  // Numbers come from the counter that package lists use too, so a notification and a list never
  // get the same one.
  notifies_.push_back({*handle, packageType, function, type});
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::Unregister(EFI_HANDLE handle) {
  TRY(Bed().EnterService("UnregisterPackageNotify", TestBed::Phase::Boot));
  const size_t count =
      std::erase_if(notifies_, [&](const Notify& notify) { return notify.handle == handle; });
  return count != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS FakeHiiDatabase::DriverOf(EFI_HII_HANDLE handle, EFI_HANDLE* driver) {
  TRY(Bed().EnterService("GetPackageListHandle", TestBed::Phase::Boot));
  const auto list = Find(handle);
  // An unknown handle is an invalid parameter here, where most of the other calls answer
  // EFI_NOT_FOUND.
  if (!list || driver == nullptr)
    return EFI_INVALID_PARAMETER;
  *driver = (*list)->driver;
  return EFI_SUCCESS;
}

// Gives the text one new id in all languages of the list. With en-US at lastId 5, adding a text
// for fr-FR creates that language, stores the text there as 6 and an empty string as 6 in en-US,
// and leaves both at lastId 6.
EFI_STATUS FakeHiiDatabase::AddText(EFI_HII_HANDLE handle, EFI_STRING_ID* id, const char* tag,
                                    const char16_t* /*languageName*/, const char16_t* text,
                                    const EFI_FONT_INFO* /*font*/) {
  TRY(Bed().EnterService("NewString", TestBed::Phase::Boot));
  if (id == nullptr || tag == nullptr || text == nullptr)
    return EFI_INVALID_PARAMETER;
  PackageList& list = *TRY(Find(handle));
  auto& languages = list.languages;
  // The first language can speak for all, as they count alike. A list without languages starts at
  // 1, so its first new string gets id 2.
  const EFI_STRING_ID lastId = languages.empty() ? 1 : languages.front().lastId;
  // One more would wrap to 0, which ReadText and WriteText refuse as an id.
  if (lastId == UINT16_MAX)
    return EFI_OUT_OF_RESOURCES;
  list.exported.clear();
  if (!Find(handle, tag))
    languages.push_back({tag, {}, lastId});

  // The other languages get an empty string, so that all go on counting alike.
  *id = lastId + 1;
  for (Language& language : languages) {
    language.strings[*id] = language.tag == tag ? text : u"";
    language.lastId = *id;
    // The strings no longer match their package, so Spare must not keep them for another list.
    language.source.clear();
  }
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::ReadText(const char* tag, EFI_HII_HANDLE handle, EFI_STRING_ID id,
                                     char16_t* text, size_t* size, EFI_FONT_INFO** font) {
  TRY(Bed().EnterService("GetString", TestBed::Phase::Boot));
  if (tag == nullptr || handle == nullptr || id == 0)
    return EFI_INVALID_PARAMETER;
  auto hasString = [id](const Language& language) { return language.strings.contains(id); };
  // Tells two failures apart: an id that no language has is EFI_NOT_FOUND, while one missing only
  // in the language asked for is EFI_INVALID_LANGUAGE, so a caller knows that another language may
  // have it.
  if (std::ranges::none_of(TRY(Find(handle))->languages, hasString))
    return EFI_NOT_FOUND;
  const auto& strings = TRY(Find(handle, tag))->strings;
  const auto entry = strings.find(id);
  if (entry == strings.end())
    return EFI_INVALID_LANGUAGE;
  if (font != nullptr)
    *font = nullptr;
  // The terminator is counted, so a text of two characters takes (2 + 1) * 2 = 6 bytes.
  const ByteSpan bytes =
      BytesAt(entry->second.c_str(), (entry->second.size() + 1) * sizeof(char16_t));
  TRY(HandOut(bytes, text, size));
  *size = bytes.size();
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::WriteText(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char* tag,
                                      const char16_t* text, const EFI_FONT_INFO* /*font*/) {
  TRY(Bed().EnterService("SetString", TestBed::Phase::Boot));
  if (tag == nullptr || handle == nullptr || id == 0 || text == nullptr)
    return EFI_INVALID_PARAMETER;
  const auto list = Find(handle);
  if (!list)
    return EFI_NOT_FOUND;
  auto& languages = (*list)->languages;
  const auto language = std::ranges::find(languages, std::string_view{tag}, &Language::tag);
  // Only ids up to lastId can be set; new ones come from AddText. With lastId 5, id 6 is refused,
  // but an id below that has no entry yet gets one.
  if (language == languages.end() || id > language->lastId)
    return EFI_NOT_FOUND;
  language->strings[id] = text;
  language->source.clear();
  (*list)->exported.clear();
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::ListLanguages(EFI_HII_HANDLE handle, char* tags, size_t* size) {
  TRY(Bed().EnterService("GetLanguages", TestBed::Phase::Boot));
  // Written in place rather than gathered first: a string set or read in the nearest language asks
  // for the list twice, its size and then the list.
  const auto& languages = TRY(Find(handle))->languages;
  size_t needed = 0;  // Each tag with the separator after it, or at the last the terminator.
  for (const Language& language : languages)
    needed += language.tag.size() + 1;
  // Covers a list without languages, and one whose single tag is empty.
  if (needed <= 1)
    return EFI_NOT_FOUND;
  TRY(CheckRoom(needed, tags, size));
  for (const Language& language : languages) {
    tags = std::ranges::copy(language.tag, tags).out;
    *tags++ = ';';
  }
  // The separator after the last tag becomes the terminator: en-US and fr-FR need 12 bytes,
  // "en-US;fr-FR" and the null. The check for an empty result above ensures that at least one
  // separator was written.
  tags[-1] = '\0';
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::AddPicture(EFI_HII_HANDLE handle, EFI_IMAGE_ID* id,
                                       const EFI_IMAGE_INPUT* image) {
  TRY(Bed().EnterService("NewImage", TestBed::Phase::Boot));
  // Checked and copied before the list is touched, so a bad image changes nothing.
  Picture picture = TRY(ToPicture(image));
  PackageList& list = *TRY(Find(handle));
  list.exported.clear();
  // Ids start at 1, as ReadPicture refuses 0. Later ones follow the last, and LastId may only be
  // asked of a list that has images.
  auto& images = list.images;
  *id = images.empty() ? 1 : images.LastId() + 1;
  images.Set(*id, std::move(picture));
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::ReadPicture(EFI_HII_HANDLE handle, EFI_IMAGE_ID id,
                                        EFI_IMAGE_INPUT* image) {
  TRY(Bed().EnterService("GetImage", TestBed::Phase::Boot));
  if (image == nullptr || id == 0)
    return EFI_INVALID_PARAMETER;
  const Picture* picture = TRY(Find(handle))->images.Find(id);
  if (picture == nullptr)
    return EFI_NOT_FOUND;
  const auto pixels = picture->Pixels();
  // Release hands this block to the caller, who then owns the bitmap; the database keeps its own
  // pixels.
  auto bitmap = TRY(Vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>::WithSize(pixels.size()));
  std::ranges::transform(pixels, bitmap.begin(), [](EFI_HII_RGB_PIXEL pixel) {
    return EFI_GRAPHICS_OUTPUT_BLT_PIXEL{pixel.b, pixel.g, pixel.r, 0};
  });
  *image = {picture->flags, picture->width, picture->height, bitmap.Release()};
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::WritePicture(EFI_HII_HANDLE handle, EFI_IMAGE_ID id,
                                         const EFI_IMAGE_INPUT* image) {
  TRY(Bed().EnterService("SetImage", TestBed::Phase::Boot));
  Picture picture = TRY(ToPicture(image));
  PackageList& list = *TRY(Find(handle));
  // Replaces only pictures that exist; new ids come from AddPicture.
  if (list.images.Find(id) == nullptr)
    return EFI_NOT_FOUND;
  list.exported.clear();
  // The whole picture is replaced, size and flags included. One that was read from a package now
  // has pixels of its own, and the shared package bytes stay as they are.
  list.images.Set(id, std::move(picture));
  return EFI_SUCCESS;
}

}  // namespace qyx::test
