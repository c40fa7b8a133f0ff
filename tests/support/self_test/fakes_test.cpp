/*
 * Drives the support fakes for graphics, input, text output, files, firmware volumes and HII
 * through the protocol calls that firmware would make, and compares what comes back with values
 * worked out by hand. State is set up through a fake's own helpers or its protocol, and the fake
 * is passed as its own `This`. The tests share nothing but the bed of their fixture, which
 * supplies the boot services behind events and pool memory. Several of them end one fake and make
 * another, because storage may be reused and nothing written to the first may show in the second.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "tests/support/expect.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/fake_firmware_volume.h"
#include "tests/support/fake_graphics.h"
#include "tests/support/fake_hii.h"
#include "tests/support/fake_pointers.h"

namespace qyx::test {
namespace {

using testing::ElementsAre;
using FakesTest = BedTest;

TEST_F(FakesTest, GraphicsHonoursTheStrideOverlapAndEdges) {
  FakeGraphics screen{{{4, 4}}};
  FakeGraphics::Pixel picture[2][3] = {{{1}, {2}, {3}}, {{4}, {5}, {6}}};
  // Source column 1 with a stride of three pixels takes {2, 3} and {5, 6}. A stride wrongly taken
  // from the width of 2 would start the second row one pixel early.
  ASSERT_OK(
      screen.Blt(&screen, picture[0], EfiBltBufferToVideo, 1, 0, 0, 0, 2, 2, sizeof(picture[0])));
  // Moves rows 0 and 1 down by one, so row 1 is both source and destination. Copied from the top
  // without care, row 2 would get the new row 1 and show 2 where 5 is expected.
  ASSERT_OK(screen.Blt(&screen, nullptr, EfiBltVideoToVideo, 0, 0, 0, 1, 2, 2, 0));
  EXPECT_EQ(screen.At(1, 1).Blue, 3);
  EXPECT_EQ(screen.At(0, 2).Blue, 5);
  // Column 3 plus width 2 ends at 5 on a screen 4 wide, so the fill is refused.
  EXPECT_EQ(screen.Blt(&screen, picture[0], EfiBltVideoFill, 0, 0, 3, 0, 2, 1, 0),
            EFI_INVALID_PARAMETER);
  // Four pixels from the buffer and four from the move; the refused fill must add none.
  EXPECT_EQ(screen.PixelsWritten(), 8u);
}

// Whole rows go as one block, which must still move overlapping rows intact either way.
TEST_F(FakesTest, GraphicsMovesWholeRowsThatOverlap) {
  FakeGraphics screen{{{2, 4}}};
  FakeGraphics::Pixel rows[4][2] = {{{1}, {1}}, {{2}, {2}}, {{3}, {3}}, {{4}, {4}}};
  // Samples the last column, so a row that was moved only in part shows up too.
  auto blues = [&] {
    std::vector<int> blue;
    for (size_t y = 0; y < 4; ++y)
      blue.push_back(screen.At(1, y).Blue);
    return blue;
  };
  // A stride of 0 means that the buffer's rows are packed at the width of the transfer.
  ASSERT_OK(screen.Blt(&screen, rows[0], EfiBltBufferToVideo, 0, 0, 0, 0, 2, 4, 0));
  // Downwards, rows 0 to 2 land on 1 to 3: 1 2 3 4 becomes 1 1 2 3.
  ASSERT_OK(screen.Blt(&screen, nullptr, EfiBltVideoToVideo, 0, 0, 0, 1, 2, 3, 0));
  EXPECT_THAT(blues(), ElementsAre(1, 1, 2, 3));
  // Upwards, rows 1 to 3 land on 0 to 2: 1 1 2 3 becomes 1 2 3 3. The two directions need opposite
  // copying orders, so one fixed order would fail one of these checks.
  ASSERT_OK(screen.Blt(&screen, nullptr, EfiBltVideoToVideo, 0, 1, 0, 0, 2, 3, 0));
  EXPECT_THAT(blues(), ElementsAre(1, 2, 3, 3));
  FakeGraphics::Pixel back[3][2] = {};
  // Reads rows 1 to 3 back, which now hold 2, 3 and 3.
  ASSERT_OK(screen.Blt(&screen, back[0], EfiBltVideoToBltBuffer, 0, 1, 0, 0, 2, 3, 0));
  EXPECT_EQ(back[2][0].Blue, 3);
  EXPECT_EQ(back[0][1].Blue, 2);
}

// Neither input is there when the code starts to wait: the key and the tablet's move are queued as
// later steps, which run from within the wait. If one got lost, WaitForEvent would throw Hung once
// no step is left, so the test fails instead of blocking.
TEST_F(FakesTest, InputArrivesWhileTheCodeWaits) {
  FakeKeyboard keyboard;
  FakeTablet tablet;
  keyboard.MakeConsole();
  keyboard.TypeLater(u"a");
  bed.events.WhenIdle([&] { tablet.MoveTo(3, 4); });

  // Taken after MakeConsole, so that it is this keyboard that ConIn leads to.
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = SystemTable().ConIn;
  const EFI_EVENT events[] = {input->WaitForKey, tablet.WaitForInput};
  size_t index = 0;
  EFI_INPUT_KEY key{};
  ASSERT_OK(BootServices().WaitForEvent(2, events, &index));
  // The key must be consumed before the next wait, since a key still queued would keep WaitForKey
  // ready, and that event comes first in the list.
  ASSERT_OK(input->ReadKeyStroke(input, &key));
  EXPECT_EQ(key.UnicodeChar, u'a');
  ASSERT_OK(BootServices().WaitForEvent(2, events, &index));
  EXPECT_EQ(index, 1u);
}

// In the 80 by 25 mode, 'a' and 'b' fill columns 78 and 79 of the last row. 'c' then wraps, which
// scrolls that row up to 23 and leaves a blank row 24 for it to start.
TEST_F(FakesTest, TextWrapsAndScrolls) {
  FakeTextOutput text;
  ASSERT_OK(text.SetCursorPosition(&text, 78, 24));
  ASSERT_OK(text.OutputString(&text, u"abc"));
  EXPECT_TRUE(text.rows[23].ends_with(u"ab"));
  EXPECT_TRUE(text.rows[24].starts_with(u"c "));
}

// The screen is blanked in place, which must still leave every row blank and as wide as the mode.
TEST_F(FakesTest, TextBlanksToTheSizeOfItsMode) {
  FakeTextOutput text;
  // Checks the number of rows as well as their width, since a mode change alters both, and that
  // the cursor is back at the origin.
  auto blank = [&](size_t columns, size_t rows) {
    EXPECT_EQ(text.rows.size(), rows);
    for (const std::u16string& row : text.rows)
      EXPECT_EQ(row, std::u16string(columns, u' '));
    EXPECT_EQ(text.Mode->CursorColumn, 0);
    EXPECT_EQ(text.Mode->CursorRow, 0);
  };
  ASSERT_OK(text.SetCursorPosition(&text, 70, 20));
  ASSERT_OK(text.OutputString(&text, u"written"));
  ASSERT_OK(text.ClearScreen(&text));
  blank(80, 25);
  ASSERT_OK(text.SetMode(&text, 2));
  blank(100, 31);
  // This position exists only in the 100 by 31 mode, so the change to 80 by 50 must blank text
  // that lies outside the new width.
  ASSERT_OK(text.SetCursorPosition(&text, 95, 30));
  ASSERT_OK(text.OutputString(&text, u"more"));
  ASSERT_OK(text.SetMode(&text, 1));
  blank(80, 50);
  // Reset also goes back to mode 0, not just to a blank screen.
  ASSERT_OK(text.Reset(&text, false));
  blank(80, 25);

  // A screen made after one that has gone shows nothing of what that one showed, in any mode.
  for (const size_t mode : {0, 1, 2}) {
    {
      FakeTextOutput gone;
      ASSERT_OK(gone.SetMode(&gone, mode));
      // Valid in all three modes, but with different results: the eleven characters wrap and
      // scroll in mode 0, wrap without scrolling in mode 1, and fit on the row in mode 2.
      ASSERT_OK(gone.SetCursorPosition(&gone, 75, 24));
      ASSERT_OK(gone.OutputString(&gone, u"left behind"));
    }
    const FakeTextOutput next;
    EXPECT_EQ(next.rows, std::vector(25, std::u16string(80, u' '))) << mode;
    EXPECT_EQ(next.Mode->Mode, 0) << mode;
    EXPECT_EQ(next.Mode->CursorColumn, 0) << mode;
    EXPECT_EQ(next.Mode->CursorRow, 0) << mode;
  }
}

// Each file is deleted before the next entry is read, so the listing must keep its place: a
// position that counts the remaining files would skip b.cap once a.cap is gone.
TEST_F(FakesTest, FilesCanBeDeletedWhileTheirDirectoryIsListed) {
  FakeFileSystem volume;
  volume.AddFile(u"\\EFI\\Update\\a.cap", {1});
  volume.AddFile(u"\\EFI\\Update\\b.cap", {2});
  EFI_FILE_PROTOCOL* root = nullptr;
  EFI_FILE_PROTOCOL* directory = nullptr;
  ASSERT_OK(volume.OpenVolume(&volume, &root));
  // The case differs from that of the added paths on purpose, as lookups must ignore it.
  ASSERT_OK(root->Open(root, &directory, u"efi\\UPDATE", EFI_FILE_MODE_READ, 0));

  std::vector<std::string> names;
  // Read puts the name right behind the fixed fields, where `name` lies. It has room for 15
  // characters and the terminator.
  struct {
    EFI_FILE_INFO information;
    char16_t name[16];
  } entry;
  // Read replaces `size` with the length of the entry, so it is set back to the full buffer before
  // each call, also after `continue`. Success with a size of 0 marks the end.
  for (size_t size = sizeof(entry);
       Succeeded(directory->Read(directory, &size, &entry)) && size != 0; size = sizeof(entry)) {
    names.push_back(ToUtf8(entry.name));
    // "." and ".." are listed as directories and must not be deleted.
    if ((entry.information.Attribute & EFI_FILE_DIRECTORY) != 0)
      continue;
    EFI_FILE_PROTOCOL* file = nullptr;
    ASSERT_OK(
        directory->Open(directory, &file, entry.name, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, 0));
    EXPECT_OK(file->Delete(file));
  }
  EXPECT_THAT(names, ElementsAre(".", "..", "a.cap", "b.cap"));
  EXPECT_EQ(volume.Find(u"\\EFI\\Update\\b.cap"), nullptr);
  // Delete closes its handle, so only `root` and `directory` are still open.
  EXPECT_EQ(volume.OpenFiles(), 2u);
}

// Instances count from 0 within one type: RAW instance 1 is {3, 4}, as the PE32 section in between
// doesn't count.
TEST_F(FakesTest, VolumeCountsSectionsByType) {
  constexpr EFI_GUID Name = "5d1f0c9e-7a42-4b63-9c11-0e6a2f8b4d70"_guid;
  FakeFirmwareVolume volume;
  volume.AddSection(Name, EFI_SECTION_RAW, {1});
  volume.AddSection(Name, EFI_SECTION_PE32, {2});
  volume.AddSection(Name, EFI_SECTION_RAW, {3, 4});
  void* data = nullptr;
  size_t size = 0;
  uint32_t authentication = 0;
  ASSERT_OK(volume.ReadSection(&volume, &Name, EFI_SECTION_RAW, 1, &data, &size, &authentication));
  EXPECT_THAT(BlobAt(data, size), ElementsAre(3, 4));
}

// A database may take the strings of a list that is gone, which the next bed's adds again, but only
// as their package has them: a string changed, added or given another language stays with its list.
TEST_F(FakesTest, HiiStringsStartAsTheirPackageHasThem) {
  using Change = void (*)(EFI_HII_STRING_PROTOCOL&, EFI_HII_HANDLE);
  // One case per way in which a list can differ from its package, with an untouched list first.
  const Change changes[] = {
      [](EFI_HII_STRING_PROTOCOL&, EFI_HII_HANDLE) {},
      [](EFI_HII_STRING_PROTOCOL& strings, EFI_HII_HANDLE handle) {
        ASSERT_OK(strings.SetString(&strings, handle, 2, "en-US", u"Changed", nullptr));
      },
      [](EFI_HII_STRING_PROTOCOL& strings, EFI_HII_HANDLE handle) {
        EFI_STRING_ID id = 0;
        ASSERT_OK(strings.NewString(&strings, handle, &id, "en-US", nullptr, u"Added", nullptr));
      },
      [](EFI_HII_STRING_PROTOCOL& strings, EFI_HII_HANDLE handle) {
        EFI_STRING_ID id = 0;
        ASSERT_OK(strings.NewString(&strings, handle, &id, "fr-FR", nullptr, u"Autre", nullptr));
      },
  };
  const Bytes list = Must(MakeHiiPackageList("3b0e8a52-9d61-4c7f-a2e4-6f1d0c5b7a93"_guid,
                                             {StringPackage({{2, u"Published"}})}));
  // Points into `list`, which must therefore outlive every `publish`.
  const auto* header = reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data());
  // Adds the list and checks that it is as published: string 2 has its text, ID 3, the first past
  // the package's own, is absent, and no second language has stayed. `size` is both input and
  // output, so it is reset before each call.
  auto publish = [&](FakeHiiDatabase& database) {
    EFI_HII_STRING_PROTOCOL& strings = database;
    EFI_HII_HANDLE handle = nullptr;
    EXPECT_OK(database.NewPackageList(&database, header, nullptr, &handle));
    char16_t text[16] = {};
    size_t size = sizeof text;
    EXPECT_OK(strings.GetString(&strings, "en-US", handle, 2, text, &size, nullptr));
    EXPECT_EQ(std::u16string_view{text}, u"Published");
    size = sizeof text;
    EXPECT_EQ(strings.GetString(&strings, "en-US", handle, 3, text, &size, nullptr), EFI_NOT_FOUND);
    char tags[16] = {};
    size = sizeof tags;
    EXPECT_OK(strings.GetLanguages(&strings, handle, tags, &size));
    EXPECT_STREQ(tags, "en-US");
    return handle;
  };
  for (const Change change : changes) {
    {
      FakeHiiDatabase database;
      const EFI_HII_HANDLE removed = publish(database);
      change(database, removed);
      ASSERT_OK(database.RemovePackageList(&database, removed));
      // The first list was changed and then removed; this one is changed and still present when
      // the database ends. Both ways of going must leave the strings clean for the next `publish`.
      change(database, publish(database));
    }
    FakeHiiDatabase later;
    publish(later);
  }
}

// Pictures are read where their package lies, and the same bytes may serve several lists: what a
// list hands out must still be what its package or its last SetImage holds, and a package that
// can't be read must be refused as it is added.
TEST_F(FakesTest, HiiImagesAreAsTheirPackageOrTheirLastChangeHasThem) {
  using Block = std::vector<uint8_t>;
  // A block is its type, the width and height as 16-bit little-endian numbers, then three bytes
  // per pixel in the order blue, green, red. This one is 2 by 1.
  const Block pictureOne = {EFI_HII_IIBT_IMAGE_24BIT, 2, 0, 1, 0, 1, 2, 3, 4, 5, 6};
  // IDs count from 1 and a skip uses them up without a picture, so after picture 1 this passes
  // over 2 and 3, and the next picture is 4.
  const Block skipTwo = {EFI_HII_IIBT_SKIP2, 2, 0};
  const Block pictureFour = {EFI_HII_IIBT_IMAGE_24BIT_TRANS, 1, 0, 1, 0, 7, 8, 9};
  const Block end = {EFI_HII_IIBT_END};
  auto package = [](std::initializer_list<Block> blocks) {
    Block bytes(sizeof(EFI_HII_IMAGE_PACKAGE_HDR));
    for (const Block& block : blocks)
      bytes.insert(bytes.end(), block.begin(), block.end());
    // Written last, because its length covers the blocks. They start right behind the header, and
    // a palette offset of 0 means there is none.
    const EFI_HII_IMAGE_PACKAGE_HDR header{
        {static_cast<uint32_t>(bytes.size()), EFI_HII_PACKAGE_IMAGES},
        sizeof(EFI_HII_IMAGE_PACKAGE_HDR),
        0};
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
  };
  constexpr EFI_GUID Guid = "8c2d4e61-3f7a-4b90-a5c8-1e9d0b6f2a47"_guid;
  auto add = [&](FakeHiiDatabase& database, const Block& images) {
    // This list ends with the call, so whatever the database hands out later can't depend on the
    // caller's buffer.
    const Bytes list = Must(MakeHiiPackageList(Guid, {images}));
    EFI_HII_HANDLE handle = nullptr;
    const EFI_STATUS status = database.NewPackageList(
        &database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()), nullptr,
        &handle);
    return std::pair{status, handle};
  };
  // Flattens a picture to flags, width, height and four values per pixel, so that one comparison
  // covers it all. A failure gives an empty list. The bitmap comes from the pool and is the
  // caller's to free.
  auto picture = [](FakeHiiDatabase& database, EFI_HII_HANDLE handle, EFI_IMAGE_ID id) {
    EFI_IMAGE_INPUT image{};
    std::vector<int> read;
    const EFI_STATUS status = database.GetImage(&database, handle, id, &image);
    if (Succeeded(status)) {
      read = {static_cast<int>(image.Flags), image.Width, image.Height};
      for (const auto& pixel : std::span{image.Bitmap, size_t{image.Width} * image.Height})
        read.insert(read.end(), {pixel.Blue, pixel.Green, pixel.Red, pixel.Reserved});
      EXPECT_OK(BootServices().FreePool(image.Bitmap));
    }
    return std::pair{status, read};
  };
  // Returns the image package as exported, or an empty block if the list has none.
  auto exported = [](FakeHiiDatabase& database, EFI_HII_HANDLE handle) {
    std::vector<uint8_t> list(4096);
    size_t size = list.size();
    EXPECT_OK(database.ExportPackageLists(
        &database, handle, &size, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(list.data())));
    list.resize(size);
    for (const HiiPackage& package : Must(SplitHiiPackages(list))) {
      if (package.type == EFI_HII_PACKAGE_IMAGES)
        return Block(package.bytes.begin(), package.bytes.end());
    }
    return Block{};
  };
  const Block published = package({pictureOne, skipTwo, pictureFour, end});
  const std::vector<int> first = {0, 2, 1, 1, 2, 3, 0, 4, 5, 6, 0};
  const std::vector<int> fourth = {EFI_IMAGE_TRANSPARENT, 1, 1, 7, 8, 9, 0};

  FakeHiiDatabase changed;
  const auto [status, handle] = add(changed, published);
  ASSERT_OK(status);
  EXPECT_EQ(picture(changed, handle, 1), std::pair(EFI_SUCCESS, first));
  EXPECT_EQ(picture(changed, handle, 2).first, EFI_NOT_FOUND);
  EXPECT_EQ(picture(changed, handle, 4), std::pair(EFI_SUCCESS, fourth));
  EXPECT_EQ(picture(changed, handle, 5).first, EFI_NOT_FOUND);
  EXPECT_EQ(exported(changed, handle), published);

  EFI_GRAPHICS_OUTPUT_BLT_PIXEL pixel{10, 11, 12, 0};
  const EFI_IMAGE_INPUT other{0, 1, 1, &pixel};
  // The replacement has no transparent flag, so the block's type must change along with its
  // pixels, as the export below shows.
  ASSERT_OK(changed.SetImage(&changed, handle, 4, &other));
  // A skipped ID is not a free slot that SetImage may fill.
  EXPECT_EQ(changed.SetImage(&changed, handle, 3, &other), EFI_NOT_FOUND);
  EFI_IMAGE_ID added = 0;
  ASSERT_OK(changed.NewImage(&changed, handle, &added, &other));
  // A new picture goes after the highest ID, 4, and leaves the gap at 2 and 3 alone.
  EXPECT_EQ(added, 5);
  const std::vector<int> changedFourth = {0, 1, 1, 10, 11, 12, 0};
  EXPECT_EQ(picture(changed, handle, 4), std::pair(EFI_SUCCESS, changedFourth));
  EXPECT_EQ(picture(changed, handle, 5), std::pair(EFI_SUCCESS, changedFourth));
  const Block pictureOther = {EFI_HII_IIBT_IMAGE_24BIT, 1, 0, 1, 0, 10, 11, 12};
  EXPECT_EQ(exported(changed, handle),
            package({pictureOne, skipTwo, pictureOther, pictureOther, end}));

  // Another database, and a later one, that add the same bytes see none of those changes.
  for (size_t round = 0; round < 2; ++round) {
    // `changed` still holds its edits in both rounds, and the second round also follows a database
    // that has ended.
    FakeHiiDatabase same;
    const EFI_HII_HANDLE again = add(same, published).second;
    EXPECT_EQ(picture(same, again, 1), std::pair(EFI_SUCCESS, first));
    EXPECT_EQ(picture(same, again, 4), std::pair(EFI_SUCCESS, fourth));
    EXPECT_EQ(picture(same, again, 5).first, EFI_NOT_FOUND);
    EXPECT_EQ(exported(same, again), published);
  }

  // Five of the six pixel bytes are left, so the block promises more than the package holds.
  const Block cut(pictureOne.begin(), pictureOne.end() - 1);
  const Block jpeg = {EFI_HII_IIBT_IMAGE_JPEG, 0, 0, 0, 0};
  const struct {
    Block images;
    EFI_STATUS status;
  } refused[] = {
      {package({cut}), EFI_INVALID_PARAMETER},
      {package({pictureOne}), EFI_INVALID_PARAMETER},
      {package({pictureOne, jpeg, end}), EFI_UNSUPPORTED},
  };
  FakeHiiDatabase database;
  for (const auto& [images, status] : refused) {
    EXPECT_EQ(add(database, images).first, status);
    // A refused list must not be left registered, not even in part.
    EXPECT_TRUE(database.Lists().empty());
  }

  // An update that is cut in a picture leaves no half-read picture behind it.
  const auto [result, kept] = add(database, published);
  ASSERT_OK(result);
  const Block cutFour(pictureFour.begin(), pictureFour.end() - 1);
  // The first picture and the skip are sound, so reading fails only at picture 4, which has two of
  // its three bytes.
  const Bytes update = Must(MakeHiiPackageList(Guid, {package({pictureOne, skipTwo, cutFour})}));
  EXPECT_EQ(
      database.UpdatePackageList(
          &database, kept, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(update.data())),
      EFI_INVALID_PARAMETER);
  // The list had a whole picture 4 before the update; after the failure neither that one nor the
  // cut one is handed out.
  EXPECT_EQ(picture(database, kept, 4).first, EFI_NOT_FOUND);
}

}  // namespace
}  // namespace qyx::test
