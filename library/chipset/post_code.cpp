#include "library/chipset/post_code.h"

#include "library/waypoint/waypoint.h"
#include "platform/hardware/io.h"

namespace qyx {
namespace {

struct PostCodeLibrary {
  EFI_STATUS Start() const { return settings.viaWaypoint ? WaypointLibConstructor() : EFI_SUCCESS; }

  PostCodeSettings settings;
};

bool IsHandledByWaypoint(uint32_t code) {
  PostCodeWaypointData data{.code = code};
  return Succeeded(WaypointTrigger(PostCodeWaypoint, data.header)) &&
         data.header.status == WaypointStatus::SkipDefault;
}

}  // namespace

EFI_STATUS PostCodeLibConstructor(const PostCodeSettings& settings) {
  return StartOnce<PostCodeLibrary>(settings);
}

bool IsPostCodeEnabled() { return ImageState<PostCodeLibrary>().settings.enabled; }

uint32_t PostCode(uint32_t code) {
  const PostCodeSettings& settings = ImageState<PostCodeLibrary>().settings;
  if (!settings.viaWaypoint || !IsHandledByWaypoint(code))
    Port16{settings.port}.Write(static_cast<uint16_t>(code));
  return code;
}

}  // namespace qyx
