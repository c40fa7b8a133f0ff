#include "flashsmi/tool_interface/oem_services.h"

#include "include/setup_variable.h"
#include "library/ec/ec.h"

namespace qyx::tool_interface {
namespace {

constexpr uint8_t ApplicationAllowed = 0;
constexpr uint8_t ApplicationRefused = 2;

constexpr PrivateRomRow OemPrivateRows[] = {
    {0xFF4D2000, 0x1000},
    {0xFF4D1000, 0x800},
    {0xFF4D1800, 0x800},
    {0xFF4D0000, 0x1000},
};

constexpr PreserveRow BuiltInPreserveTable[] = {
    {{u"SetupChange", "1da748e5-3c39-43e6-b7ab-55bac71ac7d2"_guid}},
    {{u"SgxSetupVariable", "45b5acb9-0359-49be-adb1-49377bd607f7"_guid}},
    {{u"EPCSW", "d69a279b-58eb-45d1-a148-771bb9eb5251"_guid}},
    {{u"SystemSupervisorPw", "7f9102df-e999-4740-80a6-b2038512217b"_guid}},
    {{u"SystemUserPw", "8cf3cfd3-d8e2-4e30-83ff-b86f0c522a5e"_guid}},
    {UpdateProgressVariable},
    {{u"BackupSbbDigestSha256", "fa07a1ea-486d-4b5e-b94d-8e06e6fad9db"_guid}},
    {{u"MeCapDigest", "5060073d-88c3-421f-82f8-283f0d29ed90"_guid}},
    {SaSetupVariable},
    {MeSetupVariable},
    {CpuSetupVariable},
    {PchSetupVariable},
    {SetupVariable},
    {PlatformSetupVariable},
    {{u"TbtRetimer1Version", "567ce681-487d-42ff-b875-38c963e5bb4c"_guid}},
    {{u"TbtRetimer2Version", "125622a2-2aeb-4930-a5a4-e2b9955b6d9e"_guid}},
    {{u"VKPDESP", "871455d0-5576-4fb8-9865-af0824463b9e"_guid}},
    {{u"VKPDVC", "871455d1-5576-4fb8-9865-af0824463c9f"_guid}},
    {{AnyName, AnyVendor}, PreserveFlag::Delete},
};

}  // namespace

void OemServices::GetAcStatus(uint8_t& acPresent) { (void)OemSvcGetAcStatus(acPresent); }

void OemServices::GetBatteryLife(uint8_t& percentage) {
  percentage = EcGetBatteryPercentage().ValueOr(0);
}

uint8_t OemServices::CheckApplication() {
  if (Failed(VariableServices()))
    return ApplicationAllowed;
  std::array<uint8_t, SetupVariable.size> setup{};
  const bool allowed = Succeeded(ReadVariableInto(SetupVariable, setup)) &&
                       *SetupFields.flashToolCheck.In(setup) == 1;
  return allowed ? ApplicationAllowed : ApplicationRefused;
}

EFI_STATUS OemServices::AdjustRomMaps(ProtectRomMap&, size_t, PrivateRomMap& privateMap,
                                      size_t privateCount) {
  for (const PrivateRomRow& row : OemPrivateRows) {
    // The last row is kept for the end.
    if (privateCount + 1 < privateMap.size())
      privateMap[privateCount++] = row;
  }
  privateMap[privateCount] = PrivateRomRow::End();
  return EFI_MEDIA_CHANGED;
}

EFI_STATUS OemServices::GetPreserveTable(VariablePreserveTable& table) {
  table = BuiltInPreserveTable;
  return EFI_MEDIA_CHANGED;
}

}  // namespace qyx::tool_interface
