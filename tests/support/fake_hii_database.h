// The HII database with its string and image services.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/guard.h"
#include "platform/runtime/hii.h"

namespace qyx::test {

// Strings must be stored as UCS-2 and images with 24 bits a pixel, as our packers do.
class FakeHiiDatabase : public EFI_HII_DATABASE_PROTOCOL,
                        public EFI_HII_STRING_PROTOCOL,
                        public EFI_HII_IMAGE_PROTOCOL,
                        Pinned {
 public:
  using RawPackage = std::vector<uint8_t>;

  struct Language {
    std::string tag;
    std::map<EFI_STRING_ID, std::u16string> strings;
    EFI_STRING_ID lastId = 0;
    // The package that it was taken from, while none of its strings has changed since.
    RawPackage source;
  };

  struct Picture {
    uint32_t flags = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    // What NewImage or SetImage gave. A package's own pictures are read where the package lies
    // instead: the artwork's package brings hundreds, and most are never asked for.
    std::vector<EFI_HII_RGB_PIXEL> pixels;
    const EFI_HII_RGB_PIXEL* packed = nullptr;

    std::span<const EFI_HII_RGB_PIXEL> Pixels() const {
      return packed != nullptr ? std::span{packed, size_t{width} * height} : std::span{pixels};
    }
  };

  // By id, in one block rather than a node for each.
  class Pictures {
   public:
    using Entry = std::pair<EFI_IMAGE_ID, Picture>;

    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    EFI_IMAGE_ID LastId() const { return entries_.back().first; }
    // Null if there is none.
    const Picture* Find(EFI_IMAGE_ID id) const;
    void Set(EFI_IMAGE_ID id, Picture picture);
    void clear() { entries_.clear(); }

   private:
    std::vector<Entry> entries_;
  };

  struct PackageList {
    EFI_HII_HANDLE handle = nullptr;
    EFI_GUID guid = {};
    EFI_HANDLE driver = nullptr;
    std::vector<RawPackage> packages;  // All but strings and images.
    std::vector<Language> languages;
    Pictures images;
    // The image packages that pictures are read from. Never changed, and shared with other lists
    // and later beds that add the same bytes.
    std::vector<std::shared_ptr<const RawPackage>> imagePackages;
    // What Export hands out, made again after any change: a form set is exported at every parse,
    // and packing the strings anew each time was most of that.
    std::vector<uint8_t> exported;
  };

  FakeHiiDatabase();
  ~FakeHiiDatabase();

  const std::list<PackageList>& Lists() const { return lists_; }
  size_t NotifyCount() const { return notifies_.size(); }

  // Whether any string of any list contains the text.
  bool HoldsText(std::u16string_view text) const;

  // Whether the strings kept from lists that are gone are as their packages have them, which is
  // what the next list of such a package is to start with.
  static bool SpareStringsAreAsPublished();

 private:
  struct Notify {
    EFI_HANDLE handle;
    uint8_t packageType;
    EFI_HII_DATABASE_NOTIFY function;
    EFI_HII_DATABASE_NOTIFY_TYPE type;
  };

  EFI_STATUS Add(const EFI_HII_PACKAGE_LIST_HEADER* header, EFI_HANDLE driver,
                 EFI_HII_HANDLE* handle);
  EFI_STATUS Remove(EFI_HII_HANDLE handle);
  EFI_STATUS Update(EFI_HII_HANDLE handle, const EFI_HII_PACKAGE_LIST_HEADER* header);
  EFI_STATUS List(uint8_t type, const EFI_GUID* guid, size_t* size, EFI_HII_HANDLE* handles);
  EFI_STATUS Export(EFI_HII_HANDLE handle, size_t* size, EFI_HII_PACKAGE_LIST_HEADER* buffer);
  EFI_STATUS Register(uint8_t packageType, const EFI_GUID* guid, EFI_HII_DATABASE_NOTIFY function,
                      EFI_HII_DATABASE_NOTIFY_TYPE type, EFI_HANDLE* handle);
  EFI_STATUS Unregister(EFI_HANDLE handle);
  EFI_STATUS DriverOf(EFI_HII_HANDLE handle, EFI_HANDLE* driver);

  EFI_STATUS AddText(EFI_HII_HANDLE handle, EFI_STRING_ID* id, const char* tag,
                     const char16_t* languageName, const char16_t* text, const EFI_FONT_INFO* font);
  EFI_STATUS ReadText(const char* tag, EFI_HII_HANDLE handle, EFI_STRING_ID id, char16_t* text,
                      size_t* size, EFI_FONT_INFO** font);
  EFI_STATUS WriteText(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char* tag,
                       const char16_t* text, const EFI_FONT_INFO* font);
  EFI_STATUS ListLanguages(EFI_HII_HANDLE handle, char* tags, size_t* size);

  EFI_STATUS AddPicture(EFI_HII_HANDLE handle, EFI_IMAGE_ID* id, const EFI_IMAGE_INPUT* image);
  EFI_STATUS ReadPicture(EFI_HII_HANDLE handle, EFI_IMAGE_ID id, EFI_IMAGE_INPUT* image);
  EFI_STATUS WritePicture(EFI_HII_HANDLE handle, EFI_IMAGE_ID id, const EFI_IMAGE_INPUT* image);

  // Takes a package in, or the strings that another list took from the same package.
  EFI_STATUS Take(const HiiPackage& package, PackageList& list);
  // Keeps the list's strings that are still as their packages had them, for the next to add them.
  static void Spare(std::vector<Language>& languages);

  Result<PackageList*> Find(EFI_HII_HANDLE handle);
  Result<Language*> Find(EFI_HII_HANDLE handle, std::string_view tag);
  void Announce(EFI_HII_DATABASE_NOTIFY_TYPE type, const PackageList& list,
                std::optional<uint8_t> packageType = {});

  std::list<PackageList> lists_;
  std::vector<Notify> notifies_;
  uintptr_t lastHandle_ = 0;  // Handles are never used again, so that a stale one shows.
};

}  // namespace qyx::test
