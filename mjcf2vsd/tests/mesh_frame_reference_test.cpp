// A mesh's refpos, refquat and scale against MuJoCo 2.2.2: vertices are given relative
// to refpos and refquat, x = scale ⊙ refquat⁻¹(v − refpos). The same file is loaded by
// MuJoCo and compiled here; every body's mass, centre of mass and rotational inertia
// and every mesh geom's world box (the box of its collision shapes here, of its
// vertices there) must agree.

#include "mjcf2vsd/async_load.hpp"
#include "compiled_model.hpp"
#include "temporary_file.hpp"

#include <common_compiler/load.hpp>
#include <tarvensim_core/model/asset/convex/runtime_convex_hull_index.hpp>
#include <tarvensim_core/model/scene/low_phy_scene.hpp>
#include <tarvensim_hl/model/link/link_modules.hpp>
#include <tarvensim_hl/model/scene_tree_viewer.hpp>
#include <tarvensim_hl/vsd2model/compile_world.hpp>

#include <mujoco/mujoco.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// Box meshes given by their eight corners, each body free and unturned so that a
/// world box is the box of the turned shape alone. The turn of the last one does not
/// map x and y, scaled differently, onto each other: the placed mesh is sheared.
constexpr const char* kMeshFrames = R"(<mujoco model="mesh frames">
  <asset>
    <mesh name="moved" refpos="0.3 0 0"
          vertex="-0.1 -0.2 -0.05  0.1 -0.2 -0.05  -0.1 0.2 -0.05  0.1 0.2 -0.05
                  -0.1 -0.2 0.05  0.1 -0.2 0.05  -0.1 0.2 0.05  0.1 0.2 0.05"/>
    <mesh name="turned" refpos="0.1 -0.2 0.05" refquat="0.9659258 0 0 0.2588190"
          vertex="0 0 0  0.4 0 0  0 0.2 0  0.4 0.2 0  0 0 0.1  0.4 0 0.1  0 0.2 0.1  0.4 0.2 0.1"/>
    <mesh name="tilted" refpos="-0.05 0.1 0.2" refquat="0.9 0.3 -0.2 0.1"
          vertex="0 0 0  0.4 0 0  0 0.2 0  0.4 0.2 0  0 0 0.1  0.4 0 0.1  0 0.2 0.1  0.4 0.2 0.1"/>
    <mesh name="scaled" scale="2 2 2" refpos="0.05 0 0" refquat="0.9238795 0.3826834 0 0"
          vertex="0 0 0  0.4 0 0  0 0.2 0  0.4 0.2 0  0 0 0.1  0.4 0 0.1  0 0.2 0.1  0.4 0.2 0.1"/>
    <mesh name="stretched" scale="1 1 3" refpos="0 0.1 0" refquat="0.8660254 0 0 0.5"
          vertex="0 0 0  0.4 0 0  0 0.2 0  0.4 0.2 0  0 0 0.1  0.4 0 0.1  0 0.2 0.1  0.4 0.2 0.1"/>
    <mesh name="sheared" scale="2 1 0.5" refpos="0.1 0 0" refquat="0.9659258 0 0 0.2588190"
          vertex="0 0 0  0.4 0 0  0 0.2 0  0.4 0.2 0  0 0 0.1  0.4 0 0.1  0 0.2 0.1  0.4 0.2 0.1"/>
  </asset>
  <worldbody>
    <body name="moved" pos="0 0 1"><freejoint/><geom name="moved" type="mesh" mesh="moved"/></body>
    <body name="turned" pos="1 0 1"><freejoint/><geom name="turned" type="mesh" mesh="turned"/></body>
    <body name="tilted" pos="2 0 1">
      <freejoint/>
      <geom name="tilted" type="mesh" mesh="tilted" pos="0.05 0 0.1" euler="0 0 90"/>
    </body>
    <body name="scaled" pos="3 0 1"><freejoint/><geom name="scaled" type="mesh" mesh="scaled"/></body>
    <body name="stretched" pos="4 0 1"><freejoint/><geom name="stretched" type="mesh" mesh="stretched"/></body>
    <body name="sheared" pos="5 0 1"><freejoint/><geom name="sheared" type="mesh" mesh="sheared"/></body>
  </worldbody>
</mujoco>
)";

constexpr const char* kNames[] = {"moved", "turned", "tilted", "scaled", "stretched", "sheared"};

struct Box {
  Eigen::Vector3d min = Eigen::Vector3d::Constant(std::numeric_limits<double>::infinity());
  Eigen::Vector3d max = -min;
  void add(const Eigen::Vector3d& p) {
    min = min.cwiseMin(p);
    max = max.cwiseMax(p);
  }
};

/// What both engines report about one body and its mesh geom, in world coordinates.
struct BodyFacts {
  double mass = 0.0;
  Eigen::Vector3d center_of_mass;
  Eigen::Matrix3d inertia_about_center;
  Box geom_box;
};

/// A row-major 3 × 3 matrix of MuJoCo's.
using Matrix3 = Eigen::Map<const Eigen::Matrix<double, 3, 3, Eigen::RowMajor>>;

std::map<std::string, BodyFacts> mujoco_facts(const fs::path& file) {
  std::array<char, 1000> error{};
  const std::unique_ptr<mjModel, decltype(&mj_deleteModel)> m(
      mj_loadXML(file.c_str(), nullptr, error.data(), static_cast<int>(error.size())), mj_deleteModel);
  if (!m) {
    ADD_FAILURE() << "MuJoCo cannot load the fixture: " << error.data();
    return {};
  }
  const std::unique_ptr<mjData, decltype(&mj_deleteData)> d(mj_makeData(m.get()), mj_deleteData);
  mj_forward(m.get(), d.get());
  std::map<std::string, BodyFacts> facts;
  for (const char* name : kNames) {
    const int body = mj_name2id(m.get(), mjOBJ_BODY, name);
    const int geom = mj_name2id(m.get(), mjOBJ_GEOM, name);
    BodyFacts f;
    f.mass = m->body_mass[body];
    f.center_of_mass = Eigen::Map<const Eigen::Vector3d>(d->xipos + 3 * body);
    // I = R·diag(principal)·Rᵀ with R the world rotation of the inertial frame.
    const Eigen::Matrix3d r = Matrix3(d->ximat + 9 * body);
    f.inertia_about_center = r * Eigen::Vector3d(m->body_inertia + 3 * body).asDiagonal() * r.transpose();
    const Eigen::Matrix3d geom_rotation = Matrix3(d->geom_xmat + 9 * geom);
    const Eigen::Vector3d geom_position = Eigen::Map<const Eigen::Vector3d>(d->geom_xpos + 3 * geom);
    const int mesh = m->geom_dataid[geom];
    for (int v = 0; v < m->mesh_vertnum[mesh]; ++v) {
      const float* p = m->mesh_vert + 3 * (m->mesh_vertadr[mesh] + v);
      f.geom_box.add(geom_rotation * Eigen::Vector3d(p[0], p[1], p[2]) + geom_position);
    }
    facts.emplace(name, f);
  }
  return facts;
}

std::map<std::string, BodyFacts> our_facts(const fs::path& file) {
  const auto model = compiled_model(file);
  if (!model) return {};
  const tarvensim_hl::model::SceneTreeViewer viewer(*model);
  const auto& poses = model->store().get<tarvensim_hl::model::link::InitialLinkWorldPoses>().poses;
  const auto& inertias = model->store().get<tarvensim_hl::model::link::ApparentLinkInertias>().inertias;
  const auto& hulls = model->store().get<tarvensim_core::model::asset::convex::RuntimeConvexHullIndex>();
  std::map<std::string, BodyFacts> facts;
  for (const char* name : kNames) {
    const std::uint64_t link = viewer.apparent().link_names.at(name);
    const auto& pose = poses.at(link);
    const auto& inertia = inertias.at(link);
    BodyFacts f;
    f.mass = inertia.mass;
    const Eigen::Vector3f c = inertia.center_of_mass();
    f.center_of_mass = pose.apply(c).cast<double>();
    // About the centre: I_c = I_o − m(|c|²E − ccᵀ), then turned into the world.
    const Eigen::Matrix3f shift = inertia.mass * (c.squaredNorm() * Eigen::Matrix3f::Identity() - c * c.transpose());
    const Eigen::Matrix3f about_center = inertia.inertia.to_matrix() - shift;
    const Eigen::Matrix3f r = pose.rotation.toRotationMatrix();
    f.inertia_about_center = (r * about_center * r.transpose()).cast<double>();
    // Every corner of every collision shape's own box, placed by the collider and link
    // poses (exact for these box hulls).
    const auto geom = viewer.get_geom_by_name(name);
    for (std::uint64_t k = 0; k < geom.collider_count; ++k) {
      const auto& collider = viewer.scene().colliders.at(geom.first_collider + k);
      const auto* hull = std::get_if<tarvensim_core::model::collider::Shape::ConvexHull>(&collider.shape.value);
      if (hull == nullptr) {
        ADD_FAILURE() << name << ": collider " << k << " is not a convex hull";
        continue;
      }
      const auto& box = hulls.bounds.at(hull->id);
      for (int corner = 0; corner < 8; ++corner) {
        const Eigen::Vector3f p((corner & 1) ? box.max.x() : box.min.x(), (corner & 2) ? box.max.y() : box.min.y(),
                                (corner & 4) ? box.max.z() : box.min.z());
        f.geom_box.add(pose.apply(collider.rotation * p + collider.translation).cast<double>());
      }
    }
    facts.emplace(name, f);
  }
  return facts;
}

TEST(MeshFrameReference, MassPropertiesAndCollisionShapesSitWhereMujocoPutsThem) {
  const TemporaryFile fixture(kMeshFrames, "mesh_frames");
  const auto reference = mujoco_facts(fixture.path());
  const auto ours = our_facts(fixture.path());
  ASSERT_EQ(reference.size(), std::size(kNames));
  ASSERT_EQ(ours.size(), std::size(kNames));
  for (const char* name : kNames) {
    const BodyFacts& expected = reference.at(name);
    const BodyFacts& actual = ours.at(name);
    EXPECT_NEAR(actual.mass, expected.mass, 1e-4 * expected.mass) << name;
    EXPECT_LT((actual.center_of_mass - expected.center_of_mass).cwiseAbs().maxCoeff(), 1e-5)
        << name << " centre of mass: " << actual.center_of_mass.transpose() << " vs "
        << expected.center_of_mass.transpose();
    EXPECT_LT((actual.inertia_about_center - expected.inertia_about_center).cwiseAbs().maxCoeff(),
              1e-4 * expected.inertia_about_center.norm())
        << name << " inertia:\n" << actual.inertia_about_center << "\nvs\n" << expected.inertia_about_center;
    EXPECT_LT((actual.geom_box.min - expected.geom_box.min).cwiseAbs().maxCoeff(), 1e-5)
        << name << " box min: " << actual.geom_box.min.transpose() << " vs " << expected.geom_box.min.transpose();
    EXPECT_LT((actual.geom_box.max - expected.geom_box.max).cwiseAbs().maxCoeff(), 1e-5)
        << name << " box max: " << actual.geom_box.max.transpose() << " vs " << expected.geom_box.max.transpose();
  }
}

}  // namespace
