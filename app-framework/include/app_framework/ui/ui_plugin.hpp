#pragma once

// The UI plug-in: lays out every UI tree in PostUpdate (the UiLayout set) in the box of
// its target — the image or the window the camera its root names draws into, else the
// primary window.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::ui {

inline constexpr const char* UiLayout = "UiLayout";

class UiPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

}  // namespace app_framework::ui

TARVEN_TYPE_NAME(app_framework::ui::UiPlugin, "app_framework::ui::UiPlugin");
