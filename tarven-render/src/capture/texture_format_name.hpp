#pragma once

#include "app_framework/render/texture_descriptor.hpp"

namespace tarven_render::capture {

/// The format's enumerator name, as error texts show it.
const char* texture_format_name(app_framework::render::TextureFormat format);

}  // namespace tarven_render::capture
