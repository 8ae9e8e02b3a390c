#pragma once

// The service's one pending launch, from its command's apply until the spawn reports.

#include <map>
#include <optional>
#include <string>

#include "tarven_render/asset/id.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_render/load_model/load_model_response.hpp"
#include "tarven_utils/channel/oneshot.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::load_model {

/// Dynamic-texture name → the client image made for it.
using TextureIds = std::map<std::string, asset::Id<asset::image::Image>>;

struct PendingLoad {
  TextureIds textures;
  tarven_utils::channel::OneshotSender<LoadModelResponse> reply;
};

/// Service resource. A newer load replaces the pending one, whose client then finds
/// its reply channel closed.
struct ModelsOnLoading {
  std::optional<PendingLoad> pending;
};

}  // namespace tarven_render::load_model

TARVEN_TYPE_NAME(tarven_render::load_model::ModelsOnLoading, "tarven_render::load_model::ModelsOnLoading");
