#include <gtest/gtest.h>

#include "app_framework/mesh/detail_levels.hpp"
#include "app_framework/mesh/mesh_plugin.hpp"
#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/gpu_test.hpp"

namespace app_framework_test {

using namespace app_framework;

class MeshDetailLevelsGpuTest : public app_framework_testing::GpuTest {};

TEST_F(MeshDetailLevelsGpuTest, LevelsAreUploadedWithTheirMeshAndAnEmptyOneFailsItsPreparation) {
  auto& app = make_app();
  app.add_plugins(mesh::MeshPlugin{});
  ecs::World& render = render::render_app(app).world();

  mesh::Mesh capsule = mesh::capsule(1.0f, 1.0f);
  capsule.detail_levels = mesh::capsule_detail_levels(1.0f, 1.0f);
  const auto prepared = mesh::RenderMesh::prepare_asset(capsule, render);
  ASSERT_TRUE(prepared);
  ASSERT_EQ(prepared->detail_levels.size(), capsule.detail_levels.size());
  for (std::size_t i = 0; i < capsule.detail_levels.size(); ++i) {
    const mesh::RenderDetailLevel& level = prepared->detail_levels[i];
    EXPECT_EQ(level.deviation, capsule.detail_levels[i].deviation);
    EXPECT_EQ(level.mesh.layout, prepared->layout);
    EXPECT_EQ(level.mesh.vertex_count, capsule.detail_levels[i].mesh.vertex_count());
    ASSERT_TRUE(level.mesh.indices);
    EXPECT_EQ(level.mesh.indices->first, capsule.detail_levels[i].mesh.element_count());
    EXPECT_NE(level.mesh.allocation, prepared->allocation);
  }

  // Positions only, like the empty level, so that only its emptiness fails.
  mesh::Mesh triangle;
  triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  triangle.detail_levels.push_back({mesh::Mesh{}, 0.1f});
  const auto failed = mesh::RenderMesh::prepare_asset(triangle, render);
  ASSERT_FALSE(failed);
  const auto* reason = std::get_if<render::PrepareAssetFailed>(&failed.error());
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(reason->text, "detail level 0 of the mesh has no vertices");
}

}  // namespace app_framework_test
