#pragma once

// Record drafts: Draft<R> holds one storage slot per declared field of R, in order,
// and a borrow flag. The slot conversions and the repr are generated from R's
// declaration; draft_conversion.hpp converts whole drafts.

#include <cstddef>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>

#include <fmt/core.h>
#include <pybind11/pybind11.h>

#include "binding_kit/borrow_flag.hpp"
#include "binding_kit/conversion_error.hpp"
#include "vsd/array_kinds.hpp"
// Every row, not only the table's default: the hidden fields decide the slots.
#include "vsd/class_rows.hpp"

namespace tarvensim_python::vsd {

/// A field without attribute keeps its native value untouched.
template <class T>
struct HiddenKind {
  using Storage = T;
  static Storage into_storage(const T& value) { return value; }
  static T from_storage(const Storage& value) { return value; }
  static void append_debug(std::string& out, const Storage& value) { serde::append_debug(out, value); }
  template <class F>
  static void for_each_object(Storage&, F&&) {}
};

template <class R>
inline constexpr auto kDeclaration = serde::declaration_of<R>();

template <class R>
inline constexpr std::size_t kFieldCount = decltype(kDeclaration<R>.fields)::size;

template <class R, std::size_t I>
using FieldAt = std::remove_cvref_t<decltype(tarven_utils::flat_get<I>(kDeclaration<R>.fields))>;

template <class R, std::size_t I>
using FieldKind = std::conditional_t<is_hidden<R>(tarven_utils::flat_get<I>(kDeclaration<R>.fields).key),
                                     HiddenKind<typename FieldAt<R, I>::value_type>,
                                     Kind<typename FieldAt<R, I>::value_type>>;

template <class R, class I>
struct SlotsOf;
template <class R, std::size_t... I>
struct SlotsOf<R, std::index_sequence<I...>> {
  using type = std::tuple<typename FieldKind<R, I>::Storage...>;
};

template <class R>
struct Draft {
  typename SlotsOf<R, std::make_index_sequence<kFieldCount<R>>>::type slots;
  binding_kit::BorrowFlag flag;

  /// The Python objects the slots hold, for cycle collection.
  template <class F>
  void for_each_object(F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (FieldKind<R, I>::for_each_object(std::get<I>(slots), f), ...);
    }(std::make_index_sequence<kFieldCount<R>>{});
  }
};

/// The drafts whose conversion runs on this thread, to refuse a draft that contains
/// itself ("Draft contains itself: Link") instead of converting forever.
class ConversionGuard {
public:
  ConversionGuard(const void* draft, std::string_view class_name) : draft_(draft) {
    if (!active().insert(draft).second) {
      raise_value_error(fmt::format("Draft contains itself: {}", class_name));
    }
  }
  ~ConversionGuard() { active().erase(draft_); }
  ConversionGuard(const ConversionGuard&) = delete;
  ConversionGuard& operator=(const ConversionGuard&) = delete;

private:
  static std::unordered_set<const void*>& active() {
    thread_local std::unordered_set<const void*> drafts;
    return drafts;
  }
  const void* draft_;
};

/// Sets the slots of fields [From, To) from the fields of `native`.
template <class R, std::size_t From, std::size_t To>
void slots_from_fields(Draft<R>& draft, const R& native) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((std::get<From + I>(draft.slots) = FieldKind<R, From + I>::into_storage(
          native.*(tarven_utils::flat_get<From + I>(kDeclaration<R>.fields).member))),
     ...);
  }(std::make_index_sequence<To - From>{});
}

/// Sets the fields [From, To) of `native` from the slots of `draft`, in order (the first
/// failing slot raises).
template <class R, std::size_t From, std::size_t To>
void fields_from_slots(R& native, const Draft<R>& draft) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((native.*(tarven_utils::flat_get<From + I>(kDeclaration<R>.fields).member) =
          FieldKind<R, From + I>::from_storage(std::get<From + I>(draft.slots))),
     ...);
  }(std::make_index_sequence<To - From>{});
}

/// "PyName { field: value, ... }" with stored objects as "Py(0x...)".
template <class R>
std::string draft_repr(Draft<R>& draft) {
  binding_kit::SharedBorrow borrow(draft.flag);
  std::string out = fmt::format("Py{}", kDeclaration<R>.name);
  if constexpr (kFieldCount<R> > 0) {
    out += " { ";
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool first = true;
      auto one = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        if (!first) out += ", ";
        first = false;
        out += tarven_utils::flat_get<J>(kDeclaration<R>.fields).key;
        out += ": ";
        FieldKind<R, J>::append_debug(out, std::get<J>(draft.slots));
      };
      (one(std::integral_constant<std::size_t, I>{}), ...);
    }(std::make_index_sequence<kFieldCount<R>>{});
    out += " }";
  }
  return out;
}

}  // namespace tarvensim_python::vsd
