#pragma once

// The components of a viewport instance's entity: its marker, its camera binding, its
// image scaling, its toolbar switch, and what the pane recorded in the last frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <variant>

#include "app_framework/asset/handle.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/reflect/reflect.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/tiles/rect.hpp"
#include "app_framework/window/window.hpp"
#include "tarven_utils/type_name.hpp"

namespace velkora_editor::viewport {

/// Tells viewport instances apart from every other view instance.
struct ViewportState {
  bool operator==(const ViewportState&) const = default;
  static constexpr auto fields() { return std::tuple<>(); }
};

/// Camera selection and its current resolved Entity for one Viewport.
struct ViewportCameraBinding {
  /// No Camera is selected.
  struct Unbound {
    bool operator==(const Unbound&) const = default;
  };
  /// A runtime Camera Entity selected directly.
  struct Direct {
    app_framework::ecs::Entity entity;
    bool operator==(const Direct&) const = default;
    static constexpr auto fields() { return std::make_tuple(app_framework::reflect::field("0", &Direct::entity)); }
  };
  /// The application Free Camera selected before its runtime Entity exists.
  struct Free {
    std::optional<app_framework::ecs::Entity> resolved;
    bool operator==(const Free&) const = default;
    static constexpr auto fields() {
      return std::make_tuple(app_framework::reflect::field("resolved", &Free::resolved));
    }
  };
  /// A model Camera selected before its runtime Entity exists: camera `camera_index` of
  /// scene `scene_index`, both counted from 0.
  struct Indexed {
    std::size_t scene_index = 0;
    std::size_t camera_index = 0;
    std::optional<app_framework::ecs::Entity> resolved;
    bool operator==(const Indexed&) const = default;
    static constexpr auto fields() {
      namespace reflect = app_framework::reflect;
      return std::make_tuple(reflect::field("scene_index", &Indexed::scene_index),
                             reflect::field("camera_index", &Indexed::camera_index),
                             reflect::field("resolved", &Indexed::resolved));
    }
  };

  std::variant<Unbound, Direct, Free, Indexed> value;

  /// The camera every reader uses: Direct's entity, Free's or Indexed's resolved one,
  /// none when unbound. Readers check that it is live.
  std::optional<app_framework::ecs::Entity> current_camera() const;

  bool operator==(const ViewportCameraBinding&) const = default;
  static constexpr auto variants() {
    namespace reflect = app_framework::reflect;
    return std::make_tuple(reflect::unit_variant<Unbound>("Unbound"), reflect::tuple_variant<Direct>("Direct"),
                           reflect::struct_variant<Free>("Free"), reflect::struct_variant<Indexed>("Indexed"));
  }
};

/// Image presentation scaling owned by one Viewport instance.
struct ViewportImageScale {
  /// Resize the image to the available Viewport area.
  bool fit_to_size = true;
  /// Preserve the source image's aspect ratio while resizing.
  bool keep_aspect_ratio = true;
  bool operator==(const ViewportImageScale&) const = default;
  static constexpr auto fields() {
    namespace reflect = app_framework::reflect;
    return std::make_tuple(reflect::field("fit_to_size", &ViewportImageScale::fit_to_size),
                           reflect::field("keep_aspect_ratio", &ViewportImageScale::keep_aspect_ratio));
  }
};

/// Per-Viewport visibility of its floating toolbar.
struct ViewportToolbarVisibility {
  bool visible = true;
  bool operator==(const ViewportToolbarVisibility&) const = default;
  static constexpr auto fields() {
    return std::make_tuple(app_framework::reflect::field("visible", &ViewportToolbarVisibility::visible));
  }
};

/// Where the pane lay in the last frame: the window it was drawn in and its rectangle
/// in logical points.
struct ViewportFrame {
  app_framework::ecs::Entity window;
  app_framework::tiles::Rect rect;
  /// A window camera is fitted to its aspect ratio inside the pane; the pane's drawing
  /// never changes it.
  bool lock_aspect_ratio = false;

  bool operator==(const ViewportFrame&) const = default;

  /// The rectangle in the window's physical pixels, the minimum corner rounded down and
  /// the maximum up, clipped to the window; none when empty.
  std::optional<app_framework::render::Viewport> logical_to_physical(
      const app_framework::window::WindowResolution& window) const;
};

/// What the viewport painted last: the GUI texture id and the image it names.
struct ViewportImagePresentation {
  std::uint64_t texture = 0;
  app_framework::asset::AssetId<app_framework::image::Image> image;
  bool operator==(const ViewportImagePresentation&) const = default;
};

}  // namespace velkora_editor::viewport

TARVEN_TYPE_NAME(velkora_editor::viewport::ViewportState, "velkora_editor::viewport::ViewportState");
TARVEN_TYPE_NAME(velkora_editor::viewport::ViewportCameraBinding, "velkora_editor::viewport::ViewportCameraBinding");
TARVEN_TYPE_NAME(velkora_editor::viewport::ViewportImageScale, "velkora_editor::viewport::ViewportImageScale");
TARVEN_TYPE_NAME(velkora_editor::viewport::ViewportToolbarVisibility,
                 "velkora_editor::viewport::ViewportToolbarVisibility");
