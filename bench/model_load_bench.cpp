// Load and compile time of model files: the humanoid of examples/ (primitive shapes
// only) beside a model whose links carry three real robot meshes (testdata/meshes/real,
// thousands of triangles each, cooked into convex hulls while compiling).

#include <array>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim/loader/scene_loader.hpp"

namespace {

using tarvensim::loader::SceneLoaderFromVsd;
using tarvensim::loader::VsdLoaderFromFile;

struct ModelFile {
  const char* label;
  const char* path;  // below the source tree
};

constexpr std::array<ModelFile, 2> kModels{{{"humanoid", "examples/humanoid.xml"},
                                            {"three real meshes", "testdata/mjcf/real_meshes.xml"}}};

std::filesystem::path source_path(std::int64_t which) {
  return std::filesystem::path(TARVEN_SOURCE_DIR) / kModels.at(static_cast<std::size_t>(which)).path;
}

velkora_scene_descriptor::World read(std::int64_t which) {
  auto world = VsdLoaderFromFile{source_path(which)}.try_load();
  if (!world) tarven_utils::fault("benchmark model failed to load: " + world.error().message());
  return std::move(*world);
}

/// Arg 0: the humanoid; 1: the three real meshes. Reading the MJCF file into a
/// scene description.
void BM_ModelFileLoad(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read(state.range(0)));
  state.SetLabel(kModels.at(static_cast<std::size_t>(state.range(0))).label);
}
BENCHMARK(BM_ModelFileLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// Compiling the scene description into a steppable model: reading and cooking the
/// meshes, building the collision hulls and every feature step.
void BM_ModelCompile(benchmark::State& state) {
  const velkora_scene_descriptor::World world = read(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    velkora_scene_descriptor::World copy = world;
    state.ResumeTiming();
    auto model = SceneLoaderFromVsd{std::move(copy)}.try_load();
    if (!model) tarven_utils::fault("benchmark model failed to compile: " + model.error().message());
    benchmark::DoNotOptimize(model);
  }
  state.SetLabel(kModels.at(static_cast<std::size_t>(state.range(0))).label);
}
BENCHMARK(BM_ModelCompile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
