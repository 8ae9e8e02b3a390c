// Ropes of links nested as deep as users build them, loaded from JSON and MessagePack on a
// thread with a small stack: the readers take any depth up to the nesting limit, and a
// file nested past it is refused with the limit's message.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <common_compiler_testing/memory_loader.hpp>
#include <tarven_testing/small_stack.hpp>
#include <gtest/gtest.h>
#include <msgpack.hpp>

#include "vsd_loader/vsd_loader.hpp"

namespace deep_rope_test {

namespace vsd = velkora_scene_descriptor;
using common_compiler_testing::MemoryLoader;
using tarven_testing::run_on_small_stack;

// Link i of a rope: 2 cm below its parent, hinged to it, with a sphere of 1 cm.
std::string link_fields(int i) {
  const std::string n = std::to_string(i);
  return R"("name":"l)" + n + R"(","local_translation":[0,0,-0.02],"joints":[{"name":"j)" + n +
         R"("}],"geoms":[{"name":"g)" + n + R"(","shape":"Sphere","size":[0.01,0,0]}])";
}

/// A rope of `links` links, each the only child of the one before, as JSON; bare links
/// have nothing but their children.
std::string json_rope(int links, bool bare = false) {
  auto fields = [bare](int i) { return bare ? std::string() : link_fields(i); };
  std::string document = R"({"name":"rope","hierarchy":{"bodies":[{"link":)";
  for (int i = 0; i + 1 < links; ++i) document += "{" + fields(i) + (bare ? "" : ",") + R"("children":[)";
  document += "{" + fields(links - 1) + "}";
  for (int i = 0; i + 1 < links; ++i) document += "]}";
  return document + "}]}}";
}

void pack_str(msgpack::packer<msgpack::sbuffer>& pack, std::string_view text) {
  pack.pack_str(static_cast<std::uint32_t>(text.size()));
  pack.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
}

/// The same rope as MessagePack.
std::vector<std::uint8_t> msgpack_rope(int links, bool bare = false) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> pack(buffer);
  pack.pack_map(2);
  pack_str(pack, "name");
  pack_str(pack, "rope");
  pack_str(pack, "hierarchy");
  pack.pack_map(1);
  pack_str(pack, "bodies");
  pack.pack_array(1);
  pack.pack_map(1);
  pack_str(pack, "link");
  for (int i = 0; i < links; ++i) {
    const std::string n = std::to_string(i);
    const bool inner = i + 1 < links;
    if (bare) {
      pack.pack_map(inner ? 1 : 0);
      if (inner) {
        pack_str(pack, "children");
        pack.pack_array(1);
      }
      continue;
    }
    pack.pack_map(inner ? 5 : 4);
    pack_str(pack, "name");
    pack_str(pack, "l" + n);
    pack_str(pack, "local_translation");
    pack.pack_array(3);
    pack.pack_float(0.0f);
    pack.pack_float(0.0f);
    pack.pack_float(-0.02f);
    pack_str(pack, "joints");
    pack.pack_array(1);
    pack.pack_map(1);
    pack_str(pack, "name");
    pack_str(pack, "j" + n);
    pack_str(pack, "geoms");
    pack.pack_array(1);
    pack.pack_map(3);
    pack_str(pack, "name");
    pack_str(pack, "g" + n);
    pack_str(pack, "shape");
    pack_str(pack, "Sphere");
    pack_str(pack, "size");
    pack.pack_array(3);
    pack.pack_float(0.01f);
    pack.pack_float(0.0f);
    pack.pack_float(0.0f);
    if (inner) {
      pack_str(pack, "children");
      pack.pack_array(1);
    }
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(buffer.data());
  return {data, data + buffer.size()};
}

/// The links of the world's one body, from the base to the tip.
std::vector<const vsd::multibody::link::Link*> chain_of(const vsd::World& world) {
  std::vector<const vsd::multibody::link::Link*> chain;
  if (world.hierarchy.bodies.size() != 1) return chain;
  for (const auto* link = &world.hierarchy.bodies[0].link;; link = &link->children[0]) {
    chain.push_back(link);
    if (link->children.empty()) return chain;
  }
}

void expect_rope(const std::expected<vsd::World, vsd_loader::LoadError>& loaded, int links) {
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  const auto chain = chain_of(*loaded);
  ASSERT_EQ(chain.size(), std::size_t(links));
  EXPECT_EQ(chain.back()->name, "l" + std::to_string(links - 1));
  EXPECT_EQ(chain.back()->joints.at(0).name, "j" + std::to_string(links - 1));
  EXPECT_EQ(chain.back()->local_translation.z(), -0.02f);
  EXPECT_EQ(loaded->hierarchy.bodies[0].link.num_dof_pos(), std::size_t(links));
}

TEST(DeepRope, FiveThousandLinksLoadOnASmallStack) {
  const MemoryLoader loader;
  const std::string text = json_rope(5000);
  const std::vector<std::uint8_t> bytes = msgpack_rope(5000);
  run_on_small_stack([&] {
    expect_rope(vsd_loader::from_buf_async(text, "/w/rope.json", loader), 5000);
    expect_rope(vsd_loader::from_msgpack_buf_async(bytes, "/w/rope.vsdb", loader), 5000);
  });
}

TEST(DeepRope, AMillionLevelsAreRefused) {
  const MemoryLoader loader;
  // Two levels a link: the 49,999th link opens the 100,001st level.
  const std::string text = json_rope(500'000, true);
  const std::vector<std::uint8_t> bytes = msgpack_rope(500'000, true);
  run_on_small_stack([&] {
    auto from_json = vsd_loader::from_buf_async(text, "/w/rope.json", loader);
    ASSERT_FALSE(from_json.has_value());
    EXPECT_TRUE(
        from_json.error().message().starts_with("/w/rope.json: nesting deeper than 100000 levels at line 1 column "))
        << from_json.error().message();
    auto from_msgpack = vsd_loader::from_msgpack_buf_async(bytes, "/w/rope.vsdb", loader);
    ASSERT_FALSE(from_msgpack.has_value());
    EXPECT_TRUE(from_msgpack.error().message().starts_with("/w/rope.vsdb: nesting deeper than 100000 levels at byte "))
        << from_msgpack.error().message();
  });
}

}  // namespace deep_rope_test
