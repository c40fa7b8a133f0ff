// How the fake HII database takes packages apart and puts them together again.
#pragma once

#include "tests/support/fake_hii_database.h"

namespace qyx::test {

// Packages of a type that the standard does not define are dropped, as a real database does.
EFI_STATUS Unpack(const HiiPackage& package, FakeHiiDatabase::PackageList& list);

std::vector<FakeHiiDatabase::RawPackage> Pack(const FakeHiiDatabase::PackageList& list);
// Only what Pack makes anew: the other packages are held as they came.
std::vector<FakeHiiDatabase::RawPackage> PackStringsAndImages(
    const FakeHiiDatabase::PackageList& list);

// The whole list as ExportPackageLists hands it out, at the end of `bytes`.
void PackList(const FakeHiiDatabase::PackageList& list, std::vector<uint8_t>& bytes);

FakeHiiDatabase::RawPackage MakePackage(uint8_t type, ByteSpan body);
uint8_t TypeOf(const FakeHiiDatabase::RawPackage& package);

}  // namespace qyx::test
