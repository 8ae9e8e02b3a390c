#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/material_plugin.hpp"
#include "app_framework/pbr/order_independent_transparency.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"
#include "support/tint_material.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;
using app_framework_testing::matches_golden;

/// A blended material type of the test's own whose shader has no fragment-list variant.
struct BlendedTintMaterial {
  app_framework::render::LinearRgba color;
};

}  // namespace app_framework_test

TARVEN_TYPE_NAME(app_framework_test::BlendedTintMaterial, "app_framework_test::BlendedTintMaterial");

template <>
struct app_framework::pbr::MaterialTraits<app_framework_test::BlendedTintMaterial>
    : app_framework_test::TintMaterialTraits<app_framework_test::BlendedTintMaterial> {
  static AlphaMode alpha_mode(const app_framework_test::BlendedTintMaterial&) { return AlphaMode::blend(); }
};

namespace app_framework_test {

using namespace app_framework;
using pbr::OrderIndependentTransparencySettings;
using pbr::StandardMaterial;
using Eigen::Vector3f;
using Eigen::Vector4f;

class OrderIndependentTransparencyTest : public GpuTest {};

namespace {

/// An unlit quad seen from above (a plane at height y), straight-alpha colour.
struct Quad {
  Vector3f center;
  Vector4f color;
};
// Overlapping over the picture's centre, at three heights, listed nearest first.
const std::array<Quad, 3> oit_quads{{{{0.0f, 1.0f, 0.3f}, {0.2f, 0.3f, 0.9f, 0.4f}},
                                 {{0.3f, 0.5f, -0.2f}, {0.1f, 0.8f, 0.3f, 0.6f}},
                                 {{-0.3f, 0.0f, -0.2f}, {0.9f, 0.2f, 0.1f, 0.5f}}}};
const Vector3f oit_backdrop{0.25f, 0.25f, 0.25f};

StandardMaterial unlit_quad(const Vector4f& c) {
  StandardMaterial m = StandardMaterial::from_color({c.x(), c.y(), c.z(), c.w()});
  m.unlit = true;
  return m;
}

/// Layers (nearest first) over `behind`, blended back to front: c·a + (1 − a)·d.
Vector3f blend_in_depth_order(const std::vector<Vector4f>& near_to_far, Vector3f behind) {
  for (auto layer = near_to_far.rbegin(); layer != near_to_far.rend(); ++layer)
    behind = layer->head<3>() * layer->w() + (1.0f - layer->w()) * behind;
  return behind;
}

/// Three blended quads over an opaque backdrop, seen from above by a camera with
/// order-independent transparency.
struct QuadScene {
  app::App& app;
  PbrCamera camera;
  std::array<ecs::Entity, 3> entities;
  std::array<asset::Handle<StandardMaterial>, 3> materials;

  explicit QuadScene(app::App& app_, OrderIndependentTransparencySettings settings = {}) : app(app_) {
    add_pbr_plugins(app);
    spawn_mesh(app, mesh::plane({3.0f, 3.0f}), unlit_quad({oit_backdrop.x(), oit_backdrop.y(), oit_backdrop.z(), 1.0f}),
               {0.0f, -1.0f, 0.0f});
    auto& store = app.world().resource<asset::Assets<StandardMaterial>>();
    for (std::size_t i = 0; i < oit_quads.size(); ++i) {
      materials[i] = store.add(unlit_quad(oit_quads[i].color));
      entities[i] = spawn_mesh(app, mesh::plane({0.6f, 0.6f}), unlit_quad(oit_quads[i].color), oit_quads[i].center);
    }
    camera = spawn_camera_3d(app, {0.0f, 5.0f, 0.001f}, Vector3f::Zero());
    app.world().insert(camera.entity, settings);
  }
  /// Entity i shows quad order[i] (drawn in entity order, so in this order).
  void assign(const std::array<int, 3>& order) {
    for (std::size_t i = 0; i < entities.size(); ++i) {
      transform::Transform pose;
      pose.translation = oit_quads[order[i]].center;
      app.world().insert(entities[i], pose);
      app.world().insert(entities[i], pbr::MeshMaterial3d<StandardMaterial>{materials[order[i]]});
    }
  }
  /// The view's fragment-list phase (null without one).
  const render::SortedRenderPhase<pbr::OrderIndependentTransparent3d>* fragment_list_phase() {
    const ecs::Entity view = app.world().get<render::RenderEntity>(camera.entity)->id;
    return render::render_app(app).world().get<render::SortedRenderPhase<pbr::OrderIndependentTransparent3d>>(view);
  }
  /// The quads in the order the view's fragment-list phase draws them.
  std::vector<int> draw_order() {
    std::vector<int> order;
    for (const auto& item : fragment_list_phase()->items())
      for (std::size_t i = 0; i < entities.size(); ++i)
        if (app.world().get<render::RenderEntity>(entities[i])->id == item.entity) {
          const auto* material = app.world().get<pbr::MeshMaterial3d<StandardMaterial>>(entities[i]);
          const auto found = std::find(materials.begin(), materials.end(), material->handle);
          order.push_back(static_cast<int>(found - materials.begin()));
        }
    return order;
  }
  /// The picture once a frame after the last change queued `items` items (the backdrop
  /// and the quads by default: a mesh whose material is new joins a frame later) and
  /// drew them all.
  std::optional<image::Image> render(std::size_t items = 4) {
    const auto& stats = render::render_app(app).world().resource<pbr::PbrRenderStats>();
    app.update();  // the counters are last frame's until then
    if (!update_until(app, [&] { return stats.queued_items == items && stats.skipped_items == 0; })) return std::nullopt;
    return screenshot(app, camera.target);
  }
  void settings(const OrderIndependentTransparencySettings& s) { app.world().insert(camera.entity, s); }
  std::array<int, 4> centre(const image::Image& picture) {
    const Eigen::Vector2i p = pixel_of(app, camera, {0.0f, 1.0f, 0.0f});
    return texel(picture, p.x(), p.y());
  }
};

int largest_difference(const image::Image& a, const image::Image& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.data.size(); ++i)
    largest = std::max(largest, std::abs(std::to_integer<int>(a.data[i]) - std::to_integer<int>(b.data[i])));
  return largest;
}

std::vector<Vector4f> colors_of(std::initializer_list<int> near_to_far) {
  std::vector<Vector4f> out;
  for (int i : near_to_far) out.push_back(oit_quads[i].color);
  return out;
}

}  // namespace

TEST_F(OrderIndependentTransparencyTest, ThreeQuadsGiveOnePictureInEveryDrawOrderAndTheCentreIsTheirBlendInDepthOrder) {
  QuadScene scene(make_app());
  std::array<int, 3> order{0, 1, 2};
  std::optional<image::Image> first;
  std::set<std::vector<int>> drawn_orders;
  do {
    scene.assign(order);
    const auto picture = scene.render();
    ASSERT_TRUE(picture);
    ASSERT_TRUE(scene.fragment_list_phase());
    drawn_orders.insert(scene.draw_order());
    if (!first) first = picture;
    else EXPECT_LE(largest_difference(*picture, *first), 1) << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(drawn_orders.size(), 6u) << "each order reached the GPU";
  // Composited in float and rounded once into the 8-bit target: within 1/255.
  EXPECT_TRUE(near_color(scene.centre(*first), blend_in_depth_order(colors_of({0, 1, 2}), oit_backdrop), 1));
  EXPECT_TRUE(matches_golden(*first, "app-framework", "oit_three_quads"));
  // Without the settings the camera sorts and blends into the target again (rounded to
  // 8 bits after each quad).
  scene.app.world().remove<OrderIndependentTransparencySettings>(scene.camera.entity);
  const auto sorted = scene.render();
  ASSERT_TRUE(sorted);
  EXPECT_FALSE(scene.fragment_list_phase());
  EXPECT_LE(largest_difference(*sorted, *first), 2);
}

TEST_F(OrderIndependentTransparencyTest, EachBlendModeCompositesAsItBlendsAndMultiplyStaysSortedAfterTheLists) {
  QuadScene scene(make_app());
  const Vector3f below = blend_in_depth_order(colors_of({0, 1, 2}), oit_backdrop);
  const Vector4f top{0.8f, 0.4f, 0.6f, 0.5f};
  const Vector3f c = top.head<3>() * top.w();
  const float a = top.w();
  StandardMaterial material = unlit_quad(top);
  const ecs::Entity nearest = spawn_mesh(scene.app, mesh::plane({0.6f, 0.6f}), material, {0.0f, 1.5f, 0.0f});
  struct Case {
    pbr::AlphaMode mode;
    Vector3f centre;
  };
  for (const Case& k : std::vector<Case>{{pbr::AlphaMode::blend(), c + (1 - a) * below},
                                         {pbr::AlphaMode::premultiplied(), c + (1 - a) * below},
                                         {pbr::AlphaMode::add(), c + below},
                                         {pbr::AlphaMode::multiply(), c.cwiseProduct(below) + (1 - a) * below}}) {
    material.alpha_mode = k.mode;
    auto handle = scene.app.world().resource<asset::Assets<StandardMaterial>>().add(material);
    scene.app.world().insert(nearest, pbr::MeshMaterial3d<StandardMaterial>{handle});
    const auto picture = scene.render(5);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(near_color(scene.centre(*picture), k.centre, 1)) << static_cast<int>(k.mode.kind);
    ASSERT_TRUE(scene.fragment_list_phase());
    EXPECT_EQ(scene.fragment_list_phase()->item_count(), k.mode.kind == pbr::AlphaMode::Kind::Multiply ? 3u : 4u);
  }
}

TEST_F(OrderIndependentTransparencyTest, FragmentsBelowTheAlphaThresholdAreDropped) {
  QuadScene scene(make_app());
  // A faint white quad nearest of all.
  const Vector4f faint{1.0f, 1.0f, 1.0f, 0.05f};
  spawn_mesh(scene.app, mesh::plane({0.6f, 0.6f}), unlit_quad(faint), {0.0f, 1.5f, 0.0f});
  struct Case {
    float threshold;
    std::vector<Vector4f> layers;
  };
  std::vector<Vector4f> with_faint = colors_of({0, 1, 2});
  with_faint.insert(with_faint.begin(), faint);
  for (const Case& c : std::vector<Case>{{0.0f, with_faint},
                                         {0.05f, with_faint},  // at the threshold: kept
                                         {0.1f, colors_of({0, 1, 2})},
                                         {0.45f, colors_of({1, 2})},
                                         {1.0f, {}}}) {
    scene.settings({8, 4.0f, c.threshold});
    const auto picture = scene.render(5);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(near_color(scene.centre(*picture), blend_in_depth_order(c.layers, oit_backdrop), 1))
        << "threshold " << c.threshold;
  }
}

TEST_F(OrderIndependentTransparencyTest, BeyondTheSortedMaximumTheFartherFragmentsMergeIntoOneLayerBehind) {
  QuadScene scene(make_app());
  const Vector4f near = oit_quads[0].color, middle = oit_quads[1].color, far = oit_quads[2].color;
  // The two farther quads merged: transmittance Π(1 − a), colour alpha-weighted.
  const float merged_transmittance = (1.0f - middle.w()) * (1.0f - far.w());
  const Vector3f merged = (middle.head<3>() * middle.w() + far.head<3>() * far.w()) / (middle.w() + far.w()) *
                          (1.0f - merged_transmittance);
  const Vector3f kept_one = near.head<3>() * near.w() + (1.0f - near.w()) * (merged + merged_transmittance * oit_backdrop);
  const Vector3f exact = blend_in_depth_order(colors_of({0, 1, 2}), oit_backdrop);
  struct Case {
    std::uint32_t maximum;
    Vector3f centre;
  };
  // One fragment left over merges exactly.
  for (const Case& c : std::vector<Case>{{3, exact}, {2, exact}, {1, kept_one}}) {
    scene.settings({c.maximum, 4.0f, 0.0f});
    const auto picture = scene.render();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(near_color(scene.centre(*picture), c.centre, 1)) << "maximum " << c.maximum;
  }
  EXPECT_GT((kept_one - exact).cwiseAbs().maxCoeff(), 0.02f) << "the cases tell the merge from the exact blend";
}

TEST_F(OrderIndependentTransparencyTest, AFullNodeBufferDropsTheFragmentsThatFindNoRoom) {
  QuadScene scene(make_app());
  scene.settings({8, 4.0f, 1.0f});  // every quad below the threshold: the backdrop alone
  const auto backdrop_only = scene.render();
  ASSERT_TRUE(backdrop_only);
  scene.settings({8, 1.0f / (128.0f * 128.0f), 0.0f});  // room for one fragment in the view
  const auto one_fragment = scene.render();
  ASSERT_TRUE(one_fragment);
  int changed = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) changed += texel(*one_fragment, x, y) != texel(*backdrop_only, x, y);
  EXPECT_LE(changed, 1);
}

TEST_F(OrderIndependentTransparencyTest, TheListsFollowTheViewsSize) {
  QuadScene scene(make_app());
  ASSERT_TRUE(scene.render());
  // A wider, lower target: the lists must index its pixels, row by row.
  const auto target = add_target_image(scene.app, 160, 96);
  scene.app.world().get_mut<render::Camera>(scene.camera.entity).value()->target = render::ImageTarget{target, 1.0f};
  scene.camera.target = target;
  const auto picture = scene.render();
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 160u);
  const auto at = [&](int x, int y) { return texel(*picture, x, y); };
  // The centre shows all three quads; the top rows the backdrop alone.
  EXPECT_TRUE(near_color(at(80, 48), blend_in_depth_order(colors_of({0, 1, 2}), oit_backdrop), 1));
  EXPECT_TRUE(near_color(at(80, 2), oit_backdrop, 1)) << "beyond the quads";
}

TEST_F(OrderIndependentTransparencyTest, FragmentsBehindOpaqueSurfacesStayOutOfTheLists) {
  QuadScene scene(make_app());
  // An opaque quad between the nearest quad and the other two.
  const Vector4f opaque{0.7f, 0.6f, 0.1f, 1.0f};
  spawn_mesh(scene.app, mesh::plane({0.2f, 0.2f}), unlit_quad(opaque), {0.0f, 0.75f, 0.0f});
  const auto picture = scene.render(5);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(near_color(scene.centre(*picture), blend_in_depth_order(colors_of({0}), opaque.head<3>()), 1));
}

TEST_F(OrderIndependentTransparencyTest, AMaterialTypeWithoutAFragmentListShaderBlendsSortedOverTheResolvedLists) {
  QuadScene scene(make_app());
  scene.app.add_plugins(pbr::MaterialPlugin<BlendedTintMaterial>{});
  const render::LinearRgba top{0.8f, 0.4f, 0.6f, 0.5f};
  const auto tint = scene.app.world().resource<asset::Assets<BlendedTintMaterial>>().add({top});
  const auto quad = scene.app.world().resource<asset::Assets<mesh::Mesh>>().add(mesh::plane({0.6f, 0.6f}));
  scene.app.world().spawn(mesh::Mesh3d{quad}, pbr::MeshMaterial3d<BlendedTintMaterial>{tint},
                          transform::Transform::from_xyz(0.0f, 1.5f, 0.0f));
  const auto picture = scene.render(5);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(scene.fragment_list_phase());
  EXPECT_EQ(scene.fragment_list_phase()->item_count(), 3u);
  const Vector3f below = blend_in_depth_order(colors_of({0, 1, 2}), oit_backdrop);
  EXPECT_TRUE(near_color(scene.centre(*picture), Vector3f(top.r, top.g, top.b) * top.a + (1 - top.a) * below, 1));
}

TEST_F(OrderIndependentTransparencyTest, AnHdrCameraResolvesIntoItsFloatMainTextureBeforeTonemapping) {
  QuadScene scene(make_app());
  scene.app.world().get_mut<render::Camera>(scene.camera.entity).value()->hdr = true;
  const auto picture = scene.render();
  ASSERT_TRUE(picture);
  ASSERT_TRUE(scene.fragment_list_phase());
  EXPECT_TRUE(near_color(scene.centre(*picture), blend_in_depth_order(colors_of({0, 1, 2}), oit_backdrop), 1));
}

}  // namespace app_framework_test
