// Broken model files as users write them: every error names the file the mistake is
// in (the top file or the one it includes) and the line of the failing element.

#include "mjcf_parser/elements/parse_extended_buf.hpp"
#include "mjcf_parser/pre_parse/include.hpp"

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace mjcf_parser {
namespace {

struct BrokenFile {
  const char* what;
  std::string text;
  std::string error;  // "{file}" stands for the file that holds the mistake
};

void PrintTo(const BrokenFile& c, std::ostream* os) { *os << c.what; }

std::string load_error(const std::map<std::string, std::string>& files, const std::string& top) {
  const common_compiler_testing::MemoryLoader loader(files);
  auto expanded = pre_parse::extend_include_and_info(loader.try_load_async(top).value(), std::filesystem::path(top), loader);
  if (!expanded) return expanded.error().message();
  auto model = parse_extended_buf(*expanded);
  return model ? std::string("loaded") : model.error().message();
}

std::string in_file(std::string error, const std::string& file) {
  return error.replace(error.find("{file}"), 6, file);
}

class BrokenMjcf : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenMjcf, NamesTheFileTheLineAndTheCause) {
  const BrokenFile& c = GetParam();
  EXPECT_EQ(load_error({{"w/top.xml", c.text}}, "w/top.xml"), in_file(c.error, "w/top.xml"));
  // The same file included by another: the error names the included file.
  EXPECT_EQ(load_error({{"w/top.xml", "<mujoco>\n<include file='parts/arm.xml'/>\n</mujoco>"}, {"w/parts/arm.xml", c.text}},
                       "w/top.xml"),
            in_file(c.error, "w/parts/arm.xml"));
}

std::string body(const std::string& inside) {
  return "<mujoco>\n<worldbody>\n<body name='b'>\n<geom size='0.1'/>\n" + inside + "\n</body>\n</worldbody>\n</mujoco>";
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
  std::ostringstream out;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
  sink->set_pattern("%l|%v");
  const std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("default", sink));
  struct Restore {
    std::shared_ptr<spdlog::logger> logger;
    ~Restore() { spdlog::set_default_logger(logger); }
  } restore{previous};
  const std::string arm = body("<joint name='j' rnage='-45 45'/>");
  EXPECT_EQ(load_error({{"w/top.xml", arm}}, "w/top.xml"), "loaded");
  EXPECT_EQ(load_error({{"w/top.xml", "<mujoco>\n<include file='arm.xml'/>\n</mujoco>"}, {"w/arm.xml", arm}}, "w/top.xml"),
            "loaded");
  EXPECT_EQ(out.str(),
            "warning|These fields are not support yet, will be ignored:\nIn file: w/top.xml :\n  joint@rnage at line: 5\n"
            "warning|did you mean `range` for `rnage` at line 5 in: w/top.xml?\n"
            "warning|These fields are not support yet, will be ignored:\nIn file: w/arm.xml :\n  joint@rnage at line: 5\n"
            "warning|did you mean `range` for `rnage` at line 5 in: w/arm.xml?\n");
}

}  // namespace
}  // namespace mjcf_parser
