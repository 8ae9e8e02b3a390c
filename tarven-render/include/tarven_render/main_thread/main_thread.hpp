#pragma once

// Main-thread mode: a window's event loop must live on the process's main thread on
// some platforms, so a launcher runs the user's script on a worker thread and keeps the
// main thread waiting for one job, the render service, which a client sends through the
// process-wide dispatcher.

#include <functional>

#include "tarven_utils/channel/channel.hpp"

namespace tarven_render::main_thread {

/// A job for the main thread, run once.
using MainThreadTask = std::move_only_function<void()>;

/// The dispatcher's sending end, or null while no main-thread run has installed one.
/// Set at most once per process and never cleared (MAIN_THREAD_DISPATCHER).
const tarven_utils::channel::Sender<MainThreadTask>* main_thread_dispatcher();

/// Installs `sender` as the dispatcher. True when one was already set (and `sender`
/// was dropped), false when installed.
bool set_dispatcher(tarven_utils::channel::Sender<MainThreadTask> sender);

/// On the main thread: runs `job` (the user's script) on a worker thread and serves at
/// most one task meanwhile; returns once the task and the script have ended, or the
/// script ended without sending one (noticed within 100 ms). The worker's fault is
/// discarded; a fault of the task is rethrown once the worker has been joined.
void run_with_main_thread(std::function<void()> job);

}  // namespace tarven_render::main_thread
