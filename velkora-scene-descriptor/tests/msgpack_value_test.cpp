// The MessagePack reader on each value kind, record form and enumeration form, with
// the small records of sample_records.hpp.

#include <gtest/gtest.h>

#include "msgpack_support.hpp"
#include "read_support.hpp"
#include "sample_records.hpp"

namespace {

using msgpack_support::Bytes;
using msgpack_support::expect_outcomes;
using msgpack_support::outcome;
using msgpack_support::Pack;

/// A Node map holding one key and the value `value` writes.
template <class Write>
Bytes node_with(std::string_view key, Write&& value) {
  // The header promises one entry, so `value` must write one complete value, or deliberately
  // broken bytes when the test is about those.
  Pack pack;
  pack.map(1).str(key);
  value(pack);
  return pack;
}

// Numbers keep their JSON form: "3" becomes an integer and "3.0" a float 64, a difference the
// integer fields rely on in the tests below.
Bytes node_json(std::string_view key, std::string_view json) {
  return node_with(key, [&](Pack& p) { p.json(json); });
}

// Input that ends early is reported by what was being read: a marker, the fixed-size bytes after
// one, or the body of a string, which has its own wording.
TEST(MsgpackInput, EndsAndTrailingBytes) {
  // The reserved marker 0xC1 is ignored after the complete value, but is an error at the start and
  // also as the value of the unknown key `note`: skipping a value still decodes its markers.
  expect_outcomes<sample::Range>({
      {{}, "IO error while reading marker: failed to fill whole buffer"},
      // str 16 whose length field is cut, a fixstr whose text is cut
      {Pack().map(1).raw({0xDA, 0x00}), "IO error while reading data: failed to fill whole buffer"},
      {Pack().map(1).raw({0xA5, 'l', 'o', 'w'}), "IO error while reading data: unexpected end of file"},
      // float 64 cut inside its eight bytes; a map cut before its second key
      {Pack().map(1).str("lower").raw({0xCB, 0x3F, 0xF0, 0x00}), "IO error while reading data: failed to fill whole buffer"},
      {Pack().map(2).str("lower").uint(1), "IO error while reading marker: failed to fill whole buffer"},
      {Pack().json(R"({"lower": 1, "upper": 2})").raw({0xC1, 0xFF, 0x00}), "Range { lower: 1.0, upper: 2.0 }"},
      {Pack().raw({0xC1}), "wrong msgpack marker Reserved"},
      {Pack().map(1).str("note").raw({0xC1}), "wrong msgpack marker Reserved"},
  });
}

TEST(MsgpackInput, MarkerNames) {
  // The fix markers carry their number in the low bits: 0x83 is a map of 3 and 0xA3 a string of 3
  // bytes. Negative ones are the byte read as signed, so 0xFE is -2 and 0xE0 is -32.
  const std::pair<std::uint8_t, const char*> names[] = {
      {0x01, "FixPos(1)"}, {0x83, "FixMap(3)"},  {0x90, "FixArray(0)"}, {0xA3, "FixStr(3)"}, {0xC0, "Null"},
      {0xC2, "False"},     {0xC3, "True"},       {0xC4, "Bin8"},        {0xC9, "Ext32"},     {0xCA, "F32"},
      {0xCF, "U64"},       {0xD0, "I8"},         {0xD4, "FixExt1"},     {0xD8, "FixExt16"},  {0xDB, "Str32"},
      {0xDD, "Array32"},   {0xDE, "Map16"},      {0xFE, "FixNeg(-2)"},  {0xE0, "FixNeg(-32)"},
  };
  for (const auto& [marker, name] : names) {
    EXPECT_EQ(velkora_scene_descriptor::serde::marker_name(marker), name);
  }
}

/// `depth` arrays nested inside one another, the innermost empty.
Pack& nested_arrays(Pack& pack, int depth) {
  // Each array but the last announces one element, namely the next array. A depth of 3 writes 0x91
  // 0x91 0x90; a depth of 0 writes nothing.
  for (int i = 0; i < depth; ++i) pack.array(i + 1 < depth ? 1 : 0);
  return pack;
}

/// A Node whose chain of children is `generations` long.
Bytes node_chain(int generations, bool innermost_has_children_list) {
  Pack pack;
  // One generation takes 11 bytes: the map marker, 9 for the key `children` with its marker, and
  // the list marker. It opens two levels, the record and its list.
  for (int i = 0; i < generations; ++i) pack.map(1).str("children").array(1);
  // The innermost record is one more level, and its empty list, when asked for, another. This lets
  // a test hit an even or an odd number of levels.
  if (innermost_has_children_list) {
    pack.map(1).str("children").array(0);
  } else {
    pack.map(0);
  }
  return pack;
}

// Pins the limit from both sides, for skipped values and for values that are built: 100,000 levels
// pass and one more fails, with the byte offset of the marker that went too deep.
TEST(MsgpackInput, DepthLimit) {
  // The root map is the first level; 99,999 arrays under an unknown key make 100,000.
  // The map's marker and key take 9 bytes, each array's marker one.
  auto skipped = [](int arrays) {
    Pack pack;
    pack.map(1).str("unknown");
    return Bytes(nested_arrays(pack, arrays));
  };
  // The complaint about `lower` shows that the whole nested value was skipped and the record then
  // finished normally.
  EXPECT_EQ(outcome<sample::Range>(skipped(99'999)), "missing field `lower`");
  // The last array is level 100,001. Its marker follows 9 bytes of map and key and 99,999 array
  // markers, hence offset 100,008.
  EXPECT_EQ(outcome<sample::Range>(skipped(100'000)), "nesting deeper than 100000 levels at byte 100008");
  // An extension value counts as one level.
  Pack ext;
  ext.map(1).str("unknown");
  // Every array announces one element, so the extension value written next sits inside the
  // innermost one: 1 map + 99,999 arrays + 1 makes level 100,001.
  for (int i = 0; i < 99'999; ++i) ext.array(1);
  ext.ext(1, "xy");
  EXPECT_EQ(outcome<sample::Range>(ext), "nesting deeper than 100000 levels at byte 100008");

  // Read values: each generation of children is a list and a record, two levels in 11
  // bytes.
  read_support::with_stack_for_the_nesting_limit([] {
    // 49,999 generations give 99,998 levels; the innermost record and its empty list bring that to
    // exactly 100,000.
    EXPECT_TRUE(velkora_scene_descriptor::serde::from_msgpack<sample::Node>(node_chain(49'999, true)));
    // 50,000 generations already use all 100,000 levels, so the innermost map is one too many. Its
    // marker comes after 50,000 times 11 bytes, at offset 550,000.
    EXPECT_EQ(outcome<sample::Node>(node_chain(50'000, false)), "nesting deeper than 100000 levels at byte 550000");
  });
}

// Headers announcing four billion elements, bytes or entries, followed by almost
// nothing: trusting them would reserve gigabytes (and throw std::bad_alloc here).
TEST(MsgpackInput, AnnouncedLengthsAreNotTrusted) {
  // Written raw because Pack takes a string's length from its data and cannot announce more than
  // it holds. The four markers are array 32, bin 32, str 32 and map 32, each with the length
  // 4294967295.
  const Bytes lists = Pack().map(1).str("dof_pos").raw({0xDD, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02});
  const Bytes blob = Pack().map(1).str("name").raw({0xC6, 0xFF, 0xFF, 0xFF, 0xFF, 'a'});
  const Bytes text = Pack().map(1).str("name").raw({0xDB, 0xFF, 0xFF, 0xFF, 0xFF, 'a'});
  const Bytes entries = Pack().raw({0xDF, 0xFF, 0xFF, 0xFF, 0xFF}).str("name").nil();
  // The two elements present are read and the failure comes at the third marker, as with any cut
  // input. The map case below fails the same way at its second key.
  EXPECT_EQ(outcome<sample::Keyframe>(lists), "IO error while reading marker: failed to fill whole buffer");
  EXPECT_EQ(outcome<sample::Keyframe>(blob), "IO error while reading data: unexpected end of file");
  EXPECT_EQ(outcome<sample::Keyframe>(text), "IO error while reading data: unexpected end of file");
  EXPECT_EQ(outcome<sample::Keyframe>(entries), "IO error while reading marker: failed to fill whole buffer");
}

TEST(MsgpackValue, Numbers) {
  // The `scale` field is a float and `group` a u8. Integers of either sign and both float widths
  // are accepted for the float.
  auto scale = [](auto write) { return node_with("scale", write); };
  const Bytes f32_text = scale([](Pack& p) { p.str("a"); });
  EXPECT_EQ(msgpack_support::read<sample::Node>(scale([](Pack& p) { p.uint(3); })).scale, 3.0f);
  EXPECT_EQ(msgpack_support::read<sample::Node>(scale([](Pack& p) { p.sint(-1); })).scale, -1.0f);
  EXPECT_EQ(msgpack_support::read<sample::Node>(scale([](Pack& p) { p.f32(2.5f); })).scale, 2.5f);
  EXPECT_EQ(msgpack_support::read<sample::Node>(scale([](Pack& p) { p.f64(2.5); })).scale, 2.5f);
  // The float 64 nearest to 0.1 is rounded to a float 32, which gives the same value as the
  // literal 0.1f.
  EXPECT_EQ(msgpack_support::read<sample::Node>(scale([](Pack& p) { p.f64(0.1); })).scale, 0.1f);
  // The signed marker is fine for a value, where only the number counts; for a record key or a
  // variant tag it is refused.
  EXPECT_EQ(msgpack_support::read<sample::Node>(node_with("group", [](Pack& p) { p.i8(5); })).group, 5);

  // The accepted row is the largest u32, and 4294967296 is one above it. A float is refused even
  // when whole. Null and booleans are reported by type, whereas strings, arrays, bins and
  // extensions are reported by marker.
  expect_outcomes<sample::Single>({
      {Pack().json(R"({"count": 4294967295})"), "Single { count: 4294967295 }"},
      {Pack().json(R"({"count": 2.0})"), "invalid type: floating point `2.0`, expected u32"},
      {Pack().json(R"({"count": -1})"), "invalid value: integer `-1`, expected u32"},
      {Pack().json(R"({"count": 4294967296})"), "invalid value: integer `4294967296`, expected u32"},
      {Pack().json(R"({"count": null})"), "invalid type: unit value, expected u32"},
      {Pack().json(R"({"count": true})"), "invalid type: boolean `true`, expected u32"},
      {Pack().json(R"({"count": "abc"})"), "wrong msgpack marker FixStr(3)"},
      {Pack().json(R"({"count": []})"), "wrong msgpack marker FixArray(0)"},
      {Pack().map(1).str("count").bin({1}), "wrong msgpack marker Bin8"},
      {Pack().map(1).str("count").ext(1, "a"), "wrong msgpack marker FixExt1"},
  });
  EXPECT_EQ(outcome<sample::Node>(f32_text), "wrong msgpack marker FixStr(1)");
  EXPECT_EQ(outcome<sample::Node>(node_json("group", "256")), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(outcome<sample::Node>(node_json("group", "3.0")), "invalid type: floating point `3.0`, expected u8");
  // One below the smallest i32, -2147483648.
  EXPECT_EQ(outcome<sample::Node>(node_json("offset", "-2147483649")),
            "invalid value: integer `-2147483649`, expected i32");
  // A boolean field splits its messages the same way: a str by its marker, numbers and null by
  // type. The integer 1 does not count as true.
  EXPECT_EQ(outcome<sample::Node>(node_json("hidden", R"("abc")")), "wrong msgpack marker FixStr(3)");
  EXPECT_EQ(outcome<sample::Node>(node_json("hidden", "1")), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(outcome<sample::Node>(node_json("hidden", "null")), "invalid type: unit value, expected a boolean");
  EXPECT_TRUE(msgpack_support::read<sample::Node>(node_json("hidden", "true")).hidden);
}

TEST(MsgpackValue, Texts) {
  // `name` gives the debug text or the message, for the refusals; `named` reads the record and
  // returns the field itself, for the accepted forms.
  auto name = [](auto write) { return msgpack_support::outcome<sample::Node>(node_with("name", write)); };
  auto named = [](const Bytes& bytes) { return msgpack_support::read<sample::Node>(bytes).name; };
  // A bin holding valid UTF-8 is accepted as text.
  EXPECT_EQ(named(node_with("name", [](Pack& p) { p.bin("base"); })), "base");
  EXPECT_EQ(named(node_with("name", [](Pack& p) { p.str("\xC3\xA9t\xC3\xA9"); })), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(name([](Pack& p) { p.nil(); }), "invalid type: unit value, expected a string");
  EXPECT_EQ(name([](Pack& p) { p.uint(7); }), "invalid type: integer `7`, expected a string");
  EXPECT_EQ(name([](Pack& p) { p.array(0); }), "invalid type: sequence, expected a string");
  EXPECT_EQ(name([](Pack& p) { p.ext(3, "ab"); }), "invalid type: newtype struct, expected a string");
  // The same bad byte gives two messages: in a bin it makes the value a byte array, in a str it is
  // a decoding error with its position.
  EXPECT_EQ(name([](Pack& p) { p.bin({0xFF}); }), "invalid value: byte array, expected a string");
  EXPECT_EQ(name([](Pack& p) { p.str("\xFF"); }),
            "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0");
  // 0xE2 starts a three-byte sequence and the text ends after two of them, so it is incomplete,
  // not invalid. Index 2 is where the sequence starts, after "ab".
  EXPECT_EQ(name([](Pack& p) { p.str("ab\xE2\x82"); }),
            "string found to be invalid utf8: incomplete utf-8 byte sequence from index 2");
  // 0xF0 0x9F 0x98 is a good beginning of a four-byte sequence that Z breaks off, so the three
  // bytes are blamed together, from index 1.
  EXPECT_EQ(name([](Pack& p) { p.str("a\xF0\x9F\x98Z"); }),
            "string found to be invalid utf8: invalid utf-8 sequence of 3 bytes from index 1");
  // These bytes would encode the surrogate U+D800, which UTF-8 forbids. 0xA0 cannot follow 0xED,
  // so only the first byte is counted as wrong.
  EXPECT_EQ(name([](Pack& p) { p.str("\xED\xA0\x80"); }),
            "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0");
  EXPECT_EQ(outcome<sample::Node>(node_json("file", "5")), "invalid type: integer `5`, expected path string");
}

// Covers the containers: fixed-size vectors, fixed-size arrays, lists, sets and string maps. A bin
// stands for a sequence of small integers in the first four, but not for a map.
TEST(MsgpackValue, VectorsArraysListsAndMaps) {
  auto node = [](std::string_view key, auto write) { return outcome<sample::Node>(node_with(key, write)); };
  const auto read = [](const Bytes& bytes) { return msgpack_support::read<sample::Node>(bytes); };
  // The length reported for too many items is the wanted one, 3, not the 4 that were given; too
  // few report the count found.
  EXPECT_EQ(node("translation", [](Pack& p) { p.json("[1, 2, 3, 4]"); }), "invalid length 3, expected a matrix array");
  EXPECT_EQ(node("translation", [](Pack& p) { p.json("[1, 2]"); }), "invalid length 2, expected a matrix array");
  // The surplus element is still read as a number before the length is judged, so its wrong kind
  // is what gets reported.
  EXPECT_EQ(node("translation", [](Pack& p) { p.json(R"([1, 2, 3, "x"])"); }), "wrong msgpack marker FixStr(1)");
  EXPECT_EQ(node("translation", [](Pack& p) { p.bin({1, 2}); }), "invalid length 2, expected a matrix array");
  EXPECT_EQ(node("translation", [](Pack& p) { p.bin({1, 2, 3, 4}); }), "invalid length 3, expected a matrix array");
  EXPECT_EQ(node("translation", [](Pack& p) { p.json("{}"); }), "invalid type: map, expected a matrix array");
  EXPECT_EQ(read(node_with("translation", [](Pack& p) { p.bin({1, 2, 3}); })).translation, Eigen::Vector3f(1, 2, 3));
  const auto rotation = read(node_json("rotation", "[0, 0, 0, 2]")).rotation;
  // Eigen keeps the coefficients in the order x, y, z, w, so the last input number is w. The
  // length 2 survives, since the reader does not normalize.
  EXPECT_EQ(rotation.coeffs(), Eigen::Vector4f(0, 0, 0, 2));

  // A fixed-size array words its length errors differently from a vector: one item too many is
  // reported against the announced length. Null and an absent key both leave `gravity` unset, and
  // the absent fields after it take their defaults.
  expect_outcomes<sample::Options>({
      {Pack().json(R"({"timestep": 1, "iterations": 2, "gravity": [1, 2, 3, 4]})"),
       "array had incorrect length, expected 3"},
      {Pack().json(R"({"timestep": 1, "iterations": 2, "gravity": [1, 2]})"),
       "invalid length 2, expected an array of length 3"},
      {Pack().json(R"({"timestep": 1, "iterations": 2, "gravity": "g"})"),
       "invalid type: string \"g\", expected an array of length 3"},
      {Pack().json(R"({"timestep": 1, "iterations": 2, "gravity": null})"),
       "Options { timestep: 1.0, iterations: 2, gravity: None, sdf_iterations: 10, label: \"auto\", range: Range { "
       "lower: -1.0, upper: 1.0 } }"},
      // an absent optional is none
      {Pack().json(R"({"timestep": 1, "iterations": 2})"),
       "Options { timestep: 1.0, iterations: 2, gravity: None, sdf_iterations: 10, label: \"auto\", range: Range { "
       "lower: -1.0, upper: 1.0 } }"},
  });
  auto gravity = [](std::initializer_list<std::uint8_t> bytes) {
    return Pack().map(3).str("timestep").uint(1).str("iterations").uint(2).str("gravity").bin(bytes).bytes();
  };
  // The fourth byte is ignored here, although a fourth array element is an error and a vector such
  // as `translation` refuses a fourth byte as well.
  EXPECT_EQ(outcome<sample::Options>(gravity({1, 2, 3, 4})),
            "Options { timestep: 1.0, iterations: 2, gravity: Some([1.0, 2.0, 3.0]), sdf_iterations: 10, label: "
            "\"auto\", range: Range { lower: -1.0, upper: 1.0 } }");
  EXPECT_EQ(outcome<sample::Options>(gravity({1})), "invalid length 1, expected an array of length 3");

  // In a bin each byte is one unsigned number from 0 to 255, not part of a packed float. An absent
  // list is empty, but a null one is refused; `name` shows that an optional string may also come
  // as a bin.
  expect_outcomes<sample::Keyframe>({
      {Pack().map(1).str("dof_pos").bin({0, 127, 255}),
       "Keyframe { name: None, time: None, dof_pos: [0.0, 127.0, 255.0], dof_vel: [], ctrl: [] }"},
      {Pack().map(1).str("dof_pos").bin(""), "Keyframe { name: None, time: None, dof_pos: [], dof_vel: [], ctrl: [] }"},
      {Pack().json(R"({"dof_pos": [0, 1.5, -2]})"),
       "Keyframe { name: None, time: None, dof_pos: [0.0, 1.5, -2.0], dof_vel: [], ctrl: [] }"},
      {Pack().json(R"({"dof_pos": null})"), "invalid type: unit value, expected a sequence"},
      {Pack().json(R"({"dof_pos": {}})"), "invalid type: map, expected a sequence"},
      {Pack().map(1).str("dof_pos").ext(1, "x"), "invalid type: newtype struct, expected a sequence"},
      {Pack().json(R"({"time": true})"), "invalid type: boolean `true`, expected f32"},
      {Pack().map(1).str("name").bin("k1"), "Keyframe { name: Some(\"k1\"), time: None, dof_pos: [], dof_vel: [], ctrl: [] }"},
  });

  // Each byte of the bin would be one child, and the integer 1 is not a Node.
  EXPECT_EQ(node("children", [](Pack& p) { p.bin({1}); }), "invalid type: integer `1`, expected struct Node");
  EXPECT_EQ(read(node_json("using_meshes", R"(["b", "a", "b"])")).using_meshes, (std::set<std::string>{"a", "b"}));
  // In a string map a repeated key overwrites, so `a` ends as "3"; a repeated field of a record is
  // an error instead.
  EXPECT_EQ(read(node_json("config", R"({"a": "1", "b": "2", "a": "3"})")).config,
            (std::map<std::string, std::string>{{"a", "3"}, {"b", "2"}}));
  EXPECT_EQ(read(node_with("config", [](Pack& p) { p.map(1).bin("k").str("v"); })).config.at("k"), "v");
  EXPECT_EQ(node("config", [](Pack& p) { p.map(1).uint(1).str("v"); }), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(node("config", [](Pack& p) { p.bin("ab"); }), "invalid type: byte array, expected a map");
  EXPECT_EQ(node("config", [](Pack& p) { p.array(0); }), "invalid type: sequence, expected a map");
  EXPECT_EQ(node("color", [](Pack& p) { p.json("[1, 0, 0]"); }), "invalid length 3, expected an array of length 4");
  // Nil leaves the field as an absent key would, so the result equals that of an empty map.
  EXPECT_EQ(node("tag", [](Pack& p) { p.nil(); }), outcome<sample::Node>(Pack().map(0)));
}

// The keys of a record in map form may be text, bin or an unsigned position; everything else is
// refused as a key, before its value matters.
TEST(MsgpackRecord, MapFormKeys) {
  const char* range = "Range { lower: 1.0, upper: 2.0 }";
  // Position 2 is past the two fields of Range and counts as unknown, like `Lower` and the
  // undecodable key. Unknown values are skipped whole but must still decode, as the 0xC1 row
  // shows. The int 8 form of 0 is refused although position 0 exists. Neither field has a default,
  // so an empty map fails on the first one.
  expect_outcomes<sample::Range>({
      {Pack().json(R"({"lower": 1, "upper": 2})"), range},
      {Pack().map(2).uint(0).uint(1).uint(1).uint(2), range},
      {Pack().map(2).bin("lower").uint(1).bin("upper").uint(2), range},
      // unknown keys: past the last position, another case, invalid UTF-8; values skipped whole
      {Pack().map(5).uint(2).json(R"([{"a": [1, {"b": null}]}])").str("Lower").ext(5, "abc").str("\xFF").raw({0xC0})
           .str("lower").uint(1).str("upper").uint(2), range},
      {Pack().map(1).uint(2).raw({0xC1}), "wrong msgpack marker Reserved"},
      {Pack().map(1).i8(0).uint(1), "invalid type: integer `0`, expected field identifier"},
      {Pack().map(1).sint(-1).uint(1), "invalid type: integer `-1`, expected field identifier"},
      {Pack().map(1).f64(1.0).uint(1), "invalid type: floating point `1.0`, expected field identifier"},
      {Pack().map(1).nil().uint(1), "invalid type: unit value, expected field identifier"},
      {Pack().map(1).boolean(false).uint(1), "invalid type: boolean `false`, expected field identifier"},
      {Pack().map(1).array(0).uint(1), "invalid type: sequence, expected field identifier"},
      {Pack().map(1).map(0).uint(1), "invalid type: map, expected field identifier"},
      {Pack().map(1).ext(1, "a").uint(1), "invalid type: newtype struct, expected field identifier"},
      {Pack().json(R"({"lower": 1, "lower": 1})"), "duplicate field `lower`"},
      // the duplicate is found before its (broken) value is read
      {Pack().map(2).uint(0).uint(1).str("lower").raw({0xC1}), "duplicate field `lower`"},
      {Pack().json(R"({"upper": 2})"), "missing field `lower`"},
      {Pack().map(0), "missing field `lower`"},
  });
}

// Without keys the elements fill the fields in order. An array must match the field count unless
// trailing fields have defaults; a bin may be longer, and its surplus bytes are ignored.
TEST(MsgpackRecord, ArrayAndByteForms) {
  // In the bin {2, 9, 7} the 7 is dropped, while the third element of [1, 2, 3] is an error. A str
  // is decoded first, so broken UTF-8 is reported before the wrong type.
  expect_outcomes<sample::Range>({
      {Pack().json("[1, 2]"), "Range { lower: 1.0, upper: 2.0 }"},
      {Pack().json("[1, 2, 3]"), "array had incorrect length, expected 2"},
      {Pack().json("[1]"), "invalid length 1, expected struct Range with 2 elements"},
      {Pack().bin({2, 9, 7}), "Range { lower: 2.0, upper: 9.0 }"},
      {Pack().bin({1}), "invalid length 1, expected struct Range with 2 elements"},
      {Pack().str("x"), "invalid type: string \"x\", expected struct Range"},
      {Pack().str("\xFF"), "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0"},
      {Pack().nil(), "invalid type: unit value, expected struct Range"},
      {Pack().f32(1.5f), "invalid type: floating point `1.5`, expected struct Range"},
      {Pack().ext(2, "ab"), "invalid type: newtype struct, expected struct Range"},
  });
  // The message uses the singular for a record of one field.
  EXPECT_EQ(outcome<sample::Single>(Pack().array(0)), "invalid length 0, expected struct Single with 1 element");
  // Missing trailing elements take their defaults; an optional element has none.
  EXPECT_EQ(outcome<sample::Options>(Pack().json("[0.5, 5, null]")),
            "Options { timestep: 0.5, iterations: 5, gravity: None, sdf_iterations: 10, label: \"auto\", range: Range "
            "{ lower: -1.0, upper: 1.0 } }");
  // The third field, `gravity`, is optional but has no default in array form: it must be written
  // as null. In map form its key may simply be absent.
  EXPECT_EQ(outcome<sample::Options>(Pack().json("[0.5, 5]")), "invalid length 2, expected struct Options with 6 elements");
  EXPECT_EQ(outcome<sample::Options>(Pack().json(R"([0.5, 5, null, 1, "x", [0, 0], 7])")),
            "array had incorrect length, expected 6");
  // Bytes are unsigned integers: only number kinds take them.
  EXPECT_EQ(outcome<sample::Options>(Pack().bin({1, 2})), "invalid length 2, expected struct Options with 6 elements");
  // Bytes 1 and 2 fill the two number fields, and byte 3 then lands on the optional `gravity`,
  // which does not take a bare byte.
  EXPECT_EQ(outcome<sample::Options>(Pack().bin({1, 2, 3})), "invalid type: integer `3`, expected option");
  EXPECT_EQ(outcome<sample::Keyframe>(Pack().bin({1})), "invalid type: integer `1`, expected option");
  EXPECT_EQ(outcome<sample::Node>(Pack().bin({7})), "invalid type: integer `7`, expected a string");
  // All fields of Node have defaults, so an empty bin and an empty array both equal the empty map.
  EXPECT_EQ(outcome<sample::Node>(Pack().bin("")), outcome<sample::Node>(Pack().map(0)));
  EXPECT_EQ(outcome<sample::Node>(Pack().array(0)), outcome<sample::Node>(Pack().map(0)));
}

TEST(MsgpackEnum, TagsAndForms) {
  const char* aabb = "Aabb";
  const char* names = "expected `Aabb` or `InertiaBox`";
  // A lone tag and a one-entry map with nil mean the same. Only the unsigned form counts as an
  // index, so the int 8 zero is refused. A bin tag with a bad byte is still compared and is
  // printed with U+FFFD (EF BF BD) in its place, whereas a str with one fails to decode at index
  // 1.
  expect_outcomes<sample::ShapeFit>({
      {Pack().str("Aabb"), aabb},
      {Pack().uint(0), aabb},
      {Pack().bin("Aabb"), aabb},
      {Pack().map(1).str("Aabb").nil(), aabb},
      {Pack().map(1).uint(1).nil(), "InertiaBox"},
      {Pack().uint(2), "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {Pack().str("aabb"), std::string("unknown variant `aabb`, ") + names},
      {Pack().bin({'A', 0xFF}), std::string("unknown variant `A\xEF\xBF\xBD`, ") + names},
      {Pack().str("A\xFF"), "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 1"},
      {Pack().i8(0), "invalid type: integer `0`, expected variant identifier"},
      {Pack().f64(0), "invalid type: floating point `0.0`, expected variant identifier"},
      {Pack().nil(), "invalid type: unit value, expected variant identifier"},
      {Pack().array(1).uint(0), "invalid type: sequence, expected variant identifier"},
      {Pack().ext(1, "a"), "invalid type: newtype struct, expected variant identifier"},
      {Pack().map(0), "array had incorrect length, expected 0"},
      {Pack().json(R"({"Aabb": null, "InertiaBox": null})"), "array had incorrect length, expected 2"},
      {Pack().map(1).str("Aabb").uint(1), "wrong msgpack marker FixPos(1)"},
      {Pack().map(1).str("Aabb"), "IO error while reading marker: failed to fill whole buffer"},
  });
  // Names are matched with their case, so `pgs` is not `PGS`. The list of names is worded for
  // three here and for a single one below.
  EXPECT_EQ(outcome<sample::SolverType>(Pack().str("pgs")),
            "unknown variant `pgs`, expected one of `PGS`, `PGSIMPR`, `Newton`");
  EXPECT_EQ(outcome<sample::Lonely>(Pack().str("x")), "unknown variant `x`, expected `Only`");
}

// Each variant shape checks its payload in its own way: none, one value, named fields or a tuple.
TEST(MsgpackEnum, DataVariants) {
  // The indices 2, 3 and 4 select AccelerationSpring, Rigid and Pair. `Hard` may leave out `erp`
  // in map form but not in array form, as with records. The bin "ab" under `Pair` offers the byte
  // 97, the letter a, as the first element, which a string refuses.
  expect_outcomes<sample::Model>({
      {Pack().str("Rigid"), "Rigid"},
      {Pack().map(1).uint(3).nil(), "Rigid"},
      {Pack().str("ForceSpring"), "invalid type: unit variant, expected newtype variant"},
      {Pack().str("Hard"), "invalid type: unit variant, expected struct variant"},
      {Pack().uint(4), "invalid type: unit variant, expected tuple variant"},
      {Pack().json(R"({"ForceSpring": {"k": 1, "d": 2}})"), "ForceSpring(StiffnessDamping { k: 1.0, d: 2.0 })"},
      {Pack().map(1).uint(2).json("[1, 2]"), "AccelerationSpring(StiffnessDamping { k: 1.0, d: 2.0 })"},
      {Pack().json(R"({"Hard": [0.5, null]})"), "Hard { bounciness: 0.5, erp: None }"},
      {Pack().json(R"({"Hard": {"bounciness": 0.5}})"), "Hard { bounciness: 0.5, erp: None }"},
      {Pack().json(R"({"Hard": {}})"), "missing field `bounciness`"},
      {Pack().json(R"({"Hard": [0.5]})"), "invalid length 1, expected struct variant Model::Hard with 2 elements"},
      {Pack().json(R"({"Hard": "x"})"), "invalid type: string \"x\", expected struct variant Model::Hard"},
      {Pack().json(R"({"Pair": ["a", "b"]})"), "Pair(\"a\", \"b\")"},
      {Pack().json(R"({"Pair": ["a"]})"), "invalid length 1, expected tuple variant Model::Pair with 2 elements"},
      {Pack().json(R"({"Pair": ["a", "b", "c"]})"), "array had incorrect length, expected 2"},
      {Pack().map(1).str("Pair").bin("ab"), "invalid type: integer `97`, expected a string"},
      {Pack().json(R"({"Pair": null})"), "invalid type: unit value, expected tuple variant Model::Pair"},
  });
}

}  // namespace
