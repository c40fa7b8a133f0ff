#include "platform/runtime/hii.h"

#include "tests/hii/cases.h"
#include "tests/support/expect.h"
#include "tests/support/fake_hii.h"

namespace qyx::test::hii {

void Expect(bool condition, std::source_location where) {
  if (!condition)
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()));
}

namespace {

TEST(Hii, TheFakesPassTheCasesOfTheRealServices) {
  for (const Case& testCase : Cases()) {
    SCOPED_TRACE(testCase.name);
    TestBed bed;
    FakeHii hii;
    EXPECT_OK(testCase.run());
    bed.Unload();
    EXPECT_EQ(bed.memory.LiveAllocations(), 0U);
  }
}

TEST(Hii, AStringComesInTheNearestLanguage) {
  TestBed bed;
  FakeHii hii;
  const auto list = Must(AddHiiPackages(
      {}, nullptr,
      {StringPackage({{1, u"keyword"}, {2, u"keyword"}, {3, u"keyword"}, {4, u"keyword"}},
                     "x-UEFI-ns"),
       StringPackage({{1, u"de"}, {2, u"de"}, {3, u"de"}}, "de-DE"),
       StringPackage({{1, u"en"}, {2, u"en"}}, "en-US"), StringPackage({{1, u"fr"}}, "fr-FR")}));
  bed.variables.Set(u"PlatformLang", EFI_GLOBAL_VARIABLE, "fr");
  EXPECT_EQ(Must(GetHiiString(list, 1)), u"fr");
  EXPECT_EQ(Must(GetHiiString(list, 2)), u"en");
  EXPECT_EQ(Must(GetHiiString(list, 3)), u"de");
  EXPECT_STATUS(GetHiiString(list, 4), EFI_NOT_FOUND);
}

// A list of languages is fetched into a buffer of the stack when it fits there, and into the pool
// when it does not: both are walked alike.
TEST(Hii, EveryLanguageOfAShortOrALongListIsSetAndSearched) {
  for (const std::vector<const char*>& tags :
       {std::vector{"de-DE", "en-US"},
        std::vector{"de-DE", "x-UEFI-ns", "en-US", "fr-FR", "it-IT", "es-ES", "pt-BR", "nl-NL",
                    "sv-SE", "zh-Hans-CN"}}) {
    SCOPED_TRACE(tags.size());
    TestBed bed;
    FakeHii hii;
    std::vector<Blob> packages;
    for (const char* tag : tags)
      packages.push_back(StringPackage({{1, u"old"}, {2, u"two"}}, tag));
    Blob joined;
    for (const Blob& package : packages)
      joined.insert(joined.end(), package.begin(), package.end());
    const auto list = Must(AddHiiPackages({}, nullptr, {joined}));
    EXPECT_EQ(Must(SetHiiString(list, 1, u"new")), 1U);
    for (const char* tag : tags)
      EXPECT_EQ(Must(GetHiiString(list, 1, tag)),
                AsciiView{tag}.starts_with("x-UEFI") ? u"old" : u"new")
          << tag;
    bed.variables.Set(u"PlatformLang", EFI_GLOBAL_VARIABLE, "zh");
    EXPECT_EQ(Must(GetHiiString(list, 2)), u"two");
    bed.Unload();
    EXPECT_EQ(bed.memory.LiveAllocations(), 0U);
  }
}

// The board's host firmware writes over its memory when SetString meets an id that no language
// holds, so such an id must end at the check; the failure given to SetString shows a call.
TEST(Hii, AStringThatNoLanguageHoldsIsNotSet) {
  TestBed bed;
  FakeHii hii;
  const auto list = Must(AddHiiPackages(
      {}, nullptr,
      {StringPackage({{1, u"en"}, {2, u"en"}}, "en-US"), StringPackage({{1, u"de"}}, "de-DE")}));
  bed.FailService("SetString", EFI_DEVICE_ERROR, 1, 100);
  for (const EFI_STRING_ID id : {EFI_STRING_ID{3}, EFI_STRING_ID{40}}) {
    EXPECT_STATUS(SetHiiString(list, id, u"x"), EFI_NOT_FOUND);
    EXPECT_STATUS(SetHiiString(list, id, u"x", "en-US"), EFI_NOT_FOUND);
  }
  // A string that only another language holds still reaches the database.
  EXPECT_STATUS(SetHiiString(list, 2, u"x", "de-DE"), EFI_DEVICE_ERROR);
}

TEST(Hii, LengthsThatDoNotFitAreRefused) {
  TestBed bed;
  auto list = [](uint32_t listLength, uint32_t packageLength) {
    return Join(EFI_HII_PACKAGE_LIST_HEADER{{}, listLength},
                EFI_HII_PACKAGE_HEADER{packageLength, EFI_HII_PACKAGE_FORMS}, uint32_t{0});
  };
  EXPECT_EQ(Must(SplitHiiPackages(list(28, 8))).size(), 1U);
  for (const Blob& bad : {list(29, 8), list(19, 8), list(28, 9), list(28, 0), list(28, 6)})
    EXPECT_STATUS(SplitHiiPackages(bad), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace qyx::test::hii
