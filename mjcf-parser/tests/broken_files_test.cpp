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
  // The loader supplies the top file here and is passed on so that included files come from the
  // same in-memory map. The path matters too: errors end with it, and include names resolve
  // against its folder, so `parts/arm.xml` included by `w/top.xml` means `w/parts/arm.xml`.
  auto expanded = pre_parse::extend_include_and_info(loader.try_load_async(top).value(), std::filesystem::path(top), loader);
  if (!expanded) return std::unexpected(std::move(expanded.error()));
  // The parser gets only the expanded result, so the file and line in its errors have to be
  // carried through the expansion.
  return parse_extended_buf(*expanded);
}

// A body whose element at line 5 is `inside`.
std::string body(const std::string& inside) {
  return "<mujoco>\n<worldbody>\n<body name='b'>\n<geom size='0.1'/>\n" + inside + "\n</body>\n</worldbody>\n</mujoco>";
}

// Holds no state of its own; the whole case comes from the BrokenFile parameter.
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
        BrokenFile{"NaN geom size", body("<geom size='nan'/>"), "Sphere size must be positive at line: 5 in: {file}"},
        // Every number of the physics is finite: the file's line, the element and the attribute.
        BrokenFile{"NaN friction", body("<geom size='1' friction='nan .005 .0001'/>"),
                   "geom friction should be finite: [NaN, 0.005, 0.0001] at line: 5 in: {file}"},
        BrokenFile{"infinite damping", body("<joint type='hinge' damping='inf'/>"),
                   "joint damping should be finite: [inf] at line: 5 in: {file}"},
        BrokenFile{"NaN mass of an inertial", body("<inertial pos='0 0 0' mass='nan' diaginertia='1 1 1'/>"),
                   "inertial mass should be finite: [NaN] at line: 5 in: {file}"},
        BrokenFile{"NaN solver tolerance", "<mujoco>\n<option tolerance='nan'/>\n</mujoco>",
                   "option tolerance should be finite: NaN at line: 2 in: {file}"},
        BrokenFile{"infinite actuator gain",
                   "<mujoco>\n<worldbody><body><joint name='j'/><geom size='1'/></body></worldbody>\n<actuator>\n"
                   "<position joint='j' kv='-inf'/>\n</actuator>\n</mujoco>",
                   "actuator kv should be finite: [-inf] at line: 4 in: {file}"},
        BrokenFile{"NaN equality solref",
                   "<mujoco>\n<worldbody><body name='a'><freejoint/><geom size='1'/></body></worldbody>\n<equality>\n"
                   "<weld body1='a' solref='nan 1'/>\n</equality>\n</mujoco>",
                   "weld solref should be finite: [NaN, 1.0] at line: 4 in: {file}"},
        BrokenFile{"NaN tendon stiffness",
                   "<mujoco>\n<worldbody><body><joint name='j'/><geom size='1'/></body></worldbody>\n<tendon>\n"
                   "<fixed stiffness='nan'><joint joint='j' coef='1'/></fixed>\n</tendon>\n</mujoco>",
                   "fixed stiffness should be finite: [NaN] at line: 4 in: {file}"},
        // Lines end at LF, CR LF or a lone CR alike; a UTF-8 byte order mark is skipped.
        BrokenFile{"lone CR line ends", "<mujoco>\r<worldbody>\r<geom size='x'/>\r</worldbody>\r</mujoco>",
                   "geom@size: invalid type: string \"x\", expected f32 at line: 3 in: {file}"},
        BrokenFile{"byte order mark and CR LF", "\xEF\xBB\xBF<mujoco>\r\n<worldbody>\r\n<geom size='x'/>\r\n</worldbody>\r\n</mujoco>",
                   "geom@size: invalid type: string \"x\", expected f32 at line: 3 in: {file}"},
        BrokenFile{"UTF-16", std::string("<\0m\0u\0", 6),
                   "text encoded as UTF-16 (little-endian) is not read; save it as UTF-8 in: {file}"},
        BrokenFile{"a million digits", body("<geom size='" + std::string(1'000'000, '7') + "'/>"),
                   "geom@size: invalid value: string \"" + std::string(40, '7') +
                       "\u2026\" (1000000 bytes), expected f32 within its range at line: 5 in: {file}"}));

// A misspelt attribute is skipped, as every unknown one is, and a second warning
// names the attribute it most likely means.
TEST(BrokenMjcf, MisspeltAttributeLoadsWithBothWarnings) {
  // Created before the first load so that it captures the warnings of both loads; the text is
  // compared once at the end.
  const tarven_log_testing::LogCapture log;
  // `rnage` is `range` with two neighbouring letters swapped, which edit_distance counts as 1
  // rather than as two substitutions.
  const std::string arm = body("<joint name='j' rnage='-45 45'/>");
  using mjcf_parser_testing::load_error;
  EXPECT_EQ(load_error(parse, {{"w/top.xml", arm}}, "w/top.xml"), "loaded");
  EXPECT_EQ(load_error(parse, {{"w/top.xml", "<mujoco>\n<include file='arm.xml'/>\n</mujoco>"}, {"w/arm.xml", arm}},
                       "w/top.xml"),
            "loaded");
  // The comparison is exact, so order and number count as well: each load logs the ignored field
  // first and the suggestion second, and an extra warning fails the test. The first load gives the
  // two entries for `w/top.xml`, the second the two for `w/arm.xml`.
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
