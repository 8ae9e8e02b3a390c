/*
 * Writes a SyntaxNode back as text by recursing through its items: leaves get the marks of their
 * kind, and tuples, lists and dictionaries wrap the text of their children.
 */
#include "usda_syntax.hpp"

#include "tarven_utils/text.hpp"

namespace usd {
namespace {

std::string joined(const std::vector<SyntaxNode>& items, const char* open, const char* close) {
  std::string out = open;
  // The separator goes before each item but the first, so 1 and 2 give "(1, 2)" and an empty tuple
  // gives "()".
  for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + items[i].render();
  return out + close;
}

}  // namespace

std::string SyntaxNode::render() const {
  std::string value;
  switch (kind) {
    case Kind::Number:
    case Kind::Identifier: value = text; break;
    case Kind::String: value = tarven_utils::text::debug(text); break;
    case Kind::Asset: value = "@" + text + "@"; break;
    case Kind::Path: value = "<" + text + ">"; break;
    case Kind::Tuple: value = joined(items, "(", ")"); break;
    case Kind::List: value = joined(items, "[", "]"); break;
    case Kind::Dictionary: {
      value = "{";
      for (std::size_t i = 0; i < items.size(); ++i) {
        const SyntaxNode& entry = items[i];
        // entry.render() yields the value alone, so the type and key are added here, as in {int a
        // = 1; int b = 2}.
        value += (i > 0 ? "; " : "") + entry.entry_type + " " + entry.entry_key + " = " + entry.render();
      }
      value += "}";
      break;
    }
    case Kind::None: value = "None"; break;
  }
  return value;
}

}  // namespace usd
