#pragma once

// Whole drafts to and from native records. A record that lists records of its own
// type (a link's children) nests as deep as its input, so its tree is converted with
// an explicit stack: a chain of any depth needs no more of the thread's stack than a
// single record.

#include <cstddef>
#include <deque>
#include <type_traits>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "binding_kit/borrow_flag.hpp"
#include "binding_kit/conversion_error.hpp"
#include "tarven_utils/flat_tuple.hpp"
#include "vsd/draft_objects.hpp"
#include "vsd/draft_record.hpp"

namespace tarvensim_python::vsd {

/// The position of R's field that lists records of R itself, or kFieldCount<R> when R
/// has none. A hidden field keeps its native value and needs no walk.
template <class R>
inline constexpr std::size_t kSubtreeField = []<std::size_t... I>(std::index_sequence<I...>) {
  std::size_t found = kFieldCount<R>;
  ((found == kFieldCount<R> && std::is_same_v<typename FieldAt<R, I>::value_type, std::vector<R>> &&
            !is_hidden<R>(tarven_utils::flat_get<I>(kDeclaration<R>.fields).key)
        ? (found = I, 0)
        : 0),
   ...);
  return found;
}(std::make_index_sequence<kFieldCount<R>>{});

template <class R>
inline constexpr bool kHasSubtree = kSubtreeField<R> < kFieldCount<R>;

/// The subtree list of a native record (const for a const record).
template <class N>
auto& subtree_of(N& native) {
  using R = std::remove_const_t<N>;
  return native.*(tarven_utils::flat_get<kSubtreeField<R>>(kDeclaration<R>.fields).member);
}

/// A draft of `native` whose subtree slot holds a new empty list.
template <class R>
  requires kHasSubtree<R>
Draft<R> shallow_draft(const R& native) {
  constexpr std::size_t S = kSubtreeField<R>;
  Draft<R> draft;
  slots_from_fields<R, 0, S>(draft, native);
  std::get<S>(draft.slots) = pybind11::list();
  slots_from_fields<R, S + 1, kFieldCount<R>>(draft, native);
  return draft;
}

template <class R>
Draft<R> draft_from_native(const R& native) {
  if constexpr (!kHasSubtree<R>) {
    Draft<R> draft;
    slots_from_fields<R, 0, kFieldCount<R>>(draft, native);
    return draft;
  } else {
    // The records below the root become objects of R's class.
    class_object<R>();
    Draft<R> root = shallow_draft(native);
    // Subtree lists still to fill: the native records and the list their drafts go to.
    struct Pending {
      const std::vector<R>* records;
      pybind11::object list;
    };
    std::vector<Pending> pending{{&subtree_of(native), std::get<kSubtreeField<R>>(root.slots)}};
    while (!pending.empty()) {
      Pending next = std::move(pending.back());
      pending.pop_back();
      for (const R& record : *next.records) {
        Draft<R> draft = shallow_draft(record);
        pybind11::object list = std::get<kSubtreeField<R>>(draft.slots);
        auto object = pybind11::cast(std::move(draft), pybind11::return_value_policy::move);
        if (PyList_Append(next.list.ptr(), object.ptr()) != 0) throw pybind11::error_already_set();
        if (!subtree_of(record).empty()) pending.push_back({&subtree_of(record), std::move(list)});
      }
    }
    return root;
  }
}

/// One draft being converted: the guard against a draft inside itself and the shared
/// borrow last while its subtree is converted.
template <class R>
struct SubtreeFrame {
  SubtreeFrame(Draft<R>& draft, R& native, pybind11::object owner)
      : guard(&draft, kDeclaration<R>.name), borrow(draft.flag), draft(draft), native(native), owner(std::move(owner)) {}

  ConversionGuard guard;
  binding_kit::SharedBorrow borrow;
  Draft<R>& draft;
  R& native;
  /// Keeps the draft alive while Python code run by a conversion edits the list that
  /// held it (null for the draft the caller holds).
  pybind11::object owner;
  /// The draft's subtree list and the position of the next element in it.
  pybind11::object list;
  std::size_t next = 0;
};

/// The native record of a draft; errors carry no path. Fields convert in declaration
/// order, the subtree depth first, as a recursive conversion would, so the first
/// error is the same.
template <class R>
R native_from_draft(Draft<R>& draft) {
  if constexpr (!kHasSubtree<R>) {
    ConversionGuard guard(&draft, kDeclaration<R>.name);
    binding_kit::SharedBorrow borrow(draft.flag);
    R native{};
    fields_from_slots<R, 0, kFieldCount<R>>(native, draft);
    return native;
  } else {
    constexpr std::size_t S = kSubtreeField<R>;
    R root{};
    // A deque never moves its elements, which hold borrows.
    std::deque<SubtreeFrame<R>> frames;
    auto enter = [&](Draft<R>& entered, R& native, pybind11::object owner) {
      SubtreeFrame<R>& frame = frames.emplace_back(entered, native, std::move(owner));
      fields_from_slots<R, 0, S>(native, entered);
      frame.list = std::get<S>(entered.slots);
      if (!PyList_Check(frame.list.ptr())) binding_kit::throw_expected(frame.list, "list");
      subtree_of(native).reserve(static_cast<std::size_t>(PyList_GET_SIZE(frame.list.ptr())));
    };
    enter(draft, root, pybind11::object());
    while (!frames.empty()) {
      SubtreeFrame<R>& frame = frames.back();
      // The list may change while it is walked: its length is read at every step.
      if (frame.next < static_cast<std::size_t>(PyList_GET_SIZE(frame.list.ptr()))) {
        auto item = pybind11::reinterpret_borrow<pybind11::object>(PyList_GET_ITEM(frame.list.ptr(), frame.next));
        ++frame.next;
        if (!is_instance<R>(item)) binding_kit::throw_cannot_convert(item, kDeclaration<R>.name);
        // The new element is not moved while its own subtree is converted: its
        // siblings are added only after.
        R& child = subtree_of(frame.native).emplace_back();
        enter(item.template cast<Draft<R>&>(), child, item);
      } else {
        fields_from_slots<R, S + 1, kFieldCount<R>>(frame.native, frame.draft);
        frames.pop_back();
      }
    }
    return root;
  }
}

}  // namespace tarvensim_python::vsd
