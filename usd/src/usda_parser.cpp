/*
 * Holds the two ways in, from a file or from text, and the cursor and error helpers that the rest
 * of UsdaParser reads with. Text is split into tokens and checked for nesting; then run sets up
 * the root spec, reads the optional header and hands over to namespace_items. An error stops the
 * reading and passes up through each Result, so the caller gets a whole layer or one ParseError.
 */
#include "usda_parser.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "tarven_utils/nesting_limit.hpp"
#include "tarven_utils/text.hpp"
#include "usd/usda_reader.hpp"

namespace usd {

using tarven_utils::text::debug_excerpt;

// One owner is cached. The string behind the returned reference changes with the next call for
// another owner, so copy it if it must last longer. The starting values already agree: kRoot goes
// with "/".
const std::string& UsdaParser::anchor_of(PathTable::Id owner) {
  if (owner != anchor_owner_) {
    anchor_ = strip_variant_selections(layer_.specs.path(owner));
    anchor_owner_ = owner;
  }
  return anchor_;
}

void UsdaParser::add_child_name(Spec& spec, const std::string& field, const std::string& name) {
  auto [entry, inserted] = spec.fields.try_emplace(field, Value{"token[]", std::vector<std::string>{}});
  std::get<std::vector<std::string>>(entry->second.data).push_back(name);
}

Result<Layer> UsdaParser::run() {
  layer_.identifier = file_;
  Spec& root = layer_.specs["/"];
  // The type must be set before the metadata is read, since metadata_entry records key lines only
  // for a PseudoRoot.
  root.type = SpecType::PseudoRoot;
  if (peek().is_punct('(')) {
    if (auto read = metadata(root, PathTable::kRoot); !read) return std::unexpected(read.error());
  }
  if (auto read = namespace_items(); !read) return std::unexpected(read.error());
  // The layer is moved out, so a parser serves one run.
  return std::move(layer_);
}

const Token& UsdaParser::take() {
  const Token& token = peek();
  // The last token is never passed: taking it again returns it again. The list must hold at least
  // one token. References to tokens stay valid after a take, because tokens_ does not change while
  // parsing; callers use this to point errors at an earlier token.
  if (pos_ + 1 < tokens_.size()) ++pos_;
  return token;
}

std::unexpected<ParseError> UsdaParser::fail(const Token& at, std::string what) const {
  return std::unexpected(ParseError{file_, at.line, at.column, std::move(what)});
}

std::unexpected<ParseError> UsdaParser::fail(const ValueMismatch& mismatch) const {
  return std::unexpected(ParseError{file_, mismatch.line, mismatch.column, mismatch.what});
}

std::string UsdaParser::describe(const Token& token) {
  if (token.kind == TokenKind::End) return "end of file";
  if (token.kind == TokenKind::String) return "a string";
  return "'" + debug_excerpt(token.text, "") + "'";
}

Result<void> UsdaParser::expect_punct(char c) {
  if (!peek().is_punct(c)) return fail(peek(), fmt::format("expected '{}', found {}", c, describe(peek())));
  take();
  return {};
}

Result<std::string> UsdaParser::identifier(std::string_view what) {
  if (peek().kind != TokenKind::Identifier)
    return fail(peek(), fmt::format("expected {}, found {}", what, describe(peek())));
  return take().text;
}

Result<void> UsdaParser::nesting(const Token& at, std::size_t depth) const {
  // A depth equal to kMaxValueNesting still passes.
  if (depth > kMaxValueNesting) return fail(at, fmt::format("values nest deeper than {} levels", kMaxValueNesting));
  return {};
}

namespace {

/// The first bracket, brace or parenthesis that opens one level more than any input may
/// nest. Checked over the tokens before parsing, so a hostile file is refused before it
/// builds the specs of its prims, whose paths grow with their depth.
std::expected<void, ParseError> check_nesting(const std::vector<Token>& tokens, const std::string& file) {
  // Counts open levels without matching the kinds of bracket, and ignores a closer at depth zero.
  // "([" reaches 2, while "()[]" never goes above 1.
  std::size_t depth = 0;
  for (const Token& token : tokens) {
    if (token.is_punct('{') || token.is_punct('[') || token.is_punct('(')) {
      if (++depth > tarven_utils::kMaxNestingDepth)
        return std::unexpected(ParseError{file, token.line, token.column, tarven_utils::nesting_too_deep_message()});
    } else if ((token.is_punct('}') || token.is_punct(']') || token.is_punct(')')) && depth > 0) {
      --depth;
    }
  }
  return {};
}

}  // namespace

std::expected<Layer, ParseError> parse_usda(std::string_view text, const std::string& file) {
  auto tokens = tokenize_usda(text, file);
  if (!tokens) return std::unexpected(tokens.error());
  if (auto nested = check_nesting(*tokens, file); !nested) return std::unexpected(nested.error());
  return UsdaParser(std::move(*tokens), file).run();
}

std::expected<Layer, ParseError> read_usda_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(ParseError{path.string(), 1, 1, "cannot read the file"});
  std::stringstream bytes;
  // An empty file goes on as empty text: inserting an empty buffer only sets the fail bit of
  // bytes.
  bytes << in.rdbuf();
  return parse_usda(bytes.str(), path.string());
}

}  // namespace usd
