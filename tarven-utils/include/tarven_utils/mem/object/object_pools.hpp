#pragma once

// Per-type pools of idle scratch objects.
//
// A taker gets an object wrapped in a `Guard`; dropping the guard pushes the object
// back, allocations intact, onto its type's idle stack. The next take of that type
// pops the object returned last and resets it, so in steady state neither a take
// nor a return allocates. Each object lives in its own box from its first take on:
// a take or a return moves one pointer, whatever the object's size, and the paths
// that make or grow a stack or raise a fault are kept out of line. The pools are
// borrowed only for the pop or the push, never while the caller's code runs:
// guards may be held, nested and dropped in any order.

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/exclusive_cell.hpp"
#include "tarven_utils/mem/object/reset.hpp"

namespace tarven_utils::mem::object {

/// A type the pools can hold: it has a default value and can be reset for reuse.
template <class T>
concept Poolable = std::default_initializable<T> && std::move_constructible<T> && Reset<T>;

template <class V>
struct IsStdVector : std::false_type {};
template <class E, class A>
struct IsStdVector<std::vector<E, A>> : std::true_type {};

/// A vector type, the kind `take_sized` hands out.
template <class V>
concept PooledVector = IsStdVector<V>::value && Poolable<V>;

class ObjectPools;
template <class T>
class Guard;

/// The pools as they are shared: one `ObjectPools` behind an exclusive-borrow check.
using ObjectPoolsCell = ExclusiveCell<ObjectPools>;

class ObjectPools {
public:
  /// The idle object of type T returned last, reset; or T's default value when
  /// none is idle.
  template <Poolable T>
  static Guard<T> take(ObjectPoolsCell& pools);

  /// A vector of exactly n value-initialised elements. An idle vector is reused
  /// with its capacity (grown only when below n); its old contents are discarded.
  template <PooledVector V>
  static Guard<V> take_sized(ObjectPoolsCell& pools, std::size_t n);

  /// A vector of exactly n elements for a caller that writes every element before
  /// it reads any: an idle vector is reused with its capacity and the elements it
  /// still holds keep their old values (those past its old size are
  /// value-initialised). Skips the zero fill of `take_sized`.
  template <PooledVector V>
  static Guard<V> take_for_overwrite(ObjectPoolsCell& pools, std::size_t n);

  /// Storage of at least n elements for a caller that uses the first n through
  /// `data()` and writes each before it reads it. Unlike `take_for_overwrite` it
  /// never cuts the size: a vector that moves from a large use to a small one and
  /// back keeps its elements (the elements it holds keep their old values, those
  /// past its old size are value-initialised), instead of growing, and so
  /// value-initialising, them again on the large use.
  template <PooledVector V>
  static Guard<V> take_storage(ObjectPoolsCell& pools, std::size_t n);

  /// The number of idle objects of type T, or none while T has no entry (an entry
  /// is made when the first object of T is returned).
  template <class T>
  std::optional<std::size_t> idle_count() const;

private:
  template <class T>
  friend class Guard;

  /// Type-erased idle stack; the virtual destructor destroys the objects.
  struct IdleList {
    virtual ~IdleList() = default;
  };
  /// The idle objects of T, each owned by the list: plain pointers, so that a
  /// take or a return moves one word and nulls nothing.
  template <class T>
  struct TypedIdleList final : IdleList {
    TypedIdleList() = default;
    TypedIdleList(const TypedIdleList&) = delete;
    TypedIdleList& operator=(const TypedIdleList&) = delete;
    ~TypedIdleList() override {
      for (T* obj : objects) delete obj;
    }
    std::vector<T*> objects;
  };

  /// The box returned last, now owned by the caller; null when none of T is idle.
  template <class T>
  T* pop();
  /// Takes ownership of `obj` (destroyed if its stack cannot grow).
  template <class T>
  void push(T* obj);
  /// `push` onto a stack that must first be made or grown, out of the path of a
  /// warm return so that it stays a few instructions.
  template <class T>
  [[gnu::noinline]] void push_growing(T* obj, std::size_t index);

  /// A type's index into `lists_`: dense over the pooled types of the process,
  /// given on the type's first use, so that a take or a return finds its stack
  /// with one load instead of a hash probe.
  static inline std::atomic<std::size_t> types_indexed_{0};
  template <class T>
  static std::size_t index_of() {
    static const std::size_t index = types_indexed_.fetch_add(1, std::memory_order_relaxed);
    return index;
  }

  /// Each type's idle stack at its index; null until its first return.
  std::vector<std::unique_ptr<IdleList>> lists_;
};

/// Handle of one taken object: use it as the object itself. Move-only; it returns
/// the object to the pools it came from when destroyed, so it must stay on the
/// thread that took it and must not outlive those pools. Access through a guard
/// without an object (one moved from) faults with "obj is None".
template <class T>
class Guard {
public:
  Guard(Guard&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)), pools_(other.pools_) {}

  Guard& operator=(Guard&& other) {
    if (this != &other) {
      release();
      obj_ = std::exchange(other.obj_, nullptr);
      pools_ = other.pools_;
    }
    return *this;
  }

  ~Guard() { release(); }

  T& get() {
    if (!obj_) [[unlikely]] fault_no_object();
    return *obj_;
  }
  const T& get() const {
    if (!obj_) [[unlikely]] fault_no_object();
    return *obj_;
  }
  T& operator*() { return get(); }
  const T& operator*() const { return get(); }
  T* operator->() { return &get(); }
  const T* operator->() const { return &get(); }

private:
  friend class ObjectPools;
  [[noreturn, gnu::cold, gnu::noinline]] static void fault_no_object() { fault("obj is None"); }

  Guard(T* obj, ObjectPoolsCell& pools) : obj_(obj), pools_(&pools) {}

  /// Pushes the object back unchanged; it is reset at its next take.
  void release() {
    if (!obj_) return;
    pools_->borrow()->push(std::exchange(obj_, nullptr));
  }

  // Owned; null once the object has gone back or moved to another guard.
  T* obj_;
  ObjectPoolsCell* pools_;
};

template <Poolable T>
Guard<T> ObjectPools::take(ObjectPoolsCell& pools) {
  T* idle = pools.borrow()->template pop<T>();
  if (!idle) return Guard<T>(new T{}, pools);
  Guard<T> taken(idle, pools);
  ResetTraits<T>::reset(*idle);
  return taken;
}

template <PooledVector V>
Guard<V> ObjectPools::take_sized(ObjectPoolsCell& pools, std::size_t n) {
  Guard<V> taken(pools.borrow()->template pop<V>(), pools);
  if (!taken.obj_) taken.obj_ = new V{};
  V* v = taken.obj_;
  using E = typename V::value_type;
  if constexpr (std::is_arithmetic_v<E>) {
    // Zeroing the elements kept in place and growing only past them: a take of
    // the size the vector had when it went back (the common case, a caller taking
    // the same size every step) is one fill, without the out-of-line append that
    // clearing and growing again goes through.
    const std::size_t kept = std::min(v->size(), n);
    v->resize(n);
    std::fill_n(v->data(), kept, E{});
  } else {
    v->clear();
    v->resize(n);
  }
  return taken;
}

template <PooledVector V>
Guard<V> ObjectPools::take_for_overwrite(ObjectPoolsCell& pools, std::size_t n) {
  Guard<V> taken(pools.borrow()->template pop<V>(), pools);
  if (!taken.obj_) taken.obj_ = new V{};
  taken.obj_->resize(n);
  return taken;
}

template <PooledVector V>
Guard<V> ObjectPools::take_storage(ObjectPoolsCell& pools, std::size_t n) {
  Guard<V> taken(pools.borrow()->template pop<V>(), pools);
  if (!taken.obj_) taken.obj_ = new V{};
  if (taken.obj_->size() < n) taken.obj_->resize(n);
  return taken;
}

template <class T>
std::optional<std::size_t> ObjectPools::idle_count() const {
  const std::size_t index = index_of<T>();
  if (index >= lists_.size() || !lists_[index]) return std::nullopt;
  return static_cast<const TypedIdleList<T>&>(*lists_[index]).objects.size();
}

template <class T>
T* ObjectPools::pop() {
  const std::size_t index = index_of<T>();
  if (index >= lists_.size() || !lists_[index]) return nullptr;
  auto& objects = static_cast<TypedIdleList<T>&>(*lists_[index]).objects;
  if (objects.empty()) return nullptr;
  T* obj = objects.back();
  objects.pop_back();
  return obj;
}

template <class T>
void ObjectPools::push(T* obj) {
  const std::size_t index = index_of<T>();
  IdleList* list = index < lists_.size() ? lists_[index].get() : nullptr;
  if (list == nullptr) [[unlikely]] return push_growing<T>(obj, index);
  auto& objects = static_cast<TypedIdleList<T>*>(list)->objects;
  if (objects.size() == objects.capacity()) [[unlikely]] return push_growing<T>(obj, index);
  objects.push_back(obj);
}

template <class T>
void ObjectPools::push_growing(T* obj, std::size_t index) {
  try {
    if (index >= lists_.size()) lists_.resize(index + 1);
    auto& list = lists_[index];
    if (!list) list = std::make_unique<TypedIdleList<T>>();
    static_cast<TypedIdleList<T>&>(*list).objects.push_back(obj);
  } catch (...) {
    delete obj;
    throw;
  }
}

}  // namespace tarven_utils::mem::object
