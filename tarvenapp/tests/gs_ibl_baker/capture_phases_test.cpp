// The capture phases driven by a scripted port.

#include <gtest/gtest.h>

#include "tarvenapp/gs_ibl_baker/capture_phases.hpp"

namespace tarvenapp::gs_ibl_baker::imp {
namespace {

/// Answers from fields the test sets, and records what the phases asked for.
struct ScriptedPort : CapturePort {
  // The defaults answer every question favourably, so an untouched port lets the phases run
  // through to the finish. A test changes one field to hold the run in a phase or make it fail.
  CloudLoadState cloud = CloudLoaded{};
  CameraState camera = CameraState::WarmedUp;
  bool faces_decode = true;

  std::vector<std::pair<FaceIndex, std::filesystem::path>> screenshots;
  // Holds the aims in call order, and nothing is really moved. The first face is shot without an
  // aim, so this list is one shorter than `screenshots` after a full run.
  std::vector<std::pair<FaceIndex, app_framework::transform::Transform>> aims;
  int finished = 0;
  std::vector<std::string> failures;

  CloudLoadState cloud_load_state() override { return cloud; }
  CameraState camera_state() override { return camera; }
  void request_screenshot(FaceIndex face, const std::filesystem::path& path) override {
    screenshots.emplace_back(face, path);
  }
  bool face_file_decodes(const std::filesystem::path&) override { return faces_decode; }
  void aim_camera(FaceIndex face, const app_framework::transform::Transform& transform) override {
    aims.emplace_back(face, transform);
  }
  void finish() override { ++finished; }
  void fail(const std::string& message) override { failures.push_back(message); }
};

struct Fixture : ::testing::Test {
  ScriptedPort port;
  // The cloud path need not exist, since the port answers for the load. The path and the directory
  // matter only as text that returns in failure messages and screenshot paths, and the vector is
  // the centre that the aims are checked against.
  CapturePhases phases{"/clouds/room.ply", "out", Eigen::Vector3f(1, 2, 3)};

  /// Runs updates until the phase changes or `limit` updates have run; the number run.
  int run_while_in(CapturePhase phase, int limit) {
    int n = 0;
    // The limit keeps a phase that never ends from hanging the test. A caller that gets `limit`
    // back knows the phase may still be going on.
    while (phases.phase() == phase && !phases.done() && n < limit) {
      phases.update(port);
      ++n;
    }
    return n;
  }
  // Unlike `run_while_in`, this goes on updating after the phases are done, which the tests use to
  // show that a finished or failed run stays quiet.
  void run(int n) {
    for (int i = 0; i < n; ++i) phases.update(port);
  }
};

using CapturePhasesTest = Fixture;

TEST_F(CapturePhasesTest, VisitsTheFacesInTableOrderThenFinishes) {
  testing::internal::CaptureStdout();
  // The cap turns a run that never ends into a failed expectation on `finished` below, not a hang.
  for (int i = 0; i < 10000 && !phases.done(); ++i) phases.update(port);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(port.finished, 1);
  EXPECT_TRUE(port.failures.empty());
  // These two size checks are assertions because the loop below indexes both vectors.
  ASSERT_EQ(port.screenshots.size(), 6U);
  ASSERT_EQ(port.aims.size(), 5U);
  for (std::size_t k = 0; k < 6; ++k) {
    const FaceSpec& spec = face_table()[k];
    EXPECT_EQ(port.screenshots[k].first, spec.index);
    EXPECT_EQ(port.screenshots[k].second, std::filesystem::path("out/capture") / (std::string(spec.name) + ".png"));
    // Face 0 is captured from the camera's initial pose, so the aim for face k sits at index k -
    // 1: the second face in the table matches `aims[0]`.
    if (k > 0) {
      EXPECT_EQ(port.aims[k - 1].first, spec.index);
      EXPECT_EQ(port.aims[k - 1].second, compute_transform(spec.index, Eigen::Vector3f(1, 2, 3)));
    }
  }
  // Comparing the text up to the first newline also shows that nothing is printed before the first
  // face is reported.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "captured pos_x to out/capture/pos_x.png\n");
  EXPECT_NE(out.find("captured neg_z to out/capture/neg_z.png\n"), std::string::npos);
  // Later updates do nothing.
  run(5);
  EXPECT_EQ(port.finished, 1);
}

// Steps one face through its cycle: one update for warm-up, 24 for settling, one for the shot and
// one to accept the file. With the cloud update in front, the first face is complete after 28
// updates.
TEST_F(CapturePhasesTest, EachFaceTakesWarmUpTwentyFourSettlingUpdatesAShotAndTheFile) {
  run(1);  // cloud loaded
  EXPECT_EQ(phases.phase(), CapturePhase::WarmingUp);
  run(1);
  EXPECT_EQ(phases.phase(), CapturePhase::Settling);
  // The 24th settling update is the one that changes the phase. A result of 100 would mean that
  // settling had not ended within the limit.
  EXPECT_EQ(run_while_in(CapturePhase::Settling, 100), 24);
  EXPECT_EQ(phases.phase(), CapturePhase::Capturing);
  run(1);
  EXPECT_EQ(phases.phase(), CapturePhase::WaitingForFace);
  ASSERT_EQ(port.screenshots.size(), 1U);
  // Accepting the file prints a "captured" line, which is held back from the test output here.
  testing::internal::CaptureStdout();
  run(1);
  testing::internal::GetCapturedStdout();
  // The next face starts again at warm-up, not at the cloud wait, because the cloud is loaded once
  // for the whole run.
  EXPECT_EQ(phases.phase(), CapturePhase::WarmingUp);
  EXPECT_EQ(phases.face(), 1U);
}

struct TimeOut {
  const char* name;
  CapturePhase phase;
  int updates;  // the update of the phase that fails
  std::string message;

  // Makes GoogleTest show the case name where it would otherwise dump the struct's bytes.
  friend void PrintTo(const TimeOut& t, std::ostream* os) { *os << t.name; }
};

class CapturePhaseTimeOut : public Fixture, public ::testing::WithParamInterface<TimeOut> {};

TEST_P(CapturePhaseTimeOut, FailsOnTheLastUpdateNotOneEarlier) {
  const TimeOut& t = GetParam();
  // Loading suits the cloud case as it stands. The other two cases replace it at once, since they
  // must get past the cloud wait first.
  port.cloud = CloudLoading{};
  if (t.phase != CapturePhase::WaitingForCloud) {
    port.cloud = CloudLoaded{};
    run(1);
    if (t.phase == CapturePhase::WarmingUp) {
      port.camera = CameraState::WarmingUp;
    } else {
      // The file wait is reached with a camera that is warmed up, so only the undecodable file can
      // hold the phase.
      port.faces_decode = false;
      // One warm-up update, 24 settling updates and one shot lead to the wait for the face file.
      // None of them counts towards that wait's limit.
      run(1 + 24 + 1);
    }
  }
  ASSERT_EQ(phases.phase(), t.phase);
  // Stops one update short of the limit: for warm-up, 120 updates pass quietly and the 121st
  // fails.
  run(t.updates - 1);
  EXPECT_TRUE(port.failures.empty());
  EXPECT_FALSE(phases.done());
  EXPECT_EQ(phases.phase(), t.phase);
  run(1);
  EXPECT_EQ(port.failures, std::vector<std::string>{t.message});
  EXPECT_TRUE(phases.done());
  // A failed run must not report again, nor finish, however often it is updated afterwards.
  run(3);
  EXPECT_EQ(port.failures.size(), 1U);
  EXPECT_EQ(port.finished, 0);
}

// Each limit counts the updates spent in its own phase, including the one that fails. The file
// message names the first face because the run never gets beyond it.
INSTANTIATE_TEST_SUITE_P(
    Table, CapturePhaseTimeOut,
    ::testing::Values(
        TimeOut{"CloudLoad", CapturePhase::WaitingForCloud, 7201,
                "timed out waiting for 3DGS asset to load: /clouds/room.ply"},
        TimeOut{"WarmUp", CapturePhase::WarmingUp, 121, "timed out waiting for Gaussian camera warmup"},
        TimeOut{"FaceFile", CapturePhase::WaitingForFace, 1201,
                "timed out waiting for decodable capture face pos_x at out/capture/pos_x.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CapturePhasesTest, NoCloudHandleWaitsWithoutCounting) {
  port.cloud = CloudNotRequested{};
  // 8000 updates exceed the 7201 at which a loading cloud times out, so a counter that ran here
  // would have caused a failure.
  run(8000);
  EXPECT_EQ(phases.phase(), CapturePhase::WaitingForCloud);
  EXPECT_EQ(phases.count(), 0U);
  EXPECT_TRUE(port.failures.empty());
}

TEST_F(CapturePhasesTest, LoadFailureNamesThePathAndTheError) {
  port.cloud = CloudFailed{"missing property opacity"};
  run(1);
  EXPECT_EQ(port.failures,
            std::vector<std::string>{"failed to load 3DGS asset /clouds/room.ply: missing property opacity"});
}

struct CameraCase {
  const char* name;
  CameraState state;
  // Chooses where the camera goes missing: during the first warm-up, or when the run moves on from
  // the first face and has to aim for the second.
  bool after_first_face;
  std::string message;

  friend void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }
};

class CapturePhaseCamera : public Fixture, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CapturePhaseCamera, MissingCameraFails) {
  run(1);
  if (GetParam().after_first_face) {
    run(1 + 24 + 1);
    ASSERT_EQ(phases.phase(), CapturePhase::WaitingForFace);
  }
  // The state changes only now, after the earlier phases have used a good camera, so the next
  // update is the first to meet the missing one.
  port.camera = GetParam().state;
  testing::internal::CaptureStdout();
  run(1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(port.failures, std::vector<std::string>{GetParam().message});
  // For the cases after the first face, this shows that the camera is checked before an aim is
  // requested.
  EXPECT_TRUE(port.aims.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CapturePhaseCamera,
                         ::testing::Values(CameraCase{"WarmUpNotRecorded", CameraState::NotRecorded, false,
                                                      "capture camera was not initialized"},
                                           CameraCase{"WarmUpGone", CameraState::Gone, false,
                                                      "capture camera entity no longer exists"},
                                           CameraCase{"NextFaceNotRecorded", CameraState::NotRecorded, true,
                                                      "capture camera was not initialized"},
                                           CameraCase{"NextFaceGone", CameraState::Gone, true,
                                                      "capture camera entity no longer exists"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenapp::gs_ibl_baker::imp
