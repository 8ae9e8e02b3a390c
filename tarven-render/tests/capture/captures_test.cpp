// The client half of captures: request ids, rejections at request time, taking results,
// released tasks, and the bounded wait of a sync.

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/capture/capture_sync.hpp"
#include "tarven_render/capture/captures.hpp"

namespace tarven_render::capture {
namespace {

using namespace std::chrono_literals;

// Builds the failed result with the given text, for comparing against what try_take returns.
CaptureResult error(std::string message) { return CaptureResult{CaptureResult::Error{std::move(message)}}; }

const DynImage kPixel{1, 1, PixelLayout::Rgba8, {255, 0, 0, 255}};

// Ids come from the position in the table below, rejected requests included. A rejection never
// reaches the service, yet its task is read like an answered one.
TEST(Captures, RequestIdsCountEveryRequestAndRejectionsAreDoneAtOnce) {
  Captures captures;
  struct Case {
    CaptureTarget target;
    std::optional<std::string> rejected;
  };
  // By index: 1 is rejected for its camera number, 2 repeats 0 and 7 repeats 6. Indices 4 and 5
  // both carry the number 1 but are different kinds of target, so neither is a duplicate.
  const std::vector<Case> cases = {
      {SceneCamera{0, 1}, std::nullopt},
      {SysCamera{1}, kSysCameraIndex},
      {SceneCamera{0, 1}, kDuplicateRequest},
      {SceneCamera{1, 0}, std::nullopt},
      {BatchBuffer{1}, std::nullopt},
      {BatchImage{1}, std::nullopt},
      {SysCamera{0}, std::nullopt},
      {SysCamera{0}, kDuplicateRequest},
  };
  // Keeps the tasks alive to the end of the test, since the rejected ones are taken from after the
  // requests have gone out.
  std::vector<CaptureTask> tasks;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    tasks.push_back(captures.req_capture(cases[i].target));
    EXPECT_EQ(tasks.back().id(), static_cast<RequestId>(i));
    EXPECT_EQ(captures.status(tasks.back().id()), cases[i].rejected ? TaskStatus::Done : TaskStatus::Pending) << i;
  }
  const std::vector<CaptureReq> sent = captures.take_reqs();
  std::vector<RequestId> sent_ids;
  for (const CaptureReq& req : sent) sent_ids.push_back(req.id);
  // Ids 1, 2 and 7 were rejected. The others keep their numbers and order, so ids sent to the
  // service may have gaps.
  EXPECT_EQ(sent_ids, (std::vector<RequestId>{0, 3, 4, 5, 6}));
  for (std::size_t i = 0; i < cases.size(); ++i)
    if (cases[i].rejected) {
      EXPECT_EQ(captures.try_take(tasks[i]), TakeOutcome(error(*cases[i].rejected))) << i;
    }
}

TEST(Captures, TheDuplicateCheckCoversOnlyTheSpanBetweenTwoSyncs) {
  Captures captures;
  CaptureTask first = captures.req_capture(SceneCamera{0, 0});
  // Does not wait for replies; it only ends the span in which a second request for the same target
  // is refused.
  ASSERT_TRUE(captures.sync(false));
  CaptureTask second = captures.req_capture(SceneCamera{0, 0});
  EXPECT_EQ(captures.status(second.id()), TaskStatus::Pending);
  // The sync left the first request in place, so both are still there to be sent.
  EXPECT_EQ(captures.take_reqs().size(), 2u);
}

TEST(Captures, AReplyIsTakenOnceThenTheTaskIsClosed) {
  Captures captures;
  CaptureTask task = captures.req_capture(SceneCamera{0, 0});
  // Held in a local on purpose: a request that is destroyed unanswered closes its task.
  std::vector<CaptureReq> reqs = captures.take_reqs();
  EXPECT_EQ(captures.try_take(task), TakeOutcome(NotReady{}));
  // Answering uses the request up, hence the move.
  std::move(reqs.at(0)).dyn_image(kPixel);
  EXPECT_EQ(captures.status(task.id()), TaskStatus::Done) << "the reply waits in the channel";
  // Taking moves the task from Done to Closed, which is why the same call gives TaskClosed the
  // second time.
  EXPECT_EQ(captures.try_take(task), TakeOutcome(CaptureResult{kPixel}));
  EXPECT_EQ(captures.status(task.id()), TaskStatus::Closed);
  EXPECT_EQ(captures.try_take(task), TakeOutcome(TaskClosed{}));
}

TEST(Captures, ARequestTheServiceDropsIsClosed) {
  Captures captures;
  CaptureTask task = captures.req_capture(BatchBuffer{0});
  // The returned vector is a temporary, so the requests and their reply ends are gone by the end
  // of this statement.
  captures.take_reqs();  // dropped unanswered
  EXPECT_EQ(captures.status(task.id()), TaskStatus::Closed);
  EXPECT_EQ(captures.try_take(task), TakeOutcome(TaskClosed{}));
}

TEST(Captures, AReleasedTaskLeavesAtTheNextSyncAndItsLateReplyIsOnlyLogged) {
  Captures captures;
  // Optional so that the test can end the task's life before the function does.
  std::optional<CaptureTask> task = captures.req_capture(SceneCamera{0, 0});
  const RequestId id = task->id();
  std::vector<CaptureReq> reqs = captures.take_reqs();
  // The thread's closure owns the task and destroys it there; join makes sure this has happened
  // before the next line. The reset that follows destroys only the moved-from shell, which must
  // not release the task again.
  std::thread([released = std::move(*task)] {}).join();  // released on another thread
  task.reset();
  EXPECT_EQ(captures.status(id), TaskStatus::Pending) << "until the next sync";
  ASSERT_TRUE(captures.sync(false));
  EXPECT_EQ(captures.status(id), TaskStatus::Closed);
  // Must start before the late reply, as that is when the warning is written.
  tarven_log_testing::LogCapture log;
  std::move(reqs.at(0)).dyn_image(kPixel);
  EXPECT_NE(log.text().find("|warning|Failed to send capture result: sending on a closed channel"), std::string::npos)
      << log.text();
}

TEST(Captures, AWaitingSyncTakesEveryReplyOrReportsAClosedChannel) {
  Captures captures;
  CaptureTask answered = captures.req_capture(SceneCamera{0, 0});
  CaptureTask failed = captures.req_capture(SceneCamera{0, 1});
  std::vector<CaptureReq> reqs = captures.take_reqs();
  // The pause lets the sync below start waiting before any reply exists. One request is failed and
  // the other answered, and both kinds of reply end the wait.
  std::thread service([&reqs] {
    std::this_thread::sleep_for(20ms);
    std::move(reqs.at(0)).fail("no picture");
    std::move(reqs.at(1)).buffer(2);
  });
  // EXPECT, not ASSERT: returning from the test with the thread still joinable would terminate the
  // process.
  EXPECT_TRUE(captures.sync(true, 10s));
  service.join();
  EXPECT_EQ(captures.try_take(answered), TakeOutcome(error("no picture")));
  EXPECT_EQ(captures.try_take(failed), TakeOutcome(CaptureResult{CaptureResult::Buffer{2}}));

  CaptureTask lost = captures.req_capture(SceneCamera{0, 0});
  captures.take_reqs();
  // Disconnected comes from the request dropped on the line above. The ten seconds are only a
  // ceiling, since a closed channel can never deliver.
  EXPECT_EQ(captures.sync(true, 10s), std::unexpected(tarven_utils::channel::TryRecvError::Disconnected));
  EXPECT_EQ(captures.status(lost.id()), TaskStatus::Closed);
  // The failed sync has already closed the lost task, so it does not make later syncs fail again.
  EXPECT_TRUE(captures.sync(true, 10s)) << "nothing left to wait for";
}

TEST(Captures, AReplyMissingAtTheWaitLimitLeavesItsTaskPendingForALaterReply) {
  Captures captures;
  CaptureTask task = captures.req_capture(SceneCamera{0, 0});
  std::vector<CaptureReq> reqs = captures.take_reqs();
  // Empty means the reply may still come, because the request is alive in `reqs`; a dropped
  // request would give Disconnected. The task therefore stays Pending.
  EXPECT_EQ(captures.sync(true, 50ms), std::unexpected(tarven_utils::channel::TryRecvError::Empty));
  EXPECT_EQ(tarven_utils::channel::message(tarven_utils::channel::TryRecvError::Empty), "receiving on an empty channel");
  EXPECT_EQ(captures.status(task.id()), TaskStatus::Pending);
  std::move(reqs.at(0)).dyn_image(kPixel);
  EXPECT_EQ(captures.try_take(task), TakeOutcome(CaptureResult{kPixel}));
}

TEST(CaptureSyncSystem, AFrameGetsOneCommandWithEveryRequestOrNothing) {
  framework::state::ClientStateRegistry states;
  ASSERT_TRUE(states.register_state(Captures{}));
  const CaptureSyncSystem system;
  command::CommandList frame;
  system.flush(states, frame);
  EXPECT_TRUE(frame.empty());
  // Both tasks are kept in locals so that neither is released before the flush.
  CaptureTask a = states.require_mut<Captures>().req_capture(SceneCamera{0, 0});
  CaptureTask b = states.require_mut<Captures>().req_capture(SysCamera{0});
  system.flush(states, frame);
  // Two requests travel in one command. With none waiting, the flush above added no command at
  // all.
  ASSERT_EQ(frame.size(), 1u);
  // The list holds commands by base pointer, so the cast checks the type and gives access to the
  // requests.
  const auto* sent = dynamic_cast<const SyncCaptures*>(frame.front().get());
  ASSERT_NE(sent, nullptr);
  ASSERT_EQ(sent->reqs().size(), 2u);
  EXPECT_EQ(sent->reqs()[1].target, CaptureTarget(SysCamera{0}));
}

}  // namespace
}  // namespace tarven_render::capture
