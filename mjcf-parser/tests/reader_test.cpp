/*
 * Feeds short MJCF documents through the tracked reader and checks the values it yields, the error
 * texts it gives and the keys it skips. Most tests go through `read`, which expands the text first
 * so that its elements carry a source tag, then reads the tagged text into `Root`. `ignored_of`
 * starts from the same expanded text but parses and deserializes in two steps, because the list of
 * skipped keys sits on the deserializer's result. Tests that call `read_tracked` on raw text write
 * their own `__info` or go without a position. Expected line numbers follow the newlines inside
 * the literals, so reflowing a document changes its messages.
 */
#include "reader_fixture.hpp"

#include "mjcf_parser/de_wrap/reader.hpp"
#include "mjcf_parser/pre_parse/include.hpp"
#include "mjcf_parser/read.hpp"

#include <gtest/gtest.h>
#include <tarven_log_testing/log_capture.hpp>

#include <cmath>

namespace {

using namespace reader_fixture;
using mjcf_parser::de_wrap::Ignored;

class NoFiles final : public common_compiler::AsyncLoad2Buf {
public:
  std::expected<std::string, tarven_utils::path::PathError> try_load_async(const std::filesystem::path& path) const override {
    return std::unexpected(tarven_utils::path::PathError{path, {}, "read_to_buf failed"});
  }
  bool exists(const std::filesystem::path&) const override { return false; }
};

// Expanded as the file m.xml, so every element carries "at line: N in: m.xml".
std::string expand(std::string_view xml) {
  NoFiles loader;
  auto expanded = mjcf_parser::pre_parse::extend_include_and_info(xml, std::filesystem::path("m.xml"), loader);
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // successful result.
  EXPECT_TRUE(expanded.has_value()) << expanded.error().message();
  // EXPECT does not leave the function, so a failed expansion still returns an empty text, and the
  // caller's read then fails as well for want of a document element.
  return expanded.value_or("");
}

// Reduces the error to its message, so that tests can compare plain strings. A test that needs the
// kind of error has to call `read_tracked` itself, as MalformedDocumentIsReadFailed does.
std::expected<Root, std::string> read(std::string_view xml) {
  auto read = mjcf_parser::read_tracked<Root>(expand(xml));
  if (!read) return std::unexpected(read.error().message());
  return std::move(*read);
}

struct FailureCase {
  const char* xml;
  // The complete message, compared for equality: path, cause and position.
  const char* message;
};

const FailureCase kFailures[] = {
    {"<mujoco><item pos='1 2'/></mujoco>", "item@pos: invalid length 2, expected an array of length 3 at line: 1 in: m.xml"},
    {"<mujoco><item pos='1 2 3 4'/></mujoco>",
     "item@pos: expected array length 3, but found more elements at line: 1 in: m.xml"},
    {"<mujoco><item pos='1 x 3 4'/></mujoco>", "item@pos: invalid type: string \"x\", expected f32 at line: 1 in: m.xml"},
    {"<mujoco><item pos='1\t2 3'/></mujoco>",
     "item@pos: invalid type: string \"1\\t2\", expected f32 at line: 1 in: m.xml"},
    // Past the float range a number would read as an infinity.
    {"<mujoco><item pos='1 1e39 3'/></mujoco>",
     "item@pos: invalid value: string \"1e39\", expected f32 within its range at line: 1 in: m.xml"},
    {"<mujoco><option timestep='1e-400'/></mujoco>",
     "option@timestep: invalid value: string \"1e-400\", expected f64 within its range at line: 1 in: m.xml"},
    {"<mujoco><item solref='0.1 1,5'/></mujoco>",
     "item@solref: invalid type: string \"1,5\", expected f32 at line: 1 in: m.xml"},
    {"<mujoco><item type='cube'/></mujoco>",
     "item@type: unknown variant `cube`, expected one of `plane`, `sphere`, `box` at line: 1 in: m.xml"},
    {"<mujoco><item type=' box'/></mujoco>",
     "item@type: unknown variant ` box`, expected one of `plane`, `sphere`, `box` at line: 1 in: m.xml"},
    {"<mujoco><item mode='on'/></mujoco>",
     "item@mode: unknown variant `on`, expected `disable` or `enable` at line: 1 in: m.xml"},
    {"<mujoco><item only=''/></mujoco>", "item@only: unknown variant ``, expected `one` at line: 1 in: m.xml"},
    {"<mujoco><item group='300'/></mujoco>", "item@group: invalid type: string \"300\", expected u8 at line: 1 in: m.xml"},
    {"<mujoco><item group='-1'/></mujoco>", "item@group: invalid type: string \"-1\", expected u8 at line: 1 in: m.xml"},
    {"<mujoco><item active='True'/></mujoco>",
     "item@active: invalid type: string \"True\", expected a boolean at line: 1 in: m.xml"},
    {"<mujoco><item active=''/></mujoco>", "item@active: invalid type: string \"\", expected a boolean at line: 1 in: m.xml"},
    {"<mujoco><item name='a&amp;b&foo;'/></mujoco>", "item@name: unrecognized entity `&foo;` at line: 1 in: m.xml"},
    // Failures inside nested records name the innermost element and attribute.
    {"<mujoco>\n<worldbody>\n<body>\n<body name='x'/>\n<item pos='1'/>\n</body>\n</worldbody>\n</mujoco>",
     "item@pos: invalid length 1, expected an array of length 3 at line: 5 in: m.xml"},
    {"<mujoco><worldbody><body>\n<inertial pos='0 0 0'/></body></worldbody></mujoco>",
     "inertial: missing field `@mass` at line: 2 in: m.xml"},
    {"<mujoco><worldbody><body><inertial/></body></worldbody></mujoco>",
     "inertial: missing field `@pos` at line: 1 in: m.xml"},
    // A repeated child is reported at once, at its own line, before the missing key of the same element.
    {"<mujoco><worldbody><body>\n<inertial pos='0 0 0' mass='1'/>\n<inertial/></body></worldbody></mujoco>",
     "body: duplicate field `inertial` at line: 3 in: m.xml"},
    {"<mujoco><worldbody><body><flexcomp/></body></worldbody></mujoco>",
     "$value: unknown variant `flexcomp`, expected one of `body`, `item`, `inertial` at line: 1 in: m.xml"},
    // An unknown child names its own line, not the line of the element before it.
    {"<mujoco><worldbody><body>\n<inertial pos='0 0 0' mass='1'/>\n<body/>\n<flexcomp/></body></worldbody></mujoco>",
     "$value: unknown variant `flexcomp`, expected one of `body`, `item`, `inertial` at line: 4 in: m.xml"},
    // A missing key of an element names the element's line, not its last child's.
    {"<mujoco>\n<pack\n>\n<flexcomp/>\n</pack></mujoco>", "pack: missing field `item` at line: 3 in: m.xml"},
    {"<mujoco><worldbody><body>hello</body></worldbody></mujoco>",
     "$value: unknown variant `$text`, expected one of `body`, `item`, `inertial` at line: 1 in: m.xml"},
    {"<mujoco><pack/></mujoco>", "pack: missing field `item` at line: 1 in: m.xml"},
    // Records that keep no source tag are named at their own element's line too.
    {"<mujoco><option timestep='x'/></mujoco>",
     "option@timestep: invalid type: string \"x\", expected f64 at line: 1 in: m.xml"},
    {"<mujoco><option user='1 2 x'/></mujoco>",
     "option@user: invalid type: string \"x\", expected u32 at line: 1 in: m.xml"},
    {"<mujoco><option count='-1'/></mujoco>",
     "option@count: invalid type: string \"-1\", expected usize at line: 1 in: m.xml"},
    {"<mujoco><option level='2147483648'/></mujoco>",
     "option@level: invalid type: string \"2147483648\", expected i32 at line: 1 in: m.xml"},
    {"<mujoco>\n<item/>\n<option range='1'/></mujoco>",
     "option@range: invalid length 1, expected an array of length 2 at line: 3 in: m.xml"},
    {"<mujoco model='a&bad;'/>", "@model: unrecognized entity `&bad;` at line: 1 in: m.xml"},
};

TEST(TrackedReader, FailuresNameThePathAndThePosition) {
  for (const FailureCase& c : kFailures) {
    auto result = read(c.xml);
    // Stops the test at the first document that reads without an error, since error() below needs
    // a failed result. A wrong message is a mere EXPECT, so the remaining cases still run.
    ASSERT_FALSE(result.has_value()) << c.xml;
    EXPECT_EQ(result.error(), c.message) << c.xml;
  }
}

TEST(TrackedReader, ReadsEveryValueKind) {
  auto root = read(
      "<mujoco model=' m '>\n"
      "<item name=' a ' type='box' pos=' 1  2\t 3 ' solref='' group=' 12\n' active=' 1 ' role='metal'/>\n"
      "<option timestep='1e3' user='  ' level='+7' count='+9' range='inf -0.5'/>\n"
      "<item type='plane' role='normal' group='0'/>\n"
      "<note>  a &lt; b  </note>\n"
      "</mujoco>");
  ASSERT_TRUE(root.has_value()) << root.error();
  EXPECT_EQ(root->model, " m ");
  ASSERT_EQ(root->item.size(), 2u);
  const Item& first = root->item[0];
  // Strings keep the blanks around them, whereas numbers and booleans drop them: ` a ` stays as it
  // is while ` 12\n` reads as 12 and ` 1 ` as true.
  EXPECT_EQ(first.name, " a ");
  EXPECT_EQ(first.type, Shape::box);
  // Splitting ` 1  2\t 3 ` at spaces gives `1`, `2\t` and `3`; the doubled space adds no empty
  // item, and the number parser drops the tab.
  EXPECT_EQ(first.pos, (std::array<float, 3>{1, 2, 3})) << "a tab inside an item is trimmed at its ends";
  // An attribute that is present but empty gives a list without entries, not an error.
  EXPECT_EQ(first.solref, std::vector<float>{});
  EXPECT_EQ(first.group, 12);
  EXPECT_EQ(first.active, true);
  // `metal` is no known role, yet it reads as `unknown` instead of failing, unlike `type='cube'`
  // among the failure cases. Enumerations therefore differ in whether they tolerate unknown text.
  EXPECT_EQ(first.role, Role::unknown);
  EXPECT_EQ(first.mode, std::nullopt);
  EXPECT_EQ(first.info, "at line: 3 in: m.xml") << "the line of the closing bracket";
  EXPECT_EQ(root->item[1].role, Role::normal);
  EXPECT_EQ(root->item[1].group, 0);
  ASSERT_TRUE(root->option.has_value());
  EXPECT_EQ(root->option->timestep, 1000.0);
  // A value made of blanks alone has no items, so it equals an empty list.
  EXPECT_TRUE(root->option->user.empty());
  EXPECT_EQ(root->option->level, 7);
  EXPECT_EQ(root->option->count, 9u);
  // An infinity that is spelled out is accepted; a finite number too large for the type, such as
  // 1e39 for a float, is refused.
  EXPECT_TRUE(std::isinf(root->option->range[0]));
  EXPECT_EQ(root->option->range[1], -0.5f);
  ASSERT_TRUE(root->note.has_value());
  // The entity is resolved to `<`, and the blanks at both ends of the element text survive.
  EXPECT_EQ(root->note->text, "  a < b  ");
}

// Each key left out falls back by the kind of its field: an optional is empty, a list has no
// entries, and a field with a default takes it. None of these may turn into a missing-field error.
TEST(TrackedReader, AbsentKeysTakeTheirAbsenceRule) {
  auto root = read("<mujoco><item/><option/><worldbody><body/></worldbody></mujoco>");
  ASSERT_TRUE(root.has_value()) << root.error();
  EXPECT_EQ(root->item[0].group, 4) << "declared default";
  EXPECT_EQ(root->item[0].pos, std::nullopt);
  EXPECT_EQ(root->option->range, (std::array<float, 2>{-1, 1})) << "callable default";
  EXPECT_TRUE(root->option->user.empty());
  EXPECT_EQ(root->note, std::nullopt);
  ASSERT_EQ(root->worldbody[0].nodes.size(), 1u);
  // A node holds one of several record types. std::get throws when another one is held, so a child
  // read as the wrong type fails the test here.
  const Body& body = std::get<Body>(root->worldbody[0].nodes[0].value);
  EXPECT_EQ(body.inertial, std::nullopt);
  EXPECT_TRUE(body.nodes.empty());
}

// Children of one name are collected even when others stand between them, and the order within
// each list is that of the document. The `<option/>` between the two items must neither split the
// list nor end it.
TEST(TrackedReader, ListChildrenAreGatheredInDocumentOrder) {
  auto root = read(
      "<mujoco><item name='0'/><option/><item name='1'/>"
      "<worldbody><body name='b'><item name='g0'/><inertial pos='1 2 3' mass='2'/><body name='c'/>"
      "<item name='g1'/></body></worldbody></mujoco>");
  ASSERT_TRUE(root.has_value()) << root.error();
  ASSERT_EQ(root->item.size(), 2u);
  EXPECT_EQ(root->item[0].name, "0");
  EXPECT_EQ(root->item[1].name, "1");
  EXPECT_TRUE(root->option.has_value());
  ASSERT_EQ(root->worldbody[0].nodes.size(), 1u);
  const Body& body = std::get<Body>(root->worldbody[0].nodes[0].value);
  // The body has four children but three nodes: `inertial` goes to its own field, and g0, c and g1
  // close up without a gap. Bodies and items share one list, so their relative order is kept.
  ASSERT_EQ(body.nodes.size(), 3u);
  EXPECT_EQ(std::get<Item>(body.nodes[0].value).name, "g0");
  EXPECT_EQ(std::get<Body>(body.nodes[1].value).name, "c");
  EXPECT_EQ(std::get<Item>(body.nodes[2].value).name, "g1");
  ASSERT_TRUE(body.inertial.has_value());
  EXPECT_EQ(body.inertial->mass, 2.0f);
}

// Returns the skipped keys in the order the deserializer lists them. If the read fails, the EXPECT
// records it and an empty list is returned, so the caller's comparison still runs.
std::vector<Ignored> ignored_of(std::string_view xml) {
  auto document = mjcf_parser::xml::parse_document(expand(xml));
  EXPECT_TRUE(document.has_value());
  auto read = mjcf_parser::de_wrap::deserialize<Root>(*document);
  EXPECT_TRUE(read.has_value());
  return read ? read->ignored : std::vector<Ignored>{};
}

TEST(TrackedReader, ListsSkippedKeysWithTheirPosition) {
  std::vector<Ignored> ignored = ignored_of(
      "<mujoco xmlns:x='urn:x' x:extra='1'>\n"
      "<item foo='1' my__info='2'/>\n"
      "<flexcomp a='1'>\n"
      "  <edge x='1'/>\n"
      "</flexcomp>\n"
      "<option bar='1'/>\n"
      "some text\n"
      "</mujoco>");
  // Each entry names its own element's line.
  std::vector<Ignored> expected = {
      {"@xmlns:x", "at line: 1 in: m.xml"},
      {"@extra", "at line: 1 in: m.xml"},
      {"item@foo", "at line: 2 in: m.xml"},
      {"edge", "at line: 4 in: m.xml"},
      {"flexcomp", "at line: 3 in: m.xml"},
      {"option@bar", "at line: 6 in: m.xml"},
      {"$text", "at line: 1 in: m.xml"},
  };
  EXPECT_EQ(ignored, expected);
}

TEST(TrackedReader, KeysAreComparedExactly) {
  // `Name` differs from `name` in case, so it is skipped and not taken as a second `name`. The
  // blank before the equals sign is no part of the key, so `name =` still matches.
  std::vector<Ignored> ignored = ignored_of("<mujoco><item Name='a' name ='b' pos='1 2 3'/></mujoco>");
  std::vector<Ignored> expected = {{"item@Name", "at line: 1 in: m.xml"}};
  EXPECT_EQ(ignored, expected);
}

TEST(TrackedReader, WarnsOnceAboutSkippedKeys) {
  // The capture must exist before the reads. Its text is checked as empty after the first read, so
  // the second comparison sees the output of the second read alone.
  const tarven_log_testing::LogCapture log;
  ASSERT_TRUE(read("<mujoco><item/></mujoco>").has_value());
  EXPECT_EQ(log.text(), "");
  ASSERT_TRUE(read("<mujoco>\n<item foo='1' bar='2'/>\n<flexcomp/></mujoco>").has_value());
  // `bar` is printed before `foo` although it is written after it: keys on the same line are
  // sorted by path. All skipped keys share one warning, and the spelling hint follows as a warning
  // of its own.
  EXPECT_EQ(log.text(),
            "mjcf_parser|warning|These fields are not support yet, will be ignored:\n"
            "In file: m.xml :\n"
            "  item@bar at line: 2\n"
            "  item@foo at line: 2\n"
            "  flexcomp at line: 3\n"
            // Two edits turn `foo` into `pos`.
            "mjcf_parser|warning|did you mean `pos` for `foo` at line 2 in: m.xml?\n");
}

TEST(TrackedReader, FailureAtTheRootShowsNoPath) {
  // The text is not expanded and has no `__info`, so the message ends without a position. The
  // record is the root itself, so no element name stands before it either.
  auto missing = mjcf_parser::read_tracked<Inertia>("<x/>");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "missing field `@pos`");
  auto captured = mjcf_parser::read_tracked<Inertia>("<x __info='at line: 9 in: q.xml' pos='1 2 3'/>");
  ASSERT_FALSE(captured.has_value());
  EXPECT_EQ(captured.error().message(), "missing field `@mass` at line: 9 in: q.xml");
  // A source tag that cannot be read fails at its key and keeps the tag captured before.
  auto bad_tag = mjcf_parser::read_tracked<Root>("<r><item __info='at line: 1'/><item __info='x&y;'/></r>");
  ASSERT_FALSE(bad_tag.has_value());
  EXPECT_EQ(bad_tag.error().message(), "item@__info: unrecognized entity `&y;` at line: 1");
}

TEST(TrackedReader, MalformedDocumentIsReadFailed) {
  auto result = mjcf_parser::read_tracked<Root>("<mujoco>\n<item></mujoco>");
  ASSERT_FALSE(result.has_value());
  // Broken XML is a different kind of error from a value that does not fit, so the alternative is
  // checked as well as the text.
  EXPECT_TRUE(std::holds_alternative<mjcf_parser::ParseError::ReadFailed>(result.error().value));
  EXPECT_NE(result.error().message().find("at line: 2"), std::string::npos) << result.error().message();
}

}  // namespace
