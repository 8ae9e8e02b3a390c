#pragma once

// A value as written in the text form, before its type gives it meaning.

#include <cstddef>
#include <string>
#include <vector>

namespace usd {

struct SyntaxNode {
  enum class Kind { Number, Identifier, String, Asset, Path, Tuple, List, Dictionary, None };

  Kind kind = Kind::None;
  /// The leaf's text (a number as written, a string with escapes resolved).
  std::string text;
  /// Items of a tuple or list; entries of a dictionary.
  std::vector<SyntaxNode> items;
  /// A dictionary entry's type name and key (its value is the node itself).
  std::string entry_type;
  std::string entry_key;
  std::size_t line = 1;
  std::size_t column = 1;

  /// Back to text, for values whose type this reader does not know.
  std::string render() const;
};

}  // namespace usd
