/*
 * Parses and writes a small object notation of records, variants, lists, numbers, strings and
 * booleans. The parser is a recursive descent over one cursor: `value` looks at the next character
 * and hands over to a method per kind, and the nested kinds call back into `value` one level
 * deeper. Errors travel up as text with a line and column. Numbers stay as text in both
 * directions, so their range and format are left to whoever reads the value. The writer walks the
 * same tree and lays it out with indentation.
 */
#include "render_toolkit/io/notation.hpp"

#include <cctype>

#include <fmt/format.h>

#include "tarven_utils/text.hpp"
#include "tarven_utils/utf8.hpp"

namespace render_toolkit::io::notation {

// These factories leave the position at its default; the parser fills it in afterwards, in
// `value`.
Value Value::record(std::optional<std::string> name, std::vector<std::pair<std::string, Value>> fields) {
  return {Record{std::move(name), std::move(fields)}, {}};
}
// Missing data and empty data are different: a unit is written `Name`, a variant with an empty
// vector `Name()`.
Value Value::unit(std::string name) { return {Variant{std::move(name), std::nullopt}, {}}; }
Value Value::variant(std::string name, std::vector<Value> data) {
  return {Variant{std::move(name), std::move(data)}, {}};
}
Value Value::list(std::vector<Value> items) { return {List{std::move(items)}, {}}; }
// The text is not checked here, and the writer puts it out unchanged.
Value Value::number(std::string text) { return {Number{std::move(text)}, {}}; }
Value Value::string(std::string value) { return {String{std::move(value)}, {}}; }
Value Value::boolean(bool value) { return {Bool{value}, {}}; }

std::string error_at(Position at, std::string_view message) {
  return fmt::format("{}:{}: {}", at.line, at.column, message);
}

namespace {

/// Nesting deeper than this is refused rather than risking the stack.
constexpr int max_depth = 128;

// The cast matters: for a negative `char`, such as a byte of a UTF-8 sequence, `isalpha` and its
// relatives have undefined behaviour.
bool is_identifier_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// One parser reads one text: the cursor moves forward and is not reset. Methods that read a token
// expect the cursor on its first character.
class Parser {
public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::expected<Value, std::string> document() {
    std::expected<Value, std::string> value = this->value(0);
    if (!value) return value;
    // Blanks and comments may follow the value, but a second value may not.
    if (auto skipped = skip_blank(); !skipped) return std::unexpected(skipped.error());
    if (i_ < text_.size()) return fail("trailing characters after the value");
    return value;
  }

private:
  std::unexpected<std::string> fail(std::string_view message) const {
    return std::unexpected(error_at(here(), message));
  }
  Position here() const { return position_; }
  bool at_end() const { return i_ >= text_.size(); }
  // The NUL at the end lets callers compare without a bounds check. A NUL inside the text looks
  // the same, so code that must tell them apart asks `at_end`.
  char peek() const { return at_end() ? '\0' : text_[i_]; }
  // Must not be called at the end, since it indexes the text. All cursor movement goes through
  // here, which keeps the position in step with the index. Columns count bytes, so a two-byte
  // UTF-8 character takes two.
  void advance() {
    if (text_[i_] == '\n') {
      ++position_.line;
      position_.column = 1;
    } else {
      ++position_.column;
    }
    ++i_;
  }

  std::expected<void, std::string> skip_blank() {
    while (!at_end()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        advance();
      } else if (text_.substr(i_, 2) == "//") {
        while (!at_end() && peek() != '\n') advance();
      } else if (text_.substr(i_, 2) == "/*") {
        // Kept so that an unterminated comment is reported where it opens, not at the end of the
        // text.
        const Position start = here();
        advance();
        advance();
        while (!at_end() && text_.substr(i_, 2) != "*/") advance();
        if (at_end()) return std::unexpected(error_at(start, "unterminated block comment"));
        advance();
        advance();
      } else {
        break;
      }
    }
    return {};
  }

  /// Skips blanks and takes `c` when it comes next.
  std::expected<bool, std::string> take(char c) {
    if (auto skipped = skip_blank(); !skipped) return std::unexpected(skipped.error());
    // The blanks stay consumed even when `c` is not there, so the cursor is then on the next token
    // or at the end.
    if (peek() != c) return false;
    advance();
    return true;
  }

  /// Entries read by `entry` up to `close`, separated by commas (one may trail).
  template <class Entry>
  std::expected<void, std::string> sequence(char close, Entry entry) {
    // For `[1, 2,]`, the first two rounds each read an entry and its comma, and the third finds
    // the bracket at the top. For `[1, 2]`, the second round finds no comma and takes the bracket
    // below. A lone comma, as in `[,]`, reaches `entry`, which refuses it. Since `take` skips
    // blanks, `entry` starts on a token or at the end.
    for (;;) {
      std::expected<bool, std::string> closed = take(close);
      if (!closed) return std::unexpected(closed.error());
      if (*closed) return {};
      if (std::expected<void, std::string> read = entry(); !read) return read;
      std::expected<bool, std::string> comma = take(',');
      if (!comma) return std::unexpected(comma.error());
      if (*comma) continue;
      std::expected<bool, std::string> end = take(close);
      if (!end) return std::unexpected(end.error());
      if (!*end) return fail(fmt::format("expected ',' or '{}'", close));
      return {};
    }
  }

  // Gives an empty string when the cursor isn't on an identifier character; callers test
  // `is_identifier_start` first.
  std::string identifier() {
    const std::size_t start = i_;
    while (!at_end() && is_identifier_char(peek())) advance();
    return std::string(text_.substr(start, i_ - start));
  }

  std::expected<Value, std::string> value(int depth) {
    // The document's value has depth 0 and children get one more, so 128 passes and 129 is
    // refused. The check comes before any recursion, which bounds the stack use.
    if (depth > max_depth) return fail("the value is nested too deeply");
    if (auto skipped = skip_blank(); !skipped) return std::unexpected(skipped.error());
    const Position start = here();
    // Wrapped in a lambda so that all the returns meet in one place, where the start position is
    // stamped on the value.
    std::expected<Value, std::string> read = [&]() -> std::expected<Value, std::string> {
      if (at_end()) return fail("unexpected end of text, expected a value");
      const char c = peek();
      if (c == '"') return string();
      if (c == '[') return list(depth);
      if (c == '(') return parenthesised(std::nullopt, depth);
      // A number has to start with a digit or a sign: `.5` is refused as an unexpected character,
      // and a bare `inf` becomes a unit variant.
      if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c))) return number();
      if (is_identifier_start(c)) {
        std::string name = identifier();
        // Tested before the parenthesis, so `true` and `false` can't be variant names.
        if (name == "true" || name == "false") return Value::boolean(name == "true");
        // Blanks may stand between a name and its parenthesis, so `Some (1)` reads like `Some(1)`.
        if (auto skipped = skip_blank(); !skipped) return std::unexpected(skipped.error());
        if (peek() == '(') return parenthesised(std::move(name), depth);
        return Value::unit(std::move(name));
      }
      return fail(fmt::format("unexpected character '{}', expected a value", c));
    }();
    if (read) read->at = start;
    return read;
  }

  /// After an optional name: a record when the first entry is `field:`, else the
  /// variant's data (a nameless tuple is refused: the meta subset has none).
  std::expected<Value, std::string> parenthesised(std::optional<std::string> name, int depth) {
    const Position open = here();
    advance();  // (
    if (auto skipped = skip_blank(); !skipped) return std::unexpected(skipped.error());
    // The first entry decides for the whole parenthesis: `A(b: 1)` is a record and `A(b)` a
    // variant holding the unit `b`. Looking ahead is needed because both start with an identifier.
    if (is_identifier_start(peek()) && looks_like_field()) return record(std::move(name), depth);
    if (!name) {
      // `()` is a nameless record without fields, while `A()` falls through to a variant with
      // empty data.
      if (peek() == ')') {
        advance();
        return Value::record(std::nullopt, {});
      }
      return std::unexpected(error_at(open, "expected a record of named fields"));
    }
    // The opening parenthesis is already consumed, as `sequence` expects.
    std::vector<Value> data;
    if (auto read = sequence(')',
                             [&]() -> std::expected<void, std::string> {
                               std::expected<Value, std::string> item = value(depth + 1);
                               if (!item) return std::unexpected(item.error());
                               data.push_back(std::move(*item));
                               return {};
                             });
        !read)
      return std::unexpected(read.error());
    return Value::variant(std::move(*name), std::move(data));
  }

  /// An identifier followed by ':' (looked at without moving on).
  bool looks_like_field() const {
    std::size_t j = i_;
    while (j < text_.size() && is_identifier_char(text_[j])) ++j;
    while (j < text_.size() && (text_[j] == ' ' || text_[j] == '\t' || text_[j] == '\n' || text_[j] == '\r')) ++j;
    return j < text_.size() && text_[j] == ':';
  }

  // Fields keep their order in the text, and repeated names are kept too; `RecordReader::open` is
  // what refuses duplicates.
  std::expected<Value, std::string> record(std::optional<std::string> name, int depth) {
    std::vector<std::pair<std::string, Value>> fields;
    if (auto read = sequence(')',
                             [&]() -> std::expected<void, std::string> {
                               // Needed for the later entries, as the lookahead in `parenthesised`
                               // covered the first one alone.
                               if (!is_identifier_start(peek())) return fail("expected a field name or ')'");
                               std::string field = identifier();
                               std::expected<bool, std::string> colon = take(':');
                               if (!colon) return std::unexpected(colon.error());
                               if (!*colon) return fail(fmt::format("expected ':' after the field name `{}`", field));
                               std::expected<Value, std::string> item = value(depth + 1);
                               if (!item) return std::unexpected(item.error());
                               fields.emplace_back(std::move(field), std::move(*item));
                               return {};
                             });
        !read)
      return std::unexpected(read.error());
    return Value::record(std::move(name), std::move(fields));
  }

  std::expected<Value, std::string> list(int depth) {
    advance();  // [
    std::vector<Value> items;
    if (auto read = sequence(']',
                             [&]() -> std::expected<void, std::string> {
                               std::expected<Value, std::string> item = value(depth + 1);
                               if (!item) return std::unexpected(item.error());
                               items.push_back(std::move(*item));
                               return {};
                             });
        !read)
      return std::unexpected(read.error());
    return Value::list(std::move(items));
  }

  // Takes a loose run of characters without judging it, so `12abc` is still one number here and
  // fails when it is read as a type.
  std::expected<Value, std::string> number() {
    const std::size_t start = i_;
    if (peek() == '-' || peek() == '+') advance();
    // A sign continues the number only after an `e`: `1e-5` is one number, while `1-5` stops at
    // the minus. Looking one character back is in range, because a sign or digit has been consumed
    // by the time that test is reached.
    while (!at_end() && (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '.' || peek() == '_' ||
                         ((peek() == '-' || peek() == '+') && (text_[i_ - 1] == 'e' || text_[i_ - 1] == 'E'))))
      advance();
    return Value::number(std::string(text_.substr(start, i_ - start)));
  }

  // The value holds the decoded text, without quotes or escapes. Raw line breaks are accepted,
  // since everything but a quote or a backslash is copied as it is.
  std::expected<Value, std::string> string() {
    const Position start = here();
    advance();  // "
    std::string out;
    for (;;) {
      if (at_end()) return std::unexpected(error_at(start, "unterminated string"));
      const char c = peek();
      advance();
      if (c == '"') break;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash can be the last character, and the read below would then move past the end.
      if (at_end()) return std::unexpected(error_at(start, "unterminated string"));
      const char e = peek();
      advance();
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        case 'u': {
          if (peek() != '{') return fail("expected '{' after \\u");
          advance();
          std::uint32_t code = 0;
          int digits = 0;
          // At most six digits are taken, so `code` can't overflow; a seventh is left in place and
          // fails the check for `}`. At the end of the text `peek` gives NUL, which stops the
          // loop.
          while (std::isxdigit(static_cast<unsigned char>(peek())) && digits < 6) {
            const char d = peek();
            code = code * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(d))
                                                              ? d - '0'
                                                              : std::tolower(static_cast<unsigned char>(d)) - 'a' + 10);
            ++digits;
            advance();
          }
          if (digits == 0 || peek() != '}') return fail("expected hexadecimal digits and '}' in \\u{...}");
          advance();
          // Surrogates and values above 0x10FFFF are not Unicode scalar values and have no valid
          // UTF-8 form.
          if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return fail("the escape \\u{...} names no character");
          tarven_utils::text::append_utf8(out, static_cast<char32_t>(code));
          break;
        }
        default: return fail(fmt::format("unknown escape \\{}", e));
      }
    }
    return Value::string(std::move(out));
  }

  // A view, so the text has to outlive the parser.
  std::string_view text_;
  std::size_t i_ = 0;
  Position position_;
};

void write_to(std::string& out, const Value& value, int indent);

void newline(std::string& out, int indent) {
  out += '\n';
  out.append(static_cast<std::size_t>(indent) * 4, ' ');
}

// Records and lists put one entry on a line, with a trailing comma that the parser accepts.
// Variant data stays on one line, separated by commas. `indent` is the level of the line the value
// starts on, and the caller has already written that line's indentation.
void write_to(std::string& out, const Value& value, int indent) {
  std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Record>) {
          if (kind.name) out += *kind.name;
          out += '(';
          for (const auto& [field, item] : kind.fields) {
            newline(out, indent + 1);
            out += field;
            out += ": ";
            write_to(out, item, indent + 1);
            out += ',';
          }
          // Skipped when there are no fields, so an empty record is a plain `()`.
          if (!kind.fields.empty()) newline(out, indent);
          out += ')';
        } else if constexpr (std::is_same_v<K, Variant>) {
          out += kind.name;
          if (!kind.data) return;
          out += '(';
          for (std::size_t i = 0; i < kind.data->size(); ++i) {
            if (i > 0) out += ", ";
            // The indent is passed on unchanged because the data starts on the variant's own line;
            // a record inside `Some(...)` therefore closes at the variant's level.
            write_to(out, (*kind.data)[i], indent);
          }
          out += ')';
        } else if constexpr (std::is_same_v<K, List>) {
          out += '[';
          for (const Value& item : kind.items) {
            newline(out, indent + 1);
            write_to(out, item, indent + 1);
            out += ',';
          }
          if (!kind.items.empty()) newline(out, indent);
          out += ']';
        } else if constexpr (std::is_same_v<K, Number>) {
          out += kind.text;
        } else if constexpr (std::is_same_v<K, String>) {
          // Strings need quoting and escaping here, because the value holds them decoded.
          out += tarven_utils::text::debug(kind.value);
        } else {
          out += kind.value ? "true" : "false";
        }
      },
      value.kind);
}

}  // namespace

std::expected<Value, std::string> parse(std::string_view text) { return Parser(text).document(); }

// The result ends without a line break.
std::string write(const Value& value) {
  std::string out;
  write_to(out, value, 0);
  return out;
}

}  // namespace render_toolkit::io::notation
