// UpdateServicesDxe: what the platform does for firmware updates.
#include "board/backend/shared_devices.h"
#include "board/update/delivery_request.h"
#include "board/update/host_router_services.h"
#include "board/update/image_verification.h"
#include "board/update/resource_table.h"

EFI_STATUS qyx::ImageMain() {
  TRY(StartOnce<board::DeliveryRequest>());
  TRY(StartOnce<board::ResourceTable>());
  TRY(StartOnce<board::HostRouterServices>(board::SharedDevices().hostRouter));
  return StartOnce<board::ImageVerification>();
}
