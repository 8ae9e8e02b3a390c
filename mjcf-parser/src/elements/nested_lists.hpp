#pragma once

// Records that hold lists of records like themselves (bodies in bodies, default
// classes in default classes) are destroyed, copied and compared with explicit
// stacks, so that a tree of any depth costs heap, not call stack. `Lists` names how
// a node of type N is split: `of(node)` is its nested list (null for a leaf),
// `shallow_copy(node)` a copy without that list, `shallow_equal(a, b)` whether two
// nodes agree on all but that list.

#include "mjcf_parser/de_wrap/declare.hpp"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace mjcf_parser::model::nested {

/// Empties `list`, freeing every level below it before the nodes that held it.
template <class Lists, class N>
void tear_down(std::vector<N>& list) {
  if (list.empty()) return;
  std::vector<std::vector<N>> pending;
  pending.push_back(std::move(list));
  while (!pending.empty()) {
    std::vector<N> nodes = std::move(pending.back());
    pending.pop_back();
    for (N& node : nodes) {
      if (std::vector<N>* inner = Lists::of(node); inner != nullptr && !inner->empty())
        pending.push_back(std::move(*inner));
    }
  }
}

/// Fills the empty `to` with a copy of `from` and of every level below it.
template <class Lists, class N>
void copy(const std::vector<N>& from, std::vector<N>& to) {
  std::vector<std::pair<const std::vector<N>*, std::vector<N>*>> pending{{&from, &to}};
  while (!pending.empty()) {
    auto [source, target] = pending.back();
    pending.pop_back();
    // Reserved whole, so the lists of the copied nodes stay in place while they wait.
    target->reserve(source->size());
    for (const N& node : *source) {
      target->push_back(Lists::shallow_copy(node));
      if (const std::vector<N>* inner = Lists::of(node); inner != nullptr && !inner->empty())
        pending.emplace_back(inner, Lists::of(target->back()));
    }
  }
}

/// Whether `a` and `b` and every level below them agree.
template <class Lists, class N>
bool equal(const std::vector<N>& a, const std::vector<N>& b) {
  std::vector<std::pair<const std::vector<N>*, const std::vector<N>*>> pending{{&a, &b}};
  while (!pending.empty()) {
    auto [left, right] = pending.back();
    pending.pop_back();
    if (left->size() != right->size()) return false;
    for (std::size_t i = 0; i < left->size(); ++i) {
      const N& x = (*left)[i];
      const N& y = (*right)[i];
      if (!Lists::shallow_equal(x, y)) return false;
      if (const std::vector<N>* inner = Lists::of(x)) pending.emplace_back(inner, Lists::of(y));
    }
  }
  return true;
}

/// A copy of the declared record R without its member of type `std::vector<N>`.
template <class N, decl::Element R>
R copy_without_list(const R& record) {
  R out;
  decl::for_each_key<R>([&](auto, auto member) {
    if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(record.*member)>, std::vector<N>>)
      out.*member = record.*member;
  });
  return out;
}

/// Whether two declared records agree on every member but the one of type `std::vector<N>`.
template <class N, decl::Element R>
bool equal_without_list(const R& a, const R& b) {
  bool same = true;
  decl::for_each_key<R>([&](auto, auto member) {
    if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(a.*member)>, std::vector<N>>)
      same = same && a.*member == b.*member;
  });
  return same;
}

}  // namespace mjcf_parser::model::nested
