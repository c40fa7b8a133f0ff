// A test bed with the form browser, and drivers that own forms.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <string>

#include "board/forms/builder/ifr.h"
#include "formbrowser/browser.h"
#include "tests/support/fake_hii.h"
#include "tests/support/test_bed.h"

namespace qyx::test {

// Owns one package list, one buffer storage whatever its name, and any named values.
class FormDriver : public EFI_HII_CONFIG_ACCESS_PROTOCOL, Pinned {
 public:
  struct Call {
    bool operator==(const Call&) const = default;

    EFI_BROWSER_ACTION action;
    EFI_QUESTION_ID questionId;
  };

  FormDriver();

  // The id that a text will have in the package.
  EFI_STRING_ID Id(const std::u16string& text);
  // Adds the package list, or replaces its forms.
  void Publish(const forms::ifr::Ifr& formSets);
  // The same with a forms package built already.
  void Publish(ByteSpan package);

  EFI_HANDLE driverHandle;
  EFI_HII_HANDLE hiiHandle = nullptr;

  Blob block;
  std::map<std::u16string, std::u16string> named;
  std::map<EFI_DEFAULT_ID, Blob> alternativeBlocks;
  std::optional<std::u16string> fixedResponse;  // What follows the header, instead of the values.
  EFI_STATUS extractStatus = EFI_SUCCESS;
  EFI_STATUS routeStatus = EFI_SUCCESS;

  std::vector<Call> calls;
  // Without it every callback is unsupported.
  std::function<EFI_STATUS(const Call& call, EFI_IFR_TYPE_VALUE& value)> onCall;
  EFI_BROWSER_ACTION_REQUEST actionRequest = EFI_BROWSER_ACTION_REQUEST_NONE;

 private:
  EFI_STATUS Extract(const char16_t* request, const char16_t** progress, char16_t** results);
  EFI_STATUS Route(const char16_t* configuration, const char16_t** progress);
  EFI_STATUS Answer(EFI_BROWSER_ACTION action, EFI_QUESTION_ID questionId, uint8_t type,
                    EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request);

  std::map<EFI_STRING_ID, std::u16string> strings_;
};

// What a question's flags and the calls to its owner are called in the tests.
inline constexpr uint8_t CallsBack = EFI_IFR_FLAG_CALLBACK;
inline constexpr EFI_BROWSER_ACTION Changing = EFI_BROWSER_ACTION_CHANGING;
inline constexpr EFI_BROWSER_ACTION Changed = EFI_BROWSER_ACTION_CHANGED;
inline constexpr EFI_BROWSER_ACTION Retrieve = EFI_BROWSER_ACTION_RETRIEVE;
inline constexpr EFI_BROWSER_ACTION FormOpen = EFI_BROWSER_ACTION_FORM_OPEN;
inline constexpr EFI_BROWSER_ACTION FormClose = EFI_BROWSER_ACTION_FORM_CLOSE;

struct FormBed {
  explicit FormBed(const browser::BrowserSettings& settings = {});

  FormDriver& AddDriver() { return drivers.emplace_back(); }
  // Publishes the form set and loads it with its values, as SendForm does.
  browser::FormSetRecord& Load(FormDriver& owner, const forms::ifr::Ifr& formSet);

  TestBed bed;
  FakeHii hii;
  std::list<FormDriver> drivers;
  FormDriver& driver = AddDriver();
};

// For tests that need some form sets and storages, whichever.
constexpr EFI_GUID TestGuid(uint32_t number) { return {number, 0x7E57, 0x4000, {0x80}}; }

// Ends the test if there is none.
browser::StatementRecord& QuestionOf(browser::FormSetRecord& formSet, EFI_QUESTION_ID id);

// Changes a question, its edit copy and its changed flag, as the user would.
void Edit(browser::FormSetRecord& formSet, EFI_QUESTION_ID id, uint64_t number);
void Edit(browser::FormSetRecord& formSet, EFI_QUESTION_ID id, StringView text);

}  // namespace qyx::test
