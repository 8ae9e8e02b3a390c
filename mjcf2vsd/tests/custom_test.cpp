/*
 * Checks how a model's custom texts, plugin declarations and tendons are reduced to options and
 * lookup tables. Repeated names are the recurring theme: for options, plugins, config keys and
 * tendon limits alike, the last entry wins. Unknown entries are passed over without an error, but
 * a bad value under a known name fails with the source tag of its entry.
 */
#include "mjcf2vsd/compile/custom.hpp"

#include <tarven_utils/text.hpp>

#include <gtest/gtest.h>

namespace {

namespace vsd = velkora_scene_descriptor;
namespace m = mjcf_parser::model;
using mjcf2vsd::compile::custom::VelkoraOptions;
using vsd::physics::SolverType;

// Builds a Custom holding only text entries in the given order, all tagged `at line: 2`, which is
// the tag the error cases expect at the end of their messages.
m::Custom texts(std::vector<std::pair<std::string, std::string>> entries) {
  m::Custom custom;
  for (auto& [name, data] : entries) custom.text.push_back({name, data, "at line: 2"});
  return custom;
}

// Integers may carry a plus sign or leading zeros, so "+5" and "05" both read as 5. Names are
// matched by exact case: `Solver_type` counts as unknown, so its value "bad" does no harm.
TEST(CustomOptions, DefaultsAndReadValues) {
  EXPECT_EQ(*mjcf2vsd::compile::custom::compile({}), (VelkoraOptions{2, SolverType::PGS}));
  const struct {
    std::vector<std::pair<std::string, std::string>> entries;
    VelkoraOptions expected;
  } cases[] = {
      {{{"friction_model", "+5"}}, {5, SolverType::PGS}},
      {{{"friction_model", "05"}}, {5, SolverType::PGS}},
      {{{"friction_model", "0"}}, {0, SolverType::PGS}},
      {{{"solver_type", "pgs_impr"}}, {2, SolverType::PGSIMPR}},
      {{{"solver_type", "newton"}, {"solver_type", "pgs"}}, {2, SolverType::PGS}},
      {{{"solver_type", "newton"}, {"other", "x"}, {"Solver_type", "bad"}}, {2, SolverType::Newton}},
  };
  for (const auto& c : cases) {
    const auto out = mjcf2vsd::compile::custom::compile(texts(c.entries));
    ASSERT_TRUE(out.has_value()) << out.error().message();
    EXPECT_EQ(*out, c.expected);
  }
  // Numeric entries under the same names must not set the options; only texts do, so the result
  // stays at the defaults.
  m::Custom numeric;
  numeric.numeric.push_back({"friction_model", std::nullopt, {4}, ""});
  numeric.numeric.push_back({"solver_type", std::nullopt, {1}, ""});
  EXPECT_EQ(*mjcf2vsd::compile::custom::compile(numeric), (VelkoraOptions{2, SolverType::PGS}));
}

// The rejected texts cover a value just past the limit, a negative one, an empty text, a sign
// without digits, a decimal, spaces on either side and a number too large for an integer type. The
// message quotes the text as written, which keeps stray spaces visible. Solver names are
// case-sensitive, so "Newton" fails where "newton" passes.
TEST(CustomOptions, RejectedValuesAreCompileErrors) {
  for (const char* data : {"6", "-1", "", "+", "2.0", " 1", "1 ", "99999999999999999999999"}) {
    SCOPED_TRACE(data);
    const auto out = mjcf2vsd::compile::custom::compile(texts({{"friction_model", data}}));
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message(), "friction_model must be an unsigned integer from 0 to 5, found " +
                                         tarven_utils::text::debug(std::string(data)) + " at line: 2");
  }
  const auto newton = mjcf2vsd::compile::custom::compile(texts({{"solver_type", "Newton"}}));
  ASSERT_FALSE(newton.has_value());
  EXPECT_EQ(newton.error().message(),
            "unknown solver_type \"Newton\", expected \"pgs\", \"pgs_impr\" or \"newton\" at line: 2");
}

// The second declaration of "p" replaces the first outright: the result has instances "a" and "b"
// and no trace of "first". Within an instance, a repeated key keeps its last value, so k is "2". A
// plugin without instances still gets an entry.
TEST(Extension, PluginTable) {
  std::vector<m::PluginDeclear> plugins;
  plugins.push_back({"p", {{"first", {}, ""}}});
  plugins.push_back({"p", {{"a", {{"k", "1"}, {"k", "2"}, {"j", "3"}}, ""}, {"b", {}, ""}}});
  plugins.push_back({"q", {}});
  const auto extension = mjcf2vsd::compile::custom::compile_extension(plugins);
  ASSERT_EQ(extension.plugins.size(), 2u);
  const auto& p = extension.plugins.at("p");
  EXPECT_EQ(p.name, "p");
  ASSERT_EQ(p.instances.size(), 2u);
  EXPECT_EQ(p.instances[0].name, "a");
  EXPECT_EQ(p.instances[0].config, (std::map<std::string, std::string>{{"j", "3"}, {"k", "2"}}));
  EXPECT_EQ(p.instances[1].name, "b");
  EXPECT_TRUE(extension.plugins.at("q").instances.empty());
  EXPECT_TRUE(mjcf2vsd::compile::custom::compile_extension({}).plugins.empty());
}

// A tendon needs both a name and a limit to be listed. The two named "limited" share one key, and
// the later range {0, 3} replaces {-1, 1}.
TEST(TendonRanges, NamedAndLimitedOnly) {
  std::vector<vsd::tendon::JointTendon> tendons(4);
  tendons[0].name = "limited";
  tendons[0].limit = vsd::physics::Range{-1, 1};
  tendons[1].name = "free";
  tendons[2].limit = vsd::physics::Range{0, 2};
  tendons[3].name = "limited";
  tendons[3].limit = vsd::physics::Range{0, 3};
  EXPECT_EQ(mjcf2vsd::compile::custom::get_tendon_ranges(tendons),
            (std::map<std::string, vsd::physics::Range>{{"limited", {0, 3}}}));
}

}  // namespace
