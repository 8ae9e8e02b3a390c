// A windowed service's editor under Xvfb: its default layout's "Scenes" and "Gizmos"
// tabs are shown only with `left_panel_vis`.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/probe_command.hpp"
#include "support/service_script.hpp"
#include "tarven_render/service/start_inner.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace tarven_render::test {
namespace {

namespace af = app_framework;
using platform::desktop::DesktopRunner;

/// Whether each of the workspace's panes titled "Scenes" or "Gizmos" is shown, once the
/// workspace is built.
std::optional<std::map<std::string, bool>> left_panes_shown(bool left_panel_vis) {
  // The service's half moves into the runner; the request half stays here to send probes and, at
  // the end, to stop the runner.
  Channels channels = make_channels();
  options::AppOptions options;
  options.left_panel_vis = left_panel_vis;
  auto runner = DesktopRunner::start(service::start_inner, std::move(channels.service), options);
  std::optional<std::map<std::string, bool>> shown;
  const auto give_up = std::chrono::steady_clock::now() + kServiceLimit;
  // The deadline is checked only between probes, so a probe sent just before it can still wait its
  // own full limit.
  while (!shown && std::chrono::steady_clock::now() < give_up) {
    auto [request, answer] = probe_frame<std::optional<std::map<std::string, bool>>>(
        [](af::ecs::World& world) -> std::optional<std::map<std::string, bool>> {
          const auto& editor = world.resource<velkora_editor::editor::Editor>();
          // An empty answer means the workspace isn't built yet: `shown` stays empty and the loop
          // asks again on a later frame.
          if (!editor.gui || !editor.gui->workspace) return std::nullopt;
          const auto& tiles = editor.gui->workspace->tree.tiles;
          std::map<std::string, bool> panes;
          for (const auto& [id, _] : tiles)
            if (const auto* pane = tiles.get_pane(id); pane && (pane->title == "Scenes" || pane->title == "Gizmos"))
              panes[pane->title] = tiles.is_visible(id);
          return panes;
        });
    // A failed send means that no further probe can be answered, so the loop ends at once.
    if (!channels.requests.send(std::move(request))) break;
    // Two optionals are nested: the outer is empty on a timeout, the inner while the workspace is
    // missing.
    if (auto got = answer.recv_timeout(kServiceLimit)) shown = *got;
  }
  // Every way out of the loop comes through here, so the runner is stopped even without an answer.
  runner->stop(channels.requests);
  return shown;
}

TEST(ServiceLayoutWindow, ScenesAndGizmosAreShownOnlyWithTheLeftPanelSwitch) {
  // An empty result never equals a map, so a service that gave no answer fails the check too.
  EXPECT_EQ(left_panes_shown(false), (std::map<std::string, bool>{{"Scenes", false}, {"Gizmos", false}}));
  EXPECT_EQ(left_panes_shown(true), (std::map<std::string, bool>{{"Scenes", true}, {"Gizmos", true}}));
}

}  // namespace
}  // namespace tarven_render::test
