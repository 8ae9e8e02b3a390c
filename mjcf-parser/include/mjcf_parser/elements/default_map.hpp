#pragma once

// Default classes resolved for one document. Every class is stored complete:
// a nested class already carries what its enclosing classes give. Class names,
// nested ones included, share one namespace.

#include "mjcf_parser/elements/default_class.hpp"
#include "mjcf_parser/elements/equality.hpp"
#include "mjcf_parser/elements/tendon.hpp"
#include "mjcf_parser/utils/parse_error.hpp"

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model::default_ {

class DefaultMap {
 public:
  /// Resolves the document's top-level `<default>` elements: a class without a
  /// name is "main"; nested classes are resolved against their own top-level
  /// element; the top-level elements are folded into the top class (a later one
  /// wins attribute by attribute); every class is stored by name.
  static std::expected<DefaultMap, ParseError> new_(std::vector<DefaultClass> defaults);

  /// Stores one resolved class; `is_top` also makes it the top class. A name
  /// stored already fails with "duplicated default class {}".
  std::expected<void, ParseError> insert(DefaultClass resolved, bool is_top);

  /// The class an element with this class name takes its templates from: the
  /// named class ("invalid class {}" when there is none), or without a name the
  /// top class, or nullptr when the document has no `<default>`.
  std::expected<const DefaultClass*, ParseError> get_or_default(const std::optional<std::string>& name) const;

  const std::optional<std::string>& top() const { return top_; }
  const std::map<std::string, DefaultClass>& classes() const { return classes_; }

 private:
  std::optional<std::string> top_;
  std::map<std::string, DefaultClass> classes_;
};

/// Resolves the nested classes of `parent`, depth first: each child must be named,
/// takes the parent's values for what it leaves unset, then resolves its own
/// children. Returns all of them flat, each class before its descendants.
std::expected<std::vector<DefaultClass>, ParseError> compile_child_defaults(std::vector<DefaultClass> children,
                                                                            const DefaultClass& parent);

/// Folds the top-level classes in document order; each must carry the class name
/// of the ones before ("the class on top-level default is inconsistency").
std::expected<DefaultClass, ParseError> merge_top_level_defaults(DefaultClass first, std::vector<DefaultClass> rest);

// Inheritance (`source` into `target`): an attribute the target sets stays, an
// unset one takes the source's value; lists of child items are appended; the
// target keeps its own source tag. A class takes each template kind it lacks
// whole and merges the ones both have.
void merge_to(DefaultClass source, DefaultClass& target);
void merge_to(TendonAttrs source, Fixed& target);
void merge_to(Equality source, EqualityConnect& target);
void merge_to(Equality source, EqualityWeld& target);
void merge_to(Equality source, EqualityJoint& target);

}  // namespace mjcf_parser::model::default_
