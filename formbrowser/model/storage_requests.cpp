// The configuration requests by which forms and form sets say what they use of a storage.
#include "formbrowser/model/lookup.h"
#include "formbrowser/model/storage_record.h"

namespace qyx::browser {
namespace {

EFI_STATUS AppendElement(ConfigRequestRecord& request, const ConfigElement& element) {
  TRY(element.AppendTo(request.configRequest));
  ++request.elementCount;
  return EFI_SUCCESS;
}

Result<ConfigRequestRecord*> FindOrAddRequest(FormRecord& form, BrowserStorage& storage) {
  auto* request = std::ranges::find(form.configRequests, &storage, &ConfigRequestRecord::storage);
  if (request != form.configRequests.end())
    return request;
  TRY(form.configRequests.Append({&storage, TRY(StartRequest(storage))}));
  return &form.configRequests.back();
}

}  // namespace

Result<String> StartRequest(const BrowserStorage& storage) {
  String request;
  TRY(request.Reserve(2 * storage.configHdr.size() + 1));
  TRY(request.Append(storage.configHdr));
  return request;
}

ConfigElement QuestionElement(const StatementRecord& question) {
  if (question.storage->IsBlock())
    return {.offset = question.varStoreInfo, .width = question.storageWidth};
  return {.name = question.variableName};
}

bool OccupiesStorage(const StatementRecord& question) {
  const BrowserStorage* storage = question.storage;
  if (!storage || question.storageWidth == 0)
    return false;
  return storage->IsBlock() ? FitsIn(question.varStoreInfo, question.storageWidth, storage->size)
                            : !question.variableName.empty();
}

EFI_STATUS AppendQuestionRequest(FormSetRecord& formSet, StatementRecord& question,
                                 FormRecord* form) {
  if (!question.HasEditCopy())
    return EFI_SUCCESS;

  // One element outside the storage would make routing refuse all the others too.
  if (!OccupiesStorage(question) || (question.IsPassword() && question.HasCallback()))
    return EFI_SUCCESS;

  FormSetStorage* reference = FindStorageReference(formSet, question.varStoreId);
  if (!reference)
    return EFI_NOT_FOUND;
  const ConfigElement element = QuestionElement(question);
  TRY(AppendElement(*reference, element));
  return form ? AppendElement(*TRY(FindOrAddRequest(*form, *question.storage)), element)
              : EFI_SUCCESS;
}

EFI_STATUS MergeStorageRequest(BrowserStorage& storage, StringView request) {
  // A form set that is loaded again asks for what it asked for first, which then begins the
  // storage's request. Only a beginning that ends where one of the storage's fields ends adds
  // nothing: "&OFFSET=1&WIDTH=2" begins "&OFFSET=1&WIDTH=20" but asks for other bytes.
  const StringView held = storage.configRequest;
  if (!held.empty() && held.starts_with(request) &&
      (held.size() == request.size() || held[request.size()] == u'&'))
    return EFI_SUCCESS;
  ElementSet known = TRY(ElementSet::Of(storage.ElementsOf(storage.configRequest)));
  String merged =
      TRY((storage.configRequest.empty() ? storage.configHdr : storage.configRequest).Clone());
  auto reader = storage.ElementsOf(request);
  while (const auto element = reader.Next()) {
    if (TRY(known.Add(*element)))
      TRY(element->AppendTo(merged));
  }
  storage.configRequest = std::move(merged);
  return EFI_SUCCESS;
}

EFI_STATUS RemoveStorageRequest(BrowserStorage& storage, StringView request) {
  const ElementSet removed = TRY(ElementSet::Of(storage.ElementsOf(request)));
  String remaining = TRY(storage.configHdr.Clone());
  auto reader = storage.ElementsOf(storage.configRequest);
  while (const auto element = reader.Next()) {
    if (!removed.Find(*element))
      TRY(element->AppendTo(remaining));
  }
  storage.configRequest = remaining == storage.configHdr ? String{} : std::move(remaining);
  return EFI_SUCCESS;
}

}  // namespace qyx::browser
