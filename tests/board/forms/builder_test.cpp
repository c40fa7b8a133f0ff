// The browser's tests are written with the builder, so its bytes are checked by hand here.
#include "board/forms/builder/ifr.h"
#include "tests/support/expect.h"

namespace qyx::forms::ifr {
namespace {

using test::Blob;
using test::BlobOf;
using Builder = test::BedTest;

TEST_F(Builder, ScopesNestAndExpressionsOfSeveralOpcodesAreEnclosed) {
  EXPECT_EQ(BlobOf(SuppressIf(True()).With(Locked()).With(Modal())),
            (Blob{0x0A, 0x82, 0x46, 2, 0x0B, 2, 0x61, 2, 0x29, 2}));
  EXPECT_EQ(BlobOf(Value(Uint8(7) - One())),
            (Blob{0x5A, 0x82, 0x42, 0x83, 7, 0x53, 2, 0x3B, 2, 0x29, 2, 0x29, 2}));
  EXPECT_EQ(BlobOf(Map(This(), {{Zero(), !True()}})),
            (Blob{0x58, 2, 0x22, 0x82, 0x52, 2, 0x46, 0x82, 0x17, 2, 0x29, 2, 0x29, 2}));
  EXPECT_EQ(BlobOf(Numeric({1, 2, 3, 4, 5, 6},
                           {.minimum = 7, .step = 8, .size = EFI_IFR_NUMERIC_SIZE_2})),
            (Blob{0x07, 20, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0x11, 7, 0, 0xFF, 0xFF, 8, 0}));
}

TEST_F(Builder, AFailureDeepInsideSpoilsThePackage) {
  EXPECT_STATUS(Package(FormSet({}).With(VarStore(1, {}, std::string(105, 'a'), 1))).View(),
                EFI_BAD_BUFFER_SIZE);
  test::SweepAllocationFailures([] {
    return Package(FormSet({}).With(Form(1).With(
                       GrayOutIf(One() == One())
                           .With(StyleProperty("left", layout::Pixels(1)), Default(1)))))
        .Status();
  });
}

}  // namespace
}  // namespace qyx::forms::ifr
