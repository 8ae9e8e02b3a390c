/*
 * Prepares the world for multibody scenes: it creates the simulation, render and gizmo resources
 * and registers the texture loader, the keyframe observer and, unless disabled, native drag and
 * drop.
 */
#include "tarvenapp/scene/multibody_scene_plugin.hpp"

#include "render_toolkit/io/mip_texture_loader.hpp"
#include "tarvenapp/drag_drop/native/native_drag_drop_plugin.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvenapp/keyframe/load_keyframe.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::scene {

void MultibodyScenePlugin::build(app_framework::app::App& app) {
  app.world().init_resource<tarvensim::TarvenSim>();
  render_toolkit::io::texture::register_mip_texture_loader(app);
  app.world().init_resource<render::RenderWorld>();
  // Spawning copies the scene's gizmo colours into it.
  app.world().init_resource<gizmos::GizmosSettings>();
  keyframe::add_load_keyframe_observer(app.world());
  // The flag is read while the plugin is being built, so it has to be set before then.
  if (!disable_native_drop) app.add_plugins(drag_drop::native::NativeDragDropPlugin{});
}

}  // namespace tarvenapp::scene
