/*
 * Checks the XML tree and the escaping helpers the reader builds on. Parsing keeps attribute
 * values exactly as written, quote mark included, and resolving references is a separate step that
 * can fail by itself. Malformed documents are refused with a message that ends in a line number.
 */
#include "mjcf_parser/xml/dom.hpp"
#include "mjcf_parser/xml/escape.hpp"

#include <gtest/gtest.h>

namespace {

using namespace mjcf_parser::xml;

TEST(XmlDom, LineIsThatOfTheClosingBracket) {
  auto document = parse_document("<a>\n<b\n  x='1'\n  y=\"2\">\n<c/></b></a>");
  ASSERT_TRUE(document.has_value());
  const Element& a = *document->root();
  EXPECT_EQ(a.line, 1u);
  const Element& b = *a.children.at(0).element();
  EXPECT_EQ(b.line, 4u);
  EXPECT_EQ(b.children.at(0).element()->line, 5u);
}

TEST(XmlDom, KeepsRawAttributeText) {
  auto document = parse_document("<a p='1\t2\n3' q=\"a&amp;b&lt;\" r='x\"y'/>");
  ASSERT_TRUE(document.has_value());
  const auto& attributes = document->root()->attributes;
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes[0].raw_value, "1\t2\n3");
  EXPECT_EQ(attributes[1].raw_value, "a&amp;b&lt;");
  EXPECT_EQ(attributes[1].quote, '"');
  EXPECT_EQ(attributes[2].raw_value, "x\"y");
  EXPECT_EQ(attributes[2].quote, '\'');
}

TEST(XmlDom, RefusesBadDocuments) {
  struct Case {
    const char* xml;
    const char* message;
  };
  const Case cases[] = {
      {"<a>\n<b x='1' x='2'/></a>", "duplicate attribute `x` at line: 2"},
      {"<a>\n\n<b></a>", "Start-end tags mismatch at line: 3"},
      {"", "No document element found at line: 1"},
  };
  for (const Case& c : cases) {
    auto document = parse_document(c.xml);
    ASSERT_FALSE(document.has_value()) << c.xml;
    EXPECT_EQ(document.error().message(), c.message);
  }
}

TEST(XmlDom, AttributeKeys) {
  EXPECT_EQ(attribute_key("name"), "@name");
  // A namespace prefix is dropped, so `x:name` and `name` give the same key; `xmlns` and `xml`
  // names stay whole.
  EXPECT_EQ(attribute_key("x:name"), "@name");
  EXPECT_EQ(attribute_key("xmlns"), "@xmlns");
  EXPECT_EQ(attribute_key("xmlns:x"), "@xmlns:x");
  EXPECT_EQ(attribute_key("xml:lang"), "@xml:lang");
  EXPECT_EQ(attribute_key("__info"), "@__info");
}

TEST(XmlEscape, ResolvesReferences) {
  EXPECT_EQ(unescape("a&lt;&gt;&amp;&apos;&quot;&#65;&#x42;b"), "a<>&'\"ABb");
  // The result is UTF-8, so one code point above 7F becomes several bytes.
  EXPECT_EQ(unescape("&#xE9;"), "\xC3\xA9");
  EXPECT_FALSE(unescape("&nbsp;").has_value());
  EXPECT_FALSE(unescape("a & b").has_value());
  // D800 is a surrogate and no character of its own, so the reference is refused.
  EXPECT_FALSE(unescape("&#xD800;").has_value());
  EXPECT_EQ(escape("a&b<c>'\""), "a&amp;b&lt;c&gt;&apos;&quot;");
}

}  // namespace
