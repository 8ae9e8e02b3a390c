// Work run in a helper program started as a child process: its reply comes back whole,
// and whatever ends the child early becomes an error of the call, this process carrying on.

#include "../src/mesh/child_process.hpp"
#include "../src/mesh/collada_scene.hpp"

#include <tarven_log_testing/child_test.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using common_compiler::mesh::ChildLimits;
using common_compiler::mesh::run_in_child;
using namespace std::chrono_literals;

constexpr ChildLimits kLimits{.cpu = 1s, .wall = 60s, .memory_bytes = std::size_t{256} << 20};
// For a child that waits: a short time on the clock.
constexpr ChildLimits kShortWall{.cpu = 1s, .wall = 2s, .memory_bytes = std::size_t{256} << 20};
// For a child that fills its memory: page faults on a loaded virtual machine can take more
// than a second of processor time, and the memory limit is what ends it.
constexpr ChildLimits kLongCpu{.cpu = 30s, .wall = 60s, .memory_bytes = std::size_t{256} << 20};

// The tests' helper program (tests/probe/child_probe.cpp), built beside this executable.
std::filesystem::path probe() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "common-compiler_child_probe"; }

std::string ask(const std::string& request, const ChildLimits& limits = kLimits) {
  const auto reply = run_in_child(limits, probe(), request);
  return reply ? "reply: " + *reply : reply.error();
}

TEST(ChildProcess, ReplyComesBackWhole) {
  // Larger than a socket's buffers both ways, so that each end reads while the other writes.
  std::string expected(3 << 20, '\0');
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>(i * 7919 % 251);
  EXPECT_EQ(run_in_child(kLimits, probe(), "echo " + expected), expected);
  EXPECT_EQ(run_in_child(kLimits, probe(), "echo "), std::string());
}

TEST(ChildProcess, EveryEarlyEndIsAnError) {
  struct Case {
    std::string request;
    std::string message;
    ChildLimits limits = kLimits;
  };
  const Case cases[] = {
      {"abort", "crashed (signal 6)"},
      {"throw no scene", "failed: no scene"},
      {"exit 7", "ended with status 7"},
      {"spin", "used more than 1 s of processor time"},
      {"sleep", "did not finish within 2 s", kShortWall},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(c.request, c.limits), c.message) << c.request;
}

TEST(ChildProcess, AProgramThatCannotRunIsNotStarted) {
  const std::filesystem::path missing = probe().parent_path() / "no-such-helper";
  // A file that is not executable.
  const std::filesystem::path data = std::filesystem::temp_directory_path() / fmt::format("child-process-test-{}", getpid());
  std::ofstream(data) << "not a program\n";
  EXPECT_EQ(run_in_child(kLimits, missing, "echo x").error(),
            fmt::format("could not be started: {}: No such file or directory", missing.string()));
  EXPECT_EQ(run_in_child(kLimits, data, "echo x").error(), fmt::format("could not be started: {}: Permission denied", data.string()));
  std::filesystem::remove(data);
}

TEST(ChildProcess, MemoryBeyondTheLimitEndsTheChild) {
  const std::string end = ask("grow 64", kLongCpu);
  // AddressSanitizer's allocator ends the process itself on an allocation it cannot serve.
  EXPECT_TRUE(end == "ran out of its 256 MiB of memory" || end == "ended with status 1") << end;
}

TEST(ChildProcess, TheChildHasOnlyItsChannelAndDefaultSignals) {
  // This thread blocks every signal and this process ignores SIGPIPE and SIGXCPU, as a
  // host may: the child has none of it, so its processor limit still ends it.
  sigset_t all, before;
  sigfillset(&all);
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &all, &before), 0);
  const auto pipe_before = std::signal(SIGPIPE, SIG_IGN);
  const auto cpu_before = std::signal(SIGXCPU, SIG_IGN);
  const std::string descriptors = ask("descriptors");
  const std::string signals = ask("signals");
  const std::string spin = ask("spin");
  std::signal(SIGXCPU, cpu_before);
  std::signal(SIGPIPE, pipe_before);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EXPECT_EQ(descriptors, "reply: 0 1 2 3");
  EXPECT_EQ(signals, "reply: blocked:; ignored:");
  EXPECT_EQ(spin, "used more than 1 s of processor time");
}

// Run in a process of its own (below): it closes its standard input and output for good.
TEST(DISABLED_ChildProcessWithoutStandardStreams, Child) {
  ::close(STDIN_FILENO);
  ::close(STDOUT_FILENO);
  const std::string echo = ask("echo whole"), descriptors = ask("descriptors");
  std::fprintf(stderr, "%s; %s\n", echo.c_str(), descriptors.c_str());
  EXPECT_EQ(echo, "reply: whole");
  EXPECT_EQ(descriptors, "reply: 0 1 2 3");
}

TEST(ChildProcess, AParentWithoutStandardStreamsStillGivesTheChildItsChannel) {
  // The channel's ends then take the streams' numbers, which the child's streams are made of.
  const auto run = tarven_log_testing::run_child_test("DISABLED_ChildProcessWithoutStandardStreams.Child");
  EXPECT_EQ(run.code, 0) << run.printed;
  EXPECT_EQ(run.printed, "reply: whole; reply: 0 1 2 3\n");
}

// A child wanting less memory than its parent's hard limit, and one wanting more.
constexpr ChildLimits kSmall{.cpu = 10s, .wall = 60s, .memory_bytes = std::size_t{32} << 20};
constexpr ChildLimits kLarge{.cpu = 10s, .wall = 60s, .memory_bytes = std::size_t{1} << 40};

std::size_t data_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmData:")) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// Run in a process of its own (below): it lowers its hard memory limit for good.
TEST(DISABLED_ChildProcessUnderALowerHardLimit, Child) {
  const rlim_t hard = data_bytes() + (std::size_t{256} << 20);
  const rlimit lowered{hard, hard};
  ASSERT_EQ(setrlimit(RLIMIT_DATA, &lowered), 0);
  unsigned long long small_soft = 0, small_hard = 0, large_soft = 0, large_hard = 0;
  const std::string small = ask("limits", kSmall), large = ask("limits", kLarge), grown = ask("grow 8", kSmall);
  std::fprintf(stderr, "hard limit %llu; small child's soft and hard: %s; large child's: %s; growing child's end: %s\n",
               static_cast<unsigned long long>(hard), small.c_str(), large.c_str(), grown.c_str());
  ASSERT_EQ(std::sscanf(small.c_str(), "reply: %llu %llu", &small_soft, &small_hard), 2) << small;
  ASSERT_EQ(std::sscanf(large.c_str(), "reply: %llu %llu", &large_soft, &large_hard), 2) << large;
  EXPECT_LT(small_soft, hard);
  EXPECT_GE(small_soft, kSmall.memory_bytes);
  EXPECT_EQ(small_hard, hard);
  EXPECT_EQ(large_soft, hard);
  EXPECT_EQ(large_hard, hard);
  // AddressSanitizer's allocator ends the process itself on an allocation it cannot serve.
  EXPECT_TRUE(grown == "ran out of its 32 MiB of memory" || grown == "ended with status 1") << grown;
}

TEST(ChildProcess, UnderALowerHardLimitTheChildStillGetsItsOwnSoftLimit) {
  // A parent whose hard memory limit is finite (a container's, a shared machine's): the
  // parent is a copy of this test run in its own process, which lowers its hard limit
  // and keeps this process's as they are. A child that wants less gets its own soft limit
  // below that hard one, a child that wants more the hard one; both keep the hard limit
  // found, and memory past the soft one ends the child.
  const auto run = tarven_log_testing::run_child_test("DISABLED_ChildProcessUnderALowerHardLimit.Child");
  std::printf("%s", run.printed.c_str());
  EXPECT_EQ(run.code, 0) << run.printed;
}

TEST(ColladaScene, BytesGiveTheSceneBack) {
  using common_compiler::mesh::ColladaMesh;
  using common_compiler::mesh::ColladaScene;
  ColladaScene scene;
  scene.meshes.push_back(ColladaMesh{.instance = 2, .name = "plate", .material_name = "red", .diffuse = std::array{1.0f, 0.5f, 0.0f, 1.0f},
                                     .reflectivity = 0.25f, .diffuse_texture = "wood.png", .positions = {0, 1, 2, 3, 4, 5, 6, 7, 8},
                                     .triangles = {0, 1, 2}, .texcoord = {0, 1, 1, 0, 0.5f, 0.5f}, .normals = std::vector<float>(9, 1.0f)});
  // Empty lists: a vector without storage is written and read without touching it.
  scene.meshes.emplace_back().name = "bare";
  const std::string bytes = common_compiler::mesh::encode_collada_scene(scene);
  const auto back = common_compiler::mesh::decode_collada_scene(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(common_compiler::mesh::encode_collada_scene(*back), bytes);
  ASSERT_EQ(back->meshes.size(), 2u);
  EXPECT_EQ(back->meshes[0].instance, 2u);
  EXPECT_EQ(back->meshes[0].diffuse_texture, "wood.png");
  EXPECT_EQ(back->meshes[0].texcoord, scene.meshes[0].texcoord);
  EXPECT_FALSE(back->meshes[1].normals);
  // A cut or lengthened reply is refused, never read past its end.
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(common_compiler::mesh::decode_collada_scene(std::string_view(bytes).substr(0, size))) << size;
  EXPECT_FALSE(common_compiler::mesh::decode_collada_scene(bytes + "x"));
}

TEST(ColladaScene, RequestsAndRepliesGiveTheirValuesBack) {
  using namespace common_compiler::mesh;
  const std::string request = encode_collada_request({.text = "<COLLADA/>", .quoted = "\"m.dae\"", .depth = 7});
  const auto back = decode_collada_request(request);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, "<COLLADA/>");
  EXPECT_EQ(back->quoted, "\"m.dae\"");
  EXPECT_EQ(back->depth, 7u);
  EXPECT_FALSE(decode_collada_request(request.substr(0, request.size() - 1)));
  EXPECT_FALSE(decode_collada_request(request + "x"));

  ColladaScene scene;
  scene.meshes.emplace_back().name = "plate";
  const auto scene_reply = decode_collada_reply(encode_collada_reply(scene));
  ASSERT_TRUE(scene_reply && *scene_reply);
  EXPECT_EQ(encode_collada_scene(**scene_reply), encode_collada_scene(scene));
  const auto message_reply = decode_collada_reply(encode_collada_reply(std::unexpected(std::string("no scene"))));
  ASSERT_TRUE(message_reply);
  EXPECT_EQ(*message_reply, std::unexpected(std::string("no scene")));
  for (const std::string bytes : {"", "x", "S"}) EXPECT_FALSE(decode_collada_reply(bytes)) << bytes;
}

}  // namespace
