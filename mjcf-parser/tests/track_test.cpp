/*
 * Checks how a place in a document is recorded and shown. Chains of links grow as reading descends
 * and are flattened into paths; a track keeps one error path and the skipped keys, which are then
 * grouped by file for display. Source tags are built and taken apart by separate helpers, and the
 * display relies on their `at line: N in: file` form.
 */
#include "mjcf_parser/de_wrap/track.hpp"
#include "mjcf_parser/pre_parse/source_tag.hpp"

#include <gtest/gtest.h>

namespace {

using namespace mjcf_parser::de_wrap;

// Short builders for expected segments. Segments are compared as a whole, so the field a kind does
// not use is set to zero or empty text.
Segment key(std::string text) { return {SegmentKind::Key, 0, std::move(text)}; }
Segment index(std::size_t i) { return {SegmentKind::Index, i, {}}; }
Segment variant(std::string text) { return {SegmentKind::Variant, 0, std::move(text)}; }
Segment unknown() { return {SegmentKind::Unknown, 0, {}}; }

TEST(Path, DisplaysTheInnermostElementAndAttribute) {
  struct Case {
    std::vector<Segment> segments;
    const char* display;
  };
  // The display keeps the last element name and the last attribute after it: worldbody, body, [2],
  // geom, [0], @size becomes `geom@size`. Indexes and unknown segments show up just when no name
  // is there to print. Of two attributes in a row the later one wins, and an empty element name
  // leaves the attribute alone.
  const Case cases[] = {
      {{}, "."},
      {{index(3)}, "[3]"},
      {{unknown(), unknown()}, "?"},
      {{key("@model")}, "@model"},
      {{key("worldbody"), key("body"), index(2), key("geom"), index(0), key("@size")}, "geom@size"},
      {{key("worldbody"), key("body"), index(2)}, "body"},
      {{key("worldbody"), key("body"), index(0), key("@name")}, "body@name"},
      {{variant("plane"), key("@size")}, "plane@size"},
      {{key(""), key("@size")}, "@size"},
      {{key("a"), key("@x"), key("@y")}, "a@y"},
      {{key("geom"), unknown()}, "geom"},
  };
  for (const Case& c : cases) EXPECT_EQ(Path{c.segments}.display(), c.display);
}

TEST(Path, FromChainSkipsTransparentLinks) {
  Chain root = Chain::root();
  Chain worldbody = Chain::key(root, "worldbody");
  Chain optional = Chain::transparent(worldbody, ChainKind::Optional);
  Chain item = Chain::index_of(optional, 1);
  Chain tag = Chain::variant(item, "geom");
  Chain payload = Chain::transparent(tag, ChainKind::VariantPayload);
  Chain unnamed = Chain::transparent(payload, ChainKind::UnnamedKey);
  Path path = Path::from_chain(unnamed);
  // Seven links give four segments: the root, the optional and the variant payload add nothing,
  // while the unnamed key stays as an unknown segment.
  EXPECT_EQ(path.segments, (std::vector<Segment>{key("worldbody"), index(1), variant("geom"), unknown()}));
  EXPECT_TRUE(path.has_known_segment());
  // A path of unknown segments alone has nothing worth showing; one named segment is enough for
  // the opposite answer above.
  EXPECT_FALSE(Path{{unknown()}}.has_known_segment());
  EXPECT_TRUE(Path::from_chain(root).segments.empty());
}

TEST(Track, KeepsTheFirstErrorPath) {
  Track track;
  Chain root = Chain::root();
  Chain outer = Chain::key(root, "body");
  Chain inner = Chain::key(outer, "@pos");
  // The inner chain is recorded first, as happens when an error travels outwards through its
  // enclosing elements. The later call with the shorter path must not replace it, or the attribute
  // would be lost.
  track.record_error_path(inner);
  track.record_error_path(outer);
  EXPECT_EQ(std::move(track).path().display(), "body@pos");
  // A track with no recorded error gives an empty path.
  EXPECT_EQ(Track().path().segments.size(), 0u);
}

TEST(Track, IgnoredDropsAttributesOfListedElements) {
  Track track;
  Chain root = Chain::root();
  const char* keys[] = {"flexcomp", "flexcomp@name", "edge", "edge@x", "geom@foo", "geom@__info", "geom@my__info"};
  for (const char* text : keys) {
    std::string k(text);
    // Splits a text such as `geom@foo` into a `geom` link and an `@foo` link below it; the
    // attribute part keeps its `@`, which marks it as an attribute.
    std::size_t at = k.find('@');
    if (at == std::string::npos) {
      track.add_ignored(Chain::key(root, k));
    } else {
      Chain element = Chain::key(root, k.substr(0, at));
      track.add_ignored(Chain::key(element, k.substr(at)));
    }
  }
  std::vector<Ignored> ignored = std::move(track).ignored();
  std::vector<std::string> paths;
  for (const Ignored& entry : ignored) paths.push_back(entry.path);
  // `flexcomp@name` and `edge@x` go because their elements are listed already. Both names ending
  // in `__info` go too. `geom@foo` stays, since `geom` itself was not skipped.
  EXPECT_EQ(paths, (std::vector<std::string>{"flexcomp", "edge", "geom@foo"}));
}

TEST(IgnoredDisplay, GroupsByFileAndSortsByLine) {
  std::vector<Ignored> entries = {
      {"flexcomp", std::nullopt},
      {"geom@foo", "at line: 12 in: scene.xml"},
      {"body@bar", "at line: 3 in: scene.xml"},
      {"site@b", "at line: 3 in: scene.xml"},
      {"site@a", "at line: 3 in: scene.xml"},
      {"x", "at line: 0 in: scene.xml"},
      {"y", "at line: -1 in: scene.xml"},
      {"z", "at line: + in: scene.xml"},
      {"w", "at line: 5 in:   "},
      {"v", "at line: 5"},
      {"u", "at line: +7 in: a.b"},
      {"t", "at line: 2 in:  a/b "},
  };
  // Groups are ordered by file and then by line as a number, so 3 precedes 12; entries on one line
  // go by path. `a/b` precedes `a.b` because paths compare by component, `a` before `a.b`, where a
  // comparison of plain characters would reverse them. `+7` is printed as 7.
  EXPECT_EQ(ignored_display(entries),
            "flexcomp\n"
            "x at line: 0 in: scene.xml\n"
            "y at line: -1 in: scene.xml\n"
            "z at line: + in: scene.xml\n"
            "w at line: 5 in:   \n"
            "v at line: 5\n"
            "In file: a/b :\n"
            "  t at line: 2\n"
            "In file: a.b :\n"
            "  u at line: 7\n"
            "In file: scene.xml :\n"
            "  body@bar at line: 3\n"
            "  site@a at line: 3\n"
            "  site@b at line: 3\n"
            "  geom@foo at line: 12");
  EXPECT_EQ(ignored_display({}), "");
}

TEST(SourceTag, FileOfATag) {
  using mjcf_parser::pre_parse::get_mjcf_file_path;
  EXPECT_EQ(get_mjcf_file_path("at line: 7"), std::nullopt);
  EXPECT_EQ(get_mjcf_file_path("at line: 7 in:  models/arm.xml \t"), "models/arm.xml");
  // The first ` in: ` ends the line part; a later one belongs to the file name.
  EXPECT_EQ(get_mjcf_file_path("at line: 7 in: a in: b"), "a in: b");
  EXPECT_EQ(mjcf_parser::pre_parse::source_tag(7, mjcf_parser::pre_parse::location_suffix(std::filesystem::path("m.xml"))),
            "at line: 7 in: m.xml");
  // Without a path the suffix is empty, so the tag ends after the number.
  EXPECT_EQ(mjcf_parser::pre_parse::source_tag(7, mjcf_parser::pre_parse::location_suffix(std::nullopt)), "at line: 7");
}

}  // namespace
