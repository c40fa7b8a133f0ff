// Containers, byte records, ranges and device paths.
#include <gmock/gmock.h>

#include <array>

#include "platform/runtime/bytes.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/list.h"
#include "tests/support/expect.h"

namespace qyx {
namespace {

using test::Blob;
using test::BlobOf;
using test::Must;
using testing::ElementsAre;
using DataTest = test::BedTest;

TEST_F(DataTest, VectorOwnsItsItemsThroughEveryFailure) {
  const test::LeakCheck leaks;
  // Inserting at the front gives 5 4 3 2 1 0. Remove(1, 2) drops 4 and 3, RemoveIf drops 1, and
  // Take(1) hands out 2, which leaves 5 and 0.
  auto shuffle = []() -> EFI_STATUS {
    Vector<Owned<int>> numbers;
    for (int i = 0; i < 6; ++i)
      TRY(numbers.Insert(0, TRY(Make<int>(i))));
    numbers.Remove(1, 2);
    numbers.RemoveIf([](const Owned<int>& number) { return *number == 1; });
    EXPECT_EQ(*numbers.Take(1), 2);
    EXPECT_EQ(std::tuple(numbers.size(), *numbers.front(), *numbers.back()), std::tuple(2u, 5, 0));
    return EFI_SUCCESS;
  };
  // The six integers take an allocation each, and the vector's own block comes on top.
  EXPECT_GT(test::SweepAllocationFailures(shuffle), 6u);
}

TEST_F(DataTest, VectorZeroesNewItemsAndGuardsItsBounds) {
  auto numbers = Must(Vector<uint64_t>::WithSize(2));
  EXPECT_THAT(numbers, ElementsAre(0, 0));
  // This count is 2^61 + 1. Times eight bytes it would wrap to 8, so an unchecked product would
  // get a tiny block for a huge vector.
  EXPECT_EQ(numbers.Resize(SIZE_MAX / 8 + 2), EFI_OUT_OF_RESOURCES);
  EXPECT_THROW(numbers[2], test::Hung);
}

// Plain items, strings and owners move to a larger block as bytes.
TEST_F(DataTest, VectorKeepsItsItemsWhenGrowingFails) {
  const test::LeakCheck leaks;
  Vector<uint16_t> numbers;
  Vector<String> names;
  for (uint16_t i = 0; i < 9; ++i) {
    ASSERT_OK(numbers.Append(i));
    ASSERT_OK(names.Append(Must(String::From(u"name"))));
  }
  const std::array<uint16_t, 8> more{20, 21, 22, 23, 24, 25, 26, 27};
  test::Bed().memory.FailAllocation(1, 2);
  EXPECT_EQ(numbers.AppendAll(more), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(names.Reserve(100), EFI_OUT_OF_RESOURCES);
  EXPECT_THAT(numbers, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8));

  ASSERT_OK(numbers.AppendAll(more));
  // Of the 17 items this leaves 0, 1 and 27. The fourth slot once held a 3, so growing within the
  // same block must zero it again.
  numbers.Remove(2, 14);
  ASSERT_OK(numbers.Resize(4));
  EXPECT_THAT(numbers, ElementsAre(0, 1, 27, 0));
  ASSERT_OK(names.Reserve(100));
  EXPECT_EQ(names.size(), 9u);
  EXPECT_EQ(names[8], u"name");
}

// A record of owners moves as bytes; an item that knows its own address is moved by its
// constructor. Both keep their values and free everything through every failure.
struct NamedRecord {
  String name;
  Vector<uint8_t> bytes;
  int number = 0;
};

// A move by bytes would carry over the old address in `self_`, and the destructor would notice.
class Anchored {
 public:
  explicit Anchored(int number) : number(number) {}
  // Leaves `self_` to its initializer, which stores the address of the new object.
  Anchored(Anchored&& other) noexcept : number(other.number) {}
  Anchored& operator=(Anchored&& other) noexcept {
    number = other.number;
    return *this;
  }
  ~Anchored() { EXPECT_EQ(self_, this); }

  int number;

 private:
  const Anchored* self_ = this;
};

// Keeps one type on each way of moving; otherwise the test below would run the same way twice.
static_assert(IsRelocatable<NamedRecord> && !IsRelocatable<Anchored>);

Result<NamedRecord> MakeRecord(int number) {
  NamedRecord record{.name = TRY(String::From(u"record")), .number = number};
  TRY(record.bytes.Append(static_cast<uint8_t>(number)));
  return record;
}

// Gives -1 when the vector's byte and the number disagree, so a record that was moved badly shows
// up as a wrong number in the list.
int NumberOf(const NamedRecord& record) {
  EXPECT_EQ(record.name, u"record");
  return record.bytes.size() == 1 && record.bytes[0] == record.number ? record.number : -1;
}

Result<Anchored> MakeAnchored(int number) { return Anchored{number}; }
int NumberOf(const Anchored& item) { return item.number; }

// Traced: 0 to 8 are appended and 20 goes in at index 2. Remove(4, 2) then drops 3 and 4, and
// Take(0) hands out 0, which leaves 1 20 2 5 6 7 8.
template <typename Item>
EFI_STATUS ShuffleItems(Result<Item> (*make)(int)) {
  Vector<Item> items;
  for (int i = 0; i < 9; ++i)
    TRY(items.Append(TRY(make(i))));
  TRY(items.Insert(2, TRY(make(20))));
  items.Remove(4, 2);
  EXPECT_EQ(NumberOf(items.Take(0)), 0);
  // Asks for far more room than the items need, so that they move to another block once more after
  // the shuffling.
  TRY(items.Reserve(40));
  std::array<int, 7> numbers{};
  std::ranges::transform(items, numbers.begin(), [](const Item& item) { return NumberOf(item); });
  EXPECT_THAT(numbers, ElementsAre(1, 20, 2, 5, 6, 7, 8));
  return EFI_SUCCESS;
}

TEST_F(DataTest, VectorMovesRecordsAndAnchoredItemsAlike) {
  const test::LeakCheck leaks;
  // Ten records with a string and a byte vector each make twenty allocations before the outer
  // vector's blocks. Anchored items allocate nothing themselves, hence the lower bound below.
  EXPECT_GT(test::SweepAllocationFailures([] { return ShuffleItems(&MakeRecord); }), 20u);
  EXPECT_GT(test::SweepAllocationFailures([] { return ShuffleItems(&MakeAnchored); }), 3u);
}

TEST_F(DataTest, OwnedFreesThroughASecondBase) {
  struct First {
    virtual ~First() = default;
  };
  struct Second {
    virtual ~Second() = default;
  };
  struct Both : First, Second {
    Owned<int> held = Must(Make<int>());
  };
  const test::LeakCheck leaks;
  // Second is not at the start of Both, so the owner's pointer differs from the address that was
  // allocated, and freeing must get back to that. The check declared above is destroyed last and
  // sees the result.
  const Owned<Second> object = Must(Make<Both>());
}

TEST_F(DataTest, ReaderStaysInPlaceWhenSomethingDoesNotFit) {
  const Blob bytes{'a', 0, 'b', 0, 0, 0, 'c', 1, 'd'};
  ByteReader reader{bytes};
  // Takes six bytes, the terminator included. The three left, 'c', 1 and 'd', hold no terminator
  // of either width and are too few for a uint32_t.
  EXPECT_EQ(Must(reader.ReadString()), u"ab");
  EXPECT_STATUS(reader.ReadString(), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(reader.ReadAsciiString(), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(reader.Read<uint32_t>(), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(reader.Skip(UINT64_MAX), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(reader.Seek(10), EFI_INVALID_PARAMETER);
  ASSERT_OK(reader.Skip(1));
  // Reads 1 and 'd' in little-endian order, which works only if none of the refused calls above
  // moved the reader.
  EXPECT_EQ(Must(reader.Read<uint16_t>()), 'd' << 8 | 1);
  EXPECT_TRUE(reader.AtEnd());
}

TEST_F(DataTest, WriterKeepsItsFirstFailure) {
  ByteWriter writer;
  // The first two bytes are a placeholder that is patched with the total size, 4, once the text is
  // written.
  writer.Write<uint16_t>(0).WriteString("a").Patch<uint16_t>(0, 4);
  EXPECT_THAT(Must(writer.Finish()), ElementsAre(4, 0, 'a', 0));
  // Two bytes do not fit over the single one written, and the later write that would succeed must
  // not hide that.
  EXPECT_STATUS(ByteWriter{}.Write('a').Patch(0, u'b').Write('c').Finish(), EFI_INVALID_PARAMETER);
  // Four bytes are already there, so adding SIZE_MAX would wrap to a size of 3.
  EXPECT_STATUS(ByteWriter{}.Write(1).WriteZeros(SIZE_MAX).Finish(), EFI_OUT_OF_RESOURCES);
}

TEST(AddressRange, HoldsAtTheEdgesAndAgainstWrapping) {
  // Covers 0x1000 up to and including 0x10FF.
  constexpr AddressRange Range{0x1000, 0x100};
  EXPECT_TRUE(Range.Contains({0x10FF, 1}));
  EXPECT_FALSE(Range.Contains({0x10FF, 2}));
  // Base plus size wraps to 0x100F, which a plain comparison of the ends would take as inside.
  EXPECT_FALSE(Range.Contains({0x1010, UINT64_MAX}));
  EXPECT_TRUE(Range.Overlaps({0xFFF, 2}));
  EXPECT_TRUE(Range.Overlaps({0, 0x2000}));
  EXPECT_FALSE(Range.Overlaps({0xFFF, 1}));
  EXPECT_FALSE(Range.Overlaps({0x1100, 1}));
}

TEST(List, LoopMayUnlinkTheCurrentRecord) {
  struct Item {
    int value;
    LIST_ENTRY link;
  } items[] = {{1}, {2}, {3}};
  LIST_ENTRY head;
  InitializeList(head);
  for (Item& item : items)
    AppendToList(head, item.link);

  std::vector<int> seen;
  // The loop must know the next link before the body runs, since the body takes the current one
  // out of the list.
  for (Item& item : ListOf{head, &Item::link}) {
    seen.push_back(item.value);
    RemoveFromList(item.link);
  }
  EXPECT_THAT(seen, ElementsAre(1, 2, 3));
  EXPECT_TRUE(IsListEmpty(head));
}

TEST_F(DataTest, MalformedDevicePathsAreRefused) {
  // A node starts with its type, its subtype and a little-endian length that counts these four
  // bytes too. 0x7F, 0xFF, 4, 0 is the node that ends the whole path.
  const Blob paths[] = {
      {},
      {1, 1, 6, 0, 0, 0},                    // No end.
      {1, 1, 0, 0, 0x7F, 0xFF, 4, 0},        // A node that never advances.
      {1, 1, 0xFF, 0xFF, 0x7F, 0xFF, 4, 0},  // A node beyond the bytes.
      {1, 1, 4, 0, 0x7F, 0xFF, 4},           // Half an end.
      {1, 1, 4, 0, 0x7F, 0xFF, 0, 0},        // An end that other firmware could not step over.
  };
  for (const Blob& path : paths)
    EXPECT_STATUS(DevicePathView::Parse(path), EFI_INVALID_PARAMETER)
        << testing::PrintToString(path);
}

TEST_F(DataTest, DevicePathsAreJoinedAndSplit) {
  const test::LeakCheck leaks;
  DevicePath device;
  ASSERT_OK(device.AppendNode(HARDWARE_DEVICE_PATH, HW_PCI_DP, Blob{3, 31}));
  DevicePath file = Must(DevicePath::From(device));
  ASSERT_OK(file.AppendFilePath(u"a"));
  // Six bytes of PCI node, then a file node of eight (four of header, 'a' and its terminator),
  // then the end, which has moved behind the new node.
  EXPECT_EQ(BlobOf(file.View().AllBytes()),
            (Blob{1, 1, 6, 0, 3, 31, 4, 4, 8, 0, 'a', 0, 0, 0, 0x7F, 0xFF, 4, 0}));
  EXPECT_TRUE(file.View().StartsWith(device));
  EXPECT_FALSE(device.View().StartsWith(file));

  // The longer path goes in first, so the split has to find the border between the instances by
  // the nodes and not by a fixed size.
  test::SweepAllocationFailures([&]() -> EFI_STATUS {
    DevicePath both;
    TRY(both.AppendInstance(file));
    TRY(both.AppendInstance(device));
    const auto instances = TRY(SplitInstances(both));
    EXPECT_TRUE(instances.size() == 2 && instances[0].View() == file &&
                instances[1].View() == device);
    return EFI_SUCCESS;
  });
}

}  // namespace
}  // namespace qyx
