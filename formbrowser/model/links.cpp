#include "formbrowser/model/links.h"

#include "formbrowser/browser.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/lookup.h"
#include "platform/runtime/pcd.h"

namespace qyx::browser {
namespace {

// A form set of the HII database.
struct Candidate {
  EFI_HII_HANDLE handle;
  PackagedFormSet formSet;
};

using Candidates = Vector<const Candidate*>;

// Every form set of the HII database, exported once for all the searches of a link group.
class Catalog {
 public:
  EFI_STATUS Load() {
    for (EFI_HII_HANDLE handle : TRY(ListHiiHandles(EFI_HII_PACKAGE_FORMS))) {
      TRY(packageLists_.Append(ExportHiiPackageList(handle).ValueOr({})));
      FormSetFinder finder{packageLists_.back()};
      while (const auto formSet = finder.Next())
        TRY(formSets_.Append({handle, *formSet}));
    }
    return EFI_SUCCESS;
  }

  Result<Candidates> FindFormSetsByGuid(const EFI_GUID& guid) const {
    return FirstOfEachHandle([&](const PackagedFormSet& formSet) { return formSet.guid == guid; });
  }

  // The first form set of a handle that has the class decides for the handle: when that is the
  // class itself, the handle gives nothing.
  Result<Candidates> FindFormSetsByClassGuid(const EFI_GUID& guid) const {
    auto found = TRY(
        FirstOfEachHandle([&](const PackagedFormSet& formSet) { return formSet.HasClass(guid); }));
    found.RemoveIf([&](const Candidate* candidate) { return candidate->formSet.guid == guid; });
    return found;
  }

  Result<Candidates> FindByGuidOrClass(const EFI_GUID& guid) const {
    auto found = TRY(FindFormSetsByGuid(guid));
    return found.empty() ? FindFormSetsByClassGuid(guid) : std::move(found);
  }

 private:
  Result<Candidates> FirstOfEachHandle(auto matches) const {
    Candidates found;
    for (const Candidate& candidate : formSets_) {
      if (matches(candidate.formSet) && (found.empty() || found.back()->handle != candidate.handle))
        TRY(found.Append(&candidate));
    }
    return found;
  }

  Vector<Bytes> packageLists_;
  Vector<Candidate> formSets_;
};

// A group without includes takes the GUIDs in the PCD token space that has the form set's GUID, and
// that GUID itself.
Result<Vector<EFI_GUID>> DefaultIncludes(const EFI_GUID& formSetGuid) {
  Vector<EFI_GUID> guids;
  uint32_t token = 0;
  while ((token = NextPcdToken(formSetGuid, token).ValueOr(0)) != 0) {
    const ByteSpan value = GetPcd(Pcd<ByteSpan>{formSetGuid, token}).ValueOr({});
    if (const auto guid = ReadAt<EFI_GUID>(value))
      TRY(guids.Append(*guid));
  }
  TRY(guids.Append(formSetGuid));
  return guids;
}

Result<Candidates> FindLinkTargets(const Catalog& catalog, const LinkRequest& request,
                                   const EFI_GUID& ownGuid) {
  Candidates excluded;
  for (const EFI_GUID& guid : request.excludes)
    TRY(excluded.AppendAll(TRY(catalog.FindByGuidOrClass(guid))));
  auto isExcluded = [&](const Candidate& candidate) {
    return std::ranges::any_of(excluded, [&](const Candidate* other) {
      return other->handle == candidate.handle || other->formSet.guid == candidate.formSet.guid;
    });
  };

  Candidates targets;
  const auto includes =
      TRY(request.includes.empty() ? DefaultIncludes(ownGuid) : request.includes.Clone());
  for (const EFI_GUID& guid : includes) {
    const Candidates found = TRY(guid == ownGuid ? catalog.FindFormSetsByClassGuid(guid)
                                                 : catalog.FindByGuidOrClass(guid));
    for (const Candidate* candidate : found) {
      if (!isExcluded(*candidate))
        TRY(targets.Append(candidate));
    }
  }
  return targets;
}

// A text that is missing gives string id 0.
TempString AddString(const Result<String>& text, EFI_HII_HANDLE handle) {
  return text ? NewTempString(*text, handle).ValueOr({}) : TempString{};
}

EFI_STATUS CreateLinkStatement(const Candidate& target, FormSetRecord& formSet, FormRecord& form) {
  auto link = TRY(Make<FormSetLink>());
  link->prompt = AddString(GetHiiString(target.handle, target.formSet.title), formSet.hiiHandle);
  link->help = AddString(GetHiiString(target.handle, target.formSet.help), formSet.hiiHandle);
  link->devicePath = AddString(HiiHandleDevicePathText(target.handle), formSet.hiiHandle);

  EFI_IFR_REF4& op = link->opCode;
  op.Header = {.OpCode = EFI_IFR_REF_OP, .Length = sizeof op};
  op.Question.Header = {link->prompt.Id(), link->help.Id()};
  op.FormId = target.formSet.FirstFormId().value_or(0);
  op.FormSetId = target.formSet.guid;
  op.DevicePath = link->devicePath.Id();

  auto statement = TRY(AllocStatement(formSet));
  statement->operand = EFI_IFR_REF_OP;
  statement->opCode = &op.Header;
  statement->prompt = link->prompt.Id();
  statement->help = link->help.Id();
  statement->hiiValue.type = EFI_IFR_TYPE_REF;
  statement->hiiValue.value.ref = {0, op.FormId, op.FormSetId, op.DevicePath};
  statement->storageWidth = sizeof(EFI_HII_REF);

  // The statement points into the link, so there has to be room for the link first.
  TRY(formSet.links.Reserve(formSet.links.size() + 1));
  link->statement = TRY(InsertStatement(form, std::move(statement)));
  return formSet.links.Append(std::move(link));
}

}  // namespace

EFI_STATUS CreateFormSetLinks(const LinkRequest& request, FormSetRecord& formSet,
                              FormRecord* form) {
  if (!form && formSet.forms.empty())
    return EFI_INVALID_PARAMETER;
  Catalog catalog;
  TRY(catalog.Load());
  const Candidates targets = TRY(FindLinkTargets(catalog, request, formSet.guid));
  auto hasNoForm = [](const Candidate* target) { return !target->formSet.FirstFormId(); };
  if (targets.empty() || std::ranges::any_of(targets, hasNoForm))
    return EFI_NOT_FOUND;

  for (const Candidate* target : targets) {
    if (!Browser().run.handles.Contains(target->handle)) {
      TRY(Browser().run.pendingHandles.Append(target->handle));
      TRY(RegisterPageHandle(target->handle));
    }
    // The other links are still worth having.
    (void)CreateLinkStatement(*target, formSet, form ? *form : *formSet.forms.front());
  }
  return EFI_SUCCESS;
}

EFI_STATUS AssignLinkQuestionIds(FormSetRecord& formSet) {
  if (formSet.links.empty())
    return EFI_SUCCESS;
  auto ids = TRY(QuestionIdAllocator::For(formSet));
  for (const auto& link : formSet.links)
    link->statement->questionId = link->opCode.Question.QuestionId = ids.Take();
  formSet.questionIndex.stale = true;
  return EFI_SUCCESS;
}

EFI_STATUS RegisterPageHandle(EFI_HII_HANDLE handle) {
  auto& handles = Browser().run.handles;
  return handles.Contains(handle) ? EFI_SUCCESS : handles.Append(handle);
}

EFI_STATUS UnregisterPageHandle(EFI_HII_HANDLE handle) {
  BrowserPrivateData& browser = Browser();
  if (!browser.run.handles.Contains(handle))
    return EFI_NOT_FOUND;
  // Taking out any but the last would change the page ids of those behind it.
  const size_t last = browser.run.handles.size() - 1;
  if (browser.run.handles[last] != handle || last < browser.run.givenHandleCount ||
      last == browser.run.currentHandleIndex)
    return EFI_ABORTED;

  auto hasHandle = [handle](const FormSetRecord* formSet) { return formSet->hiiHandle == handle; };
  auto isOfHandle = [last](const PageRecord& page) {
    return HandleIndexOfPage(page.pageId) == last;
  };
  if (std::ranges::any_of(browser.run.loadedFormSets, hasHandle) ||
      std::ranges::any_of(browser.run.activeFormSets, hasHandle) ||
      std::ranges::any_of(browser.run.pages, isOfHandle))
    return EFI_ABORTED;
  browser.run.handles.Truncate(last);
  return EFI_SUCCESS;
}

}  // namespace qyx::browser
