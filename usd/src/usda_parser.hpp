#pragma once

// The reader of the text form: tokens in, a layer out. Its parts live in one file each:
// values (usda_values.cpp), metadata (usda_metadata.cpp), prims and variants
// (usda_namespace.cpp) and properties (usda_properties.cpp).

#include <algorithm>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "metadata_fields.hpp"
#include "typed_value.hpp"
#include "usd/layer.hpp"
#include "usd/path.hpp"
#include "usd/parse_error.hpp"
#include "usda_syntax.hpp"
#include "usda_token.hpp"

namespace usd {

template <class T>
using Result = std::expected<T, ParseError>;

inline bool is_list_op_keyword(const Token& token) {
  if (token.kind != TokenKind::Identifier) return false;
  return token.text == "add" || token.text == "delete" || token.text == "append" || token.text == "prepend" ||
         token.text == "reorder";
}

inline bool is_specifier(const Token& token) {
  return token.kind == TokenKind::Identifier && (token.text == "def" || token.text == "over" || token.text == "class");
}

/// Applies one authored list edit ("" for an explicit list) to `op`.
template <class T>
void apply_list_edit(ListOp<T>& op, std::string_view keyword, std::vector<T> items) {
  if (keyword.empty()) {
    op = ListOp<T>{};
    op.is_explicit = true;
    op.explicit_items = std::move(items);
  } else if (keyword == "add") {
    op.added_items = std::move(items);
  } else if (keyword == "prepend") {
    op.prepended_items = std::move(items);
  } else if (keyword == "append") {
    op.appended_items = std::move(items);
  } else if (keyword == "delete") {
    op.deleted_items = std::move(items);
  } else {
    op.ordered_items = std::move(items);
  }
}

class UsdaParser {
 public:
  UsdaParser(std::vector<Token> tokens, const std::string& file) : tokens_(std::move(tokens)), file_(file) {}

  Result<Layer> run();

 private:
  std::vector<Token> tokens_;
  const std::string& file_;
  std::size_t pos_ = 0;
  Layer layer_;
  /// Appends `name` to the token list `field` of `spec`. Called only when the child's own
  /// record was just placed, which is what says the name is not listed yet: a list never holds
  /// a name twice, and adding one costs no search and no set of the names beside it.
  void add_child_name(Spec& spec, const std::string& field, const std::string& name);

  const Token& peek(std::size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
  const Token& take();

  std::unexpected<ParseError> fail(const Token& at, std::string what) const;
  std::unexpected<ParseError> fail(const ValueMismatch& mismatch) const;

  static std::string describe(const Token& token);

  Result<void> expect_punct(char c);

  Result<std::string> identifier(std::string_view what);

  Result<void> nesting(const Token& at, std::size_t depth) const;

  // ---- values -------------------------------------------------------------------------

  Result<SyntaxNode> value(std::size_t depth);

  /// `{ <type> <key> = <value> ... }`, entries apart by newlines or ';'.
  Result<SyntaxNode> dictionary(std::size_t depth);

  /// A path value made absolute against the prim that wrote it.
  Result<std::string> absolute_path(const Token& token, const std::string& anchor);

  /// The path that values written in the prim or variant `owner` are made absolute against:
  /// its prim's path, built only where a path value is read.
  /// The path relative paths in `owner`'s opinions are anchored at, the last one kept: the
  /// relationships of one prim share it, and writing it out costs the prim's depth.
  const std::string& anchor_of(PathTable::Id owner);
  PathTable::Id anchor_owner_ = PathTable::kRoot;
  std::string anchor_ = "/";

  /// None, one item, or a list of items, each read by `item`.
  template <class T, class ReadItem>
  Result<std::vector<T>> items(ReadItem item) {
    std::vector<T> out;
    if (peek().is(TokenKind::Identifier, "None")) {
      take();
      return out;
    }
    if (!peek().is_punct('[')) {
      auto one = item();
      if (!one) return std::unexpected(one.error());
      out.push_back(std::move(*one));
      return out;
    }
    take();
    while (!peek().is_punct(']')) {
      auto one = item();
      if (!one) return std::unexpected(one.error());
      out.push_back(std::move(*one));
      if (!peek().is_punct(',')) break;
      take();
    }
    if (auto closed = expect_punct(']'); !closed) return std::unexpected(closed.error());
    return out;
  }

  Result<std::vector<std::string>> path_items(PathTable::Id owner);

  Result<std::vector<std::string>> string_items();

  /// `(offset = 1; scale = 2)` after a reference, payload or sublayer; other entries
  /// (customData) are read and left out.
  Result<LayerOffset> layer_offset();

  Result<std::vector<CompositionArc>> arc_items(PathTable::Id owner);

  // ---- metadata -----------------------------------------------------------------------

  /// `( ... )` after a layer header, prim, variant or property: entries stored in `spec`;
  /// paths in them are made absolute against the prim or variant `owner` (`anchor_of`).
  Result<void> metadata(Spec& spec, PathTable::Id owner);

  template <class T>
  ListOp<T>& list_op_field(Spec& spec, std::string_view field, std::string_view type) {
    auto [entry, inserted] = spec.fields.try_emplace(std::string(field), Value{std::string(type), ListOp<T>{}});
    if (!entry->second.template get<ListOp<T>>()) entry->second = Value{std::string(type), ListOp<T>{}};
    return std::get<ListOp<T>>(entry->second.data);
  }

  Result<void> metadata_entry(Spec& spec, PathTable::Id owner);

  /// `variants = { string shape = "box" }`
  Result<void> variant_selection(Spec& spec, const MetadataField& field);

  /// `subLayers = [@a.usda@ (offset = 1), @b.usda@]`
  Result<void> sublayers(Spec& spec);

  // ---- prims --------------------------------------------------------------------------

  /// `reorder nameChildren = [...]` or `reorder properties = [...]` or `reorder rootPrims`,
  /// stored in the prim's spec.
  Result<void> reorder(Spec& prim);

  /// An open `{`: a prim's or variant's body, or a variant set's list of variants.
  struct Scope {
    bool is_variant_set = false;
    /// The prim or variant the body belongs to, or the prim of the variant set, by its
    /// layer's path entry: open scopes hold no copies of their paths, whose lengths grow
    /// with the depth.
    PathTable::Id path = PathTable::kRoot;
    Spec* spec = nullptr;
    std::string set_name;
  };

  /// Prims, variant sets and properties of the whole layer. Nesting is kept in a list of
  /// open scopes rather than in recursion, so deep nesting cannot exhaust the stack.
  Result<void> namespace_items();

  Result<void> open_scope(std::vector<Scope>& scopes, Scope scope);

  /// `def Xform "Name" (metadata) {` in the prim or variant `parent` whose spec is `parent_spec`.
  Result<void> prim_header(PathTable::Id parent, Spec& parent_spec, std::vector<Scope>& scopes);

  /// `variantSet "shape" = {` in the prim of `prim`.
  Result<void> variant_set_header(const Scope& prim, std::vector<Scope>& scopes);

  /// `"box" (metadata) {` inside the variant set scope `set`.
  Result<void> variant_header(const Scope& set, std::vector<Scope>& scopes);

  // ---- properties ---------------------------------------------------------------------

  /// A property of the prim or variant of `owner`. Its path's text is built only for a
  /// message: reading the properties of a deep prim costs their own length, not its depth.
  Result<void> property(const Scope& owner);

  /// The property's spec and path entry, made on first mention; a name held by the other
  /// kind of property is an error.
  Result<SpecMap::Placed> property_spec(const Scope& owner, const Token& name, SpecType type);

  Result<void> relationship(const Scope& owner, const std::string& keyword, bool custom,
                            const std::string& variability);

  Result<void> attribute(const Scope& owner, const std::string& keyword, bool custom, const std::string& variability);

  /// `{ 0: value, 1.5: value }`, kept as the number of samples in the attribute `attribute`.
  Result<void> time_samples(const SpecMap::Placed& attribute, const std::string& type);

  /// Skips a balanced `{ ... }` block (splines are not read).
  Result<void> skip_braces();
};

}  // namespace usd
