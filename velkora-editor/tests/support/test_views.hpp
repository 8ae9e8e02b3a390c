#pragma once

// View kinds for the tests: each counts its registrations and adds its Add Panel entry
// from on_register; `Recording` draws what its body function says.

#include <functional>

#include "app_framework/app/app.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/view/view.hpp"

namespace velkora_editor_test {

template <class Kind>
struct CountedView : velkora_editor::view::View {
  static inline int registrations = 0;
  void on_register(app_framework::app::App& app) const override {
    ++registrations;
    velkora_editor::add_panel::register_add_panel<Kind>(app, Kind::default_title, Kind::allow_multiple);
  }
  void draw(velkora_editor::view::ViewDrawContext&) const override {}
};

struct TestViewport final : CountedView<TestViewport> {
  static constexpr const char* identity = "builtin::viewport";
  static constexpr const char* default_title = "Viewport";
  static constexpr bool allow_multiple = true;
};

struct TestLog final : CountedView<TestLog> {
  static constexpr const char* identity = "builtin::log";
  static constexpr const char* default_title = "Log";
  static constexpr bool allow_multiple = false;
};

/// A default-drawn view whose body is `body`.
struct Recording final : CountedView<Recording> {
  static constexpr const char* identity = "tarven::scenes";
  static constexpr const char* default_title = "Scenes";
  static constexpr bool allow_multiple = false;
  static inline std::function<void(velkora_editor::view::ViewDrawContext&)> body;
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override {
    if (body) body(ctx);
  }
};

}  // namespace velkora_editor_test
