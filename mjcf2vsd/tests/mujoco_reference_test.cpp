// World poses at the initial configuration against MuJoCo 2.2.2, the reference
// implementation of the format: the same file is loaded by MuJoCo (mj_loadXML,
// mj_forward at qpos0) and compiled here (MJCF -> World -> Model, forward kinematics
// at the initial DOF positions); every body must sit where MuJoCo puts it.

#include "mjcf2vsd/async_load.hpp"
#include "compiled_model.hpp"
#include "temporary_file.hpp"

#include <common_compiler/load.hpp>
#include <tarvensim_core/pipeline/step_graph.hpp>
#include <tarvensim_hl/model/initial_state.hpp>
#include <tarvensim_hl/model/scene_tree_viewer.hpp>
#include <tarvensim_hl/pipeline/pipelines.hpp>
#include <tarvensim_hl/vsd2model/compile_world.hpp>

#include <mujoco/mujoco.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// Rotations in every notation and a turned free body; radians, intrinsic z-y-x Euler angles.
constexpr const char* kTurnedChain = R"(<mujoco model="turned chain">
  <compiler angle="radian" eulerseq="zyx"/>
  <worldbody>
    <body name="base" pos="0.1 -0.2 0.3" euler="0.3 -0.4 0.5">
      <geom type="sphere" size="0.1"/>
      <body name="by_quat" pos="0 0.2 0" quat="0.9 0.1 -0.3 0.2">
        <joint name="hinge" axis="1 1 0" pos="0 0 0.1"/>
        <geom type="capsule" size="0.05" fromto="0 0 0 0.2 0 0"/>
        <body name="by_axisangle" pos="0.2 0 0" axisangle="0 1 1 0.7">
          <joint name="slide" type="slide" axis="0 0 1"/>
          <geom type="box" size="0.05 0.05 0.05"/>
          <body name="by_xyaxes" pos="0 0 0.1" xyaxes="0 1 0 -1 0.2 0.3">
            <joint name="ball" type="ball"/>
            <geom type="sphere" size="0.03"/>
            <body name="by_zaxis" pos="0.05 0 0" zaxis="1 -1 0.5">
              <joint name="turned_hinge" axis="0 0 1" ref="0.4"/>
              <geom type="cylinder" size="0.02 0.05"/>
            </body>
          </body>
        </body>
      </body>
    </body>
    <body name="floating" pos="1 0 1" euler="1 0.2 -0.5">
      <freejoint name="float"/>
      <geom type="box" size="0.1 0.2 0.3"/>
    </body>
  </worldbody>
</mujoco>
)";

// TARVEN_TESTDATA names the fixture folder. Without it the path is relative to the working
// directory, so the test must then be started where a testdata folder exists.
fs::path testdata(const char* relative) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return fs::path(root ? root : "testdata") / relative;
}

// Both engines' results are copied into this form, so the order of the quaternion has to be the
// same on both sides.
struct Pose {
  std::array<double, 3> position;
  std::array<double, 4> rotation;  // w, x, y, z
};

/// MuJoCo's world pose of every body but the world body, by name.
std::map<std::string, Pose> mujoco_poses(const fs::path& file) {
  // mj_loadXML writes its error text into this buffer; it is zeroed first, so it can be printed as
  // a string.
  std::array<char, 1000> error{};
  const std::unique_ptr<mjModel, decltype(&mj_deleteModel)> model(
      mj_loadXML(file.c_str(), nullptr, error.data(), static_cast<int>(error.size())), mj_deleteModel);
  if (!model) {
    ADD_FAILURE() << "MuJoCo cannot load " << file << ": " << error.data();
    // The empty map makes the caller's ASSERT stop the test.
    return {};
  }
  // Declared after the model, so it is destroyed first.
  const std::unique_ptr<mjData, decltype(&mj_deleteData)> data(mj_makeData(model.get()), mj_deleteData);
  mj_forward(model.get(), data.get());  // qpos starts at qpos0
  std::map<std::string, Pose> poses;
  // Body 0 is the world itself, which has no counterpart among the links.
  for (int body = 1; body < model->nbody; ++body) {
    const char* name = mj_id2name(model.get(), mjOBJ_BODY, body);
    // Poses are matched by name, so an unnamed body could not be compared. It is reported as a
    // fixture error and not silently left out.
    if (name == nullptr) {
      ADD_FAILURE() << "fixture body " << body << " has no name";
      continue;
    }
    // MuJoCo keeps the poses of all bodies in flat arrays, three numbers per position and four per
    // quaternion: body 2 starts at xpos[6] and xquat[8].
    const mjtNum* p = data->xpos + 3 * body;
    const mjtNum* q = data->xquat + 4 * body;
    poses.emplace(name, Pose{{p[0], p[1], p[2]}, {q[0], q[1], q[2], q[3]}});
  }
  return poses;
}

/// Our world pose of every named link at the initial configuration, by name.
std::map<std::string, Pose> our_poses(const fs::path& file) {
  const auto model = compiled_model(file);
  if (!model) return {};
  auto state = tarvensim_hl::model::make_data(*model);
  // Given the forward kinematics graph alone, and run before any pose is read from the state, so
  // that links are compared at their initial joint positions.
  tarvensim_core::pipeline::step_world(
      model->store().get<tarvensim_hl::pipeline::Pipelines>().forward_kinematics_graph, *model, state);
  const tarvensim_hl::model::SceneTreeViewer viewer(*model);
  std::map<std::string, Pose> poses;
  for (const auto& [name, index] : viewer.apparent().link_names) {
    const auto pose = viewer.link(index).get_pose(state);
    const auto& p = pose.position;
    const auto& q = pose.rotation;
    // The components are named one by one to put w first, as MuJoCo does; Eigen's own coefficient
    // order has w last.
    poses.emplace(name, Pose{{p.x(), p.y(), p.z()}, {q.w(), q.x(), q.y(), q.z()}});
  }
  return poses;
}

template <std::size_t N>
std::string text(const std::array<double, N>& values) {
  std::string out;
  // The separator is skipped before the first value. std::to_string prints six decimals, so a
  // difference near the 1e-5 tolerance shows only in the last digits.
  for (const double v : values) out += (out.empty() ? "" : " ") + std::to_string(v);
  return out;
}

// Gives the largest absolute difference of any component. A sign of −1 compares a with −b, which
// the rotation check needs: (1, 0, 0, 0) and (−1, 0, 0, 0) differ by 2 with the default sign and
// by 0 with −1. The loop runs over a, so b must be at least as long.
double max_difference(const auto& a, const auto& b, double sign = 1.0) {
  double largest = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - sign * b[i]));
  return largest;
}

TEST(MujocoReference, BodyWorldPosesAtTheInitialConfiguration) {
  // Kept as a named variable so that it lives through the loop, since the table below holds only
  // its path.
  const TemporaryFile turned_chain(kTurnedChain, "mjcf_reference");
  const struct {
    const char* fixture;
    fs::path file;
  } cases[] = {{"humanoid", testdata("mjcf/humanoid.xml")}, {"turned chain", turned_chain.path()}};
  for (const auto& c : cases) {
    const auto reference = mujoco_poses(c.file);
    const auto ours = our_poses(c.file);
    // With an empty reference the loop below would check nothing, so the test stops here instead.
    ASSERT_FALSE(reference.empty()) << c.fixture;
    // The loop walks over MuJoCo's bodies and so finds links missing on our side; comparing the
    // sizes also catches extra ones.
    EXPECT_EQ(ours.size(), reference.size()) << c.fixture;
    for (const auto& [name, expected] : reference) {
      const auto found = ours.find(name);
      if (found == ours.end()) {
        // A missing link is recorded and skipped, so the remaining bodies are still compared.
        ADD_FAILURE() << c.fixture << ": no link named " << name;
        continue;
      }
      const Pose& actual = found->second;
      EXPECT_LT(max_difference(actual.position, expected.position), 1e-5)
          << c.fixture << " position of " << name << ": " << text(actual.position) << " vs " << text(expected.position);
      // q and −q are the same rotation.
      const double rotation = std::min(max_difference(actual.rotation, expected.rotation),
                                       max_difference(actual.rotation, expected.rotation, -1.0));
      // The smaller of the two differences counts, so a quaternion with the opposite sign passes
      // while a truly different rotation fails both ways.
      EXPECT_LT(rotation, 1e-5) << c.fixture << " rotation of " << name << ": " << text(actual.rotation) << " vs "
                                << text(expected.rotation);
    }
  }
}

}  // namespace
