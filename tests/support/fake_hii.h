// All HII services at once. Declare one after the TestBed, and they are installed.
#pragma once

#include <map>
#include <string>

#include "tests/support/fake_collation.h"
#include "tests/support/fake_config_routing.h"
#include "tests/support/fake_hii_database.h"
#include "tests/support/fake_hii_font.h"

namespace qyx::test {

class FakeHii : Pinned {
 public:
  FakeHii();

  FakeHiiDatabase database;
  FakeConfigRouting routing{database};
  FakeHiiFont font;
  EFI_UNICODE_COLLATION_PROTOCOL collation = MakeFakeCollation();
};

// A string package for AddHiiPackages, for tests whose texts are not worth a .strings file.
std::vector<uint8_t> StringPackage(const std::map<EFI_STRING_ID, std::u16string>& strings = {},
                                   const std::string& language = "en-US");

// A new handle with a device path of its own, as a driver that owns forms needs one.
EFI_HANDLE NewFormDriver(EFI_HII_CONFIG_ACCESS_PROTOCOL* access = nullptr);

}  // namespace qyx::test
