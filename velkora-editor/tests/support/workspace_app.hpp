#pragma once

// An app with the viewport, a single-instance log kind and a scenes kind registered, and
// helpers that declare their instances.

#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/reflect/app_type_registry.hpp"
#include "support/test_views.hpp"
#include "velkora_editor/view/view_registry.hpp"
#include "velkora_editor/viewport/viewport.hpp"
#include "velkora_editor/workspace/viewer_workspace.hpp"

namespace velkora_editor_test {

namespace ws = velkora_editor::workspace;

inline void register_workspace_kinds(app_framework::app::App& app) {
  app_framework::reflect::init_type_registry(app.world());
  velkora_editor::view::register_view<velkora_editor::viewport::Viewport>(app);
  velkora_editor::view::register_view<TestLog>(app);
  velkora_editor::view::register_view<Recording>(app);
}

template <class V>
ws::ViewerLayout declare() {
  return velkora_editor::view::new_view<V>();
}

inline ws::ViewerLayout declare_viewport() { return declare<velkora_editor::viewport::Viewport>(); }

/// A scenes view titled `title`.
inline ws::ViewerLayout titled(std::string title) {
  ws::ViewLeaf leaf = *declare<Recording>().leaf();
  leaf.title = std::move(title);
  return ws::ViewerLayout(std::move(leaf));
}

inline velkora_editor::view::ViewId id_of(const ws::ViewerLayout& layout) { return layout.leaf()->id; }

}  // namespace velkora_editor_test
