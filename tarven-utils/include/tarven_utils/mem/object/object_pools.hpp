#pragma once

// Per-type pools of idle scratch objects.
//
// A taker gets an object wrapped in a `Guard`; dropping the guard pushes the object
// back, allocations intact, onto its type's idle stack. The next take of that type
// pops the object returned last and resets it, so in steady state neither a take
// nor a return allocates. Each object lives in its own box from its first take on,
// and the idle boxes of a type are chained through the boxes themselves: a take or
// a return moves one pointer, whatever the object's size, and never meets a full
// stack; the paths that make a box, grow the slots or raise a fault are kept out of
// line. The pools are borrowed only for the pop or the push, never while the
// caller's code runs: guards may be held, nested and dropped in any order.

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
  ObjectPools() = default;
  ObjectPools(const ObjectPools&) = delete;
  ObjectPools& operator=(const ObjectPools&) = delete;
  ~ObjectPools() {
    for (std::size_t i = 0; i < slot_count_; ++i) {
      if (slots_[i].drop != nullptr) slots_[i].drop(slots_[i].head);
    }
  }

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

  /// What chains an idle box to the one returned before it.
  struct IdleLink {
    IdleLink* next = nullptr;
  };
  /// A pooled object in its box: taken and returned by moving the box's pointer.
  template <class T>
  struct Box final : IdleLink {
    T value{};
  };
  /// One type's idle boxes, the last returned at `head`, and how to destroy the
  /// chain (set by the first return).
  struct Slot {
    IdleLink* head = nullptr;
    void (*drop)(IdleLink*) = nullptr;
  };

  /// The box returned last, now owned by the caller; null when none of T is idle.
  template <class T>
  Box<T>* pop() {
    // A type without an index yet is beyond every slot count: none of it is idle.
    const std::size_t index = type_index_<T>.load(std::memory_order_relaxed);
    if (index >= slot_count_) return nullptr;
    IdleLink* head = slots_[index].head;
    if (head == nullptr) return nullptr;
    slots_[index].head = head->next;
    return static_cast<Box<T>*>(head);
  }
  /// Takes ownership of `box` (destroyed if the slots cannot grow).
  template <class T>
  void push(Box<T>* box) {
    const std::size_t index = type_index_<T>.load(std::memory_order_relaxed);
    if (index >= slot_count_) [[unlikely]] return push_growing<T>(box);
    Slot& slot = slots_[index];
    box->next = slot.head;
    slot.head = box;
    slot.drop = &drop_chain<T>;
  }
  /// `push` for a type beyond the slots (or without an index yet), out of the path
  /// of a warm return, which stays short.
  template <class T>
  [[gnu::noinline]] void push_growing(Box<T>* box);
  template <class T>
  static void drop_chain(IdleLink* head) {
    while (head != nullptr) delete static_cast<Box<T>*>(std::exchange(head, head->next));
  }
  /// A new box of T's default value, out of line: a warm take never makes one.
  template <class T>
  [[gnu::noinline]] static Box<T>* fresh_box() {
    return new Box<T>{};
  }
  /// `take_storage`'s object when none was idle (`idle` null) or the idle one holds
  /// fewer than n elements.
  template <class V>
  [[gnu::noinline]] static Guard<V> grown_storage(ObjectPoolsCell& pools, Box<V>* idle, std::size_t n);

  /// A type's index into the slots: dense over the pooled types of the process,
  /// given on the type's first return, so that a take or a return finds its chain
  /// with one load instead of a hash probe. Until then it is `kNoIndex`, beyond any
  /// slot count, so that a take needs no test of its own for it; and it is constant-
  /// initialised, so that reading it needs no guard.
  static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
  static inline std::atomic<std::size_t> types_indexed_{0};
  template <class T>
  static inline std::atomic<std::size_t> type_index_{kNoIndex};
  /// `index`'s value, given it the next free index first if it has none (a race
  /// between two threads' first returns keeps one of the two).
  [[gnu::noinline]] static std::size_t assigned_index(std::atomic<std::size_t>& index) {
    std::size_t seen = index.load(std::memory_order_relaxed);
    if (seen != kNoIndex) return seen;
    const std::size_t fresh = types_indexed_.fetch_add(1, std::memory_order_relaxed);
    return index.compare_exchange_strong(seen, fresh, std::memory_order_relaxed) ? fresh : seen;
  }

  /// Each type's chain at its index; the count is held apart from the array so that
  /// the bound check is one compare.
  std::unique_ptr<Slot[]> slots_;
  std::size_t slot_count_ = 0;
};

/// Handle of one taken object: use it as the object itself. Move-only; it returns
/// the object to the pools it came from when destroyed, so it must stay on the
/// thread that took it and must not outlive those pools. Access through a guard
/// without an object (one moved from) faults with "obj is None".
template <class T>
class Guard {
public:
  Guard(Guard&& other) noexcept : box_(std::exchange(other.box_, nullptr)), pools_(other.pools_) {}

  Guard& operator=(Guard&& other) {
    if (this != &other) {
      release();
      box_ = std::exchange(other.box_, nullptr);
      pools_ = other.pools_;
    }
    return *this;
  }

  ~Guard() { release(); }

  T& get() {
    if (!box_) [[unlikely]] fault_no_object();
    return box_->value;
  }
  const T& get() const {
    if (!box_) [[unlikely]] fault_no_object();
    return box_->value;
  }
  T& operator*() { return get(); }
  const T& operator*() const { return get(); }
  T* operator->() { return &get(); }
  const T* operator->() const { return &get(); }

private:
  friend class ObjectPools;
  using Box = ObjectPools::Box<T>;
  [[noreturn, gnu::cold, gnu::noinline]] static void fault_no_object() { fault("obj is None"); }

  Guard(Box* box, ObjectPoolsCell& pools) : box_(box), pools_(&pools) {}

  /// Pushes the object back unchanged; it is reset at its next take.
  void release() {
    if (!box_) return;
    pools_->borrow()->push(std::exchange(box_, nullptr));
  }

  // Owned; null once the object has gone back or moved to another guard.
  Box* box_;
  ObjectPoolsCell* pools_;
};

template <Poolable T>
Guard<T> ObjectPools::take(ObjectPoolsCell& pools) {
  Box<T>* idle = pools.borrow()->template pop<T>();
  if (!idle) return Guard<T>(fresh_box<T>(), pools);
  Guard<T> taken(idle, pools);
  ResetTraits<T>::reset(idle->value);
  return taken;
}

template <PooledVector V>
Guard<V> ObjectPools::take_sized(ObjectPoolsCell& pools, std::size_t n) {
  Guard<V> taken(pools.borrow()->template pop<V>(), pools);
  if (!taken.box_) taken.box_ = fresh_box<V>();
  V* v = &taken.box_->value;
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
  if (!taken.box_) taken.box_ = fresh_box<V>();
  taken.box_->value.resize(n);
  return taken;
}

template <PooledVector V>
Guard<V> ObjectPools::take_storage(ObjectPoolsCell& pools, std::size_t n) {
  Box<V>* idle = pools.borrow()->template pop<V>();
  if (!idle || idle->value.size() < n) [[unlikely]] return grown_storage(pools, idle, n);
  return Guard<V>(idle, pools);
}

template <class V>
Guard<V> ObjectPools::grown_storage(ObjectPoolsCell& pools, Box<V>* idle, std::size_t n) {
  Guard<V> taken(idle != nullptr ? idle : fresh_box<V>(), pools);
  if (taken.box_->value.size() < n) taken.box_->value.resize(n);
  return taken;
}

template <class T>
std::optional<std::size_t> ObjectPools::idle_count() const {
  const std::size_t index = type_index_<T>.load(std::memory_order_relaxed);
  if (index >= slot_count_ || slots_[index].drop == nullptr) return std::nullopt;
  std::size_t count = 0;
  for (const IdleLink* box = slots_[index].head; box != nullptr; box = box->next) ++count;
  return count;
}

template <class T>
void ObjectPools::push_growing(Box<T>* box) {
  try {
    const std::size_t index = assigned_index(type_index_<T>);
    if (index >= slot_count_) {
      // Doubled, and past every index given so far (each above `index`): a thread's
      // slots grow a few times in its life.
      const std::size_t count = std::max(types_indexed_.load(std::memory_order_relaxed), 2 * slot_count_);
      auto grown = std::make_unique<Slot[]>(count);
      std::copy_n(slots_.get(), slot_count_, grown.get());
      slots_ = std::move(grown);
      slot_count_ = count;
    }
  } catch (...) {
    delete box;
    throw;
  }
  push(box);
}

}  // namespace tarven_utils::mem::object
