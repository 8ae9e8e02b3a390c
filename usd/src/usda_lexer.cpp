/*
 * Splits the text of a USD layer into tokens, each stamped with the line and column where it
 * starts. A run checks the encoding and header once, then alternates between skipping blanks and
 * comments and reading one token, chosen by its first characters. Progress is a single position in
 * the text, and all movement after the header check goes through one function that also keeps the
 * line count. The first error ends the run and no tokens are returned; otherwise the list closes
 * with an End token.
 */
#include <fmt/format.h>

#include <cctype>
#include <string_view>

#include "tarven_utils/text.hpp"
#include "tarven_utils/utf8.hpp"
#include "usda_token.hpp"

namespace usd {

using tarven_utils::text::debug_excerpt;
using tarven_utils::text::first_character;

namespace {

// The cast matters: passing a negative char to the cctype functions is undefined, and bytes above
// 127 are negative where char is signed.
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

/// UTF-16 text: a byte order mark of either order, or a first character whose other byte
/// is zero, as every ASCII character of UTF-16 is.
bool is_utf16(std::string_view text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
  // '#' in UTF-16 is the bytes 23 00 or 00 23, so exactly one of the first two is zero. Two zero
  // bytes do not match.
  return text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0');
}

// Holds a view of the text and a reference to the file name, so both must outlive it.
class Lexer {
 public:
  Lexer(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  std::expected<std::vector<Token>, ParseError> run() {
    // Comes before the header test, which would also fail on UTF-16 but with a less helpful
    // message.
    if (is_utf16(text_)) return fail("the layer is UTF-16 text; USD text layers are UTF-8");
    // A byte order mark is how some editors begin UTF-8 text; it is no part of the header.
    if (text_.starts_with(kUtf8Bom)) text_.remove_prefix(kUtf8Bom.size());
    if (!text_.starts_with("#usda 1.0")) return fail("expected '#usda 1.0' on the first line");
    // Whatever follows the version on the first line is ignored.
    skip_line();
    std::vector<Token> tokens;
    while (true) {
      if (auto skipped = skip_space_and_comments(); !skipped) return std::unexpected(skipped.error());
      // The position is taken after the blanks are skipped, so it is that of the token's first
      // character. At the end of the text the same token serves as the End marker.
      Token token{TokenKind::End, "", line_, column()};
      if (at_end()) {
        tokens.push_back(token);
        return tokens;
      }
      auto read = read_token(token);
      if (!read) return std::unexpected(read.error());
      tokens.push_back(std::move(token));
    }
  }

 private:
  std::string_view text_;
  const std::string& file_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  // Offset of the current line's first byte. Columns are counted in bytes from 1, so a two-byte
  // character takes up two.
  std::size_t line_start_ = 0;

  bool at_end() const { return pos_ >= text_.size(); }
  // Past the end this gives '\0', which a zero byte in the text gives as well; loops therefore ask
  // at_end() to learn whether the text is over.
  char peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  std::size_t column() const { return pos_ - line_start_ + 1; }

  /// A line ends at LF, CRLF or a lone CR, as text files from any platform write it.
  bool at_line_end() const { return peek() == '\n' || peek() == '\r'; }

  // Must not be called at the end, as it indexes the text unchecked.
  void advance() {
    char c = text_[pos_];
    ++pos_;
    // In CRLF the CR does not count and the LF does, so the pair is one line. peek() already looks
    // at the character after `c`.
    if (c == '\n' || (c == '\r' && peek() != '\n')) {
      ++line_;
      line_start_ = pos_;
    }
  }

  std::unexpected<ParseError> fail(std::string what) const { return fail_at(line_, column(), std::move(what)); }
  std::unexpected<ParseError> fail_at(std::size_t line, std::size_t column, std::string what) const {
    return std::unexpected(ParseError{file_, line, column, std::move(what)});
  }

  void skip_line() {
    while (!at_end() && !at_line_end()) advance();
  }

  std::expected<void, ParseError> skip_space_and_comments() {
    while (!at_end()) {
      char c = peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        advance();
      } else if (c == '#' || (c == '/' && peek(1) == '/')) {
        skip_line();
      } else if (c == '/' && peek(1) == '*') {
        // Remembered so that an unterminated comment is reported where it opens, not at the end of
        // the text.
        std::size_t line = line_, col = column();
        advance();
        advance();
        while (!at_end() && !(peek() == '*' && peek(1) == '/')) advance();
        if (at_end()) return fail_at(line, col, "unterminated comment");
        advance();
        advance();
      } else {
        break;
      }
    }
    return {};
  }

  std::expected<void, ParseError> read_token(Token& token) {
    char c = peek();
    if (c == '"' || c == '\'') return read_string(token);
    if (c == '@') return read_asset(token);
    if (c == '<') return read_path(token);
    // This test precedes the punctuation one because '.' belongs to both: ".5" is a number, while
    // a '.' before a letter is punctuation. A bare inf is left to the identifier branch.
    if (is_digit(c) || ((c == '-' || c == '+' || c == '.') && (is_digit(peek(1)) || peek(1) == '.')) ||
        (c == '-' && text_.substr(pos_ + 1).starts_with("inf"))) {
      return read_number(token);
    }
    if (is_name_start(c)) {
      // A ':' without a letter or '_' after it stays out of the name and becomes a token of its
      // own.
      token.kind = TokenKind::Identifier;
      // Namespaced names join identifiers with ':' (xformOp:rotateXYZ).
      while (is_name_char(peek()) || (peek() == ':' && is_name_start(peek(1)))) token.text += take();
      return {};
    }
    if (std::string_view("()[]{}=,;:.").find(c) != std::string_view::npos) {
      token.kind = TokenKind::Punct;
      token.text = take();
      return {};
    }
    return fail("unexpected character " + debug_excerpt(first_character(text_.substr(pos_)), "`"));
  }

  char take() {
    char c = peek();
    advance();
    return c;
  }

  /// A number cut short, at the first character no number has there; the error quotes
  /// the whole word.
  std::unexpected<ParseError> bad_number(std::size_t start, std::string_view what) {
    // Saved before the rest of the word is consumed: for "12ab" the error points at the 'a' but
    // quotes all of "12ab".
    const std::size_t line = line_, col = column();
    while (!at_end() && (is_name_char(peek()) || std::string_view(".+-").find(peek()) != std::string_view::npos))
      advance();
    return fail_at(line, col, fmt::format("{} {}", what, debug_excerpt(text_.substr(start, pos_ - start), "`")));
  }

  std::expected<void, ParseError> read_number(Token& token) {
    const std::size_t start = pos_;
    token.kind = TokenKind::Number;
    if (peek() == '-' || peek() == '+') token.text += take();
    if (text_.substr(pos_).starts_with("inf")) {
      for (int i = 0; i < 3; ++i) token.text += take();
      return {};
    }
    while (is_digit(peek())) token.text += take();
    // Digits are optional after the point, so "1." is a number.
    if (peek() == '.') {
      token.text += take();
      while (is_digit(peek())) token.text += take();
    }
    if (peek() == 'e' || peek() == 'E') {
      token.text += take();
      if (peek() == '-' || peek() == '+') token.text += take();
      // An exponent needs at least one digit: "1e" and "1e+" are refused.
      if (!is_digit(peek())) return bad_number(start, "bad number exponent");
      while (is_digit(peek())) token.text += take();
    }
    // A number may not run into a name or a second point, which refuses "1.2.3" instead of
    // splitting it in two.
    if (is_name_char(peek()) || peek() == '.') return bad_number(start, "bad number");
    return {};
  }

  std::expected<void, ParseError> read_string(Token& token) {
    token.kind = TokenKind::String;
    char quote = peek();
    // An empty string "" has a second quote but no third, so it counts as single and closes at
    // once.
    bool triple = peek(1) == quote && peek(2) == quote;
    for (int i = 0; i < (triple ? 3 : 1); ++i) advance();
    while (true) {
      // Just triple-quoted strings may span lines. The error gives the opening quote's position,
      // since the scan may have run far beyond it.
      if (at_end() || (!triple && at_line_end())) {
        return fail_at(token.line, token.column, "unterminated string");
      }
      char c = peek();
      // Inside triple quotes, one or two quotes in a row are ordinary text.
      if (c == quote && (!triple || (peek(1) == quote && peek(2) == quote))) {
        for (int i = 0; i < (triple ? 3 : 1); ++i) advance();
        return {};
      }
      if (c == '\\') {
        // Handling the escape apart from the loop's tests is what keeps an escaped quote from
        // ending the string.
        advance();
        if (at_end()) return fail_at(token.line, token.column, "unterminated string");
        token.text += escaped();
        continue;
      }
      token.text += take();
    }
  }

  /// The character a backslash escape stands for; the backslash is consumed already.
  std::string escaped() {
    char c = take();
    switch (c) {
      case 'n': return "\n";
      case 't': return "\t";
      case 'r': return "\r";
      case 'a': return "\a";
      case 'b': return "\b";
      case 'f': return "\f";
      case 'v': return "\v";
      case 'x': {
        int value = 0, digits = 0;
        while (digits < 2 && std::isxdigit(static_cast<unsigned char>(peek()))) {
          char h = take();
          // At most two hex digits are read: \x41 gives 4 * 16 + 1 = 65, the letter A. With none,
          // the escape stands for a plain "x".
          value = value * 16 + (is_digit(h) ? h - '0' : (std::tolower(h) - 'a' + 10));
          ++digits;
        }
        return digits == 0 ? std::string("x") : std::string(1, static_cast<char>(value));
      }
      default:
        if (c >= '0' && c <= '7') {
          // Up to three octal digits: \101 gives 64 + 0 + 1 = 65. \777 is 511 and keeps its low
          // eight bits, 255.
          int value = c - '0';
          for (int digits = 1; digits < 3 && peek() >= '0' && peek() <= '7'; ++digits)
            value = value * 8 + (take() - '0');
          return std::string(1, static_cast<char>(value));
        }
        return std::string(1, c);  // \\, \", \' and any other character stand for themselves
    }
  }

  std::expected<void, ParseError> read_asset(Token& token) {
    token.kind = TokenKind::Asset;
    // Tested before the single form, which would read the first two '@' as an empty path. Between
    // triple marks a lone '@' is part of the path.
    if (text_.substr(pos_).starts_with("@@@")) {
      for (int i = 0; i < 3; ++i) advance();
      while (!text_.substr(pos_).starts_with("@@@")) {
        if (at_end() || at_line_end()) return fail_at(token.line, token.column, "unterminated asset path");
        // An escaped triple mark puts "@@@" into the path without the backslash; other backslashes
        // are kept as written.
        if (text_.substr(pos_).starts_with("\\@@@")) {
          advance();
          for (int i = 0; i < 3; ++i) token.text += take();
          continue;
        }
        token.text += take();
      }
      for (int i = 0; i < 3; ++i) advance();
      return {};
    }
    advance();
    while (peek() != '@') {
      // At the end peek() gives '\0', which is not '@', so without this check the loop would not
      // stop.
      if (at_end() || at_line_end()) return fail_at(token.line, token.column, "unterminated asset path");
      token.text += take();
    }
    advance();
    return {};
  }

  std::expected<void, ParseError> read_path(Token& token) {
    token.kind = TokenKind::Path;
    advance();
    // The text between the brackets is taken as it stands; whether it forms a valid path is not
    // examined here.
    while (peek() != '>') {
      if (at_end() || at_line_end()) return fail_at(token.line, token.column, "unterminated path");
      token.text += take();
    }
    advance();
    return {};
  }
};

}  // namespace

// A Lexer moves forward once through its text, so each call makes a new one.
std::expected<std::vector<Token>, ParseError> tokenize_usda(std::string_view text, const std::string& file) {
  return Lexer(text, file).run();
}

}  // namespace usd
