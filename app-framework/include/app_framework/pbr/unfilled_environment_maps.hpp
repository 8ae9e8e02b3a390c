#pragma once

// Environment maps whose pixels a render pass is still to draw (render world). A map made
// without pixels, to be drawn on the GPU, holds whatever its memory held until then; a
// view lit by one is not ready: mesh_view_groups gives it no groups, so its meshes are
// skipped as waiting instead of drawn with that memory. The module that fills a map adds
// it when the map is made or asked for and removes it once drawn (in the Render set,
// before the cameras draw: a map drawn in a frame lights the views of that frame).

#include <algorithm>
#include <vector>

#include "app_framework/asset/handle.hpp"
#include "app_framework/image/image.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::pbr {

struct UnfilledEnvironmentMaps {
  std::vector<asset::AssetId<image::Image>> ids;

  bool contains(const asset::AssetId<image::Image>& id) const { return std::ranges::find(ids, id) != ids.end(); }
  void add(const asset::AssetId<image::Image>& id) {
    if (!contains(id)) ids.push_back(id);
  }
  void remove(const asset::AssetId<image::Image>& id) { std::erase(ids, id); }
};

}  // namespace app_framework::pbr

TARVEN_TYPE_NAME(app_framework::pbr::UnfilledEnvironmentMaps, "app_framework::pbr::UnfilledEnvironmentMaps");
