#pragma once

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/anyset/any_set.hpp"

namespace tarvensim_core::anyset {

/// The T entry of a store taken out for a scope, so that the code of that scope may
/// use the rest of the store freely; it goes back when the scope ends, also when the
/// scope faults. Its entry stays in the store's table meanwhile: taking and
/// returning it allocate nothing.
template <class T, StoreValue V>
class TakenEntry {
public:
  /// Takes T out; faults with "Data not found: \"<T>\"" when it is absent. An empty
  /// taking views `void`, so the exact test alone passes a present T inline.
  explicit TakenEntry(AnySet<V>& store) : store_(store), taken_(store.template take_out<T>()) {
    record_ = taken_.view().template exact<T>();
    if (record_ == nullptr) [[unlikely]] record_ = downcast_or_fault();
  }
  TakenEntry(const TakenEntry&) = delete;
  TakenEntry& operator=(const TakenEntry&) = delete;
  ~TakenEntry() { store_.put_back(std::move(taken_)); }

  T& operator*() const { return *record_; }
  T* operator->() const { return record_; }

private:
  /// The taken object as a T when its identity is T's by name only (two binaries),
  /// else a fault, the object back in the store.
  [[gnu::noinline, gnu::cold]] T* downcast_or_fault() {
    if (taken_.empty()) tarven_utils::fault("Data not found: " + quoted_type_name<T>());
    T* typed = taken_.view().template downcast<T>();
    if (typed == nullptr) {
      store_.put_back(std::move(taken_));
      tarven_utils::fault("downcast failed");
    }
    return typed;
  }

  AnySet<V>& store_;
  typename AnySet<V>::Taken taken_;
  T* record_ = nullptr;
};

}  // namespace tarvensim_core::anyset
