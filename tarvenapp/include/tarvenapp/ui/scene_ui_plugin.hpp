#pragma once

// The scenes panel's keyframe list, inserted empty unless the app has one.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::ui {

class SceneUiPlugin final : public app_framework::app::Plugin {
 public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::ui

TARVEN_TYPE_NAME(tarvenapp::ui::SceneUiPlugin, "tarvenapp::ui::SceneUiPlugin");
