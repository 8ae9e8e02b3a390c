// Work run in a child process: its result comes back whole, and whatever ends the child
// early becomes an error of the call, this process carrying on.

#include "../src/mesh/child_process.hpp"
#include "../src/mesh/collada_scene.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using common_compiler::mesh::ChildLimits;
using common_compiler::mesh::run_in_child;
using namespace std::chrono_literals;

constexpr ChildLimits kLimits{.cpu = 1s, .wall = 60s, .memory_bytes = std::size_t{256} << 20};
// For a child that waits: a short time on the clock.
constexpr ChildLimits kShortWall{.cpu = 1s, .wall = 2s, .memory_bytes = std::size_t{256} << 20};

TEST(ChildProcess, ResultComesBackWhole) {
  // Larger than a pipe's buffer, so that the parent reads while the child writes.
  std::string expected(3 << 20, '\0');
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>(i * 7919 % 251);
  EXPECT_EQ(run_in_child(kLimits, [&] { return expected; }), expected);
  EXPECT_EQ(run_in_child(kLimits, [] { return std::string(); }), std::string());
}

TEST(ChildProcess, EveryEarlyEndIsAnError) {
  struct Case {
    std::function<std::string()> work;
    std::string message;
    ChildLimits limits = kLimits;
  };
  volatile bool forever = true;
  const Case cases[] = {
      {[]() -> std::string { std::abort(); }, "crashed (signal 6)"},
      {[]() -> std::string { throw std::runtime_error("no scene"); }, "failed: no scene"},
      {[]() -> std::string { std::_Exit(7); }, "ended with status 7"},
      {[&]() -> std::string {
         while (forever) {
         }
         return "unreachable";
       },
       "used more than 1 s of processor time"},
      {[]() -> std::string {
         std::this_thread::sleep_for(1h);
         return "unreachable";
       },
       "did not finish within 2 s", kShortWall},
  };
  for (const Case& c : cases) {
    const auto reply = run_in_child(c.limits, c.work);
    ASSERT_FALSE(reply) << c.message;
    EXPECT_EQ(reply.error(), c.message);
  }
}

TEST(ChildProcess, MemoryBeyondTheLimitEndsTheChild) {
  const auto reply = run_in_child(kLimits, []() -> std::string {
    std::vector<std::vector<char>> blocks;
    for (;;) blocks.emplace_back(std::size_t{64} << 20, 'x');
  });
  ASSERT_FALSE(reply);
  // AddressSanitizer's allocator ends the process itself on an allocation it cannot serve.
  EXPECT_TRUE(reply.error() == "ran out of its 256 MiB of memory" || reply.error() == "ended with status 1") << reply.error();
}

// A child wanting less memory than its parent's hard limit, and one wanting more.
constexpr ChildLimits kSmall{.cpu = 10s, .wall = 60s, .memory_bytes = std::size_t{32} << 20};
constexpr ChildLimits kLarge{.cpu = 10s, .wall = 60s, .memory_bytes = std::size_t{1} << 40};

std::string data_limits() {
  rlimit found{};
  getrlimit(RLIMIT_DATA, &found);
  return fmt::format("{} {}", found.rlim_cur, found.rlim_max);
}

TEST(ChildProcess, UnderALowerHardLimitTheChildStillGetsItsOwnSoftLimit) {
  // A parent whose hard memory limit is finite (a container's, a shared machine's): the
  // parent here is a child of this test, whose hard limit is lowered to the soft limit it
  // was given, so this process's limits stay as they are. A child that wants less gets
  // its own soft limit below that hard one, a child that wants more the hard one; both
  // keep the hard limit found, and memory past the soft one ends the child.
  const auto reply = run_in_child(kLimits, []() -> std::string {
    rlimit found{};
    getrlimit(RLIMIT_DATA, &found);
    const rlimit lowered{found.rlim_cur, found.rlim_cur};
    if (setrlimit(RLIMIT_DATA, &lowered) != 0) throw std::runtime_error("cannot lower the hard limit");
    const auto small = run_in_child(kSmall, data_limits);
    const auto large = run_in_child(kLarge, data_limits);
    const auto grown = run_in_child(kSmall, []() -> std::string {
      std::vector<std::vector<char>> blocks;
      for (;;) blocks.emplace_back(std::size_t{8} << 20, 'x');
    });
    return fmt::format("{}\n{}\n{}\n{}", lowered.rlim_max, small.value_or(small.error()),
                       large.value_or(large.error()), grown ? "grew without end" : grown.error());
  });
  ASSERT_TRUE(reply) << reply.error();
  std::printf("hard limit, small child's soft and hard, large child's, growing child's end:\n%s\n", reply->c_str());
  unsigned long long hard = 0, small_soft = 0, small_hard = 0, large_soft = 0, large_hard = 0;
  char grown[64] = {};
  ASSERT_EQ(std::sscanf(reply->c_str(), "%llu %llu %llu %llu %llu %63[^\n]", &hard, &small_soft, &small_hard,
                        &large_soft, &large_hard, grown),
            6)
      << *reply;
  EXPECT_LT(small_soft, hard);
  EXPECT_GE(small_soft, kSmall.memory_bytes);
  EXPECT_EQ(small_hard, hard);
  EXPECT_EQ(large_soft, hard);
  EXPECT_EQ(large_hard, hard);
  // AddressSanitizer's allocator ends the process itself on an allocation it cannot serve.
  EXPECT_TRUE(std::string(grown) == "ran out of its 32 MiB of memory" || std::string(grown) == "ended with status 1")
      << grown;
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

}  // namespace
