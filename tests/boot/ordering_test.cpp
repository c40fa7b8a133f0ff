#include <numeric>

#include "tests/boot/boot_machine.h"
#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using enum BootTypeCode;
using namespace boot_order;
using namespace node;

constexpr uint8_t UefiMode = 2;
constexpr uint8_t LegacyMode = 1;
constexpr uint16_t Missing = 99;

class OrderingTest : public BedTest {
 protected:
  OrderingTest() {
    machine.AddOption(1, Path(Pci(0x1F), Ipv6));
    machine.AddOption(2, Path(Pci(0x1F), Ipv4));
    machine.AddOption(3, SataDisk());
    machine.AddOption(4, Path(UsbClass));
    machine.AddOption(5, SataDisk(), u"Orlend Recovery System");
    machine.AddOption(6, Path(Pci(0x17), Sata(1), Optical));
    machine.AddOption(7, SataDisk(1));
    machine.AddLegacyOption(11, SataEntry(BBS_HARDDISK));
    machine.AddLegacyOption(12, SataEntry(BBS_HARDDISK), 3);
    machine.AddLegacyOption(13, SataEntry(BBS_CDROM));
    machine.AddLegacyOption(14, SataEntry(BBS_BEV_DEVICE));
    machine.Setup()[SetupFields.ipv4First.offset] = 1;
  }

  BootOrderPolicyProtocol& Policy() {
    if (machine.policy == nullptr)
      EXPECT_OK(machine.Start(settings));
    return *machine.policy;
  }

  Order Sorted(Order order, uint8_t mode = UefiMode) {
    EXPECT_OK(Policy().SortBootOrderByType(order.data(), order.size(), mode));
    return order;
  }
  Order DiskFirst(Order order) {
    EXPECT_OK(Policy().MoveFirstDiskToFront(order.data(), order.size()));
    return order;
  }
  Order NetworkOrdered(Order order) {
    EXPECT_OK(Policy().OrderNetworkOptions(order.data(), order.size()));
    return order;
  }
  Order WithoutRecovery(Order order, bool enable = true) {
    auto count = static_cast<uint16_t>(order.size());
    EXPECT_OK(Policy().RemoveRecoveryOption(order.data(), &count, enable));
    order.resize(count);
    return order;
  }
  Order Without(BootTypeCode code, Order order) {
    auto count = static_cast<uint16_t>(order.size());
    EXPECT_OK(Policy().RemoveOptionsOfType(order.data(), &count, code));
    EXPECT_EQ(std::accumulate(order.begin() + count, order.end(), 0), 0);
    order.resize(count);
    return order;
  }
  Result<Order> Placed(FirstGroup first, const BBS_TABLE& entry, Order order) {
    const size_t size = order.size() * sizeof(uint16_t);
    TRY(Policy().PlaceNewLegacyOption(first == FirstGroup::Legacy, 0, &entry, 1, order.data(),
                                      &size));
    return order;
  }
  Result<size_t> IndexFor(FirstGroup first, const Blob& path, const Order& order) {
    size_t index = SIZE_MAX;
    TRY(Policy().FindInsertPosition(first == FirstGroup::Legacy, order.data(), order.size(),
                                    PathView(path).Raw(), &index));
    return index;
  }

  BootMachine machine{bed};
  Settings settings;
};

TEST_F(OrderingTest, SortsByKindThenDropsRecoveryAndPutsTheDiskFirst) {
  const Order sorted = Sorted({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(sorted, (Order{4, 3, 6, 2, 1, 5}));
  EXPECT_EQ(WithoutRecovery(sorted, false), sorted);
  EXPECT_EQ(DiskFirst(WithoutRecovery(sorted)), (Order{3, 4, 6, 2, 1}));
  EXPECT_EQ(WithoutRecovery({3, 5, Missing, 5}), (Order{3, Missing, 5}));
}

TEST_F(OrderingTest, TheLegacyModeLeavesUefiOptionsAtTheEnd) {
  EXPECT_EQ(Sorted({6, 14, 12, 3, 13, 11}, LegacyMode), (Order{12, 11, 13, 14, 6, 3}));
}

TEST_F(OrderingTest, TheCacheServesOnlyTheSameOptions) {
  EXPECT_EQ(Sorted({7, 3, 4}), (Order{4, 7, 3}));
  EXPECT_EQ(Sorted({6, 2, 3}), (Order{3, 6, 2}));
  EXPECT_EQ(Sorted({3, 3, 4}), (Order{4, 3, 3}));
  EXPECT_EQ(Sorted({3, 7, 4}), (Order{4, 7, 3}));
  Order shorter{3, 4};
  EXPECT_STATUS(Policy().SortBootOrderByType(shorter.data(), 2, UefiMode), EFI_ABORTED);
}

TEST_F(OrderingTest, OemTablesReplaceTheBuiltInOnes) {
  settings.OemOrderTables = [](OrderTables& tables) {
    static constexpr BootTypeCode Uefi[] = {UefiNetwork, UefiOptical, UefiNetwork, UefiHardDisk};
    static constexpr BootTypeCode Legacy[] = {LegacyBootEntryVector, LegacyOptical, LegacyHardDisk};
    tables = {Uefi, Legacy};
    return EFI_MEDIA_CHANGED;
  };
  settings.OemInternalDisks = [](InternalDisks& disks) {
    static constexpr InternalDisk Disks[] = {{LegacyInternalDisk, 0, 0x17, 0, 1}};
    disks = Disks;
    return EFI_MEDIA_CHANGED;
  };
  EXPECT_EQ(Sorted({4, 3, 6, 2}), (Order{2, 6, 3, 4}));
  EXPECT_EQ(Sorted({4, 11, 13, 14}, LegacyMode), (Order{14, 13, 11, 4}));
  EXPECT_EQ(Must(IndexFor(FirstGroup::Uefi, Path(Ipv4), {6, 3})), 1u);
  EXPECT_EQ(Must(Placed(FirstGroup::Legacy, SataEntry(BBS_CDROM), {13, 14, 11})),
            (Order{14, 13, 11}));
  EXPECT_EQ(DiskFirst({12, 3, 7}), (Order{7, 12, 3}));
  EXPECT_EQ(DiskFirst({11, 4, 12}), (Order{12, 11, 4}));
}

TEST_F(OrderingTest, OrdersNeighbouringNetworkOptions) {
  EXPECT_EQ(NetworkOrdered({1, 3, 2}), (Order{1, 3, 2}));
  EXPECT_EQ(NetworkOrdered({1, 1, 2}), (Order{1, 1, 2})) << "the first two are a pair";
  machine.Setup()[SetupFields.ipv4First.offset] = 0;
  EXPECT_EQ(NetworkOrdered({3, 2, 1, 2, 1}), (Order{3, 1, 2, 1, 2}));

  machine.Setup().resize(SetupFields.ipv4First.offset);
  Order order{2, 1, 3};
  EXPECT_STATUS(Policy().OrderNetworkOptions(order.data(), 3), EFI_NOT_FOUND);
  EXPECT_EQ(Sorted(order), (Order{3, 2, 1}));
}

TEST_F(OrderingTest, PlacesANewLegacyOption) {
  using enum FirstGroup;
  const BBS_TABLE optical = SataEntry(BBS_CDROM);
  EXPECT_EQ(Must(Placed(Legacy, optical, {20, 13, 11, 14, 3})), (Order{13, 20, 11, 14, 3}));
  EXPECT_EQ(Must(Placed(Uefi, optical, {3, 20, 11, 12, 14})), (Order{3, 11, 12, 20, 14}));
  EXPECT_EQ(Must(Placed(Legacy, UsbEntry(BBS_HARDDISK), {20, 11, 13})), (Order{11, 20, 13}));
  EXPECT_EQ(Must(Placed(Legacy, SataEntry(BBS_HARDDISK), {20, 13, 14})), (Order{20, 13, 14}));
  EXPECT_EQ(Must(Placed(Legacy, optical, {3, 11})), (Order{3, 11}));
  EXPECT_EQ(Must(Placed(Legacy, optical, {20})), Order{20});
  EXPECT_STATUS(Placed(Legacy, optical, {20, 11, Missing}), EFI_OUT_OF_RESOURCES);
}

TEST_F(OrderingTest, FindsThePlaceOfANewUefiOption) {
  using enum FirstGroup;
  const Blob optical = Path(Optical);
  const std::tuple<FirstGroup, Order, size_t> cases[] = {
      {Uefi, {}, 0},        {Uefi, {6, 3, 2}, 1},        {Uefi, {4, 3, 2, 11}, 2},
      {Uefi, {2, 1}, 0},    {Uefi, {4, Missing, 3}, 3},  {Uefi, {11, 3}, 0},
      {Legacy, {11, 2}, 1}, {Legacy, {11, 13, 3, 2}, 3}, {Legacy, {11, 13}, 2},
      {Uefi, {Missing}, 1},
  };
  for (const auto& [first, order, index] : cases)
    EXPECT_EQ(Must(IndexFor(first, optical, order)), index) << testing::PrintToString(order);
}

TEST_F(OrderingTest, RefusesListsOutsideTheLimits) {
  for (Order order : {Order{}, Order(101, 3)}) {
    EXPECT_STATUS(Policy().SortBootOrderByType(order.data(), order.size(), UefiMode), EFI_ABORTED);
    EXPECT_STATUS(Policy().MoveFirstDiskToFront(order.data(), order.size()), EFI_ABORTED);
    EXPECT_STATUS(Placed(FirstGroup::Uefi, SataEntry(BBS_CDROM), order), EFI_ABORTED);
  }
  EXPECT_STATUS(IndexFor(FirstGroup::Uefi, SataDisk(), Order(101, 3)), EFI_ABORTED);
}

TEST_F(OrderingTest, MalformedOptionsGoLastAndAreNeverRemoved) {
  const Blob recovery = OptionValue(u"Orlend Recovery System", SataDisk());
  machine.SetOption(21, Blob(5, 1));
  machine.SetOption(22, Blob(40, 1));  // The description has no end.
  machine.SetOption(23, Blob(recovery.begin(), recovery.end() - 1));
  machine.AddOption(24, Join(Partition(), Pci(1)));
  machine.AddOption(25, Path(Blob{MESSAGING_DEVICE_PATH, MSG_USB_DP, 0, 0}));
  machine.AddOption(26, Path(Messaging(MSG_SATA_DP, {}), Partition()));
  machine.SetOption(27, OptionValue(u"Legacy", Path(Bbs), BlobOf(SataEntry(BBS_HARDDISK))));
  const Order malformed{21, 22, 23, 24, 25, 26, 27};

  EXPECT_EQ(Sorted({21, 22, 23, 24, 25, 26, 27, 2}), (Order{2, 21, 22, 23, 24, 25, 26, 27}));
  EXPECT_EQ(WithoutRecovery(malformed), malformed);
  for (const BootTypeCode code : {None, UefiHardDisk, LegacyHardDisk, BbsPath})
    EXPECT_EQ(Without(code, malformed), malformed);
  EXPECT_EQ(Without(UefiHardDisk, {3, 21, 5, 7, 11}), (Order{21, 5, 11}));
}

TEST_F(OrderingTest, ASortReadsEachOptionOnce) {
  Order order(100);
  std::iota(order.begin(), order.end(), 0x100);
  for (const uint16_t number : order)
    machine.AddOption(number, number % 3 == 0 ? SataDisk() : Path(number % 2 == 0 ? Ipv4 : Ipv6));
  Policy();
  size_t reads = 0;
  bed.variables.onRead = [&](std::u16string_view, const EFI_GUID&) {
    ++reads;
    return EFI_SUCCESS;
  };
  EXPECT_TRUE(std::ranges::is_permutation(Sorted(order), order));
  // The size and the value, of each option and of `Setup`.
  EXPECT_EQ(reads, 2 * (order.size() + 1));
}

TEST(OrderingFailureTest, LackOfMemoryGivesAStatusAndNeverAWrongOrder) {
  EXPECT_GT(SweepAllocationFailures([](TestBed& bed, const auto& arm) {
              BootMachine machine{bed};
              machine.AddUsbDevice(Path(Usb(1)), u"STICK", machine.UsbDisk);
              machine.AddFileSystem(machine.AddDevice(Path(Usb(1), Partition())));
              machine.AddOption(1, Path(Ipv6));
              machine.AddOption(2, Path(Ipv4));
              machine.AddOption(3, SataDisk());
              arm();
              if (Failed(machine.Start())) {
                EXPECT_FALSE(bed.protocols.Has(BootOrderPolicyProtocol::Guid));
                return;
              }
              machine.AddOption(4, Path(Wwid(u"STICK"), Partition()));
              Order order{4, 1, 2, 3};
              const EFI_STATUS status = machine.policy->SortBootOrderByType(order.data(), 4, 2);
              EXPECT_EQ(order, Succeeded(status) ? (Order{3, 2, 1, 4}) : (Order{4, 1, 2, 3}));
            }),
            10u);
}

}  // namespace
}  // namespace qyx::test
