// The COLLADA importer's program, started while the worker pool's threads run: no fork
// of this process, and the scene the in-process importer gives (what a forked child
// sent).

#include "../importer/collada_import.hpp"
#include "../src/mesh/child_process.hpp"
#include "../src/mesh/collada_importer_program.hpp"
#include "../src/mesh/collada_scene.hpp"

#include "common_compiler/mesh/mesh_loader.hpp"
#include "mesh_fixtures.hpp"

#include <gtest/gtest.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

using namespace common_compiler::mesh;
using namespace std::chrono_literals;

// Raised in this process before each fork that runs the registered handlers; the test expects it
// to stay at 0.
std::atomic<int> forks{0};

void count_fork() { forks.fetch_add(1); }

// Linux lists each thread of the process as one entry of this directory, the main thread included.
std::size_t thread_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Workers of a oneTBB arena that spin until the test ends.
class BusyPool {
public:
  static constexpr int kWorkers = 3;

  // One slot is kept for the calling thread, so kWorkers + 1 leaves three for workers. The control
  // also permits that many threads on a machine with fewer cores, where the wait below might
  // otherwise never end.
  BusyPool() : control_(tbb::global_control::max_allowed_parallelism, kWorkers + 1), arena_(kWorkers + 1) {
    for (int i = 0; i < kWorkers; ++i)
      arena_.enqueue([this] {
        running_.fetch_add(1);
        while (!stop_.load()) std::this_thread::yield();
        running_.fetch_sub(1);
      });
    while (running_.load() < kWorkers) std::this_thread::sleep_for(1ms);
  }
  // Waits until each task has counted itself out, as the tasks use this object's atomics, which
  // must outlive them.
  ~BusyPool() {
    stop_.store(true);
    while (running_.load() > 0) std::this_thread::sleep_for(1ms);
  }

private:
  tbb::global_control control_;
  tbb::task_arena arena_;
  std::atomic<int> running_{0};
  std::atomic<bool> stop_{false};
};

TEST(ColladaImporter, RunsBesideThePoolsWorkersWithoutAForkAndGivesTheInProcessScene) {
  // A fork handler cannot be unregistered, so the static registers it once even when the test is
  // repeated in one process.
  static const int registered = pthread_atfork(count_fork, nullptr, nullptr);
  ASSERT_EQ(registered, 0);
  const std::string text = mesh_fixtures::fixture("scene.dae");
  const std::string quoted = "\"scene.dae\"";
  // Worked out before the pool starts, and as encoded bytes, so that one comparison below covers
  // the whole scene.
  const std::string in_process = encode_collada_reply(import_collada(text, quoted));

  BusyPool pool;
  const std::size_t threads = thread_count();
  const auto reply = run_in_child({.cpu = 10s, .wall = 60s, .memory_bytes = std::size_t{512} << 20}, collada_importer_program(),
                                  encode_collada_request({.text = text, .quoted = quoted, .depth = 8}));
  const auto set = TarvenMeshLoader::read_buf(text, "scene.dae");
  // The main thread and three workers make at least 4, which shows that the pool was alive when
  // the child was started.
  EXPECT_GT(threads, std::size_t{BusyPool::kWorkers});
  EXPECT_EQ(forks.load(), 0);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, in_process);
  ASSERT_TRUE(set) << set.error().message();
  EXPECT_EQ(set->meshes.size(), 3u);
}

TEST(ColladaImporter, ATestExecutableWithoutOneBesideItTakesTheBuildTreesProgram) {
  // No importer stands beside this executable: the build tree's is taken.
  const std::filesystem::path& program = collada_importer_program();
  EXPECT_EQ(program.filename(), "tarven-collada-importer");
  EXPECT_EQ(::access(program.c_str(), X_OK), 0) << program;
  // Shows that the program was found elsewhere, not in this executable's own directory.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe").parent_path() / program.filename()));
}

}  // namespace
