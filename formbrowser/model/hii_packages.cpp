#include "formbrowser/model/hii_packages.h"

#include "formbrowser/browser.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"

namespace qyx::browser {

bool HiiHandleExists(EFI_HII_HANDLE handle) { return Succeeded(GetHiiDriverHandle(handle)); }

Result<Bytes> ExportHiiPackageList(EFI_HII_HANDLE handle) {
  const HeldLock held{Browser().exportLock};
  return ExportHiiPackages(handle);
}

bool PackagedFormSet::HasClass(const EFI_GUID& classGuid) const {
  return std::ranges::find(classGuids, classGuid) != classGuids.end();
}

std::optional<EFI_FORM_ID> PackagedFormSet::FirstFormId() const {
  IfrReader reader{ifr};
  while (const auto opcode = reader.Next()) {
    if (opcode->Code() == EFI_IFR_FORM_OP && opcode->Holds<EFI_IFR_FORM>())
      return opcode->As<EFI_IFR_FORM>()->FormId;
  }
  return std::nullopt;
}

FormSetFinder::FormSetFinder(ByteSpan packageList)
    : packages_(SplitHiiPackages(packageList).ValueOr({})) {}

std::optional<PackagedFormSet> FormSetFinder::Next() {
  while (true) {
    const ByteSpan ifr = opcodes_.Rest();
    if (const auto opcode = opcodes_.Next()) {
      if (opcode->Code() != EFI_IFR_FORM_SET_OP)
        continue;
      if (const auto formSet = ReadFormSetOpcode(*opcode, ifr))
        return *formSet;
    } else if (nextPackage_ == packages_.size()) {
      return std::nullopt;
    } else if (const HiiPackage& package = packages_[nextPackage_++];
               package.type == EFI_HII_PACKAGE_FORMS) {
      opcodes_ = IfrReader{package.Body()};
    }
  }
}

Result<PackagedFormSet> ReadFormSetOpcode(const IfrOpcode& opcode, ByteSpan ifr) {
  constexpr uint8_t ClassCountMask = 0x03;
  // Form sets from before UEFI 2.2 end in front of the flags.
  const auto op = TRY(opcode.As<EFI_IFR_FORM_SET>(offsetof(EFI_IFR_FORM_SET, Flags)));
  const ByteSpan classes = opcode.From(sizeof op);
  const size_t classCount =
      std::min<size_t>(op.Flags & ClassCountMask, classes.size() / sizeof(EFI_GUID));
  return PackagedFormSet{
      .guid = op.Guid,
      .title = op.FormSetTitle,
      .help = op.Help,
      .classGuids = {reinterpret_cast<const EFI_GUID*>(classes.data()), classCount},
      .ifr = ifr,
  };
}

bool HiiHandleHasFormSet(EFI_HII_HANDLE handle, const EFI_GUID& formSetGuid) {
  const Bytes packageList = ExportHiiPackageList(handle).ValueOr({});
  FormSetFinder finder{packageList};
  while (const auto formSet = finder.Next()) {
    if (formSet->guid == formSetGuid)
      return true;
  }
  return false;
}

EFI_HII_HANDLE FormSetGuidToHiiHandle(const EFI_GUID& formSetGuid) {
  for (EFI_HII_HANDLE handle : ListHiiHandles(EFI_HII_PACKAGE_FORMS).ValueOr({})) {
    if (HiiHandleHasFormSet(handle, formSetGuid))
      return handle;
  }
  return nullptr;
}

EFI_HII_HANDLE FindFormSetPackageHandle(const EFI_GUID& formSetGuid) {
  const auto beginsWithFormSet = [&formSetGuid](const HiiPackage& package) {
    if (package.type != EFI_HII_PACKAGE_FORMS)
      return false;
    IfrReader opcodes{package.Body()};
    while (const auto opcode = opcodes.Next()) {
      if (opcode->Code() == EFI_IFR_FORM_SET_OP) {
        const auto formSet = ReadFormSetOpcode(*opcode, {});
        return formSet && formSet->guid == formSetGuid;
      }
    }
    return false;
  };
  for (EFI_HII_HANDLE handle : ListHiiHandles(EFI_HII_PACKAGE_FORMS).ValueOr({})) {
    const Bytes packageList = ExportHiiPackageList(handle).ValueOr({});
    if (std::ranges::any_of(SplitHiiPackages(packageList).ValueOr({}), beginsWithFormSet))
      return handle;
  }
  return nullptr;
}

Result<String> HiiHandleDevicePathText(EFI_HII_HANDLE handle) {
  const DevicePathView path = TRY(DevicePathView::OfHandle(TRY(GetHiiDriverHandle(handle))));
  const auto* converter = TRY(LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>());
  char16_t* text = converter->ConvertDevicePathToText(path.Raw(), /*DisplayOnly=*/false,
                                                      /*AllowShortcuts=*/true);
  if (!text)
    return EFI_OUT_OF_RESOURCES;
  return String::Adopt(text);
}

EFI_STATUS CopyHiiString(EFI_HII_HANDLE source, EFI_STRING_ID sourceId, EFI_HII_HANDLE target,
                         EFI_STRING_ID& targetId) {
  const auto codes = ReadVariable({u"PlatformLangCodes", EFI_GLOBAL_VARIABLE});
  if (!codes)
    return EFI_NOT_FOUND;
  const auto languages =
      TRY(SplitLanguages(ViewOf(reinterpret_cast<const char*>(codes->data()), codes->size())));
  for (const AsciiView language : languages) {
    if (const auto text = GetHiiString(source, sourceId, language))
      targetId = SetHiiString(target, targetId, text->CString(), language).ValueOr(targetId);
  }
  return EFI_SUCCESS;
}

EFI_STATUS CopyHiiImage(EFI_HII_HANDLE source, EFI_IMAGE_ID sourceId, EFI_HII_HANDLE target,
                        EFI_IMAGE_ID& targetId) {
  const auto* images = TRY(LocateProtocol<EFI_HII_IMAGE_PROTOCOL>());
  const HiiImage image = TRY(GetHiiImage(source, sourceId));
  return targetId != 0 ? images->SetImage(images, target, targetId, &image)
                       : images->NewImage(images, target, &targetId, &image);
}

EFI_IMAGE_INPUT* LoadPoolImage(EFI_HII_HANDLE handle, EFI_IMAGE_ID id) {
  if (id == 0)
    return nullptr;
  auto image = GetHiiImage(handle, id);
  if (!image)
    return nullptr;
  auto record = Make<EFI_IMAGE_INPUT>();
  if (!record)
    return nullptr;
  **record = image->Release();
  return record->release();
}

void FreePoolImage(EFI_IMAGE_INPUT*& image) {
  if (image)
    FreePool(image->Bitmap);
  FreePool(std::exchange(image, nullptr));
}

}  // namespace qyx::browser
