// Broken model files as users write them: every error names the file the mistake is
// in (the top file or the one it includes) and the line of the failing element.

#include "mjcf_parser/elements/parse_extended_buf.hpp"
#include "mjcf_parser/pre_parse/include.hpp"

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>
#include <mjcf_parser_testing/broken_files.hpp>
#include <tarven_log_testing/log_capture.hpp>

#include <expected>
#include <filesystem>
#include <string>
#include <utility>

namespace mjcf_parser {
namespace {

using mjcf_parser_testing::BrokenFile;

/// The include expansion, then the parse.
std::expected<model::Mujoco, ParseError> parse(const common_compiler_testing::MemoryLoader& loader,
                                               const std::string& top) {
  auto expanded = pre_parse::extend_include_and_info(loader.try_load_async(top).value(), std::filesystem::path(top), loader);
  if (!expanded) return std::unexpected(std::move(expanded.error()));
  return parse_extended_buf(*expanded);
}

// A body whose element at line 5 is `inside`.
std::string body(const std::string& inside) {
  return "<mujoco>\n<worldbody>\n<body name='b'>\n<geom size='0.1'/>\n" + inside + "\n</body>\n</worldbody>\n</mujoco>";
}

class BrokenMjcf : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenMjcf, NamesTheFileTheLineAndTheCause) {
  mjcf_parser_testing::expect_error_names_its_file(parse, GetParam().text, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenMjcf,
    ::testing::Values(
        BrokenFile{"misspelt element", body("<joimt type='hinge'/>"),
                   "$value: unknown variant `joimt`, expected one of `body`, `replicate`, `frame`, `geom`, `site`, "
                   "`gsplat`, `light`, `camera`, `attach`, `inertial`, `joint`, `freejoint` at line: 5 in: {file}"},
        BrokenFile{"misspelt value", body("<joint type='hinje'/>"),
                   "joint@type: unknown variant `hinje`, expected one of `free`, `ball`, `slide`, `hinge` at line: 5 "
                   "in: {file}"},
        BrokenFile{"unclosed tag", "<mujoco>\n<worldbody>\n<body>\n</worldbody>\n</mujoco>",
                   "Start-end tags mismatch at line: 4 in: {file}"},
        BrokenFile{"broken start tag", "<mujoco>\n<worldbody>\n<body name='b'\n</worldbody>\n</mujoco>",
                   "Error parsing start element tag at line: 4 in: {file}"},
        BrokenFile{"empty file", "", "No document element found at line: 1 in: {file}"},
        BrokenFile{"bad UTF-8", body("<site name='s\xe9'/>"), "Invalid UTF-8 at line: 5 in: {file}"},
        BrokenFile{"NaN body position", "<mujoco>\n<worldbody>\n<body pos='nan 0 0'>\n<geom size='1'/>\n</body>\n</worldbody>\n</mujoco>",
                   "body pos should be finite: [NaN, 0.0, 0.0] at line: 3 in: {file}"},
        BrokenFile{"infinite geom position", body("<geom size='1' pos='inf 0 0'/>"),
                   "geom pos should be finite: [inf, 0.0, 0.0] at line: 5 in: {file}"},
        BrokenFile{"NaN orientation", body("<site quat='1 0 0 nan'/>"),
                   "site quat should be finite: [1.0, 0.0, 0.0, NaN] at line: 5 in: {file}"},
        BrokenFile{"NaN keyframe", "<mujoco>\n<keyframe>\n<key qpos='nan'/>\n</keyframe>\n</mujoco>",
                   "key qpos should be finite: [NaN] at line: 3 in: {file}"},
        BrokenFile{"negative time step", "<mujoco>\n<option timestep='-0.005'/>\n</mujoco>",
                   "Invalid timestep -0.005: must be positive and finite at line: 2 in: {file}"},
        BrokenFile{"NaN geom size", body("<geom size='nan'/>"), "Sphere size must be positive at line: 5 in: {file}"}));

// A misspelt attribute is skipped, as every unknown one is, and a second warning
// names the attribute it most likely means.
TEST(BrokenMjcf, MisspeltAttributeLoadsWithBothWarnings) {
  const tarven_log_testing::LogCapture log;
  const std::string arm = body("<joint name='j' rnage='-45 45'/>");
  using mjcf_parser_testing::load_error;
  EXPECT_EQ(load_error(parse, {{"w/top.xml", arm}}, "w/top.xml"), "loaded");
  EXPECT_EQ(load_error(parse, {{"w/top.xml", "<mujoco>\n<include file='arm.xml'/>\n</mujoco>"}, {"w/arm.xml", arm}},
                       "w/top.xml"),
            "loaded");
  EXPECT_EQ(log.text(),
            "mjcf_parser|warning|These fields are not support yet, will be ignored:\nIn file: w/top.xml :\n"
            "  joint@rnage at line: 5\n"
            "mjcf_parser|warning|did you mean `range` for `rnage` at line 5 in: w/top.xml?\n"
            "mjcf_parser|warning|These fields are not support yet, will be ignored:\nIn file: w/arm.xml :\n"
            "  joint@rnage at line: 5\n"
            "mjcf_parser|warning|did you mean `range` for `rnage` at line 5 in: w/arm.xml?\n");
}

}  // namespace
}  // namespace mjcf_parser
