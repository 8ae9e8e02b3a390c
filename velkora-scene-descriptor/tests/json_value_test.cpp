// Values read from JSON: numbers, strings, optionals, lists, arrays, vectors, maps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "read_support.hpp"
#include "sample_records.hpp"

namespace {

using namespace sample;
using velkora_scene_descriptor::serde::from_json;
using Float3 = std::array<float, 3>;

using read_support::error_of;
using read_support::expect_errors;

TEST(JsonValue, FloatsTakeAnyNumberRoundedOnce) {
  const float inf = std::numeric_limits<float>::infinity();
  // Values beyond the float range become infinite as long as a double can still hold them, so 1e39
  // is accepted. Values too small become zero. A zero mantissa stays zero whatever its exponent,
  // even one that does not fit 32 bits. 16777217 is 2^24 + 1, halfway between two floats, and goes
  // to the even one. 18446744073709551616 is 2^64, one more than the largest unsigned 64-bit
  // integer, and is still read.
  const struct {
    const char* document;
    float value;
  } cases[] = {
      {"2", 2.0f},
      {"-0.5", -0.5f},
      {"1e2", 100.0f},
      {"16777217", 16777216.0f},  // the integer itself rounded to the nearest float
      {"1e39", inf},
      {"-1e39", -inf},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"3.40282357e38", inf},  // past halfway to the next power of two
      {"1e-400", 0.0f},
      {"0e2147483648", 0.0f},
      {"1e-2147483648", 0.0f},
      {"18446744073709551616", 18446744073709551616.0f},
  };
  for (const auto& c : cases) {
    auto value = from_json<float>(c.document);
    ASSERT_TRUE(value) << c.document << ": " << value.error().message();
    EXPECT_EQ(*value, c.value) << c.document;
  }
  // Checked through the sign bit because -0 and 0 compare equal.
  EXPECT_TRUE(std::signbit(from_json<float>("-0").value()));
  // Doubles must come back exactly, including the smallest subnormal and the largest finite value.
  EXPECT_EQ(from_json<double>("0.1").value(), 0.1);
  EXPECT_EQ(from_json<double>("5e-324").value(), 5e-324);
  EXPECT_EQ(from_json<double>("1.7976931348623157e308").value(), std::numeric_limits<double>::max());
}

TEST(JsonValue, IntegersTakeOnlyIntegersInRange) {
  // Both ends of each range must be accepted; the tables below then step one past them. The
  // std::size_t case relies on that type having 64 bits.
  EXPECT_EQ(from_json<std::uint32_t>("4294967295").value(), 4294967295u);
  EXPECT_EQ(from_json<std::uint8_t>("255").value(), 255);
  EXPECT_EQ(from_json<std::int32_t>("-2147483648").value(), -2147483648);
  EXPECT_EQ(from_json<std::size_t>("18446744073709551615").value(), 18446744073709551615u);
  EXPECT_EQ(from_json<std::int64_t>("-9223372036854775808").value(), std::numeric_limits<std::int64_t>::min());

  // The spelling decides the kind: a fraction or an exponent makes a number floating point even
  // when its value is whole, so 1.0 and 1e2 are type errors. So is -0, whose sign an integer
  // cannot keep. An integer outside the range is an invalid value instead, as with -1.
  expect_errors<std::uint32_t>({
      {"1.0", "invalid type: floating point `1.0`, expected u32 at line 1 column 3"},
      {"1e2", "invalid type: floating point `100.0`, expected u32 at line 1 column 3"},
      {"-0", "invalid type: floating point `-0.0`, expected u32 at line 1 column 2"},
      {"-1", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
      {"\"1\"", "invalid type: string \"1\", expected u32 at line 1 column 3"},
      {"null", "invalid type: null, expected u32 at line 1 column 4"},
  });
  expect_errors<std::uint8_t>({{"256", "invalid value: integer `256`, expected u8 at line 1 column 3"}});
  // -2147483649 still fits 64 bits and is reported as an integer out of range.
  // -9223372036854775809 does not, so it falls back to floating point and turns into a type error
  // with a rounded value.
  expect_errors<std::int32_t>({
      {"2147483648", "invalid value: integer `2147483648`, expected i32 at line 1 column 10"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected i32 at line 1 column 11"},
      {"-9223372036854775809", "invalid type: floating point `-9.223372036854776e18`, expected i32 at line 1 column 20"},
  });
  // 2^64 overflows to floating point in the same way. The other rows fix how such numbers are
  // printed: 0.00001 in plain notation, 1e-7 with an exponent.
  expect_errors<std::size_t>({
      {"18446744073709551616", "invalid type: floating point `1.8446744073709552e19`, expected usize at line 1 column 20"},
      {"0.00001", "invalid type: floating point `0.00001`, expected usize at line 1 column 7"},
      {"1e-7", "invalid type: floating point `1e-7`, expected usize at line 1 column 4"},
  });
  // Lists and objects are reported at their opening bracket, before the contents are read, while
  // scalars are reported at their last character.
  expect_errors<float>({{"[1]", "invalid type: sequence, expected f32 at line 1 column 1"}});
  expect_errors<double>({{"{}", "invalid type: map, expected f64 at line 1 column 1"}});
}

TEST(JsonValue, MalformedNumbers) {
  // The limit here is the range of a double even when a float is wanted: 1e400 is an error
  // although 1e39 gives infinity. A number cut short is reported as end of input, and a wrong
  // character as an invalid number at that character. A plus sign, a leading dot or NaN cannot
  // start a value at all.
  expect_errors<float>({
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"1e2147483648", "number out of range at line 1 column 12"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"+1", "expected value at line 1 column 1"},
      {".5", "expected value at line 1 column 1"},
      {"NaN", "expected value at line 1 column 1"},
      {"1 2", "trailing characters at line 1 column 3"},
  });
}

TEST(JsonValue, BooleansAndNull) {
  EXPECT_EQ(from_json<bool>("true").value(), true);
  EXPECT_EQ(from_json<bool>(" false ").value(), false);
  EXPECT_EQ(from_json<std::optional<float>>("null").value(), std::nullopt);
  EXPECT_EQ(from_json<std::optional<float>>("2").value(), 2.0f);
  // The first letter commits the reader to a word, and a later mismatch is reported at the letter
  // that differs: column 2 in "ture". "True" fails at once, as no literal starts with a capital.
  expect_errors<bool>({
      {"ture", "expected ident at line 1 column 2"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"True", "expected value at line 1 column 1"},
      {"1", "invalid type: integer `1`, expected a boolean at line 1 column 1"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
  });
  // An optional commits to null as soon as it sees the "n", so a misspelt null is a syntax error
  // and is not tried as a number.
  EXPECT_EQ(error_of<std::optional<float>>("nul"), "EOF while parsing a value at line 1 column 3");
  EXPECT_EQ(error_of<std::optional<float>>("nulL"), "expected ident at line 1 column 4");
}

TEST(JsonValue, StringsResolveEscapesAndMustBeUtf8) {
  // The surrogate pair D83D DE00 combines into the single code point U+1F600, which takes four
  // bytes in UTF-8. Raw UTF-8 bytes pass through as they are.
  const struct {
    const char* document;
    const char* text;
  } reads[] = {
      {R"("a\u0041\n\t\"\\\/")", "aA\n\t\"\\/"},
      {R"("\b\f\r")", "\b\f\r"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {"\"\xC3\xA9\"", "\xC3\xA9"},
  };
  for (const auto& c : reads) {
    EXPECT_EQ(from_json<std::string>(c.document).value(), c.text) << c.document;
  }
  EXPECT_EQ(from_json<std::filesystem::path>(R"("a/b.obj")").value(), std::filesystem::path("a/b.obj"));

  expect_errors<std::string>({
      {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u00G0")", "invalid escape at line 1 column 6"},
      {R"("\u00)", "EOF while parsing a string at line 1 column 5"},
      {R"("a)", "EOF while parsing a string at line 1 column 2"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"1", "invalid type: integer `1`, expected a string at line 1 column 1"},
  });
  // Paths are read from strings too, but their type error has its own wording.
  EXPECT_EQ(error_of<std::filesystem::path>("1"), "invalid type: integer `1`, expected path string at line 1 column 1");
}

TEST(JsonValue, FixedArraysAndVectors) {
  EXPECT_EQ((from_json<Float3>("[1, 2, 3]").value()), (Float3{1, 2, 3}));
  EXPECT_EQ(from_json<Eigen::Vector3f>("[1, 2.5, -3]").value(), Eigen::Vector3f(1, 2.5f, -3));
  // Quaternions are read x, y, z, w into storage order, without normalising.
  EXPECT_EQ(from_json<Eigen::Quaternionf>("[1, 2, 3, 4]")->coeffs(), Eigen::Vector4f(1, 2, 3, 4));
  EXPECT_EQ(from_json<Color>("[0.5, 0.5, 0.5, 1]").value(), (Color{{0.5f, 0.5f, 0.5f, 1}}));

  // Plain arrays that are too short are reported at the closing bracket, and those too long at the
  // first surplus element.
  EXPECT_EQ(error_of<Float3>("[1, 2]"), "invalid length 2, expected an array of length 3 at line 1 column 6");
  EXPECT_EQ(error_of<Float3>("[1, 2, 3, 4]"), "trailing characters at line 1 column 11");
  EXPECT_EQ(error_of<Float3>("true"),
            "invalid type: boolean `true`, expected an array of length 3 at line 1 column 4");
  EXPECT_EQ(error_of<Color>("[1, 2, 3]"), "invalid length 3, expected an array of length 4 at line 1 column 9");
  EXPECT_EQ(error_of<Eigen::Vector3f>("[1, 2]"), "invalid length 2, expected a matrix array at line 1 column 6");
  // Vectors treat surplus elements differently from plain arrays. One extra element is read before
  // the length is judged, so the message still says 3 and the position is that of the next token:
  // the bracket at column 12, or the 5 at column 14.
  EXPECT_EQ(error_of<Eigen::Vector3f>("[1, 2, 3, 4]"), "invalid length 3, expected a matrix array at line 1 column 12");
  EXPECT_EQ(error_of<Eigen::Vector3f>("[1, 2, 3, 4, 5]"), "invalid length 3, expected a matrix array at line 1 column 14");
  // Because the surplus element is read as a float first, a wrong type there takes precedence over
  // the length.
  EXPECT_EQ(error_of<Eigen::Vector3f>("[1, 2, 3, \"x\"]"),
            "invalid type: string \"x\", expected f32 at line 1 column 13");
  EXPECT_EQ(error_of<Eigen::Quaternionf>("[0, 0, 1]"), "invalid length 3, expected a matrix array at line 1 column 9");
  EXPECT_EQ(error_of<Eigen::Vector3f>("null"), "invalid type: null, expected a matrix array at line 1 column 4");
}

TEST(JsonValue, ListsSetsAndMaps) {
  EXPECT_EQ(from_json<std::vector<float>>("[]").value(), std::vector<float>{});
  EXPECT_EQ(from_json<std::vector<float>>("[1, 2]").value(), (std::vector<float>{1, 2}));
  // Repeated set entries collapse silently, and a map accepts a repeated key as well, whereas a
  // record refuses one.
  EXPECT_EQ(from_json<std::set<std::string>>(R"(["m", "m", "n"])").value(), (std::set<std::string>{"m", "n"}));
  // A repeated name keeps the later value.
  EXPECT_EQ((from_json<std::map<std::string, std::string>>(R"({"a": "1", "b": "2", "a": "3"})").value()),
            (std::map<std::string, std::string>{{"a", "3"}, {"b", "2"}}));

  // An empty list is fine, but neither lists nor maps allow a comma before the closing bracket.
  // Null does not stand for an empty list, nor an empty array for an empty map.
  EXPECT_EQ(error_of<std::vector<float>>("[1,]"), "trailing comma at line 1 column 4");
  EXPECT_EQ(error_of<std::vector<float>>("null"), "invalid type: null, expected a sequence at line 1 column 4");
  EXPECT_EQ((error_of<std::map<std::string, std::string>>(R"({"a": 1})")),
            "invalid type: integer `1`, expected a string at line 1 column 8");
  EXPECT_EQ((error_of<std::map<std::string, std::string>>("[]")), "invalid type: sequence, expected a map at line 1 column 1");
  EXPECT_EQ((error_of<std::map<std::string, float>>(R"({"a": 1,})")), "trailing comma at line 1 column 9");
}

}  // namespace
