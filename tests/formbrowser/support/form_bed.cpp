/*
 * Plays the drivers that own forms, and starts the browser that shows them. A `FormDriver`
 * collects strings through `Id`, hands them over with its forms in `Publish`, and then serves the
 * browser's requests: `Extract` turns its storage into configuration text, `Route` writes such
 * text back, and `Answer` records callbacks. Storage is either the byte `block` or the `named`
 * values, and the presence of an OFFSET element in the text decides which is meant. `Load`
 * publishes and loads a form set, after which `Edit` changes its questions the way a user would.
 */
#include "tests/formbrowser/support/form_bed.h"

#include "formbrowser/model/lookup.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/registry.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/print.h"
#include "platform/runtime/thunk.h"

namespace qyx::test {
namespace {

using namespace browser;

void Require(EFI_STATUS status, const char* what) {
  if (Failed(status))
    Hang(std::string{what} + ": " + std::string{StatusName(status)});
}

// The header ends at the first & after PATH=: "GUID=1&NAME=2&PATH=3&OFFSET=0" gives
// "GUID=1&NAME=2&PATH=3". Without a later & the whole text is the header.
StringView HeaderOf(StringView configuration) {
  return configuration.substr(0, configuration.find(u'&', configuration.find(u"PATH=")));
}

// Appends the elements of the routing's answer for the block, which repeats the request's header
// of `headerSize` characters first.
EFI_STATUS AppendElementsOfBlock(const char16_t* request, size_t headerSize, const Blob& block,
                                 std::u16string& elements) {
  const auto* routing = Browser().configRouting;
  char16_t* response = nullptr;
  const char16_t* progress = nullptr;
  TRY(routing->BlockToConfig(routing, request, block.data(), block.size(), &response, &progress));
  // Takes ownership of the buffer that the routing allocated, so it is freed on return.
  const SecretString text = String::Adopt(response);
  elements.append(text.View().substr(headerSize));
  return EFI_SUCCESS;
}

// Expects the new value in `question.hiiValue` already. The comparison's result is dropped, as the
// call is made for the changed flag that it brings up to date.
void Store(FormSetRecord& formSet, StatementRecord& question) {
  Require(SetQuestionValue(formSet, *question.form, question, ValueSource::EditCopy), "editing");
  IsQuestionValueChanged(formSet, *question.form, question, ValueSource::StorageCopy);
}

}  // namespace

FormDriver::FormDriver()
    : EFI_HII_CONFIG_ACCESS_PROTOCOL{Thunk<&FormDriver::Extract>, Thunk<&FormDriver::Route>,
                                     Thunk<&FormDriver::Answer>},
      driverHandle(NewFormDriver(this)) {}

// The same text gets the same id every time. Nothing is ever removed from `strings_`, so the size
// gives the next free id: the first text gets 2, the second 3.
EFI_STRING_ID FormDriver::Id(const std::u16string& text) {
  for (const auto& [id, known] : strings_) {
    if (known == text)
      return id;
  }
  // Id 1 is the name of the language.
  const auto id = static_cast<EFI_STRING_ID>(strings_.size() + 2);
  strings_[id] = text;
  return id;
}

void FormDriver::Publish(const forms::ifr::Ifr& formSets) {
  const forms::Fragment package = forms::ifr::Package(formSets);
  Require(package.Status(), "building the forms");
  Publish(*package.View());
}

void FormDriver::Publish(ByteSpan package) {
  // Only the forms are replaced here. The string package goes in with the first call below, so a
  // text needs its id before then.
  if (hiiHandle)
    return Require(UpdateHiiPackages(hiiHandle, {package}), "replacing the forms");
  hiiHandle = *AddHiiPackages(TestGuid(0), driverHandle, {package, StringPackage(strings_)});
}

// The answer starts with the request's header, followed by `fixedResponse`, the block's elements
// or the named values. A failing `extractStatus` returns before `results` is written.
EFI_STATUS FormDriver::Extract(const char16_t* request, const char16_t**, char16_t** results) {
  TRY(extractStatus);
  const StringView whole = ViewOf(request);
  const StringView header = HeaderOf(whole);
  std::u16string response;
  response.reserve(header.size() + (fixedResponse ? fixedResponse->size() : 0));
  response.append(header);
  if (fixedResponse) {
    response += *fixedResponse;
  } else if (whole.contains(u"&OFFSET=")) {
    TRY(AppendElementsOfBlock(request, header.size(), block, response));
    // Each alternative repeats the header, then its default id, then its own elements. With header
    // H and id 1 the answer reads
    // H&OFFSET=0&WIDTH=1&VALUE=05&H&ALTCFG=0001&OFFSET=0&WIDTH=1&VALUE=07.
    for (const auto& [id, alternative] : alternativeBlocks) {
      response += TRY(Format(u"&%s&ALTCFG=%04x", header, id)).View();
      TRY(AppendElementsOfBlock(request, header.size(), alternative, response));
    }
  } else {
    ConfigElementReader names{whole, ElementKind::Named};
    while (const auto element = names.Next()) {
      const std::u16string name{element->name};
      // Looking up an unknown name adds it with an empty value. If only A is set, to 05, a request
      // for A and B is answered with &A=05&B=.
      response.append(u"&").append(name).append(u"=").append(named[name]);
    }
  }
  *results = TRY(String::From(response)).Release();
  return EFI_SUCCESS;
}

EFI_STATUS FormDriver::Route(const char16_t* configuration, const char16_t** progress) {
  TRY(routeStatus);
  if (StringView{configuration}.contains(u"&OFFSET=")) {
    const auto* routing = Browser().configRouting;
    // The block's size is the limit for the write and never grows here, so a test has to size
    // `block` for its storage beforehand.
    size_t size = block.size();
    return routing->ConfigToBlock(routing, configuration, block.data(), &size, progress);
  }
  ConfigElementReader values{configuration, ElementKind::Named};
  // Names that the text leaves out keep their values, and an element without a value stores an
  // empty one.
  while (const auto element = values.Next())
    named[std::u16string{element->name}] = element->value.value_or(u"");
  return EFI_SUCCESS;
}

EFI_STATUS FormDriver::Answer(EFI_BROWSER_ACTION action, EFI_QUESTION_ID questionId, uint8_t,
                              EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request) {
  const Call call{action, questionId};
  // The call is recorded and `actionRequest` is copied out before the hook runs. So `onCall` finds
  // its own call last in `calls`, and an `actionRequest` that it sets takes effect from the next
  // call.
  calls.push_back(call);
  *request = actionRequest;
  return onCall ? onCall(call, *value) : EFI_UNSUPPORTED;
}

FormBed::FormBed(const BrowserSettings& settings) {
  // The members are built by now, so the fake HII and the first driver exist before the browser
  // starts.
  Require(bed.LoadDxe([&] { return InitializeFormBrowser(settings); }), "starting the browser");
}

FormSetRecord& FormBed::Load(FormDriver& owner, const forms::ifr::Ifr& formSet) {
  // Must come first, since it gives the owner the `hiiHandle` that the load uses.
  owner.Publish(formSet);
  const auto loaded = LoadFormSet(owner.hiiHandle, EFI_GUID{});
  Require(loaded.Status(), "loading the form set");
  return **loaded;
}

StatementRecord& QuestionOf(FormSetRecord& formSet, EFI_QUESTION_ID id) {
  StatementRecord* question = FindQuestion(formSet, nullptr, id);
  if (!question)
    Hang("the form set has no question " + std::to_string(id));
  return *question;
}

void Edit(FormSetRecord& formSet, EFI_QUESTION_ID id, uint64_t number) {
  StatementRecord& question = QuestionOf(formSet, id);
  // Sets all 64 bits of the value, whatever the question's width.
  question.hiiValue.value.u64 = number;
  Store(formSet, question);
}

void Edit(FormSetRecord& formSet, EFI_QUESTION_ID id, StringView text) {
  StatementRecord& question = QuestionOf(formSet, id);
  Require(SetQuestionText(question, text), "setting the text");
  Store(formSet, question);
}

}  // namespace qyx::test
