#include "tarven_viewer/viewer/setup_viewer.hpp"

#include <filesystem>
#include <vector>

#include "log_target.hpp"
#include "tarven_log/log.hpp"

namespace tarven_viewer::viewer {

namespace profiler = render_toolkit::ui::profiler;

profiler::ProfilerConfig viewer_profiler_config() {
  auto group = [](const char* name, std::set<std::string, std::less<>> metrics, bool e_notation) {
    return profiler::GroupConfig{name, std::move(metrics), 2, e_notation, false};
  };
  profiler::ProfilerConfig config;
  config.groups = {group("Perf", {"sim_step"}, false), group("Coverage", {"residual_e", "residual_n"}, true),
                   group("Iterations", {"iter"}, false),
                   group("Profiler3", {"broad_phase", "collision_detector"}, false)};
  return config;
}

void setup_viewer(app_framework::app::ResMut<velkora_editor::panels::FileExplorer> explorer,
                  app_framework::ecs::Commands commands) {
  velkora_editor::panels::FileExplorer& files = *explorer;
  files.root = std::filesystem::absolute("./assets").lexically_normal();
  // The filters before the rebuild: a tree lists its entries through the filters it
  // has when listed, so the top level would otherwise show every file.
  for (const char* extension : {"xml", "urdf", "json"}) files.add_extension_filter(extension);
  if (auto refreshed = files.refresh(); !refreshed) {
    // Nothing to list: an empty tree, so that the panel does not retry every frame.
    TARVEN_LOG_DEBUG(kTarget, "No model files under {}: {}", files.root.string(), refreshed.error().message());
    files.tree = velkora_editor::panels::FileTree{files.root, std::vector<velkora_editor::panels::FileTree>{}};
    files.needs_refresh = false;
  }
  commands.insert_resource(viewer_profiler_config());
}

}  // namespace tarven_viewer::viewer
