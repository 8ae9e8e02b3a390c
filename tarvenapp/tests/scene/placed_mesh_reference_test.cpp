// A box mesh placed by refpos and refquat (and a scale), against MuJoCo 2.2.2, which
// gives the vertices relative to refpos and refquat: x = scale ⊙ refquat⁻¹(v − refpos).
// The same file is spawned here and loaded there; the drawn mesh (the render assets'
// positions at their entities' world transforms), the collider gizmo's lines (the
// canonical triangles and the run-time hull) and the ray casts on the compiled collider
// must all find the box where MuJoCo puts it.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <mujoco/mujoco.h>
#include <unistd.h>

#include "app_framework/app/function_system.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/transform/propagate.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp/gizmos/collider_gizmos.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_raycast/raycast_low/raycast_context.hpp"

namespace tarvenapp::placed_mesh_test {
namespace {

namespace af = app_framework;
namespace fs = std::filesystem;

/// A box of half sizes (0.1, 0.2, 0.05) by its corners (corner i at x, y, z bits 0, 1, 2)
/// and its twelve outward triangles.
constexpr const char* kBox =
    R"(vertex="-0.1 -0.2 -0.05  0.1 -0.2 -0.05  -0.1 0.2 -0.05  0.1 0.2 -0.05
                -0.1 -0.2 0.05  0.1 -0.2 0.05  -0.1 0.2 0.05  0.1 0.2 0.05"
        face="0 2 1  1 2 3  4 5 6  5 7 6  0 1 5  0 5 4  2 6 7  2 7 3  0 4 6  0 6 2  1 3 7  1 7 5")";

/// One world geometry of the box mesh placed by `placement` (refpos, refquat, scale
/// attributes), itself placed in the world.
std::string box_model(const std::string& placement) {
  return fmt::format(R"(<mujoco model="placed mesh">
  <asset><mesh name="box" {} {}/></asset>
  <worldbody><geom name="box" type="mesh" mesh="box" pos="0.5 -0.2 1" quat="0.9238795 0 0.3826834 0"/></worldbody>
</mujoco>
)",
                     placement, kBox);
}

struct Case {
  const char* name;
  const char* placement;
};

const Case kCases[] = {
    {"moved and turned about Z", R"(refpos="0.3 0 0" refquat="0.9659258 0 0 0.2588190")"},
    {"moved and tilted", R"(refpos="0.3 0 0" refquat="0.9 0.3 -0.2 0.1")"},
    {"moved, tilted and scaled", R"(refpos="0.3 0 0" refquat="0.9 0.3 -0.2 0.1" scale="2 2 2")"},
    // The turn does not map x and y, scaled differently, onto each other: a shear.
    {"moved, turned and sheared", R"(refpos="0.3 0 0" refquat="0.9659258 0 0 0.2588190" scale="2 1 0.5")"},
};

constexpr double kTolerance = 1e-5;

struct Box {
  Eigen::Vector3d min = Eigen::Vector3d::Constant(std::numeric_limits<double>::infinity());
  Eigen::Vector3d max = -min;
  void add(const Eigen::Vector3f& p) {
    min = min.cwiseMin(p.cast<double>());
    max = max.cwiseMax(p.cast<double>());
  }
  Eigen::Vector3d center() const { return (min + max) / 2; }
};

/// The model written to a file of its own, removed at the end.
struct ModelFile {
  explicit ModelFile(const std::string& text)
      : path(fs::temp_directory_path() / fmt::format("tarvenapp_placed_mesh_{}.xml", ::getpid())) {
    std::ofstream(path) << text;
  }
  ~ModelFile() { fs::remove(path); }
  fs::path path;
};

/// MuJoCo's loaded model and its forward kinematics.
struct Mujoco {
  explicit Mujoco(const fs::path& file) {
    std::array<char, 1000> error{};
    model.reset(mj_loadXML(file.c_str(), nullptr, error.data(), static_cast<int>(error.size())));
    if (!model) {
      ADD_FAILURE() << "MuJoCo cannot load the fixture: " << error.data();
      return;
    }
    data.reset(mj_makeData(model.get()));
    mj_forward(model.get(), data.get());
  }

  /// The world box of the geometry's vertices.
  Box geom_box() const {
    const int geom = mj_name2id(model.get(), mjOBJ_GEOM, "box");
    const Eigen::Map<const Eigen::Matrix<double, 3, 3, Eigen::RowMajor>> rotation(data->geom_xmat + 9 * geom);
    const Eigen::Map<const Eigen::Vector3d> position(data->geom_xpos + 3 * geom);
    const int mesh = model->geom_dataid[geom];
    Box box;
    for (int v = 0; v < model->mesh_vertnum[mesh]; ++v) {
      const float* p = model->mesh_vert + 3 * (model->mesh_vertadr[mesh] + v);
      box.add((rotation * Eigen::Vector3d(p[0], p[1], p[2]) + position).cast<float>());
    }
    return box;
  }

  /// The distance along the unit direction to the first geometry, or −1.
  double ray(const Eigen::Vector3d& origin, const Eigen::Vector3d& direction) const {
    int geom = -1;
    return mj_ray(model.get(), data.get(), origin.data(), direction.data(), nullptr, 1, -1, &geom);
  }

  std::unique_ptr<mjModel, decltype(&mj_deleteModel)> model{nullptr, mj_deleteModel};
  std::unique_ptr<mjData, decltype(&mj_deleteData)> data{nullptr, mj_deleteData};
};

tarvensim_core::model::Model loaded(const fs::path& file) {
  return tarvenapp_test::take(tarvensim::loader::SceneLoaderFromFile{file}.try_load());
}

/// The box of every drawn mesh's positions at its entity's world transform.
Box drawn_box(tarvenapp_testing::SpawnApp& app) {
  const auto& meshes = app.world().resource<af::asset::Assets<af::mesh::Mesh>>();
  Box box;
  const auto items = af::ecs::query<std::tuple<af::mesh::Mesh3d, af::transform::GlobalTransform>>(app.world()).items();
  EXPECT_EQ(items.size(), 1u) << "one drawn part";
  for (const auto& [mesh, global] : items) {
    const af::mesh::Mesh* drawn = meshes.get(mesh.handle.id());
    if (drawn == nullptr) {
      ADD_FAILURE() << "the drawn mesh is not stored";
      continue;
    }
    for (const Eigen::Vector3f& p : drawn->positions) box.add(global.affine * p);
  }
  return box;
}

/// The box of the collider gizmo's segment ends, drawing the run-time hulls (`convex`)
/// or the canonical triangles.
Box gizmo_box(tarvenapp_testing::SpawnApp& app, bool convex) {
  app.world().insert_resource(gizmos::DefaultGizmos{});
  auto& settings = app.world().resource<gizmos::GizmosSettings>();
  settings.draw_static_collider = true;
  settings.draw_convex_collider = convex;
  EXPECT_EQ(af::app::make_system("collider_gizmos", &gizmos::collider_gizmos)->run(app.world()),
            std::optional<bool>(true));
  Box box;
  const auto segments = app.world().resource<gizmos::DefaultGizmos>().segments();
  EXPECT_EQ(segments.size(), 35u) << "twelve triangles in one strip";
  for (const auto& segment : segments) {
    box.add(segment.start);
    box.add(segment.end);
  }
  return box;
}

/// A compiled world stepped once, so that its broad phase has published the workspace
/// immediate ray casts read.
struct RayWorld {
  explicit RayWorld(tarvensim_core::model::Model compiled)
      : model(std::move(compiled)), state(tarvensim_hl::model::make_data(model)) {
    auto* broad_phase = model.store_mut().try_get_mut<tarvensim_broadphase::impls::model::BroadPhaseModel>();
    if (broad_phase == nullptr) {
      ADD_FAILURE() << "the model has no broad phase";
      return;
    }
    broad_phase->report_flags.workspace = true;
    tarvensim_core::pipeline::step_world(model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph, model,
                                         state);
  }
  /// The distance along the unit direction to the first collider, or −1.
  double ray(const Eigen::Vector3d& origin, const Eigen::Vector3d& direction) const {
    const auto hit = tarvensim_raycast::raycast_low::raycast_closest(
        model, state, {{origin.cast<float>(), direction.cast<float>()}, 10.0f, false});
    EXPECT_TRUE(hit.has_value());
    return hit && *hit ? (*hit)->distance : -1.0;
  }
  tarvensim_core::model::Model model;
  tarvensim_core::data::InstanceState state;
};

void expect_same_box(const Box& actual, const Box& expected, const std::string& what) {
  EXPECT_LT((actual.min - expected.min).cwiseAbs().maxCoeff(), kTolerance)
      << what << " min: " << actual.min.transpose() << " vs " << expected.min.transpose();
  EXPECT_LT((actual.max - expected.max).cwiseAbs().maxCoeff(), kTolerance)
      << what << " max: " << actual.max.transpose() << " vs " << expected.max.transpose();
}

TEST(PlacedMeshReference, DrawnMeshGizmoLinesAndRayHitsSitWhereMujocoPutsTheBox) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ModelFile file(box_model(c.placement));
    const Mujoco reference(file.path);
    ASSERT_NE(reference.model, nullptr);
    const Box expected = reference.geom_box();

    tarvenapp_testing::SpawnApp app;
    app.spawn(loaded(file.path));
    ASSERT_TRUE(app.errors->empty()) << app.errors->front();
    // Meshes added through the asset server reach their store in the next frame.
    app.app.update();
    af::transform::propagate_transforms(app.world());
    expect_same_box(drawn_box(app), expected, "drawn mesh");
    expect_same_box(gizmo_box(app, false), expected, "gizmo triangles");
    expect_same_box(gizmo_box(app, true), expected, "gizmo hull");

    // Rays from outside through the box's centre, along the axes and diagonals.
    const RayWorld ours(loaded(file.path));
    const Eigen::Vector3d center = expected.center();
    for (const Eigen::Vector3d& toward :
         {Eigen::Vector3d(1, 0, 0), Eigen::Vector3d(-1, 0, 0), Eigen::Vector3d(0, 1, 0), Eigen::Vector3d(0, -1, 0),
          Eigen::Vector3d(0, 0, 1), Eigen::Vector3d(0, 0, -1), Eigen::Vector3d(1, 1, 1), Eigen::Vector3d(-1, 2, -0.5)}) {
      const Eigen::Vector3d direction = -toward.normalized();
      const Eigen::Vector3d origin = center - 2.0 * direction;
      const double distance = reference.ray(origin, direction);
      ASSERT_GT(distance, 0.0) << "MuJoCo's ray toward " << toward.transpose();
      EXPECT_NEAR(ours.ray(origin, direction), distance, kTolerance) << "ray toward " << toward.transpose();
    }
  }
}

}  // namespace
}  // namespace tarvenapp::placed_mesh_test
