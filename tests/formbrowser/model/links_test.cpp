#include "formbrowser/model/hii_packages.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"
#include "tests/formbrowser/model/model_test.h"

namespace qyx::browser {
namespace {

constexpr EFI_GUID DeviceClass = TestGuid(50);

class LinksTest : public ModelTest {
 protected:
  // The form set has the number as its GUID and as the id of its first form.
  FormDriver& AddTarget(uint16_t number, const EFI_GUID& classGuid) {
    FormDriver& owner = AddDriver();
    owner.Publish(FormSet(TestGuid(number), owner.Id(u"Title"), owner.Id(u"Help"), {classGuid})
                      .With(Form(number), Form(99)));
    return owner;
  }

  std::vector<uint32_t> TargetsOf(const Ifr& group) {
    std::vector<uint32_t> numbers;
    for (const auto& statement : LoadForm(group).forms[0]->statements)
      numbers.push_back(+statement->hiiValue.value.ref.FormSetGuid.Data1);
    return numbers;
  }
};

TEST_F(LinksTest, ALinkIsAGotoWithTheLowestFreeId) {
  EFI_DEVICE_PATH_TO_TEXT_PROTOCOL converter{};
  converter.ConvertDevicePathToText = [](const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN)
                                          EFIAPI { return Must(String::From(u"Path")).Release(); };
  ASSERT_OK(InstallProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>(converter));
  const FormDriver& first = AddTarget(10, DeviceClass);
  const FormDriver& second = AddTarget(11, DeviceClass);
  FormSetRecord& formSet = LoadForm(
      CheckBox({.id = 1}), GrayOutIf(True()).With(LinkGroup({DeviceClass})), CheckBox({.id = 3}));

  const StatementRecord& link = QuestionOf(formSet, 2);
  const auto op = RecordAt<EFI_IFR_REF4>(BytesAt(link.opCode, link.opCode->Length));
  EXPECT_EQ(std::tuple(+op.Question.QuestionId, +op.FormId, op.FormSetId),
            std::tuple(2, 10, TestGuid(10)));
  EXPECT_EQ(Must(GetHiiString(driver.hiiHandle, link.prompt)), u"Title");
  EXPECT_EQ(Must(GetHiiString(driver.hiiHandle, link.help)), u"Help");
  EXPECT_EQ(Must(GetHiiString(driver.hiiHandle, link.hiiValue.value.ref.DevicePath)), u"Path");
  EXPECT_EQ(link.conditions.size(), 1u);
  EXPECT_EQ(+QuestionOf(formSet, 4).hiiValue.value.ref.FormId, 11);

  // Linked handles are loaded once, and their texts go with the links.
  UnloadFormSet(LoadForm(LinkGroup({DeviceClass})));
  EXPECT_THAT(Browser().run.pendingHandles, ElementsAre(first.hiiHandle, second.hiiHandle));
  EXPECT_FALSE(hii.database.HoldsText(u"Path"));
}

TEST_F(LinksTest, GuidsNameFormSetsOrClasses) {
  AddTarget(10, DeviceClass);
  AddTarget(11, DeviceClass);
  AddTarget(12, FormSetGuid);
  AddTarget(13, TestGuid(10));
  EXPECT_THAT(TargetsOf(LinkGroup({TestGuid(12), DeviceClass, TestGuid(10)})),
              ElementsAre(12, 10, 11, 10));
  EXPECT_THAT(TargetsOf(LinkGroup({DeviceClass}, {TestGuid(10)})), ElementsAre(11));
  EXPECT_THAT(TargetsOf(LinkGroup({TestGuid(11), TestGuid(13)}, {DeviceClass})), ElementsAre(13));
  EXPECT_THAT(TargetsOf(LinkGroup({TestGuid(77)})), IsEmpty());

  EXPECT_THAT(TargetsOf(LinkGroup()), ElementsAre(12));
  bed.pcds.Set(Pcd<ByteSpan>{FormSetGuid, 1}, TestGuid(13));
  bed.pcds.Set(Pcd<ByteSpan>{FormSetGuid, 2}, uint8_t{1});
  EXPECT_THAT(TargetsOf(LinkGroup()), ElementsAre(13, 12));

  // A handle whose first form set of the class is the class itself gives no link at all.
  AddDriver().Publish(FormSet(FormSetGuid, 0, 0, {FormSetGuid}).With(Form(1)) +
                      FormSet(TestGuid(14), 0, 0, {FormSetGuid}).With(Form(14)));
  EXPECT_THAT(TargetsOf(LinkGroup()), ElementsAre(13, 12));
}

// Flags bits 0-1 count the class GUIDs, within the room that the opcode's length leaves them.
TEST(FormSetOpcodes, CountTheirClassesByTheirFlags) {
  constexpr EFI_GUID First = TestGuid(1);
  constexpr EFI_GUID Second = TestGuid(2);
  const struct {
    Blob tail;  // after the help string id
    std::vector<EFI_GUID> classes;
  } cases[] = {{Join(uint8_t{1}, First, Second), {First}},
               {Join(uint8_t{2}, First, Second), {First, Second}},
               {Join(uint8_t{3}, First), {First}},
               {Join(uint8_t{0}, First), {}},
               {{}, {}}};
  for (const auto& expected : cases) {
    Blob opcode = Join(uint8_t{EFI_IFR_FORM_SET_OP}, uint8_t{0}, FormSetGuid, uint16_t{7},
                       uint16_t{8}, expected.tail);
    opcode[1] = static_cast<uint8_t>(opcode.size());
    IfrReader reader{opcode};
    const auto formSet = ReadFormSetOpcode(*reader.Next(), opcode);
    ASSERT_TRUE(formSet);
    EXPECT_EQ(formSet->help, 8);
    EXPECT_THAT(std::vector(formSet->classGuids.begin(), formSet->classGuids.end()),
                testing::ElementsAreArray(expected.classes));
  }
}

TEST_F(LinksTest, AStringIsCopiedInEveryLanguageOfThePlatform) {
  EFI_HII_HANDLE source = Must(AddHiiPackages(
      OtherGuid, nullptr, {StringPackage({{2, u"Yes"}}), StringPackage({{2, u"Oui"}}, "fr-FR")}));
  EFI_HII_HANDLE target =
      Must(AddHiiPackages(StoreGuid, nullptr, {StringPackage(), StringPackage({}, "fr-FR")}));
  EFI_STRING_ID id = 0;
  bed.variables.Remove(u"PlatformLangCodes", EFI_GLOBAL_VARIABLE);
  EXPECT_STATUS(CopyHiiString(source, 2, target, id), EFI_NOT_FOUND);

  bed.variables.Set(u"PlatformLangCodes", EFI_GLOBAL_VARIABLE, "de-DE;en-US;fr-FR");
  ASSERT_OK(CopyHiiString(source, 2, target, id));
  EXPECT_EQ(Must(GetHiiString(target, id, "en-US")), u"Yes");
  EXPECT_EQ(Must(GetHiiString(target, id, "fr-FR")), u"Oui");
}

}  // namespace
}  // namespace qyx::browser
