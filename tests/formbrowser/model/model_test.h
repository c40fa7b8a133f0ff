// What the tests of the form browser's model share.
#pragma once

#include <gmock/gmock.h>

#include "formbrowser/values/question_value.h"
#include "formbrowser/values/registry.h"
#include "include/form_set_classes.h"
#include "include/setup_variable.h"
#include "platform/runtime/hii.h"
#include "tests/formbrowser/support/form_bed.h"
#include "tests/support/expect.h"

namespace qyx::browser {

namespace ifr = forms::ifr;
using namespace forms::ifr;
using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using Call = FormDriver::Call;

inline constexpr EFI_GUID FormSetGuid = TestGuid(1);
inline constexpr EFI_GUID OtherGuid = TestGuid(2);
inline constexpr EFI_GUID StoreGuid = TestGuid(100);

// The varstores of `FormSetOf`.
inline constexpr EFI_VARSTORE_ID Block = 1;
inline constexpr EFI_VARSTORE_ID Named = 2;
inline constexpr EFI_VARSTORE_ID Variables = 3;
inline constexpr EFI_VARSTORE_ID VariableBlock = 4;
inline constexpr uint16_t BlockSize = 16;

// A byte of the buffer storage, whose question id is its offset plus 1.
inline Question ByteAt(uint16_t offset, uint8_t flags = 0) {
  return {.id = static_cast<EFI_QUESTION_ID>(offset + 1),
          .store = Block,
          .offset = offset,
          .flags = flags};
}

inline Ifr FormSetOf(const Ifr& content, const EFI_GUID& guid = FormSetGuid) {
  return FormSet(guid).With(
      VarStore(Block, StoreGuid, "Block", BlockSize), NameValueVarStore(Named, TestGuid(101)),
      EfiVarStore(Variables, TestGuid(102), FakeVariables::NonVolatile),
      EfiVarStore(VariableBlock, TestGuid(103), FakeVariables::NonVolatile, "Variable", 2),
      content);
}

inline Ifr SetupPage(const EFI_GUID& guid, const Ifr& forms, uint16_t size = BlockSize) {
  return FormSet(guid, 0, 0, {SetupUtilityClassGuid})
      .With(VarStore(Block, SetupVariableGuid, "SystemConfig", size), forms);
}

inline uint64_t NumberOf(FormSetRecord& formSet, EFI_QUESTION_ID id) {
  return HiiValueToUint64(QuestionOf(formSet, id).hiiValue);
}

inline BrowserStorage& BlockOf(FormSetRecord& formSet) { return *formSet.storages[0].storage; }

// What follows the header.
inline std::string ElementsIn(StringView configuration) {
  const size_t end = configuration.find(u'&', configuration.find(u"PATH="));
  return ToUtf8(configuration.substr(std::min(end, configuration.size())));
}

class ModelTest : public testing::Test, public FormBed {
 protected:
  explicit ModelTest(const BrowserSettings& settings = {}) : FormBed(settings) {
    driver.block.resize(BlockSize);
  }

  FormDriver& AddOwner() {
    FormDriver& owner = AddDriver();
    owner.block.resize(BlockSize);
    return owner;
  }

  // One form with id 1.
  FormSetRecord& LoadForm(const std::same_as<Ifr> auto&... statements) {
    return Load(driver, FormSetOf(Form(1).With(statements...)));
  }
};

}  // namespace qyx::browser
