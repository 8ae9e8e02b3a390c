// Cloud files of a compiled model: their asset paths beside the scene file, one load per
// cloud in the scene's source, and none for a model without splats.

#include "tarvenapp/gsrender/splat_render_assets.hpp"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/asset/asset_source.hpp"
#include "app_framework/gsplat/gaussian_splat_plugin.hpp"
#include "support/ply_files.hpp"
#include "tarvensim/plugins/gaussian_splat/model.hpp"

namespace tarvenapp::gsrender {
namespace splat_assets_test {

namespace af = app_framework;
namespace vsd_splat = velkora_scene_descriptor::gaussian_splat;
using tarvensim::plugins::gaussian_splat::model::GaussianSplatModel;

// Fills in only the source path; everything else in the spec stays at its default.
vsd_splat::GaussianCloudSpec cloud(const std::string& path) {
  vsd_splat::GaussianCloudSpec spec;
  spec.source.path = path;
  return spec;
}

struct PathCase {
  const char* name;
  af::asset::AssetPath base;
  const char* cloud;
  af::asset::AssetPath expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// reports instead of the raw bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class CloudAssetPath : public testing::TestWithParam<PathCase> {};

// The base is the folder of the scene, not the scene file itself, so the cloud path is appended to
// it without dropping the last component.
TEST_P(CloudAssetPath, JoinsTheSceneFolderNormalisedInItsSource) {
  EXPECT_EQ(cloud_asset_path(cloud(GetParam().cloud), GetParam().base), GetParam().expected);
}

// In "up_one" the joined path is scenes/a/../clouds/b.ply; the ".." removes "a" and leaves
// scenes/clouds/b.ply. "named_source" drops both "." parts and keeps the source "pkg". "no_folder"
// must not gain a leading slash.
INSTANTIATE_TEST_SUITE_P(
    Paths, CloudAssetPath,
    testing::Values(PathCase{"up_one", {"", "scenes/a", std::nullopt}, "../clouds/b.ply", {"", "scenes/clouds/b.ply", std::nullopt}},
                    PathCase{"named_source", {"pkg", "scenes/a", std::nullopt}, "./c/./d.ply", {"pkg", "scenes/a/c/d.ply", std::nullopt}},
                    PathCase{"no_folder", {"", "", std::nullopt}, "room.ply", {"", "room.ply", std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

/// A PLY of one Gaussian at (x, 0, 0) with all other values zero.
std::vector<std::byte> one_gaussian_ply(float x) {
  // The header names fourteen properties and fourteen floats follow in the same order, so the two
  // lists must change together. The first value is x and the eleventh, rot_0, is 1, which makes
  // the rotation non-zero.
  const std::string text =
      gs_baker_test::ply_header({"x", "y", "z", "f_dc_0", "f_dc_1", "f_dc_2", "opacity", "scale_0", "scale_1", "scale_2",
                                 "rot_0", "rot_1", "rot_2", "rot_3"},
                                "1") +
      "end_header\n" + gs_baker_test::float_bytes({x, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  std::vector<std::byte> bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

// An app that can load clouds from memory. The default member initialisers run before the
// constructor body, so files already exists when the body fills it and registers it as the source
// "mem".
struct CloudApp {
  CloudApp() {
    app.add_plugins(af::asset::AssetPlugin{});
    app.add_plugins(af::gsplat::GaussianSplatPlugin{});
    files->insert("scenes/clouds/b.ply", one_gaussian_ply(2.0f));
    server().add_source("mem", files);
  }
  af::asset::AssetServer& server() { return app.world().resource<af::asset::AssetServer>(); }

  af::app::App app;
  std::shared_ptr<af::asset::MemoryAssetReader> files = std::make_shared<af::asset::MemoryAssetReader>();
};

// Checks the handle map first, which needs no finished load, and then runs frames until the cloud
// "b" has arrived.
TEST(CreateGaussianSplatRenderAssets, LoadsEveryCloudOnceFromTheScenesSource) {
  CloudApp app;
  tarvensim_core::model::Model model;
  // No file is stored for "missing", yet it must still get an entry and a path, since a handle is
  // given out before its load has succeeded or failed.
  model.add_module(GaussianSplatModel({}, {{"b", cloud("../clouds/b.ply")}, {"missing", cloud("gone.ply")}}));
  const GaussianSplatRenderAssets assets =
      create_gaussian_splat_render_assets(model, app.server(), {"mem", "scenes/a", std::nullopt});
  ASSERT_EQ(assets.size(), 2u);
  const auto& b = assets.at("b");
  EXPECT_EQ(app.server().path(af::asset::UntypedAssetId::of(b.id())),
            (af::asset::AssetPath{"mem", "scenes/clouds/b.ply", std::nullopt}));

  // The load runs on the I/O pool: frames a millisecond apart until it has settled.
  const auto& store = app.app.world().resource<af::asset::Assets<af::gsplat::GaussianCloud>>();
  // The loop ends as soon as the cloud is stored or its load has failed. The limit of 2000 rounds
  // keeps a stuck load from hanging the test; the sleeps alone then add up to at least two
  // seconds.
  for (int i = 0; i < 2000 && !store.get(b.id()) && !app.server().load_state(b).is_failed(); ++i) {
    app.app.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A null result covers both a failed load and a timeout; the streamed load error helps to tell
  // them apart.
  const auto* loaded = store.get(b.id());
  ASSERT_NE(loaded, nullptr) << app.server().load_state(b).error;
  ASSERT_EQ(loaded->gaussians.size(), 1u);
  EXPECT_EQ(loaded->gaussians[0].position, Eigen::Vector3f(2, 0, 0));
  EXPECT_EQ(app.server().path(af::asset::UntypedAssetId::of(assets.at("missing").id())),
            (af::asset::AssetPath{"mem", "scenes/a/gone.ply", std::nullopt}));
}

// The model has no splat module at all, which must give an empty map rather than an error.
TEST(CreateGaussianSplatRenderAssets, IsEmptyForAModelWithoutSplats) {
  CloudApp app;
  EXPECT_TRUE(create_gaussian_splat_render_assets(tarvensim_core::model::Model{}, app.server(), {}).empty());
}

}  // namespace splat_assets_test
}  // namespace tarvenapp::gsrender
