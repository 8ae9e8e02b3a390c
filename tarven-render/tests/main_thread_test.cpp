/*
 * Checks how `run_with_main_thread` moves a script to another thread while the calling thread
 * serves the tasks sent to it. A windowed `DesktopRunner` sends its service through the
 * process-wide dispatcher to run on that calling thread, while a headless one gets a thread of its
 * own. The dispatcher can be set once and outlives the run, so a windowed start after a run finds
 * it with nobody receiving. The last tests check that this shows up as a closed service and not as
 * a hang.
 */
#include "tarven_render/main_thread/main_thread.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "support/service_script.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_render::test {
namespace {

using namespace std::chrono_literals;
using main_thread::MainThreadTask;
using platform::desktop::DesktopRunner;
using Clock = std::chrono::steady_clock;


TEST(MainThreadDispatcher, IsSetOnceAndAlaterSenderIsDropped) {
  // Holds only while nothing in this process has installed a dispatcher, so no earlier test in the
  // same process may have done so.
  EXPECT_EQ(main_thread::main_thread_dispatcher(), nullptr);
  auto [first, first_tasks] = tarven_utils::channel::unbounded<MainThreadTask>();
  auto [second, second_tasks] = tarven_utils::channel::unbounded<MainThreadTask>();
  // The result tells whether a dispatcher was already there: false for the first call, true for
  // the second.
  EXPECT_FALSE(main_thread::set_dispatcher(std::move(first)));
  EXPECT_TRUE(main_thread::set_dispatcher(std::move(second)));
  EXPECT_TRUE(second_tasks.is_disconnected()) << "the second sender was dropped";
  ASSERT_NE(main_thread::main_thread_dispatcher(), nullptr);
  ASSERT_TRUE(main_thread::main_thread_dispatcher()->send([] {}));
  // Nothing serves the queue here, so the task stays in it and shows which sender is installed.
  EXPECT_EQ(first_tasks.len(), 1u) << "the first one stays installed";
}

TEST(RunWithMainThread, AScriptThatOpensNoClientEndsTheRunOnceItReturns) {
  // The main thread serves tasks until the script has returned: it notices that between
  // two polls of its queue, which no task ever fills here.
  std::promise<std::thread::id> script_thread;
  const auto started = Clock::now();
  // The capture by reference is sound because the call returns only after the script has.
  main_thread::run_with_main_thread([&] { script_thread.set_value(std::this_thread::get_id()); });
  std::printf("the run ended %.3f s after it began\n", std::chrono::duration<double>(Clock::now() - started).count());
  EXPECT_NE(script_thread.get_future().get(), std::this_thread::get_id());
  EXPECT_NE(main_thread::main_thread_dispatcher(), nullptr) << "the dispatcher stays for the process";
}

TEST(RunWithMainThread, AScriptFaultIsDiscarded) {
  // A fault in the script ends the script's thread work but does not reach the caller, unlike a
  // service fault, which a later test sees leave the run.
  EXPECT_NO_THROW(main_thread::run_with_main_thread([] { tarven_utils::fault("script broke"); }));
}

/// Runs `script` as the user's script under `run_with_main_thread`, with the thread
/// that serves the main thread recorded.
struct MainThreadRun {
  // Read when the object is made, so it must be made on the thread that then calls
  // `run_with_main_thread`.
  std::thread::id main_thread = std::this_thread::get_id();
  std::shared_ptr<ServiceTrace> trace = std::make_shared<ServiceTrace>();
};

TEST(RunWithMainThread, AWindowedServiceRunsOnTheCallingThreadAndAHeadlessOneOnItsOwn) {
  MainThreadRun run;
  auto headless_trace = std::make_shared<ServiceTrace>();
  // Atomic, because the script thread writes them and the test thread reads them.
  std::atomic<bool> windowed_finished{false}, headless_finished{false};
  main_thread::run_with_main_thread([&] {
    Channels headless = make_channels();
    // Both services are alive at the same time, which shows that the headless one does not take up
    // the calling thread the windowed one needs.
    auto headless_runner = DesktopRunner::start(scripted_service(headless_trace, serve_until_exit),
                                                std::move(headless.service), headless_options(true));
    Channels windowed = make_channels();
    auto windowed_runner = DesktopRunner::start(scripted_service(run.trace, serve_until_exit),
                                                std::move(windowed.service), headless_options(false));
    // The stop sends the exit request, which ends `serve_until_exit`. The finished flag is read
    // right after it, so the stop must have waited for the end.
    windowed_runner->stop(windowed.requests);
    windowed_finished = windowed_runner->is_finished();
    headless_runner->stop(headless.requests);
    headless_finished = headless_runner->is_finished();
  });
  // Read after the run, on the test thread. The service set the value from the thread it ran on.
  EXPECT_EQ(run.trace->ran_on.get_future().get(), run.main_thread);
  const std::thread::id headless_thread = headless_trace->ran_on.get_future().get();
  EXPECT_NE(headless_thread, run.main_thread);
  EXPECT_TRUE(windowed_finished) << "the watcher ended with the job";
  EXPECT_TRUE(headless_finished);
}

TEST(RunWithMainThread, TheMainThreadWaitsForTheScriptAfterTheService) {
  MainThreadRun run;
  std::atomic<bool> script_done{false};
  main_thread::run_with_main_thread([&] {
    Channels channels = make_channels();
    auto runner = DesktopRunner::start(scripted_service(run.trace, serve_until_exit), std::move(channels.service),
                                       headless_options(false));
    runner->stop(channels.requests);
    // The service has already ended here. The pause gives the main thread time to return too
    // early, in which case `script_done` would still be false below.
    std::this_thread::sleep_for(300ms);
    script_done = true;
  });
  EXPECT_TRUE(run.trace->returned);
  EXPECT_TRUE(script_done) << "returned only after the script";
}

TEST(RunWithMainThread, AServiceFaultLeavesTheMainThreadRunAndTheClientSeesClosed) {
  MainThreadRun run;
  std::atomic<bool> closed{false};
  // Faults in place of serving, so the fault rises on the calling thread, inside the run.
  auto faulting = [](client::ServiceChannels&) { tarven_utils::fault("render service broke"); };
  try {
    main_thread::run_with_main_thread([&] {
      Channels channels = make_channels();
      auto runner = DesktopRunner::start(scripted_service(run.trace, faulting), std::move(channels.service),
                                         headless_options(false));
      while (!runner->is_finished()) std::this_thread::sleep_for(1ms);
      // The service took its ends of the channels with it when it faulted, so the client can no
      // longer send.
      EXPECT_FALSE(channels.requests.send(client::ClientRequest{client::ClientRequest::Exit{}}));
      closed = std::holds_alternative<client::RenderError::Closed>(runner->handle_request_disconnect().value);
    });
    // Reached only if the run returned normally, which would mean that the fault was swallowed.
    ADD_FAILURE() << "the fault did not leave the run";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "render service broke");
  }
  // Set inside the script, which therefore went on to its end although the service had faulted.
  EXPECT_TRUE(closed) << "the watcher ended normally, the client got Closed";
}

TEST(RunWithMainThread, AfterTheRunAWindowedStartFailsToDispatchAndItsServiceIsClosed) {
  // An empty run leaves the dispatcher installed and its receiver gone, which is the state this
  // test needs.
  main_thread::run_with_main_thread([] {});
  auto trace = std::make_shared<ServiceTrace>();
  Channels channels = make_channels();
  tarven_log_testing::LogCapture log;
  // The start itself does not fail. The failed dispatch is logged, and the client learns of it at
  // the next request.
  auto runner = DesktopRunner::start(scripted_service(trace, serve_until_exit), std::move(channels.service),
                                     headless_options(false));
  EXPECT_NE(log.text().find("|info|Using main thread dispatcher for render service (macOS EventLoop requirement)"),
            std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("|error|Failed to dispatch render task to main thread"), std::string::npos)
      << log.text();
  EXPECT_FALSE(channels.requests.send(client::ClientRequest{client::ClientRequest::Exit{}}))
      << "the dropped job took the service's ends with it";
  EXPECT_TRUE(std::holds_alternative<client::RenderError::Closed>(runner->handle_request_disconnect().value));
  // The flag would be set by a service that ran to its end, so it must still be false.
  EXPECT_EQ(trace->returned, false) << "the service never ran";
}

// The same lost dispatch seen through a whole client: the start still gives an app, and the error
// waits for the first sync.
TEST(RunWithMainThread, AfterTheRunAWindowedClientsFirstSyncFailsWithClosed) {
  main_thread::run_with_main_thread([] {});
  auto trace = std::make_shared<ServiceTrace>();
  tarven_log_testing::LogCapture log;
  auto app = client::RenderApp::start(headless_options(false), scripted_service(trace, serve_until_exit));
  EXPECT_NE(log.text().find("|error|Failed to dispatch render task to main thread"), std::string::npos)
      << log.text();
  const auto synced = app->sync_inner();
  ASSERT_FALSE(synced);
  EXPECT_TRUE(std::holds_alternative<client::RenderError::Closed>(synced.error().value));
  // The closed state lasts, so a repeated sync fails again and does not block.
  EXPECT_FALSE(app->sync_inner()) << "and every later one";
  // Closing must also work on a client whose service never started.
  app->close();
}

}  // namespace
}  // namespace tarven_render::test
