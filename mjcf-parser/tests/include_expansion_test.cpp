/*
 * Expands documents with extend_include_and_info and compares the text that comes out: elements
 * carry an __info attribute with their line and file, and include elements give way to the content
 * of the file they name. Most tests go through expand, which takes the included files from memory
 * and turns a failure into its display text. The remaining ones call the function directly, to
 * look at the include checker afterwards or to read real files from a test data folder. Expected
 * texts are mostly compared whole, so a change in spacing, quoting or line counting breaks them.
 */
#include "mjcf_parser/pre_parse/include.hpp"
#include "mjcf_parser/xml/dom.hpp"
#include "mjcf_parser/xml/escape.hpp"

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

using mjcf_parser::ParseError;
using mjcf_parser::pre_parse::extend_include_and_info;

using MemoryFiles = common_compiler_testing::MemoryLoader;

// The default path puts the top document in folder w, so an include of a.xml is looked up as
// w/a.xml. The file behind that path need not exist in the loader, because the top text is passed
// in directly.
std::expected<std::string, std::string> expand(const MemoryFiles& files, std::string_view top,
                                               std::optional<std::filesystem::path> path = std::filesystem::path("w/top.xml")) {
  auto out = extend_include_and_info(top, path, files);
  if (!out) return std::unexpected(out.error().message());
  return std::move(*out);
}

TEST(IncludeExpansion, TagsEveryElementAndNormalisesSpacing) {
  MemoryFiles none(std::map<std::string, std::string>{});
  auto out = expand(none, "<?xml version=\"1.0\"?>\n<!-- c -->\n<mujoco  model = 'a&amp;b'\n\tx=\"1\t2\">\n<geom\n/>\n"
                          "<![CDATA[<raw>]]>text &lt;</mujoco>");
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_EQ(*out,
            "<?xml version=\"1.0\"?><!-- c --><mujoco __info=\"at line: 4 in: w/top.xml\" model=\"a&amp;b\" "
            "x=\"1\t2\">\n<geom __info=\"at line: 6 in: w/top.xml\"/>\n<![CDATA[<raw>]]>text &lt;</mujoco>");
}

// With no source path the tag ends after the line number, without the "in:" part.
TEST(IncludeExpansion, WithoutPathTheTagNamesNoFile) {
  MemoryFiles none(std::map<std::string, std::string>{});
  auto out = expand(none, "<mujoco/>", std::nullopt);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "<mujoco __info=\"at line: 1\"/>");
}

TEST(IncludeExpansion, SplicesIncludedFiles) {
  // Each include is resolved against the folder of the file that contains it: ../hand.xml inside
  // w/parts/arm.xml leads to w/hand.xml. The mujoco element of an included file is removed
  // together with its attributes, and only its children are inserted. In hand.xml the geom outside
  // that element is kept too.
  MemoryFiles files({
      {"w/parts/arm.xml", "<?xml version='1.0'?><!-- arm -->\n<mujoco model='arm'>\n<body>\n<include file='../hand.xml'/></body></mujoco>"},
      {"w/hand.xml", "<geom/>\n<mujoco><site/></mujoco>"},
  });
  // Children written inside an include element are kept and follow the inserted content. The light
  // therefore comes after the body, with the line and file of the top document.
  auto out = expand(files, "<mujoco>\n<include file='parts/arm.xml'><light/></include>\n<include file='./hand.xml'/>\n</mujoco>");
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_EQ(*out,
            "<mujoco __info=\"at line: 1 in: w/top.xml\">\n"
            "<?xml version='1.0'?><!-- arm -->\n<body __info=\"at line: 3 in: w/parts/arm.xml\">\n"
            "<geom __info=\"at line: 1 in: w/hand.xml\"/><site __info=\"at line: 2 in: w/hand.xml\"/></body>"
            "<light __info=\"at line: 2 in: w/top.xml\"/>\n"
            "<geom __info=\"at line: 1 in: w/hand.xml\"/><site __info=\"at line: 2 in: w/hand.xml\"/>\n"
            "</mujoco>");
}

// The path goes into an attribute value, so its & must be written as &amp; or the expanded text
// would no longer be well-formed XML.
TEST(IncludeExpansion, PathInTagIsEscaped) {
  MemoryFiles none(std::map<std::string, std::string>{});
  auto out = expand(none, "<mujoco/>", std::filesystem::path("w/a&b.xml"));
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "<mujoco __info=\"at line: 1 in: w/a&amp;b.xml\"/>");
  auto document = mjcf_parser::xml::parse_document(*out);
  ASSERT_TRUE(document.has_value());
  // The __info attribute is written first, hence index 0. Its raw value is still escaped, and
  // unescaping it must give back the path as it was.
  EXPECT_EQ(mjcf_parser::xml::unescape(document->root()->attributes.at(0).raw_value), "at line: 1 in: w/a&b.xml");
}

// One failing expansion: files are those the loader can find, and path is the source path of the
// top document, or nullopt for none.
struct IncludeFailureCase {
  const char* name;
  std::map<std::string, std::string> files;
  const char* top;
  std::optional<std::filesystem::path> path;
  const char* message;
};

TEST(IncludeExpansion, Failures) {
  const IncludeFailureCase cases[] = {
      {"no file attribute", {}, "<mujoco>\n<a/>\n<b/>\n<include\n name='x'/>\n</mujoco>", "w/top.xml",
       "include element must have `file` attribute at line: 5 in: w/top.xml"},
      {"no source path", {}, "<mujoco><include file='/abs/a.xml'/></mujoco>", std::nullopt,
       "Invalid path `/abs/a.xml`: relative include cannot be resolved without a source file path at line: 1"},
      {"self include", {}, "<mujoco><include file='top.xml'/></mujoco>", "w/top.xml",
       "Cycle include detected:\nw/top.xml\n -> w/top.xml"},
      {"indirect cycle", {{"w/a.xml", "<include file='sub/../top.xml'/>"}}, "<mujoco><include file='a.xml'/></mujoco>",
       "w/./top.xml", "Cycle include detected:\nw/top.xml\n -> w/a.xml\n -> w/top.xml"},
      {"missing file", {}, "<mujoco><include file='gone.xml'/></mujoco>", "w/top.xml",
       "I/O error: read_to_buf failed: w/gone.xml: No such file or directory at line: 1 in: w/top.xml"},
      {"syntax error in include", {{"w/a.xml", "<geom>\n\n</body>"}}, "<mujoco><include file='a.xml'/></mujoco>",
       "w/top.xml", "Start-end tags mismatch at line: 3 in: w/a.xml"},
      {"duplicate attribute", {}, "<mujoco>\n<geom a='1' a='2'/></mujoco>", "w/top.xml",
       "duplicate attribute `a` at line: 2 in: w/top.xml"},
      {"root path", {}, "<mujoco><include file='a.xml'/></mujoco>", "/", "Path has no parent: /"},
      {"invalid utf-8", {}, "<mujoco name='\xff'/>", "w/top.xml", "Invalid UTF-8 at line: 1 in: w/top.xml"},
      {"invalid utf-8 in an include", {{"w/a.xml", "<geom/>\n<geom name='\xc3'/>"}},
       "<mujoco><include file='a.xml'/></mujoco>", "w/top.xml", "Invalid UTF-8 at line: 2 in: w/a.xml"},
  };
  for (const IncludeFailureCase& c : cases) {
    MemoryFiles files(c.files);
    auto out = expand(files, c.top, c.path);
    // A case that expands without error ends the whole loop here, since there is no error text to
    // compare. A wrong message is only recorded, and the remaining cases still run.
    ASSERT_FALSE(out.has_value()) << c.name;
    EXPECT_EQ(out.error(), c.message) << c.name;
  }
}

// Including a file twice is a cycle only when it happens inside that file itself. Here the first
// inclusion is finished before the second begins, so both are expanded.
TEST(IncludeExpansion, SameFileTwiceSideBySideAndCheckerLeftEmpty) {
  MemoryFiles files(std::map<std::string, std::string>{{"w/a.xml", "<geom/>"}});
  common_compiler::CycleIncludeChecker checker;
  auto out = extend_include_and_info("<mujoco><include file='a.xml'/><include file='a.xml'/></mujoco>",
                                     std::filesystem::path("w/top.xml"), files, &checker);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out,
            "<mujoco __info=\"at line: 1 in: w/top.xml\"><geom __info=\"at line: 1 in: w/a.xml\"/>"
            "<geom __info=\"at line: 1 in: w/a.xml\"/></mujoco>");
  // The caller's checker must end with nothing on its stack, the top document included. An entry
  // left behind would make a later include of that file look like a cycle.
  EXPECT_TRUE(checker.stack().empty());
}

TEST(IncludeExpansion, NestingLimit) {
  // Each file includes the next: 65 levels below the top document.
  std::map<std::string, std::string> chain;
  // Writes f0 to f65, each including the next one. The top document starts at f1, so fN lies N
  // levels deep and f0 is not used.
  for (int i = 0; i <= 65; ++i)
    chain["w/f" + std::to_string(i) + ".xml"] = "<include file='f" + std::to_string(i + 1) + ".xml'/>";
  chain["w/f66.xml"] = "<geom/>";
  MemoryFiles files(chain);
  auto out = expand(files, "<mujoco><include file='f1.xml'/></mujoco>");
  ASSERT_FALSE(out.has_value());
  // f64 is the last level allowed, and the error names f65, the first file beyond it. The chain is
  // refused before f66, which includes nothing, is reached.
  EXPECT_EQ(out.error(), "include nesting deeper than 64 levels: w/f65.xml");
}

TEST(IncludeExpansion, FilesAcrossFolders) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  // Stops here when the variable is not set, because building a path from a null pointer is
  // undefined behaviour.
  ASSERT_NE(root, nullptr);
  std::filesystem::path top = std::filesystem::path(root) / "mjcf/reader/scene.xml";
  common_compiler::MockAsyncLoader loader;
  auto bytes = loader.try_load_async(top);
  ASSERT_TRUE(bytes.has_value());
  auto out = extend_include_and_info(*bytes, top, loader);
  ASSERT_TRUE(out.has_value()) << out.error().message();
  // The tags contain the full path and the test data folder differs between machines, so the
  // expected texts are built from the same root.
  std::string parts = (std::filesystem::path(root) / "mjcf/reader/parts/arm.xml").string();
  std::string shared = (std::filesystem::path(root) / "mjcf/reader/shared/materials.xml").string();
  EXPECT_NE(out->find("<body __info=\"at line: 3 in: " + parts + "\" name=\"arm\">"), std::string::npos) << *out;
  EXPECT_NE(out->find("<material __info=\"at line: 5 in: " + shared + "\" name=\"red\""), std::string::npos) << *out;

  std::filesystem::path broken = std::filesystem::path(root) / "mjcf/reader/broken.xml";
  auto broken_bytes = loader.try_load_async(broken);
  ASSERT_TRUE(broken_bytes.has_value());
  auto failed = extend_include_and_info(*broken_bytes, broken, loader);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "include element must have `file` attribute at line: 4 in: " + broken.string());
}

}  // namespace
