#pragma once

// Folding one model-description record into another of the same type.
//
// `merge(target, incoming, mode)` changes `target` in place and consumes
// `incoming`. A side without a value never conflicts: an absent incoming value
// leaves the target as it is, an absent target takes the incoming value, in every
// mode. When both sides hold a value the mode decides: keep the target's,
// overwrite it, or fail with a conflict message. A failure leaves the target as
// far as it was merged before the conflict.
//
// Families provided here: optional values, lists (always appended) and maps keyed
// by name (merged key by key, values never merged with each other). Records merge
// their fields in declaration order with `merge_fields`; a record type becomes
// mergeable by declaring `merge(Record&, Record, MergeMode)` in its own namespace.

#include <concepts>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarven_utils::merge {

enum class MergeMode : std::uint8_t {
  KeepExisting = 0,
  Overwrite = 1,
  NoConflict = 2,
};

/// Success, or the conflict message.
using MergeResult = std::expected<void, std::string>;

/// Optional value: keep, replace, or fail with
/// "Conflict found during merge_no_conflict for Option" when both are set.
template <class T>
MergeResult merge(std::optional<T>& target, std::optional<T> incoming, MergeMode mode) {
  if (!incoming) return {};
  if (!target || mode == MergeMode::Overwrite) {
    target = std::move(incoming);
    return {};
  }
  if (mode == MergeMode::NoConflict) {
    return std::unexpected(std::string("Conflict found during merge_no_conflict for Option"));
  }
  return {};
}

/// List: the incoming elements are appended in order, in every mode; never fails.
template <class T, class A>
MergeResult merge(std::vector<T, A>& target, std::vector<T, A> incoming, MergeMode) {
  target.insert(target.end(), std::make_move_iterator(incoming.begin()),
                std::make_move_iterator(incoming.end()));
  return {};
}

namespace detail {

/// Map keyed by name, entry by entry in the incoming map's order. Under
/// `NoConflict` the first shared key fails the merge; entries inserted before it stay.
template <class Map>
MergeResult merge_named_map(Map& target, Map incoming, MergeMode mode) {
  for (auto& [key, value] : incoming) {
    switch (mode) {
      case MergeMode::KeepExisting:
        target.try_emplace(key, std::move(value));
        break;
      case MergeMode::Overwrite:
        target.insert_or_assign(key, std::move(value));
        break;
      case MergeMode::NoConflict:
        if (target.contains(key)) {
          return std::unexpected("Conflict key found during merge_no_conflict: " + std::string(key));
        }
        target.emplace(key, std::move(value));
        break;
    }
  }
  return {};
}

}  // namespace detail

template <class V, class C, class A>
MergeResult merge(std::map<std::string, V, C, A>& target, std::map<std::string, V, C, A> incoming,
                  MergeMode mode) {
  return detail::merge_named_map(target, std::move(incoming), mode);
}

template <class V, class H, class E, class A>
MergeResult merge(std::unordered_map<std::string, V, H, E, A>& target,
                  std::unordered_map<std::string, V, H, E, A> incoming, MergeMode mode) {
  return detail::merge_named_map(target, std::move(incoming), mode);
}

/// A value with a merge of its own: one of the families above, or a record that
/// declares `merge` in its namespace.
template <class T>
concept Merge = requires(T& target, T incoming, MergeMode mode) {
  { merge(target, std::move(incoming), mode) } -> std::same_as<MergeResult>;
};

/// A field that always holds a value: both sides count as set, so `KeepExisting`
/// keeps it, `Overwrite` takes the incoming one and `NoConflict` fails with
/// "Conflict found during merge_no_conflict for field <name>".
template <class T>
MergeResult merge_value_field(std::string_view name, T& target, T incoming, MergeMode mode) {
  switch (mode) {
    case MergeMode::KeepExisting:
      return {};
    case MergeMode::Overwrite:
      target = std::move(incoming);
      return {};
    case MergeMode::NoConflict:
      break;
  }
  return std::unexpected("Conflict found during merge_no_conflict for field " + std::string(name));
}

/// One field of a record merge: its name, the target's field and the incoming
/// record's field (which is consumed).
template <class T>
struct Field {
  std::string_view name;
  T& target;
  T& incoming;
};

template <class T>
Field<T> field(std::string_view name, T& target, T& incoming) {
  return {name, target, incoming};
}

/// Merges one field by the rule of its kind.
template <class T>
MergeResult merge_field(const Field<T>& f, MergeMode mode) {
  if constexpr (Merge<T>) {
    return merge(f.target, std::move(f.incoming), mode);
  } else {
    return merge_value_field(f.name, f.target, std::move(f.incoming), mode);
  }
}

/// Merges a record's fields in declaration order, stopping at the first failure
/// (the fields before it stay merged):
///
///   return merge_fields(mode, field("name", a.name, b.name), field("pos", a.pos, b.pos));
template <class... T>
MergeResult merge_fields(MergeMode mode, const Field<T>&... fields) {
  MergeResult result;
  // The fold stops evaluating at the first field whose merge fails.
  (void)((result = merge_field(fields, mode)).has_value() && ...);
  return result;
}

}  // namespace tarven_utils::merge
