#pragma once

// Highlighting of meshes with a material of type T (pbr::MeshMaterial3d<T>), on the
// selection state of scene_selection and the picking facility's interaction states:
//
//   Startup      the plug-in's function makes GlobalSelectionHighlight<T> from the
//                store of T
//   PreUpdate, PickingLast, chained, while SelectionHighlightPluginSettings::should_run:
//                get_initial_highlight_asset, update_highlight_assets, update_selection
//
// Handles are cloned, so strong ones keep their materials alive; a replaced material's
// handle is dropped.

#include <functional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/picking/picking_plugin.hpp"
#include "render_toolkit/selection_highlight/highlight_systems.hpp"
#include "render_toolkit/selection_highlight/selection_highlight.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::selection_highlight {

template <class T>
class SelectionHighlightPlugin final : public app_framework::app::Plugin {
public:
  using MakeHighlight = std::function<GlobalSelectionHighlight<T>(app_framework::asset::Assets<T>&)>;

  explicit SelectionHighlightPlugin(MakeHighlight make) : make_highlight(std::move(make)) {}

  /// Makes the global highlight set from the material store.
  MakeHighlight make_highlight;

  void build(app_framework::app::App& app) override {
    namespace af = app_framework;
    app.init_resource<SelectionHighlightPluginSettings>();  // when absent
    const auto name = [](std::string_view system) {
      return fmt::format("render_toolkit::selection_highlight::{}<{}>", system, tarven_utils::type_name<T>());
    };
    app.add_systems(af::app::Startup,
                    af::app::system(name("make_global_selection_highlight"),
                                    [make = make_highlight](af::app::ResMut<af::asset::Assets<T>> materials,
                                                            af::ecs::Commands commands) {
                                      commands.insert_resource(make(*materials));
                                    }));
    const auto should_run = [] {
      return af::app::condition("should_run", &SelectionHighlightPluginSettings::should_run);
    };
    app.add_systems(af::app::PreUpdate,
                    af::app::chain(af::app::system(name("get_initial_highlight_asset"), &get_initial_highlight_asset<T>)
                                       .in_set(af::picking::PickingLast)
                                       .run_if(should_run()),
                                   af::app::system(name("update_highlight_assets"), &update_highlight_assets<T>)
                                       .in_set(af::picking::PickingLast)
                                       .run_if(should_run()),
                                   af::app::system(name("update_selection"), &update_selection<T>)
                                       .in_set(af::picking::PickingLast)
                                       .run_if(should_run())));
  }
};

/// Highlighting of the standard material: no hovered or pressed material, selected in
/// green, with the mesh-picking backend.
class DefaultSelectionHighlightPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

/// The default set: `selected` is a new default standard material of linear base colour
/// (0.2, 0.9, 0.3, 1), added to `materials`; no `hovered` or `pressed`.
GlobalSelectionHighlight<app_framework::pbr::StandardMaterial> default_selection_highlight(
    app_framework::asset::Assets<app_framework::pbr::StandardMaterial>& materials);

}  // namespace render_toolkit::selection_highlight

template <class T>
struct tarven_utils::TypeName<render_toolkit::selection_highlight::SelectionHighlightPlugin<T>>
    : tarven_utils::GenericTypeName<"render_toolkit::selection_highlight::SelectionHighlightPlugin", T> {};
TARVEN_TYPE_NAME(render_toolkit::selection_highlight::DefaultSelectionHighlightPlugin,
                 "render_toolkit::selection_highlight::DefaultSelectionHighlightPlugin");
