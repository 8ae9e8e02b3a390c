/*
 * Turns the parsed default classes into a map from class name to a class whose inherited
 * attributes are already filled in. DefaultMap::new_ first resolves the descendants of each
 * top-level class, then folds the top-level classes into one, and last inserts the descendants
 * followed by the top class. Inheritance runs through merge_to, which fills gaps in its target
 * from its source, so the target is the side whose own values win. Bad input comes back as a
 * ParseError, while a broken internal rule goes to tarven_utils::fault.
 */
#include "mjcf_parser/elements/default_map.hpp"

#include "mjcf_parser/elements/merge.hpp"

#include <tarven_utils/fault.hpp>

#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace mjcf_parser::model::default_ {
namespace {

/// Completes one optional attribute: the target's value stays when it has one.
template <class T>
void complete(std::optional<T>& target, std::optional<T>& source) {
  if (!target) target = std::move(source);
}

// Moves the source's elements behind the target's own, without looking for duplicates.
template <class T>
void append(std::vector<T>& target, std::vector<T>& source) {
  target.insert(target.end(), std::make_move_iterator(source.begin()), std::make_move_iterator(source.end()));
}

/// One template kind of a class: taken whole when the target lacks it, merged
/// attribute by attribute when both have it.
template <class T>
void merge_template(std::optional<T>& target, std::optional<T>& source) {
  if (!source) return;
  if (!target) {
    target = std::move(source);
    return;
  }
  (void)merge(*target, std::move(*source), MergeMode::KeepExisting);
}

// The source comes first here, the reverse of `complete` and `append`. C needs these five
// attributes as optionals of the same types as in Equality.
template <class C>
void merge_equality(Equality& source, C& target) {
  complete(target.name, source.name);
  complete(target.class_, source.class_);
  complete(target.active, source.active);
  complete(target.solref, source.solref);
  complete(target.solimp, source.solimp);
}

ParseError failure(std::string message) { return ParseError::validation(std::move(message)); }

}  // namespace

// Takes the source by value, so a caller passing an lvalue keeps its class intact while the copy
// is emptied. The nested classes are appended too: a parent that still holds its children would
// hand them to the target. The source tag is not merged, so the target keeps its own.
void merge_to(DefaultClass source, DefaultClass& target) {
  complete(target.class_, source.class_);
  append(target.default_, source.default_);
  merge_template(target.geom, source.geom);
  merge_template(target.joint, source.joint);
  merge_template(target.light, source.light);
  merge_template(target.mesh, source.mesh);
  merge_template(target.material, source.material);
  merge_template(target.general, source.general);
  merge_template(target.motor, source.motor);
  merge_template(target.position, source.position);
  merge_template(target.velocity, source.velocity);
  merge_template(target.adhesion, source.adhesion);
  merge_template(target.camera, source.camera);
  merge_template(target.site, source.site);
  merge_template(target.tendon, source.tendon);
  merge_template(target.equality, source.equality);
}

void merge_to(TendonAttrs source, Fixed& target) {
  complete(target.group, source.group);
  complete(target.limited, source.limited);
  complete(target.range, source.range);
  complete(target.solreflimit, source.solreflimit);
  complete(target.solimplimit, source.solimplimit);
  complete(target.frictionloss, source.frictionloss);
  complete(target.solreffriction, source.solreffriction);
  complete(target.solimpfriction, source.solimpfriction);
  complete(target.margin, source.margin);
  complete(target.width, source.width);
  complete(target.material, source.material);
  complete(target.rgba, source.rgba);
  append(target.springlength, source.springlength);
  complete(target.stiffness, source.stiffness);
  complete(target.damping, source.damping);
}

void merge_to(Equality source, EqualityConnect& target) { merge_equality(source, target); }
void merge_to(Equality source, EqualityWeld& target) { merge_equality(source, target); }
void merge_to(Equality source, EqualityJoint& target) { merge_equality(source, target); }

// Returns a flat list in which a class precedes its descendants. For children a (holding b) and c,
// the result is a, b, c: a is stored at index 0, b merges from index 0, then c merges from
// `parent`. `parent` must have an empty `default_`, or merge_to would copy that list into the
// children.
std::expected<std::vector<DefaultClass>, ParseError> compile_child_defaults(std::vector<DefaultClass> children,
                                                                            const DefaultClass& parent) {
  // Depth first with an explicit stack. A resolved class is stored at once, before
  // its descendants; they find it by its index, as the list grows while they wait.
  struct Level {
    std::vector<DefaultClass> children;
    std::size_t next;
    std::optional<std::size_t> parent;  // index in `resolved`; none: `parent` itself
  };
  std::vector<DefaultClass> resolved;
  std::vector<Level> stack;
  stack.push_back(Level{std::move(children), 0, std::nullopt});
  while (!stack.empty()) {
    // The push at the end of the loop body can reallocate `stack`, so neither `level` nor `child`
    // may be used after it.
    Level& level = stack.back();
    if (level.next == level.children.size()) {
      stack.pop_back();
      continue;
    }
    DefaultClass& child = level.children[level.next++];
    // Must run before the merge, which would fill the missing name with the parent's and hide the
    // omission.
    if (!child.class_) {
      return std::unexpected(failure(fmt::format("class must be specified on non-top default element {}", child.info)));
    }
    // One merge is enough at any depth, because the nearest ancestor has already taken in the
    // values of those above it.
    merge_to(level.parent ? resolved[*level.parent] : parent, child);
    // Detached before storing, so that the stored class has no list for merge_to to pass on to its
    // descendants.
    std::vector<DefaultClass> grandchildren = std::move(child.default_);
    child.default_.clear();
    resolved.push_back(std::move(child));
    if (!grandchildren.empty()) stack.push_back(Level{std::move(grandchildren), 0, resolved.size() - 1});
  }
  return resolved;
}

// Later classes win: each `next` is the target and takes from the accumulated class only what it
// lacks. If the first sets a value to 1 and the second to 2, the result is 2. Nested lists join in
// the same direction, so [x] followed by [y] gives [y, x].
std::expected<DefaultClass, ParseError> merge_top_level_defaults(DefaultClass first, std::vector<DefaultClass> rest) {
  DefaultClass accumulated = std::move(first);
  for (DefaultClass& next : rest) {
    if (next.class_ != accumulated.class_) {
      return std::unexpected(failure("the class on top-level default is inconsistency"));
    }
    merge_to(std::move(accumulated), next);
    accumulated = std::move(next);
  }
  return accumulated;
}

std::expected<DefaultMap, ParseError> DefaultMap::new_(std::vector<DefaultClass> defaults) {
  DefaultMap map;
  if (defaults.empty()) return map;
  // Each block's children are resolved against their own top-level class before the blocks are
  // folded, so a class does not inherit attributes set only in another block. Naming unnamed
  // blocks "main" here lets them fold with one that is explicitly called "main".
  for (DefaultClass& top_level : defaults) {
    if (!top_level.class_) top_level.class_ = "main";
    std::vector<DefaultClass> nested = std::move(top_level.default_);
    top_level.default_.clear();
    auto resolved = compile_child_defaults(std::move(nested), top_level);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    top_level.default_ = std::move(*resolved);
  }
  DefaultClass first = std::move(defaults.front());
  // The front element has been moved from; it must go, or the fold would merge the emptied class
  // again.
  defaults.erase(defaults.begin());
  auto folded = merge_top_level_defaults(std::move(first), std::move(defaults));
  if (!folded) return std::unexpected(std::move(folded.error()));
  std::vector<DefaultClass> nested = std::move(folded->default_);
  folded->default_.clear();
  // The list is already flat, so one pass reaches every descendant. The top class goes in last,
  // and a descendant sharing its name makes that insertion fail as a duplicate.
  for (DefaultClass& resolved : nested) {
    if (auto inserted = map.insert(std::move(resolved), false); !inserted) return std::unexpected(inserted.error());
  }
  if (!folded->class_) folded->class_ = "main";
  if (auto inserted = map.insert(std::move(*folded), true); !inserted) return std::unexpected(inserted.error());
  return map;
}

std::expected<void, ParseError> DefaultMap::insert(DefaultClass resolved, bool is_top) {
  if (!resolved.class_) tarven_utils::fault("missing class attribute on default");
  // Copied because `resolved` is moved into the map while the name still serves as the key and in
  // the error message.
  const std::string name = *resolved.class_;
  if (is_top) {
    if (top_) tarven_utils::fault("multiple top-level default is not allowed");
    top_ = name;
  }
  if (!classes_.try_emplace(name, std::move(resolved)).second) {
    return std::unexpected(failure(fmt::format("duplicated default class {}", name)));
  }
  return {};
}

// The pointer refers into `classes_` and must not outlive the map. It is null only when no name is
// given and the map has no top class; an unknown name is an error, even in an empty map.
std::expected<const DefaultClass*, ParseError> DefaultMap::get_or_default(const std::optional<std::string>& name) const {
  if (name) {
    auto found = classes_.find(*name);
    if (found == classes_.end()) return std::unexpected(failure(fmt::format("invalid class {}", *name)));
    return &found->second;
  }
  if (!top_) return nullptr;
  auto found = classes_.find(*top_);
  if (found == classes_.end()) tarven_utils::fault("invalid top default class");
  return &found->second;
}

}  // namespace mjcf_parser::model::default_
