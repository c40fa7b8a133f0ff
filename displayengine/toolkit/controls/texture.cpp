#include "displayengine/toolkit/controls/texture.h"

namespace qyx::canvas {

constinit const ClassRecord Texture::Class = CreateClassRecord<Texture>(u"Texture", Control::Class);

}  // namespace qyx::canvas
