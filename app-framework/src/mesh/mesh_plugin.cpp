#include "app_framework/mesh/mesh_plugin.hpp"

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/render/render_plugin.hpp"

namespace app_framework::mesh {

#ifdef TARVEN_RENDER_GPU
void build_gpu_meshes(app::App& app, const MeshAllocatorSettings& settings);
#endif

void MeshPlugin::build(app::App& app) {
  asset::init_asset<Mesh>(app);
  app::SubApp* render = app.find_sub_app(render::RenderApp);
  if (!render) return;
  render->world().init_resource<RenderMeshInstances>();
  render->schedule(render::ExtractSchedule).add_systems(app::system("extract_meshes", &extract_meshes));
#ifdef TARVEN_RENDER_GPU
  build_gpu_meshes(app, allocator);
#endif
}

}  // namespace app_framework::mesh
