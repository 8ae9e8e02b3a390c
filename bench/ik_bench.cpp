// One inverse-kinematics solve of the seven-joint arm of testdata/mjcf/arm7.xml,
// damped least squares (default settings) and Gauss–Newton, from a fixed start to
// the hand pose of a configuration up to 0.5 rad away per joint.

#include <array>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim_hl/model/chain/link_chain_builder.hpp"
#include "tarvensim_ik/damped_least_squares.hpp"
#include "tarvensim_ik/gauss_newton.hpp"
#include "tarvensim_ik/model.hpp"

namespace {

using namespace tarvensim_ik;

constexpr std::array<float, 7> kStart{0.3f, 0.3f, -0.2f, 1.8f, 0.1f, 0.9f, 0.0f};
constexpr std::array<float, 7> kGoal{0.6f, -0.1f, 0.2f, 1.4f, 0.5f, 0.5f, 0.4f};

struct Arm {
  Arm() : model(load()), viewer(model), chain(build(viewer)) {
    const model::SolveFrames frames = model::solve_frames(ref(), utils::PluckerTransform::identity());
    const auto kinematics = utils::ik_forward_kinematics(viewer.scene(), chain, kGoal, frames.base,
                                                         tarven_utils::mem::MEM_POOL());
    const utils::Pose pose = model::end_link_pose(kinematics) * frames.end_effector_offset;
    target = {true, pose.rotation, pose.position};
  }

  static tarvensim_core::model::Model load() {
    auto loaded = tarvensim::loader::SceneLoaderFromFile{std::filesystem::path(TARVEN_SOURCE_DIR) / "testdata" /
                                                         "mjcf" / "arm7.xml"}
                      .try_load();
    if (!loaded) tarven_utils::fault("benchmark model failed to load: " + loaded.error().message());
    return std::move(*loaded);
  }
  static tarvensim_hl::model::chain::LinkChain build(const tarvensim_hl::model::SceneTreeViewer& viewer) {
    auto chain = tarvensim_hl::model::chain::LinkChainBuilder{"hand", std::nullopt, std::nullopt, viewer}.build();
    if (!chain) tarven_utils::fault(chain.error().message());
    return std::move(*chain);
  }
  tarvensim_hl::model::chain::LinkChainRef ref() const { return {viewer, chain}; }

  tarvensim_core::model::Model model;
  tarvensim_hl::model::SceneTreeViewer viewer;
  tarvensim_hl::model::chain::LinkChain chain;
  utils::IkTarget target;
};

void BM_DlsSolve(benchmark::State& state) {
  const Arm arm;
  const damped_least_squares::DlsConfig config;
  for (auto _ : state) {
    benchmark::DoNotOptimize(damped_least_squares::damped_least_squares_ik(
        arm.ref(), kStart, utils::PluckerTransform::identity(), arm.target, config, tarven_utils::mem::MEM_POOL()));
  }
}
BENCHMARK(BM_DlsSolve);

void BM_GaussNewtonSolve(benchmark::State& state) {
  const Arm arm;
  const gauss_newton::GaussNewtonConfig config;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gauss_newton::gauss_newton_ik(arm.ref(), kStart, utils::PluckerTransform::identity(),
                                                           arm.target, config, tarven_utils::mem::MEM_POOL()));
  }
}
BENCHMARK(BM_GaussNewtonSolve);

}  // namespace
