// A machine with logos in its firmware and on its EFI system partition.
#pragma once

#include "board/crypto/hash_service.h"
#include "board/crypto/sha256.h"
#include "boot/logo_policy/logo_policy.h"
#include "include/boot_manager.h"
#include "platform/uefi/block_io.h"
#include "tests/support/board/board.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/fake_firmware_volume.h"
#include "tests/support/fake_hii.h"

namespace qyx::test {

struct Logo {
  Blob file;
  ImageFormat format;
  LogoAttribute attribute;

  bool operator==(const Logo&) const = default;
};

inline const Logo SmallPanelLogo{{1}, ImageFormat::Tga, LogoAttribute::Center};
inline const Logo LargePanelLogo{{2}, ImageFormat::Tga, LogoAttribute::Center};
inline const Logo SubstituteLogo{{3}, ImageFormat::Jpeg, LogoAttribute::CustomPosition};
inline const Logo CustomLogo{Blob(600, 4), ImageFormat::Bmp, LogoAttribute::Center};

inline constexpr EFI_GUID LargePanelFile = "df26f739-13e3-4e45-8019-5a3c2083069d"_guid;

class LogoMachine {
 public:
  explicit LogoMachine(TestBed& bed) : bed_(bed) {
    LoadBoardDefaults(bed);
    bed.variables.writes.clear();
    AddFile("156a8ffe-62db-4ff3-82ad-2ebd8a3e3df7"_guid, SmallPanelLogo.file);
    AddFile(LargePanelFile, LargePanelLogo.file);
    AddFile("771f77d1-13af-48bf-2584-773d389e33ca"_guid, SubstituteLogo.file);
    for (EFI_HANDLE partition : {otherPartition.handle, systemPartition.handle})
      bed.protocols.Install(EFI_PART_TYPE_EFI_SYSTEM_PART_GUID, nullptr, partition);
    bed.protocols.Install(BootManagerProtocol::Guid, nullptr);
    VERIFY(Succeeded(bed.LoadDxe(StartOnce<board::HashService>)));
  }

  EFI_STATUS Start(const logo::Settings& settings = {}) {
    TRY(bed_.LoadDxe([&] { return StartOnce<logo::LogoPolicy>(settings); }));
    badging = bed_.protocols.Find<BadgingProtocol>();
    return EFI_SUCCESS;
  }

  void AddFile(const EFI_GUID& name, const Blob& content) {
    volume_.AddSection(name, EFI_SECTION_RAW, content);
  }

  void SetCustomLogo(const std::u16string& name = u"mine.bmp", const Blob& file = CustomLogo.file) {
    const uint32_t crc32 = Crc32(std::span{file}.first(std::min<size_t>(file.size(), 512)));
    bed_.pcds.Set(CustomLogoPcd, true);
    systemPartition.AddFile(u"\\EFI\\orlend\\logo\\" + name, file);
    bed_.variables.Set(u"VKPDESPFN", CustomLogoGuid, Join(CustomLogo.format, name, u'\0'));
    bed_.variables.Set(u"VKPDESP", CustomLogoGuid, Blob(10, 1));
    bed_.variables.Set(u"VKPDVC", CustomLogoCheckVariable.vendor, Join(0u, crc32, Blob(32)));
  }

  std::optional<Logo> NextLogo(uint32_t& instance, LogoType type) {
    Logo logo{};
    uint8_t* file = nullptr;
    size_t size = 0;
    size_t x = 0;
    size_t y = 0;
    if (Failed(badging->GetImage(badging, &instance, &type, &logo.format, &file, &size,
                                 &logo.attribute, &x, &y)))
      return std::nullopt;
    logo.file = BlobOf(Bytes::Adopt(file, size));
    return logo;
  }

  std::optional<Logo> FirstLogo(LogoType type = LogoType::Main) {
    uint32_t instance = 0;
    return NextLogo(instance, type);
  }

  BadgingProtocol* badging = nullptr;
  FakeFileSystem otherPartition;
  FakeFileSystem systemPartition;

 private:
  TestBed& bed_;
  FakeHii hii_;
  FakeFirmwareVolume volume_;
};

}  // namespace qyx::test
