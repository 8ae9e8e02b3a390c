#pragma once

#include <map>
#include <string>

#include "tarven_render/asset/handle.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::load_model {

/// Client state: the client image standing for each dynamic texture of the launched
/// models, by texture name. Names of an earlier model stay until a launch reuses them.
struct TextureNameHandles {
  std::map<std::string, asset::Handle<asset::image::Image>, std::less<>> handles;
};

}  // namespace tarven_render::load_model

TARVEN_TYPE_NAME(tarven_render::load_model::TextureNameHandles, "tarven_render::load_model::TextureNameHandles");
