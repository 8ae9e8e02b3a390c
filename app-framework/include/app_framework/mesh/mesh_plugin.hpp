#pragma once

// The mesh plug-in: the Mesh asset type and the extraction of mesh entities into the
// render world's RenderMeshInstances. With a GPU device it also gives the render world
// the mesh allocator and prepares each mesh's RenderMesh (render_mesh.hpp).

#include "app_framework/app/app.hpp"
#include "app_framework/mesh/slab_allocator.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::mesh {

class MeshPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
  MeshAllocatorSettings allocator;
};

}  // namespace app_framework::mesh

TARVEN_TYPE_NAME(app_framework::mesh::MeshPlugin, "app_framework::mesh::MeshPlugin");
