#pragma once

// Tokens of the USD text form.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "usd/parse_error.hpp"

namespace usd {

enum class TokenKind {
  Identifier,  // names, keywords and namespaced names (xformOp:translate)
  Number,      // 1, -2.5e3, -inf
  String,      // any of the four quotings, escapes resolved
  Asset,       // @path@ or @@@path@@@
  Path,        // <path>
  Punct,       // one of ( ) [ ] { } = , ; : .
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  std::size_t line = 1;
  std::size_t column = 1;

  bool is(TokenKind k, std::string_view t) const { return kind == k && text == t; }
  bool is_punct(char c) const { return kind == TokenKind::Punct && text.size() == 1 && text[0] == c; }
};

/// Every token after the "#usda 1.0" line, ending with one `End` token.
std::expected<std::vector<Token>, ParseError> tokenize_usda(std::string_view text, const std::string& file);

}  // namespace usd
