#pragma once

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::asset {

/// Gives the service an empty `IdAssetMap` and, unless a scene brought one, an empty
/// index of the materials sampling dynamic textures.
class RenderAssetPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarven_render::asset

TARVEN_TYPE_NAME(tarven_render::asset::RenderAssetPlugin, "tarven_render::asset::RenderAssetPlugin");
