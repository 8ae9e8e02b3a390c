#include "app_framework/default_plugins.hpp"

#include "app_framework/app/frame_time_diagnostics.hpp"
#include "app_framework/app/task_pools.hpp"
#include "app_framework/app/terminal_ctrl_c.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/transform/propagate.hpp"

namespace app_framework {

app::PluginGroupBuilder DefaultPlugins::build() const {
  app::PluginGroupBuilder group;
  group.add(app::TaskPoolPlugin{})
      .add(app::TimePlugin{})
      .add(app::FrameTimeDiagnosticsPlugin{})
      .add(transform::TransformPlugin{})
      .add(app::TerminalCtrlCHandlerPlugin{})
      .add(render::RenderPlugin{});
  return group;
}

}  // namespace app_framework
