/*
 * Draws an indexed, depth-tested cube through a hand-written render pass and checks the picture
 * twice, by a few centre pixels and against a golden image. The mesh is built on the CPU and
 * uploaded once, and the pass object is shared between the test and a system in the camera's
 * schedule. The pass builds its pipeline on its first run and skips drawing until the pipeline is
 * ready, so the test keeps updating until the draw counter moves.
 */
#include <array>
#include <memory>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/view.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;
using app_framework_testing::matches_golden;

using namespace app_framework::render;
using app_framework::image::Image;

namespace {

// Uploaded as raw bytes, so the layout is part of the contract with the pipeline: 24 bytes per
// vertex, colour at offset 12. Changing a field means changing the vertex attributes in
// CubePass::run as well.
struct Vertex {
  float position[3];
  float color[3];
};

/// The unit cube centred on the origin, one colour per face, faces wound
/// counter-clockwise seen from outside: +X red, −X cyan, +Y green, −Y magenta, +Z blue,
/// −Z yellow.
struct CubeMesh {
  // Four per face, 24 in all: a cube corner belongs to three faces of different colours, so its
  // vertices cannot be shared.
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;
};

CubeMesh cube_mesh() {
  struct Face {
    Eigen::Vector3f normal, u, v, color;
  };
  // u × v = normal, so corners −u−v, +u−v, +u+v, −u+v run counter-clockwise from outside.
  const std::array<Face, 6> faces{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                                   {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}},
                                   {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                                   {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}},
                                   {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                   {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}}};
  CubeMesh mesh;
  for (const Face& f : faces) {
    // Taken before the face's corners are added, so it is the index of the first of them: 0 for
    // the first face, 4 for the second.
    const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
    for (const auto& [su, sv] : std::array<std::pair<float, float>, 4>{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}) {
      // Halving puts the faces at 0.5 from the origin: the +X face with both signs -1 gives (0.5,
      // -0.5, -0.5).
      const Eigen::Vector3f p = 0.5f * (f.normal + su * f.u + sv * f.v);
      mesh.vertices.push_back({{p.x(), p.y(), p.z()}, {f.color.x(), f.color.y(), f.color.z()}});
    }
    // Two triangles share the diagonal from corner 0 to corner 2 and keep the face's winding. The
    // second face gets 4, 5, 6 and 4, 6, 7.
    for (std::uint16_t i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(base + i);
  }
  return mesh;
}

/// The test pass: the cube with depth test into the current view's main texture.
struct CubePass {
  std::shared_ptr<Buffer> vertices, indices;
  std::uint32_t index_count = 0;
  // Empty until the first run, because the colour format is only known from the view's target.
  std::optional<CachedPipelineId> pipeline;
  int drawn = 0;

  // Must run inside a camera's schedule: it reads the current view and dereferences that view's
  // ViewTarget and ViewUniformOffset without checking for them.
  void run(app_framework::ecs::World& render) {
    RenderDevice& device = render_device(render);
    const ViewUniforms& uniforms = render.resource<ViewUniforms>();
    const auto view = render.resource<CurrentView>().entity;
    const ViewTarget& target = *render.get<ViewTarget>(view);
    if (!pipeline) {
      RenderPipelineDescriptor d;
      d.label = "cube";
      d.layout.bind_group_layouts = {uniforms.layout};
      d.vertex = {"app_framework_tests/cube", "cube_vertex", {}};
      d.vertex_buffers = {{sizeof(Vertex), VertexStepMode::Vertex,
                           {{VertexFormat::Float32x3, 0, 0}, {VertexFormat::Float32x3, 12, 1}}}};
      d.fragment = ShaderSource{"app_framework_tests/cube", "cube_fragment", {}};
      d.targets = {ColorTargetState{target.main_texture_format(), BlendMode::Replace}};
      // Relies on the counter-clockwise winding of the mesh; a face wound the other way would
      // vanish from the picture.
      d.primitive.cull_mode = CullMode::Back;
      // Greater means that larger depth values are nearer, which goes with the 0.0f given to the
      // depth attachment below. With Less, nothing could pass against that value.
      d.depth_stencil = DepthStencilState{TextureFormat::Depth32Float, true, CompareFunction::Greater};
      pipeline = pipeline_cache(render).queue_render_pipeline(std::move(d));
    }
    auto ready = pipeline_cache(render).get_pipeline(*pipeline);
    // An unready pipeline is no error: the run leaves the counter alone and a later update tries
    // again.
    if (!ready) return;
    const auto& out = target.out();
    // Taken from the cache with the output's size, so the depth attachment fits the picture being
    // drawn.
    const CachedTexture depth = render.resource<TextureCache>().get(
        device, {"cube depth", {out.width, out.height, 1}, 1, TextureFormat::Depth32Float, TextureUsage::RenderAttachment});
    const ViewUniformOffset offset = *render.get<ViewUniformOffset>(view);
    RenderPass pass = command_encoder(render).begin_render_pass(
        {"cube", {{target.main_texture_view(), std::nullopt, true}}, DepthAttachment{depth.default_view, 0.0f, false}});
    pass.set_pipeline(ready);
    // The bind group is shared, and the two offsets pick this view's entries in it.
    pass.set_bind_group(0, uniforms.bind_group, {offset.view, offset.previous});
    pass.set_vertex_buffer(0, vertices);
    pass.set_index_buffer(indices, IndexFormat::Uint16);
    pass.draw_indexed(index_count);
    pass.end();
    // Counted only once the draw has been recorded, since the test takes its screenshot as soon as
    // this is above zero.
    ++drawn;
  }
};

}  // namespace

class CubeTest : public GpuTest {};

TEST_F(CubeTest, AnIndexedCubeWithDepthTestMatchesItsGoldenAndShowsItsFrontFaceAtItsCentre) {
  auto& app = make_app();
  // The camera is placed through a transform, which this plugin carries on to the renderer.
  app.add_plugins(app_framework::transform::TransformPlugin{});
  RenderDevice& device = device_of(app);
  const CubeMesh mesh = cube_mesh();
  // Shared ownership lets the system keep the pass alive in the app after the test body has let go
  // of it.
  auto pass = std::make_shared<CubePass>();
  pass->vertices = Buffer::create(device, {"cube vertices", mesh.vertices.size() * sizeof(Vertex),
                                           BufferUsage::Vertex | BufferUsage::CopyDst});
  pass->indices = Buffer::create(device, {"cube indices", mesh.indices.size() * sizeof(std::uint16_t),
                                          BufferUsage::Index | BufferUsage::CopyDst});
  write_buffer(device, pass->vertices, 0, std::as_bytes(std::span(mesh.vertices)));
  write_buffer(device, pass->indices, 0, std::as_bytes(std::span(mesh.indices)));
  pass->index_count = static_cast<std::uint32_t>(mesh.indices.size());
  render_app(app).schedule("Cube").add_systems(
      app_framework::app::system("cube pass", [pass](app_framework::ecs::World& render) { pass->run(render); }));

  const auto target = add_target_image(app, 128, 128);
  Camera camera;
  camera.target = ImageTarget{target, 1.0f};
  camera.schedule = "Cube";
  camera.clear_color = LinearRgba{0, 0, 0, 1};
  // The field of view, 0.7853982, is a quarter of pi, or 45 degrees.
  app.world().spawn(camera, looking_at({2.0f, 1.5f, 3.0f}, Eigen::Vector3f::Zero()),
                    Projection{PerspectiveProjection{0.7853982f, 0.1f, 100.0f}});
  ASSERT_TRUE(update_until(app, [&] { return pass->drawn > 0; }));
  const std::optional<Image> picture = screenshot(app, target);
  ASSERT_TRUE(picture);

  // The ray from the eye (2, 1.5, 3) to the centre enters the cube through z = 0.5 (at
  // t = 2.5/3, after x = 0.5 at 0.75 and y = 0.5 at 2/3): the +Z face, blue, covers the
  // pixels around the projected centre, the image's middle.
  for (int y : {63, 64})
    for (int x : {63, 64}) {
      // With 128 pixels a side the centre falls on the corner between pixels 63 and 64, so all
      // four around it are checked.
      const auto* texel = reinterpret_cast<const unsigned char*>(picture->data.data()) + 4 * (y * 128 + x);
      EXPECT_EQ(texel[0], 0) << "at " << x << ", " << y;
      EXPECT_EQ(texel[1], 0) << "at " << x << ", " << y;
      EXPECT_EQ(texel[2], 255) << "at " << x << ", " << y;
    }
  // Covers what the centre pixels cannot: the outline, the other visible faces and their depth
  // order.
  EXPECT_TRUE(matches_golden(*picture, "app-framework", "indexed_cube"));
}

}  // namespace app_framework_test
