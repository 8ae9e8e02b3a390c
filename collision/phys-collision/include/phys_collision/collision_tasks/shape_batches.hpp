#pragma once

// The forty growable arrays of pair items, one per batch (see BatchKind).
//
// A pass fills a few of them: the batches reached for writing since the last
// `clear` are marked, so that clearing and looking for filled batches pass over
// the others without touching them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "phys_collision/collision_tasks/batch_kind.hpp"
#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/shapes/shape.hpp"
#include "phys_collision/shapes/triangle.hpp"

namespace phys_collision::collision_tasks::batches {

namespace batch_items {
using shapes::shape::Capsule;
using shapes::shape::ConvexHull;
using shapes::shape::Cuboid;
using shapes::shape::Cylinder;
using shapes::shape::Ellipsoid;
using shapes::shape::InfinitePlane;
using shapes::shape::Sphere;
using shapes::triangle::Triangle;

/// The item type of every batch, in BatchKind order.
using BatchItems = std::tuple<
    PairItem<Sphere, Sphere>, PairItem<Sphere, Cuboid>, PairItem<Sphere, Capsule>, PairItem<Sphere, InfinitePlane>,
    PairItem<Sphere, Cylinder>, PairItem<Capsule, Cuboid>, PairItem<Capsule, Cylinder>, PairItem<Cuboid, Cylinder>,
    PairItem<Capsule, InfinitePlane>, PairItem<Cuboid, InfinitePlane>, PairItem<Cylinder, InfinitePlane>,
    PairItem<ConvexHull, InfinitePlane>, PairItem<Cylinder, ConvexHull>, PairItem<Cuboid, Cuboid>,
    PairItem<Capsule, Capsule>, PairItem<Cylinder, Cylinder>, PairItem<ConvexHull, ConvexHull>,
    PairItem<Capsule, ConvexHull>, PairItem<Sphere, ConvexHull>, PairItem<Cuboid, ConvexHull>,
    // mesh triangles
    PairItem<Sphere, Triangle>, PairItem<Capsule, Triangle>, PairItem<Cuboid, Triangle>, PairItem<Triangle, Cylinder>,
    PairItem<Triangle, ConvexHull>,
    // height-field triangles
    PairItem<Sphere, Triangle>, PairItem<Capsule, Triangle>, PairItem<Cuboid, Triangle>, PairItem<Triangle, Cylinder>,
    PairItem<Triangle, ConvexHull>,
    // ellipsoids
    PairItem<Sphere, Ellipsoid>, PairItem<Ellipsoid, Ellipsoid>, PairItem<Ellipsoid, Capsule>,
    PairItem<Ellipsoid, Cuboid>, PairItem<Ellipsoid, Cylinder>, PairItem<Ellipsoid, ConvexHull>,
    PairItem<Ellipsoid, InfinitePlane>, PairItem<Ellipsoid, Triangle>, PairItem<Ellipsoid, Triangle>,
    SdfPairItem>;
}  // namespace batch_items

static_assert(std::tuple_size_v<batch_items::BatchItems> == BATCH_COUNT);
static_assert(BATCH_COUNT <= 64, "one bit per batch");

template <BatchKind K>
using BatchItem = std::tuple_element_t<index(K), batch_items::BatchItems>;

class ShapeBatches {
public:
  /// Every batch empty with room for 4 items.
  ShapeBatches();

  /// Batch K for writing; a reference kept across a `clear` must not be written.
  template <BatchKind K>
  std::vector<BatchItem<K>>& batch() {
    written_ |= bit(index(K));
    return std::get<index(K)>(batches_);
  }
  template <BatchKind K>
  const std::vector<BatchItem<K>>& batch() const {
    return std::get<index(K)>(batches_);
  }
  /// Bit i set for each batch i reached for writing since the last `clear`; the
  /// batches of the clear bits are empty.
  std::uint64_t written() const { return written_; }

  /// Calls `f(batch<K>(), std::integral_constant<BatchKind, K>{})` for the batch K = `kind`.
  template <class F>
  void visit(BatchKind kind, F&& f) {
    written_ |= bit(index(kind));
    visit_impl(*this, kind, f, std::make_index_sequence<BATCH_COUNT>{});
  }
  template <class F>
  void visit(BatchKind kind, F&& f) const {
    visit_impl(*this, kind, f, std::make_index_sequence<BATCH_COUNT>{});
  }

  std::size_t len(BatchKind kind) const;
  /// Number of items over all batches.
  std::size_t total_len() const;

  /// Empties every batch; capacities stay.
  void clear();

private:
  static constexpr std::uint64_t bit(std::size_t batch) { return std::uint64_t{1} << batch; }
  template <std::size_t I>
  static void clear_batch(ShapeBatches& self) {
    std::get<I>(self.batches_).clear();
  }

  /// One jump through a table of the batches' calls: a pass's pairs come in a few
  /// kinds far down the list, which a test of the kind against each batch in turn
  /// reached only after dozens of compares.
  template <class Self, class F, std::size_t... I>
  static void visit_impl(Self& self, BatchKind kind, F& f, std::index_sequence<I...>) {
    using Call = void (*)(Self&, F&);
    static constexpr std::array<Call, sizeof...(I)> calls{[](Self& batches, F& g) {
      g(std::get<I>(batches.batches_), std::integral_constant<BatchKind, static_cast<BatchKind>(I)>{});
    }...};
    if (const std::size_t i = index(kind); i < calls.size()) calls[i](self, f);
  }

  template <class Items>
  struct VectorsOf;
  template <class... Items>
  struct VectorsOf<std::tuple<Items...>> {
    using type = std::tuple<std::vector<Items>...>;
  };

  VectorsOf<batch_items::BatchItems>::type batches_;
  /// Bit i set: batch i was reached for writing since the last `clear` (a clear
  /// bit means an empty batch).
  std::uint64_t written_ = 0;
};

}  // namespace phys_collision::collision_tasks::batches
