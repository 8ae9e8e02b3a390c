#pragma once

// The Gaussian-splat plug-in: the GaussianCloud asset type with its PLY loader.

#include "app_framework/app/app.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::gsplat {

class GaussianSplatPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

}  // namespace app_framework::gsplat

TARVEN_TYPE_NAME(app_framework::gsplat::GaussianSplatPlugin, "app_framework::gsplat::GaussianSplatPlugin");
