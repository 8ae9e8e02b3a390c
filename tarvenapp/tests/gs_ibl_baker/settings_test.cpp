// The baker's command line, PLY statistics and parameter checks, as run before the capture.

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "support/ply_files.hpp"
#include "tarvenapp/gs_ibl_baker/settings.hpp"

namespace tarvenapp::gs_ibl_baker::imp {
namespace {

using gs_baker_test::float_bytes;
using gs_baker_test::ply_header;
using gs_baker_test::points_ply;

// Both the mean and the middle of the bounds are (1, 2, 3) for these points, so tests that use
// them tell the centre modes apart by the printed text or by a manual centre.
const std::string two_points = points_ply({{0, 0, 0}, {2, 4, 6}});

struct FailureCase {
  const char* name;
  std::string ply;
  // Appended after `--ply` and `--out`, so a case lists only what it adds. It stays empty where
  // the PLY itself is at fault.
  std::vector<std::string> extra_args;
  std::string message;

  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SettingsFailure, ReturnsTheMessageAndWritesNothing) {
  const auto dir = gs_baker_test::scratch_dir();
  gs_baker_test::write_file(dir / "cloud.ply", GetParam().ply);
  std::vector<std::string> args{"--ply", (dir / "cloud.ply").string(), "--out", (dir / "out").string()};
  args.insert(args.end(), GetParam().extra_args.begin(), GetParam().extra_args.end());
  // Holds back whatever a case prints before it fails, since only the returned message is under
  // test.
  testing::internal::CaptureStdout();
  const auto result = settings_from_args(args);
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), GetParam().message);
  // A rejected run must not leave an output directory behind, whichever check stopped it.
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

// A header for two vertices of three floats, 24 bytes of payload, left without `end_header`. Cases
// can then add a property line, close the header or leave it open.
const std::string xyz_float = ply_header({"x", "y", "z"}, "2");

// Each case breaks one thing, except `ResolutionZeroFirst`, whose two bad values show that the
// resolution is checked before the near plane. A count of 0 parses and gets its own message, while
// -3 and 4294967296, one more than 32 bits can hold, are treated as no count at all.
// `PayloadShort` supplies 20 of the 24 bytes needed. `NearNaN` fails because every ordered
// comparison with NaN is false, so the condition has to be written as what must hold, not as what
// must not.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFailure,
    ::testing::Values(
        FailureCase{"AsciiFormat", ply_header({"x", "y", "z"}, "1", "ascii") + "end_header\n" + float_bytes({0, 0, 0}),
                    {}, "only binary_little_endian PLY stats are supported"},
        FailureCase{"NoFormatLine", "ply\nelement vertex 1\nproperty float x\nend_header\n", {},
                    "only binary_little_endian PLY stats are supported"},
        FailureCase{"CountZero", ply_header({"x", "y", "z"}, "0") + "end_header\n", {}, "PLY contains no vertices"},
        FailureCase{"CountMinusThree", ply_header({"x", "y", "z"}, "-3") + "end_header\n", {},
                    "missing PLY vertex count"},
        FailureCase{"CountTooLarge", ply_header({"x", "y", "z"}, "4294967296") + "end_header\n", {},
                    "missing PLY vertex count"},
        FailureCase{"UcharCoordinates",
                    "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty uchar x\nproperty uchar y\n"
                    "property uchar z\nend_header\n\x01\x02\x03",
                    {}, "PLY coordinate property must be float or double, got `uchar`"},
        FailureCase{"NoZ", ply_header({"x", "y"}, "1") + "end_header\n" + float_bytes({0, 0}), {},
                    "missing PLY property `z`"},
        FailureCase{"NoEndHeader", xyz_float + float_bytes({0, 0, 0, 2, 4, 6}), {}, "missing PLY end_header"},
        FailureCase{"ListProperty", xyz_float + "property list uchar int idx\nend_header\n", {},
                    "unsupported PLY scalar type `list`"},
        FailureCase{"PropertyWithoutName", xyz_float + "property float\nend_header\n", {},
                    "invalid PLY property line"},
        FailureCase{"HeaderNotUtf8", "ply\ncomment \xff\nformat binary_little_endian 1.0\nend_header\n", {},
                    "PLY header is not UTF-8: invalid UTF-8 sequence in the bytes before end_header"},
        FailureCase{"PayloadShort", xyz_float + "end_header\n" + float_bytes({0, 0, 0, 2, 4}), {},
                    "PLY payload is shorter than the declared vertex data"},
        // 4294967295 × 12 wraps in 32 bits; the 64-bit sum sees the shortfall.
        FailureCase{"PayloadOverflow", ply_header({"x", "y", "z"}, "4294967295") + "end_header\n" +
                                           float_bytes({0, 0, 0, 2, 4, 6}),
                    {}, "PLY payload is shorter than the declared vertex data"},
        FailureCase{"NearZero", two_points, {"--near", "0"}, "expected 0 < --near < --far"},
        FailureCase{"NearEqualsFar", two_points, {"--near", "5", "--far", "5"}, "expected 0 < --near < --far"},
        FailureCase{"NearNaN", two_points, {"--near", "nan"}, "expected 0 < --near < --far"},
        FailureCase{"ResolutionZeroFirst", two_points, {"--resolution", "0", "--near", "0"},
                    "--resolution must be greater than zero"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the settings on a PLY in a fresh scratch directory and returns the result with the text
// printed meanwhile. The output path is relative so that a test can see whether it is rewritten.
std::pair<std::expected<std::optional<Settings>, std::string>, std::string> run_on(const std::string& ply,
                                                                                    std::vector<std::string> extra) {
  const auto dir = gs_baker_test::scratch_dir();
  gs_baker_test::write_file(dir / "cloud.ply", ply);
  std::vector<std::string> args{"--ply", (dir / "cloud.ply").string(), "--out", "relative/out"};
  args.insert(args.end(), extra.begin(), extra.end());
  testing::internal::CaptureStdout();
  // The call must finish before the capture is read in the return statement, or the statistics
  // line would be missing from the second member.
  auto result = settings_from_args(args);
  return {std::move(result), testing::internal::GetCapturedStdout()};
}

TEST(Settings, MeanCentrePrintsTheStatisticsLine) {
  const auto [result, out] = run_on(two_points, {});
  // The exact text fixes the format, in which whole numbers keep one decimal, and the order of
  // bounds, mean and chosen centre.
  EXPECT_EQ(out,
            "PLY bounds min=Vec3(0.0, 0.0, 0.0) max=Vec3(2.0, 4.0, 6.0) mean=Vec3(1.0, 2.0, 3.0); "
            "using mean center Vec3(1.0, 2.0, 3.0)\n");
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_TRUE(result->has_value());
  // The first star unwraps the `expected`, the second the `optional`, which is why both are
  // asserted beforehand.
  const Settings& settings = **result;
  EXPECT_TRUE(settings.ply.is_absolute());
  // The PLY path comes back absolute, but the output path stays as it was typed. Making that one
  // absolute is left to a separate step.
  EXPECT_EQ(settings.out, std::filesystem::path("relative/out"));
  EXPECT_EQ(settings.center, (std::array<float, 3>{1, 2, 3}));
  // No options beyond the two paths were given, so this and the checks below fix the defaults.
  EXPECT_EQ(settings.resolution, 512U);
  EXPECT_FLOAT_EQ(settings.near, 0.01F);
  EXPECT_EQ(settings.far, 1000.0F);
  EXPECT_FALSE(settings.debug);
}

TEST(Settings, BoundsAndManualCentres) {
  // Repeating the second point pulls the mean to (4/3, 8/3, 4) but leaves the bounds alone, so a
  // centre of (1, 2, 3) can only come from the bounds.
  const auto [bounds, bounds_out] = run_on(points_ply({{0, 0, 0}, {2, 4, 6}, {2, 4, 6}}), {"--auto-center", "bounds"});
  ASSERT_TRUE(bounds.has_value()) << bounds.error();
  EXPECT_EQ((*bounds)->center, (std::array<float, 3>{1, 2, 3}));
  EXPECT_NE(bounds_out.find("; using bounds center Vec3(1.0, 2.0, 3.0)\n"), std::string::npos) << bounds_out;

  // `-1` has to be read as the third centre value and not as an option. The remaining options each
  // get a value that differs from the default.
  const auto [manual, manual_out] =
      run_on(two_points, {"--center", "0", "0", "-1", "--resolution", "16", "--near", "0.5", "--far", "9", "--debug"});
  ASSERT_TRUE(manual.has_value()) << manual.error();
  EXPECT_EQ((*manual)->center, (std::array<float, 3>{0, 0, -1}));
  EXPECT_EQ((*manual)->resolution, 16U);
  EXPECT_EQ((*manual)->near, 0.5F);
  EXPECT_EQ((*manual)->far, 9.0F);
  EXPECT_TRUE((*manual)->debug);
  // A manual centre does not suppress the statistics: the mean of the points is still printed in
  // front of it.
  EXPECT_NE(manual_out.find("mean=Vec3(1.0, 2.0, 3.0); using manual center Vec3(0.0, 0.0, -1.0)\n"),
            std::string::npos)
      << manual_out;
}

TEST(Settings, PayloadStartsAfterCarriageReturnAndNewline) {
  // The leading plus sign must be accepted in the count. The payload is exactly 12 bytes, so
  // starting at the newline instead of after it would shift every float by one byte and change the
  // centre.
  const std::string ply = ply_header({"x", "y", "z"}, "+1") + "end_header\r\n" + float_bytes({1.5F, -2, 3});
  const auto [result, out] = run_on(ply, {});
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ((*result)->center, (std::array<float, 3>{1.5F, -2, 3}));
}

// A vertex takes 17 bytes here: the tag at offset 0, the double x at 1, y at 9 and z at 13. Wrong
// sizes or an assumed x, y, z at the front would give other numbers. The face element declares an
// `x` too, which must not replace the vertex's.
TEST(Settings, DoubleCoordinatesAndOtherPropertiesAndElements) {
  std::string ply =
      "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty uchar tag\nproperty double x\n"
      "property float y\nproperty float z\nelement face 1\nproperty float x\nend_header\n";
  ply += '\x07';
  const double x = 0.25;
  ply.append(reinterpret_cast<const char*>(&x), sizeof x);
  // 2 and 3 complete the vertex. 99 belongs to the face, so it must appear nowhere in the centre.
  ply += float_bytes({2, 3, 99});
  const auto [result, out] = run_on(ply, {});
  ASSERT_TRUE(result.has_value()) << result.error();
  // 0.25 is exact in both widths, so narrowing the double to float permits an exact comparison.
  EXPECT_EQ((*result)->center, (std::array<float, 3>{0.25F, 2, 3}));
}

TEST(Settings, HelpPrintsTheUsageAndSucceeds) {
  testing::internal::CaptureStdout();
  // Help needs neither of the required paths, so it has to be answered before they are demanded.
  const auto result = settings_from_args({"--help"});
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(result.has_value()) << result.error();
  // A success without settings tells the caller to stop without an error, which sets it apart from
  // both a failure and a normal run.
  EXPECT_FALSE(result->has_value());
  // Looks for fragments only, so the layout may change while the description, option names, value
  // names and the example must stay.
  for (const char* text :
       {"Capture a Gaussian Splat environment map and bake IBL KTX2 textures.", "Usage: gs_ibl_baker", "--ply",
        "cloud.ply", "output-dir", "x y z", "AUTO_CENTER", "RESOLUTION", "NEAR", "FAR",
        "Keep capture faces and environment.png after KTX2 baking.", "gs_ibl_baker --ply scene.ply --out ibl-out"})
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
}

// Has no expected message, because the test checks only that the error includes the usage line and
// leaves the parser's own wording open.
struct ParseErrorCase {
  const char* name;
  std::vector<std::string> args;

  friend void PrintTo(const ParseErrorCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsParseError : public ::testing::TestWithParam<ParseErrorCase> {};

TEST_P(SettingsParseError, ReturnsTheRenderedErrorWithTheUsage) {
  const auto result = settings_from_args(GetParam().args);
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("Usage: gs_ibl_baker"), std::string::npos) << result.error();
}

// Covers a missing required option, two centre values where three are needed, a mode that does not
// exist, a negative value for an unsigned setting and a short form that is not offered. The files
// named do not exist either, so getting the usage text shows that parsing fails before the PLY
// path is resolved.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsParseError,
    ::testing::Values(ParseErrorCase{"MissingOut", {"--ply", "a.ply"}},
                      ParseErrorCase{"TwoCentreValues", {"--ply", "a", "--out", "b", "--center", "1", "2"}},
                      ParseErrorCase{"UnknownMode", {"--ply", "a", "--out", "b", "--auto-center", "median"}},
                      ParseErrorCase{"NegativeResolution", {"--ply", "a", "--out", "b", "--resolution", "-1"}},
                      ParseErrorCase{"ShortOption", {"-p", "a", "--out", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, MissingPlyFailsToResolve) {
  // The arguments parse, so the failure comes from looking up the path, and the error has the path
  // and the system's reason but no usage text.
  const auto result = settings_from_args({"--ply", "/nonexistent/cloud.ply", "--out", "o"});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "failed to resolve --ply path /nonexistent/cloud.ply: No such file or directory");
}

TEST(Settings, LoggingOwnedByAnotherLoggerReturnsItsText) {
  // The default logger is state shared by the whole process, and replacing it imitates a host
  // program that has set up logging for itself.
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("host"));
  // `--help` succeeds under the usual logging, so an error here shows that logging ownership is
  // settled before the help is answered.
  const auto result = settings_from_args({"--help"});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            "global logging is externally owned (Logger); gs_ibl_baker requires Tarven logging ownership");
}

}  // namespace
}  // namespace tarvenapp::gs_ibl_baker::imp
