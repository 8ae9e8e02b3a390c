// Scene files loaded through the asset server, headless, from testdata/tarvenapp/loading:
// the stages in order, the busy refusal, referenced files fetched relative to the scene
// file and from its source, and every failure ending the task.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_framework/asset/asset_server.hpp"
#include "app_framework/asset/asset_source.hpp"
#include "app_framework/ecs/query.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "support/loading_app.hpp"
#include "support/sim_state.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/app/app_delegate.hpp"
#include "tarvenapp/app/app_settings.hpp"
#include "tarvenapp/app/app_systems.hpp"
#include "tarvenapp/io/vsd/vsd_loading_task.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarven_testing/scratch_folder.hpp"

namespace tarvenapp_test {
namespace {

using tarvenapp::io::vsd::SceneLoadingState;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// These seven stages come before the spawn announcement, which is left out of the list because its
// text carries numbers; tests append it with then(). The order matters beyond the full run: a
// failure row checks only a prefix. With 3 stages, for example, the load must have announced
// LoadingDescriptor, DescriptorLoaded and RequestingAssets, then failed.
const Happenings kAllStages{"LoadingDescriptor", "DescriptorLoaded", "RequestingAssets", "AssetsLoaded",
                            "CompilingModel",    "ModelCompiled",    "PreparingEntities"};

// The list is taken by value, so appending works on a copy and the shared kAllStages stays as it
// is for the next test.
Happenings then(Happenings first, const std::string& last) {
  first.push_back(last);
  return first;
}

// Scenes are found by their SceneMeta component, not through the app's own lists, so the result
// can be compared with RenderWorld as an independent count.
std::vector<af::ecs::Entity> scene_entities(af::ecs::World& world) {
  return af::ecs::query<af::ecs::Entity, af::ecs::With<render_toolkit::scene::SceneMeta>>(world).entities();
}

/// Files from the fixture folder, noting every path read.
class RecordingReader final : public af::asset::AssetReader {
public:
  explicit RecordingReader(std::filesystem::path root)
      : files_(std::move(root), af::asset::UnapprovedPathMode::Deny) {}
  // The path is noted before the read is tried, so a file that fails to load is recorded too.
  // Repeated reads collapse into one entry of the set. generic_string() gives forward slashes on
  // every platform, which lets tests compare with plain literals. The lock is held through the
  // file read as well, so reads through one reader run one after another.
  std::expected<std::vector<std::byte>, af::asset::AssetReaderError> read(const std::filesystem::path& path) const override {
    std::lock_guard lock(mutex_);
    read_.insert(path.generic_string());
    return files_.read(path);
  }
  // A mere existence check is not recorded: read_paths() lists only files whose contents were
  // asked for.
  bool exists(const std::filesystem::path& path) const override { return files_.exists(path); }
  // Returns a copy made under the lock, so the caller can compare it even if another thread is
  // still reading.
  std::set<std::string> read_paths() const {
    std::lock_guard lock(mutex_);
    return read_;
  }

private:
  af::asset::FileAssetReader files_;
  // Mutable, like the set it guards, because read() is const in the interface and still has to
  // record.
  mutable std::mutex mutex_;
  mutable std::set<std::string> read_;
};

TEST(VsdLoading, AnnouncesEveryStageInOrderThenSpawnsOneWorldAndEndsTheTask) {
  // Each scene gets a fresh app and log, so the announcements and the simulator of one pass can't
  // satisfy the checks of the next.
  for (const std::string scene : {"scenes/s.xml", "scenes/plain.xml", "scenes/uses_mesh.json"}) {
    LoadingApp app;
    tarven_log_testing::LogCapture log;
    app.open(scene);
    // Checked between open() and finish(): the state has to change with the request itself, not
    // with some later frame.
    EXPECT_EQ(app.state(), SceneLoadingState::Loading);
    ASSERT_TRUE(app.finish()) << scene;
    EXPECT_EQ(*app.happened, then(kAllStages, "Spawned 1 1")) << scene;
    EXPECT_EQ(app.state(), SceneLoadingState::Idle);
    EXPECT_THAT(log.text(), HasSubstr("Loading VSD from: " + scene));
    ASSERT_TRUE(app.sim().model.has_value());
    EXPECT_EQ(app.sim().instances.instances.size(), 1u);
    // The renderer's list must name the very entities that the query finds, in the same order, so
    // a stale or doubled entry would show here.
    EXPECT_EQ(app.app.world().resource<tarvenapp::render::RenderWorld>().scenes, scene_entities(app.app.world()));
    EXPECT_TRUE(app.errors->empty());
  }
}

TEST(VsdLoading, TheSpawnedWorldFallsUnderGravity) {
  // The tetrahedron of s.xml starts at rest 0.5 above the floor; after 0.1 s of free fall
  // its height is 0.5 − g t² / 2 (long before it meets the floor).
  LoadingApp app;
  app.open("scenes/s.xml");
  ASSERT_TRUE(app.finish());
  tarvensim::TarvenSim& sim = app.sim();
  const double dt = sim.model->store().try_get<tarvensim_core::model::options::Options>()->timestep;
  // The step count follows from the model's own timestep, rounded to the nearest whole step. With
  // a timestep of 0.002 it is 50; with 0.003 it is lround(33.3) = 33, which covers 0.099 s and not
  // 0.1 s. The expected height therefore uses t = steps * dt, the time really simulated.
  const int steps = static_cast<int>(std::lround(0.1 / dt));
  for (int i = 0; i < steps; ++i) ASSERT_TRUE(sim.step().has_value());
  sim.forward_kinematics();
  const tarvensim_hl::model::SceneTreeViewer view(*sim.model);
  // The falling piece is taken to be the last link of the list, so a link added after it in the
  // fixture would make the test watch the wrong body.
  const std::size_t piece = view.apparent().links.size() - 1;
  const double t = steps * dt;
  // At t = 0.1 the fall is 9.81 * 0.01 / 2 = 0.049, so the expected height is about 0.451. The
  // tolerance leaves room for the integrator: a first-order scheme with steps of 0.002 is off by
  // roughly g * t * dt / 2, or 0.001.
  EXPECT_NEAR(view.link(piece).get_pose(sim.instances.instances[0].state).position.z(), 0.5 - 9.81 * t * t / 2, 2e-3);
}

TEST(VsdLoading, ARequestWhileLoadingIsRefusedAsBusyAndALaterOneIsAccepted) {
  LoadingApp app;
  tarven_log_testing::LogCapture log;
  app.open("scenes/plain.xml");
  // Sent before finish(), while the first load is still under way. The request must be dropped,
  // not queued: later checks find one run only, and no log line that names this file.
  app.open("scenes/s.xml");
  EXPECT_EQ(count_of(log.text(), "Loading system is busy, please wait."), 1) << log.text();
  ASSERT_TRUE(app.finish());
  EXPECT_EQ(*app.happened, then(kAllStages, "Spawned 1 1")) << "only the first load ran";
  EXPECT_EQ(count_of(log.text(), "Loading VSD from: scenes/s.xml"), 0);

  // The announcements pile up across loads, so they are cleared before the second one. The log is
  // kept on purpose: its count for s.xml goes from 0 to 1, which ties that line to this later
  // request.
  app.happened->clear();
  app.open("scenes/s.xml");
  ASSERT_TRUE(app.finish());
  EXPECT_EQ(*app.happened, then(kAllStages, "Spawned 1 1"));
  EXPECT_EQ(count_of(log.text(), "Loading VSD from: scenes/s.xml"), 1);
  EXPECT_EQ(scene_entities(app.app.world()).size(), 1u) << "the first scene gave way";
  EXPECT_EQ(app.sim().instances.instances.size(), 1u);
}

TEST(VsdLoading, ReferencedFilesComeRelativeToTheSceneFileFromItsNamedSource) {
  // The default source is an empty folder: every file must come from "rec".
  const tarven_testing::ScratchFolder scratch("tarvenapp_loading_empty");
  const std::filesystem::path& empty = scratch.path();
  // Both name meshes/../a.obj beside the scene file, that is scenes/a.obj.
  for (const std::string scene : {"scenes/s.xml", "scenes/uses_mesh.json"}) {
    LoadingApp app(empty);
    auto reader = std::make_shared<RecordingReader>(loading_fixtures());
    // The source has to be registered before open(), since the path refers to it by name.
    app.app.world().resource<af::asset::AssetServer>().add_source("rec", reader);
    app.open("rec://" + scene);
    ASSERT_TRUE(app.finish()) << scene;
    EXPECT_EQ(*app.happened, then(kAllStages, "Spawned 1 1")) << scene;
    EXPECT_EQ(reader->read_paths(), (std::set<std::string>{scene, "scenes/a.obj"}));
    const std::vector<af::ecs::Entity> scenes = scene_entities(app.app.world());
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(app.app.world().get<render_toolkit::scene::SceneMeta>(scenes[0])->source, "rec");
  }
}

/// Sees the World before its files are requested, with the scene's path.
class NotingDelegate final : public tarvenapp::app::AppDelegate {
public:
  explicit NotingDelegate(std::shared_ptr<std::vector<std::string>> seen) : seen_(std::move(seen)) {}
  void configure_engine_app(af::app::App&) override {}
  void setup(af::ecs::World&) override {}
  void on_vsd_loaded(velkora_scene_descriptor::World& world, const std::optional<std::string>& path) override {
    // The mesh count is noted before the list is cleared, so the entry tells what the scene file
    // declared. A scene without a path would be noted as "none".
    seen_->push_back(path.value_or("none") + " " + std::to_string(world.assets.meshes.size()));
    world.assets.meshes.clear();  // nothing left to fetch or cook
    // The hierarchy is emptied along with the meshes, so no node is left that could refer to a
    // mesh just removed.
    world.hierarchy = {};
  }
  void on_scene_spawned(tarvenapp::app::SceneSpawnedContext) override {}
  void on_update(af::ecs::World&) override {}
  void on_panic(af::ecs::World&, const std::string&) override {}

private:
  std::shared_ptr<std::vector<std::string>> seen_;
};

TEST(VsdLoading, TheDelegateEditsTheWorldBeforeItsFilesAreRequested) {
  const tarven_testing::ScratchFolder scratch("tarvenapp_loading_empty");
  const std::filesystem::path& empty = scratch.path();
  LoadingApp app(empty);
  auto reader = std::make_shared<RecordingReader>(loading_fixtures());
  app.app.world().resource<af::asset::AssetServer>().add_source("rec", reader);
  auto seen = std::make_shared<std::vector<std::string>>();
  // The delegate is in place before open(), or the load could pass the hook unseen. Its ownership
  // moves into the resource; the test keeps reading the notes through the shared pointer.
  app.app.insert_resource(tarvenapp::app::AppDelegateRes{std::make_unique<NotingDelegate>(seen)});
  app.open("rec://scenes/s.xml");
  ASSERT_TRUE(app.finish());
  // One entry means the hook ran once. Its path lacks the source name, and the 1 is the mesh still
  // present at that moment.
  EXPECT_THAT(*seen, ElementsAre("scenes/s.xml 1"));
  // The unedited scene also reads scenes/a.obj. Its absence here shows that the requests are drawn
  // from the world as the delegate left it.
  EXPECT_EQ(reader->read_paths(), (std::set<std::string>{"scenes/s.xml"}));
  // A world stripped of its contents still goes through the spawn and counts as one.
  EXPECT_EQ(app.happened->back(), "Spawned 1 1");
}

struct FailureCase {
  std::string what;
  std::string path;
  /// The start of the text of the one `Failed` event, the failed file's own error;
  /// several entries: any one of them.
  std::vector<std::string> failures;
  /// The stages announced before the failure.
  std::size_t stages;
  /// Texts the log holds once each.
  std::vector<std::string> logged;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's description in
// place of a dump of the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

class VsdLoadingFailure : public ::testing::TestWithParam<FailureCase> {};

/// The failure's error record and, right after it, the record of its cause.
const std::string kFailed = "[VSD-ERROR] Scene loading failed\ntarvenapp::io::vsd|error|";

TEST_P(VsdLoadingFailure, IsAnnouncedOnceLeavesTheSceneOnShowAndEndsTheTask) {
  const FailureCase& c = GetParam();
  LoadingApp app;
  app.open("scenes/plain.xml");
  ASSERT_TRUE(app.finish());
  // The generation serves as a mark of the scene on show: if the failed load touched the model,
  // the comparison below would notice it.
  const std::uint64_t generation = app.sim().model_generation;
  app.happened->clear();

  tarven_log_testing::LogCapture log;
  app.open(c.path);
  ASSERT_TRUE(app.finish());
  // A few more frames after the end give a second failure event the chance to turn up, which the
  // exact count below would then catch.
  for (int i = 0; i < 3; ++i) app.app.update();
  // One entry per stage and a single failure. The row with two missing files has 3 stages, so 4
  // entries are expected although two files failed. This must stay an ASSERT: the ranges taken
  // next rely on the size.
  ASSERT_EQ(app.happened->size(), c.stages + 1) << ::testing::PrintToString(*app.happened);
  EXPECT_EQ(Happenings(app.happened->begin(), app.happened->begin() + static_cast<long>(c.stages)),
            Happenings(kAllStages.begin(), kAllStages.begin() + static_cast<long>(c.stages)));
  const std::string& failed = app.happened->back();
  // Any listed start will do, because either of two failing files may be reported first. Only the
  // start is compared, so the rest of the message, after "Path not found: " for example, is left
  // open.
  EXPECT_TRUE(std::ranges::any_of(c.failures, [&](const std::string& f) { return failed.starts_with("Failed: " + f); }))
      << failed;
  for (const std::string& line : c.logged) EXPECT_EQ(count_of(log.text(), line), 1) << line << "\n" << log.text();
  EXPECT_EQ(app.state(), SceneLoadingState::Idle);
  EXPECT_FALSE(app.loading());
  EXPECT_EQ(app.sim().model_generation, generation) << "the scene on show stays";
  EXPECT_EQ(scene_entities(app.app.world()).size(), 1u);

  // A last load of a good scene shows that the failure left no state behind that would refuse the
  // next request as busy.
  app.happened->clear();
  app.open("scenes/plain.xml");
  ASSERT_TRUE(app.finish());
  EXPECT_EQ(app.happened->back(), "Spawned 1 1") << "a new load starts";
}

// The stage count places each failure: 1 is the scene file itself, before DescriptorLoaded; 3 is a
// referenced file, before AssetsLoaded; 5 is the compiler, before ModelCompiled. The expected log
// texts may span a line break, which pins that two records are neighbours and in which order.
// Tests are named by row index because GoogleTest allows only letters, digits and underscores in
// such names, and the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, VsdLoadingFailure,
    ::testing::Values(
        FailureCase{"an unreadable scene file", "scenes/absent.xml", {"Could not load scenes/absent.xml: Path not found: "}, 1,
                    {kFailed + "Could not load scenes/absent.xml: Path not found: "}},
        FailureCase{"a scene file that does not parse", "scenes/broken.xml", {"Start-end tags mismatch at line: 4"}, 1,
                    {kFailed + "Start-end tags mismatch at line: 4 in: "}},
        FailureCase{"an extension of no format, loaded as World", "scenes/plain.txt",
                    {"Invalid extension: scenes/plain.txt"}, 1, {kFailed + "Invalid extension: scenes/plain.txt\n"}},
        FailureCase{"two referenced files that fail",
                    "scenes/two_missing.json",
                    {"Could not load scenes/missing/first.obj: Path not found: ",
                     "Could not load scenes/missing/second.obj: Path not found: "},
                    3,
                    {"Some assets load failed, aborting scene loading",
                     kFailed + "Could not load scenes/missing/first.obj: Path not found: ",
                     "first.obj\ntarvenapp::io::vsd|error|Could not load scenes/missing/second.obj: Path not found: "}},
        FailureCase{"a referenced file that does not compile", "scenes/bad_mesh.xml",
                    {"Failed to compile scene: "}, 5, {"tarvenapp::io::vsd|error|Failed to compile scene: "}}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(VsdLoading, TheStartSceneFileIsOpenedAtStartUpWithDefaultSettings) {
  LoadingApp app;
  tarvenapp::app::SetupScene start;
  start.scene = tarvenapp::app::File{"scenes/plain.xml"};
  start.gui_camera = false;
  // The start scene is handed over as a resource, so it must be inserted before setup() runs.
  app.app.insert_resource(std::move(start));
  tarvenapp::app::setup(app.app.world());
  // True with no frame run in between, so setup() itself started the load.
  EXPECT_TRUE(app.loading());
  ASSERT_TRUE(app.finish());
  EXPECT_EQ(*app.happened, then(kAllStages, "Spawned 1 1"));
}

TEST(VsdLoading, WithoutTheAssetServerTheCommandFailsAndStartsNothing) {
  af::ecs::World world;
  std::vector<std::string> errors;
  // A queued command has no caller to return its error to, so the failure is collected from the
  // world's error handler.
  world.set_error_handler([&](std::string_view source, std::string_view message) {
    errors.push_back(std::string(source) + ": " + std::string(message));
  });
  af::ecs::CommandQueue queue;
  af::ecs::Commands(world, queue).queue(tarvenapp::io::vsd::SpawnSceneFromFile{"scenes/plain.xml", {}});
  // The command runs here and not when it was queued; the error list stays empty until this call.
  queue.apply(world);
  EXPECT_THAT(errors, ElementsAre("tarvenapp::io::vsd::LoadVsdFromFileCmd: Resource does not exist"));
  // The command must fail before it creates its task: a task left behind would make the world look
  // busy.
  EXPECT_FALSE(world.contains_resource<tarvenapp::io::vsd::VsdLoadingTask>());
}

TEST(VsdLoading, AnInvalidUtf8PathFailsTheCommandAndStartsNothing) {
  LoadingApp app;
  // The byte 0xFF occurs in no valid UTF-8 text. The hex escape ends at the dot, so exactly one
  // such byte is in the path.
  app.open(std::string("scenes/\xff.xml"));
  // No finish() here: the error has to be reported by the time open() returns, without any load
  // having begun.
  ASSERT_EQ(app.errors->size(), 1u);
  EXPECT_THAT(app.errors->front(), HasSubstr("Scene path is not valid UTF-8: "));
  EXPECT_FALSE(app.loading());
  EXPECT_EQ(app.state(), SceneLoadingState::Idle);
  EXPECT_TRUE(app.happened->empty());
}

TEST(VsdLoading, AFailureOfAnotherWorldLoadIsLoggedAndTheTaskGoesOn) {
  LoadingApp app;
  tarven_log_testing::LogCapture log;
  // A World load outside the task, failing while the task waits.
  const auto other = app.app.world().resource<af::asset::AssetServer>().load<velkora_scene_descriptor::World>(
      "scenes/broken.xml");
  // The task's own request is for the same asset type as the failing one, so it has to tell the
  // two apart by asset id, not by type.
  app.open("scenes/plain.xml");
  ASSERT_TRUE(app.finish());
  // The foreign failure is logged once and otherwise ignored; the full list of stages below shows
  // that it did not abort the load.
  EXPECT_EQ(count_of(log.text(), "Found unknown vsd failing id"), 1) << log.text();
  EXPECT_EQ(*app.happened, then(kAllStages, "Spawned 1 1"));
}

}  // namespace
}  // namespace tarvenapp_test
