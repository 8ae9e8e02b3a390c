// Documents nested far deeper than any hand-written model: chains of thousands of
// bodies load (on a thread with a small stack, too), and nesting past the shared
// limit is refused at the line of the first element too deep, never a crash.

#include "mjcf_parser/de_wrap/debug_text.hpp"
#include "mjcf_parser/elements/default_map.hpp"
#include "mjcf_parser/elements/parse_extended_buf.hpp"
#include "mjcf_parser/pre_parse/include.hpp"
#include "mjcf_parser/xml/dom.hpp"
#include "tarven_testing/small_stack.hpp"

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>
#include <tarven_utils/nesting_limit.hpp>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace {

using namespace mjcf_parser;

constexpr std::size_t kChain = 5'000;
constexpr std::size_t kHostile = 1'000'000;

/// `depth` elements `<{tag}>`, each inside the one before and on its own line, the
/// innermost holding `inside`.
std::string nested(std::string_view tag, std::size_t depth, std::string_view inside = "") {
  std::string xml;
  xml.reserve(depth * (2 * tag.size() + 6) + inside.size());
  for (std::size_t i = 0; i < depth; ++i) xml.append("<").append(tag).append(">\n");
  xml.append(inside);
  for (std::size_t i = 0; i < depth; ++i) xml.append("</").append(tag).append(">");
  return xml;
}

/// A chain of `depth` bodies, each inside the one before and holding `part`; the
/// first hands the class "link" down to the rest.
std::string chain(std::size_t depth, std::string_view part) {
  std::string xml = "<mujoco><default><default class='link'><geom rgba='1 0 0 1'/></default></default><worldbody>";
  xml += "<body childclass='link'>";
  xml += part;
  for (std::size_t i = 1; i < depth; ++i) xml.append("<body pos='0 0 -0.1'>").append(part);
  for (std::size_t i = 0; i < depth; ++i) xml += "</body>";
  return xml + "</worldbody></mujoco>";
}

constexpr std::string_view kRopeLink =
    "<joint type='hinge' axis='0 1 0'/><geom type='capsule' size='0.01' fromto='0 0 0 0 0 -0.1'/>";
constexpr std::string_view kWeldedLink = "<geom type='box' size='0.05 0.05 0.05'/>";

/// The number of bodies on the path through the first child of every body, and the
/// innermost of them.
std::pair<std::size_t, const model::Body*> chain_depth(const model::Mujoco& mujoco) {
  std::size_t depth = 0;
  const model::Body* innermost = nullptr;
  const std::vector<model::TreeNode>* nodes = &mujoco.bodies.at(0).child_nodes;
  while (true) {
    const model::Body* body = nullptr;
    for (const model::TreeNode& node : *nodes) {
      if ((body = std::get_if<model::Body>(&node))) break;
    }
    if (body == nullptr) return {depth, innermost};
    ++depth;
    innermost = body;
    nodes = &body->child_nodes;
  }
}

std::string too_deep_at(std::size_t line) {
  return tarven_utils::nesting_too_deep_message() + " at line: " + std::to_string(line);
}

TEST(DeepNesting, ChainsOfThousandsOfBodiesLoad) {
  struct Case {
    const char* name;
    std::string_view part;
    std::size_t coordinates;
  };
  const Case cases[] = {{"hinged rope", kRopeLink, kChain}, {"welded chain", kWeldedLink, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = parse_extended_buf(chain(kChain, c.part));
    ASSERT_TRUE(model.has_value()) << model.error().message();
    const auto [depth, innermost] = chain_depth(*model);
    EXPECT_EQ(depth, kChain);
    ASSERT_NE(innermost, nullptr);
    const auto& geom = std::get<model::Geom>(innermost->child_nodes.back());
    EXPECT_EQ(geom.rgba, (std::array<float, 4>{1, 0, 0, 1}));  // the class reached the innermost body
    EXPECT_EQ(model->bodies[0].child_nodes[0].nqpos(), c.coordinates);
    const model::Mujoco copy = *model;
    EXPECT_EQ(copy, *model);
  }
}

TEST(DeepNesting, NestingPastTheLimitIsRefusedAtItsLine) {
  struct Case {
    const char* name;
    std::string xml;
    std::size_t line;  // of the first element one level too deep
  };
  // Element k of `nested` sits on line k; a chain of bodies starts at depth 3, line 2.
  const Case cases[] = {
      {"arbitrary elements", nested("a", kHostile), tarven_utils::kMaxNestingDepth + 1},
      {"bodies", "<mujoco><worldbody>\n" + nested("body", kHostile) + "</worldbody></mujoco>",
       tarven_utils::kMaxNestingDepth},
      {"one level too many", nested("a", tarven_utils::kMaxNestingDepth + 1), tarven_utils::kMaxNestingDepth + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = xml::parse_document(c.xml);
    ASSERT_FALSE(document.has_value());
    EXPECT_EQ(document.error().message(), too_deep_at(c.line));
    auto model = parse_extended_buf(c.xml);
    ASSERT_FALSE(model.has_value());
    EXPECT_EQ(model.error().message(), too_deep_at(c.line));
  }
  EXPECT_TRUE(xml::parse_document(nested("a", tarven_utils::kMaxNestingDepth)).has_value());
}

TEST(DeepNesting, IncludeExpansionRefusesNestingPastTheLimit) {
  const common_compiler_testing::MemoryLoader files(
      std::map<std::string, std::string>{{"w/deep.xml", "<mujoco>\n" + nested("body", kHostile) + "</mujoco>"}});
  auto direct = pre_parse::extend_include_and_info(files.try_load_async("w/deep.xml").value(),
                                                   std::filesystem::path("w/deep.xml"), files);
  // Body k of the included file sits on line k + 1 at depth k + 1.
  ASSERT_FALSE(direct.has_value());
  EXPECT_EQ(direct.error().message(), too_deep_at(tarven_utils::kMaxNestingDepth + 1) + " in: w/deep.xml");
  auto included = pre_parse::extend_include_and_info("<mujoco><include file='deep.xml'/></mujoco>",
                                                     std::filesystem::path("w/top.xml"), files);
  ASSERT_FALSE(included.has_value());
  EXPECT_EQ(included.error().message(), too_deep_at(tarven_utils::kMaxNestingDepth + 1) + " in: w/deep.xml");
}

TEST(DeepNesting, IncludesThatNestPastTheLimitTogetherAreRefusedInTheirFile) {
  constexpr std::size_t kHalf = 60'000;
  const common_compiler_testing::MemoryLoader files(
      std::map<std::string, std::string>{{"w/deep.xml", "<mujoco>\n" + nested("body", kHalf) + "</mujoco>"}});
  // The top file's bodies reach depth 60001; included body k is 60001 + k deep and on line k + 1.
  auto expanded = pre_parse::extend_include_and_info(
      "<mujoco>" + nested("body", kHalf, "<include file='deep.xml'/>") + "</mujoco>", std::filesystem::path("w/top.xml"),
      files);
  ASSERT_FALSE(expanded.has_value());
  EXPECT_EQ(expanded.error().message(), too_deep_at(tarven_utils::kMaxNestingDepth - kHalf + 1) + " in: w/deep.xml");
}

// Each step below would overflow this thread's stack if it recursed once per level.
TEST(DeepNesting, DeepDocumentsNeedNoDeepStack) {
  std::optional<std::string> failure;
  tarven_testing::run_on_small_stack([&] {
    const auto fail = [&](std::string what) {
      if (!failure) failure = std::move(what);
    };
    const common_compiler_testing::MemoryLoader files(
        std::map<std::string, std::string>{{"w/leaf.xml", "<geom size='0.1'/>"}});
    const std::string rope = chain(kChain, kRopeLink);
    const std::string with_include = rope.substr(0, rope.find("</body>")) + "<include file='leaf.xml'/>" +
                                     rope.substr(rope.find("</body>"));
    auto expanded = pre_parse::extend_include_and_info(with_include, std::filesystem::path("w/top.xml"), files);
    if (!expanded) return fail("include expansion: " + expanded.error().message());
    {
      auto model = parse_extended_buf(*expanded);
      if (!model) return fail("read: " + model.error().message());
      if (chain_depth(*model).first != kChain) fail("the chain lost bodies");
      const model::Mujoco copy = *model;
      if (!(copy == *model)) fail("the copy differs");
      if (de_wrap::debug_text(*model).empty()) fail("no debug text");
    }
    const std::string frames = "<mujoco><worldbody>" + nested("frame", kChain, "<geom size='1'/>") + "</worldbody></mujoco>";
    if (auto model = parse_extended_buf(frames); !model) fail("frames: " + model.error().message());
    const std::string skipped = "<mujoco><worldbody><geom size='1'>" + nested("unknown", kChain) + "</geom></worldbody></mujoco>";
    if (auto model = parse_extended_buf(skipped); !model) fail("skipped elements: " + model.error().message());
    std::string classes = "<mujoco>";
    for (std::size_t i = 0; i < kChain; ++i) classes += "<default class='c" + std::to_string(i) + "'>";
    classes += "<geom size='0.5'/>";
    for (std::size_t i = 0; i < kChain; ++i) classes += "</default>";
    classes += "<worldbody><geom class='c" + std::to_string(kChain - 1) + "'/></worldbody></mujoco>";
    if (auto model = parse_extended_buf(classes); !model) fail("default classes: " + model.error().message());
    if (auto document = xml::parse_document(nested("a", kHostile)); document) fail("too deep a document was read");
  });
  EXPECT_FALSE(failure) << *failure;
}

}  // namespace
