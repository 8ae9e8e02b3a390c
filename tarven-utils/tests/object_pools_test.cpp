/*
 * Checks pools of reusable objects, one pool for each type, reached through a cell that allows a
 * single borrow at a time. Taking an object gives a Guard, and the end of the Guard puts the
 * object back, so scopes decide what is idle. The last object returned is the first taken again.
 * Clean-up happens on taking, not on returning, which lets some of the take variants hand out old
 * contents on purpose. MEM_POOL gives each thread its own cell, which faults once that thread is
 * being torn down.
 */
#include "tarven_utils/mem/object/object_pools.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/mem_pool.hpp"

namespace {

using tarven_utils::Fault;
using tarven_utils::mem::MEM_POOL;
using tarven_utils::mem::object::Guard;
using tarven_utils::mem::object::ObjectPools;
using tarven_utils::mem::object::ObjectPoolsCell;

/// A pooled type with its own reset: `label` survives a reset, `resets` counts them.
struct Scratch {
  int label = 0;
  int resets = 0;
  // Leaves label alone, so a label seen after a take tells which object came back.
  void reset() { ++resets; }
};

// Turns a fault into its message so it can be compared directly. Only Fault is caught; any other
// exception passes through and fails the test.
template <class F>
std::string fault_message(F&& f) {
  try {
    f();
  } catch (const Fault& fault) {
    return fault.message();
  }
  return "<no fault>";
}

TEST(ObjectPools, FirstTakeCreatesDefaultAndEntryComesWithTheReturn) {
  ObjectPoolsCell pools;
  {
    Guard<Scratch> s = ObjectPools::take<Scratch>(pools);
    EXPECT_EQ(s->label, 0);
    EXPECT_EQ(s->resets, 0);  // a new object is not reset
    // The type has no pool entry until an object is first returned, which reads as nullopt and not
    // as 0. The borrow is a temporary that ends with the statement, so it is over before the guard
    // returns its object.
    EXPECT_EQ(pools.borrow()->idle_count<Scratch>(), std::nullopt);
  }
  EXPECT_EQ(pools.borrow()->idle_count<Scratch>(), 1u);
}

TEST(ObjectPools, LastReturnedIsTakenFirstAndReset) {
  ObjectPoolsCell pools;
  {
    auto a = ObjectPools::take<Scratch>(pools);
    auto b = ObjectPools::take<Scratch>(pools);
    a->label = 1;
    b->label = 2;
    // Moving the guard into an optional allows it to be ended early, which fixes the order of
    // return: label 1 first, label 2 second. The next take must then give label 2.
    std::optional<Guard<Scratch>> held(std::move(a));
    held.reset();  // returns a, then b goes at the end of the scope
  }
  EXPECT_EQ(pools.borrow()->idle_count<Scratch>(), 2u);
  auto first = ObjectPools::take<Scratch>(pools);
  EXPECT_EQ(first->label, 2);
  EXPECT_EQ(first->resets, 1);
  auto second = ObjectPools::take<Scratch>(pools);
  EXPECT_EQ(second->label, 1);
  EXPECT_EQ(pools.borrow()->idle_count<Scratch>(), 0u);
}

/// Returns to the pools a vector of capacity 100 holding `size` sevens; its data.
const float* return_sevens(ObjectPoolsCell& pools, std::size_t size) {
  auto v = ObjectPools::take<std::vector<float>>(pools);
  // All 100 elements are written before the size is cut, so the capacity is at least 100 and
  // sevens once filled the part beyond the new size.
  v->assign(100, 7.0f);
  v->resize(size);
  // The guard ends here, but the pooled vector keeps its buffer. The pointer serves for comparing
  // addresses with a later take.
  return v->data();
}

TEST(ObjectPools, TakeSizedReusesCapacityAndZeroFills) {
  // (size the vector went back with, size taken): smaller, empty, the same, larger
  // within the capacity.
  struct Case {
    std::size_t returned, n;
  };
  // In the case {2, 60} the new elements 2 to 59 lie where sevens were written earlier, so growing
  // within the capacity must write zeros over them.
  for (const Case c : {Case{100, 3}, Case{100, 0}, Case{100, 100}, Case{2, 60}}) {
    ObjectPoolsCell pools;
    const float* storage = return_sevens(pools, c.returned);
    auto v = ObjectPools::take_sized<std::vector<float>>(pools, c.n);
    EXPECT_EQ(v->size(), c.n);
    EXPECT_TRUE(std::all_of(v->begin(), v->end(), [](float x) { return x == 0.0f; })) << c.returned << " " << c.n;
    EXPECT_GE(v->capacity(), 100u);
    // The same address shows that the buffer was reused and not allocated again.
    EXPECT_EQ(v->data(), storage);
  }
}

TEST(ObjectPools, TakeForOverwriteReusesCapacityAndKeepsOldValues) {
  // Shrinking keeps the first n old values; growing past the old size adds zeros.
  struct Case {
    std::size_t returned, n;
    std::vector<float> expected;
  };
  // For {4, 2} two sevens remain, and for {2, 4} the two sevens are followed by two zeros. A
  // caller has to write every element before reading it.
  for (const Case& c : {Case{4, 2, {7.0f, 7.0f}}, Case{2, 4, {7.0f, 7.0f, 0.0f, 0.0f}}, Case{0, 0, {}}}) {
    ObjectPoolsCell pools;
    const float* storage = return_sevens(pools, c.returned);
    auto v = ObjectPools::take_for_overwrite<std::vector<float>>(pools, c.n);
    EXPECT_EQ(*v, c.expected) << c.returned << " " << c.n;
    EXPECT_EQ(v->data(), storage);
  }
}

TEST(ObjectPools, TakeStorageNeverCutsTheSize) {
  // A vector holding n or more keeps all it holds (a later large take finds its
  // elements still there); a smaller one grows to n, adding zeros.
  struct Case {
    std::size_t returned, n;
    std::vector<float> expected;
  };
  // Unlike take_for_overwrite, {4, 2} gives back all four sevens: n is only a lower bound on the
  // size here.
  for (const Case& c : {Case{4, 2, {7.0f, 7.0f, 7.0f, 7.0f}}, Case{3, 3, {7.0f, 7.0f, 7.0f}},
                        Case{2, 4, {7.0f, 7.0f, 0.0f, 0.0f}}, Case{0, 0, {}}}) {
    ObjectPoolsCell pools;
    const float* storage = return_sevens(pools, c.returned);
    auto v = ObjectPools::take_storage<std::vector<float>>(pools, c.n);
    EXPECT_EQ(*v, c.expected) << c.returned << " " << c.n;
    EXPECT_EQ(v->data(), storage);
  }
  // With nothing pooled the vector is new and grows from empty, so its three elements are zeros.
  ObjectPoolsCell fresh;
  EXPECT_EQ(*ObjectPools::take_storage<std::vector<float>>(fresh, 3), std::vector<float>(3, 0.0f));
}

TEST(ObjectPools, TakeSizedGrowsAFreshVector) {
  ObjectPoolsCell pools;
  auto v = ObjectPools::take_sized<std::vector<double>>(pools, 5);
  EXPECT_EQ(*v, std::vector<double>(5, 0.0));
}

TEST(ObjectPools, ContainersResetToEmptyKeepingAllocations) {
  ObjectPoolsCell pools;
  std::size_t buckets = 0;
  {
    auto v = ObjectPools::take<std::vector<int>>(pools);
    v->assign(50, 1);
    auto set = ObjectPools::take<std::unordered_set<std::size_t>>(pools);
    for (std::size_t i = 0; i < 200; ++i) set->insert(i);
    // Noted while the set is full. The set taken later must be empty yet have this many buckets,
    // so refilling it to the same size needs no rehash.
    buckets = set->bucket_count();
  }
  auto v = ObjectPools::take<std::vector<int>>(pools);
  EXPECT_TRUE(v->empty());
  EXPECT_GE(v->capacity(), 50u);
  auto set = ObjectPools::take<std::unordered_set<std::size_t>>(pools);
  EXPECT_TRUE(set->empty());
  EXPECT_EQ(set->bucket_count(), buckets);
}

TEST(ObjectPools, ObjectsNeverCrossThreads) {
  {
    auto v = ObjectPools::take<std::vector<int>>(MEM_POOL());
    v->reserve(64);
  }
  // Both variables start with values the checks below reject, so a thread that failed to write
  // them cannot pass.
  std::size_t other_capacity = 1;
  std::optional<std::size_t> other_idle_before = 0;
  std::thread other([&] {
    other_idle_before = MEM_POOL().borrow()->idle_count<std::vector<int>>();
    auto v = ObjectPools::take<std::vector<int>>(MEM_POOL());
    other_capacity = v->capacity();
  });
  // Joining first makes the other thread's writes visible here and rules out a race on them.
  other.join();
  EXPECT_EQ(other_idle_before, std::nullopt);
  EXPECT_EQ(other_capacity, 0u);
  // Back on the first thread, the vector returned at the start is still there with its capacity of
  // 64.
  auto v = ObjectPools::take<std::vector<int>>(MEM_POOL());
  EXPECT_GE(v->capacity(), 64u);
}

TEST(ObjectPools, EmptyGuardAndSecondBorrowFault) {
  ObjectPoolsCell pools;
  auto a = ObjectPools::take<Scratch>(pools);
  // The move leaves the first guard empty. Access through it faults, while the object stays
  // reachable through the second.
  Guard<Scratch> b = std::move(a);
  EXPECT_EQ(fault_message([&] { (void)a->label; }), "obj is None");
  EXPECT_EQ(b->label, 0);

  // Held in a variable, so the next borrow overlaps it and faults. It is declared after the guards
  // and is therefore released before they end.
  auto borrow = pools.borrow();
  EXPECT_EQ(fault_message([&] { (void)pools.borrow(); }), "already borrowed");
}

TEST(ObjectPools, MoveAssignmentReturnsTheReplacedObject) {
  ObjectPoolsCell pools;
  auto a = ObjectPools::take<Scratch>(pools);
  auto b = ObjectPools::take<Scratch>(pools);
  a->label = 1;
  b->label = 2;
  // The object labelled 1 goes back to its pool at once, which makes one idle. The moved-from
  // guard has nothing left to return.
  a = std::move(b);
  EXPECT_EQ(a->label, 2);
  EXPECT_EQ(pools.borrow()->idle_count<Scratch>(), 1u);
}

// Written by the worker while it shuts down, and read only after the join.
std::string teardown_message;

/// Constructed before the thread's pools, so destroyed after them.
struct TeardownProbe {
  // The fault is caught inside the destructor, because an exception leaving a destructor would end
  // the program.
  ~TeardownProbe() { teardown_message = fault_message([] { MEM_POOL(); }); }
};

TEST(ObjectPools, ThreadPoolsFaultAfterTeardown) {
  std::thread worker([] {
    // Must come before the thread's first use of MEM_POOL: thread-local objects are destroyed in
    // the reverse order of their construction, and this probe has to outlive the pools.
    thread_local TeardownProbe probe;
    (void)&probe;
    auto v = ObjectPools::take<std::vector<int>>(MEM_POOL());
  });
  worker.join();
  EXPECT_EQ(teardown_message, "MEM_POOL used during or after its thread's teardown");
}

}  // namespace
