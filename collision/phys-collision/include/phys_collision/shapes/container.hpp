#pragma once

// Shape sets and the container that holds all of a model's sets.
//
// A ShapeSet<T> is a generational slab of elements T (ConvexHull, SdfShape,
// HeightField); an element is named by its shape id (slot index in the low 32 bits,
// slot generation in the high 32 bits). The ShapeContainer maps a set key to the one
// boxed set stored under it, always of that key's element type:
//   0x621fad2a convex hulls, 0x5df50001 SDF shapes, 0xa92af226 height fields.
// The container is filled once when a model is compiled and read-only afterwards.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include <Eigen/Core>

#include "phys_collision/raycast/ray.hpp"
#include "phys_collision/shapes/point_containment.hpp"
#include "phys_collision/shapes/shape_id.hpp"
#include "phys_geom/aabb3.hpp"
#include "tarven_utils/any.hpp"
#include "tarven_utils/fault.hpp"
#include "vslab/slab.hpp"

namespace phys_collision::shapes::container {

inline constexpr std::uint64_t CONVEX_HULL_SET_KEY = 0x621fad2a;
inline constexpr std::uint64_t SDF_SET_KEY = 0x5df50001;
inline constexpr std::uint64_t HEIGHT_FIELD_SET_KEY = 0xa92af226;

/// The queries every shape set answers for one of its elements. An id that names no
/// live element is a broken invariant ("invalid shape id"). Queries a kind does not
/// support answer nullopt.
class ShapeSetTrait : public tarven_utils::any::AsAny {
public:
  virtual std::unique_ptr<ShapeSetTrait> clone_box() const = 0;
  /// The element's box in its local frame.
  virtual phys_geom::aabb3::Aabb3 compute_aabb(ShapeId id) const = 0;
  virtual std::pair<float, float> max_radius_and_max_angular_expansion(ShapeId id) const = 0;
  /// Ray in the element's frame; a hit farther than `max_distance` is no hit.
  virtual std::optional<raycast::RayHit> raycast(ShapeId id, const raycast::Ray& ray, bool discard_inside,
                                                 float max_distance) const = 0;
  virtual std::optional<PointContainment> contains_point_with_threshold(ShapeId id, const Eigen::Vector3f& point,
                                                                      float threshold) const = 0;
  /// Negative inside.
  virtual std::optional<float> signed_distance_to_point(ShapeId id, const Eigen::Vector3f& point) const = 0;
  virtual float compute_volume(ShapeId id) const = 0;
};

/// What an element type provides to its set: its key and the per-element queries.
template <class T>
concept ShapeSetElement = std::copy_constructible<T> && requires(const T& element, const raycast::Ray& ray,
                                                                 const Eigen::Vector3f& point, float value) {
  { T::SET_KEY } -> std::convertible_to<std::uint64_t>;
  { element.compute_aabb() } -> std::same_as<phys_geom::aabb3::Aabb3>;
  { element.max_radius_and_max_angular_expansion() } -> std::same_as<std::pair<float, float>>;
  { element.raycast(ray, true, value) } -> std::same_as<std::optional<raycast::RayHit>>;
  { element.contains_point_with_threshold(point, value) } -> std::convertible_to<std::optional<PointContainment>>;
  { element.signed_distance_to_point(point) } -> std::convertible_to<std::optional<float>>;
  { element.compute_volume() } -> std::same_as<float>;
};

template <ShapeSetElement T>
class ShapeSet final : public ShapeSetTrait {
public:
  /// Stores `element` and returns its new id (the slab's insert).
  ShapeId insert(T element) { return slab_.insert(std::move(element)); }

  /// The element of `id` when the index is in range, the slot is occupied and its
  /// generation equals the id's high 32 bits; else null.
  const T* get(ShapeId id) const { return slab_.get(id); }
  T* get_mut(ShapeId id) { return slab_.get_mut(id); }

  std::size_t len() const { return slab_.len(); }

  std::unique_ptr<ShapeSetTrait> clone_box() const override { return std::make_unique<ShapeSet>(*this); }
  tarven_utils::any::AnyRef as_any() const override { return tarven_utils::any::AnyRef::of(*this); }
  tarven_utils::any::AnyMut as_any_mut() override { return tarven_utils::any::AnyMut::of(*this); }

  phys_geom::aabb3::Aabb3 compute_aabb(ShapeId id) const override { return element(id).compute_aabb(); }
  std::pair<float, float> max_radius_and_max_angular_expansion(ShapeId id) const override {
    return element(id).max_radius_and_max_angular_expansion();
  }
  std::optional<raycast::RayHit> raycast(ShapeId id, const raycast::Ray& ray, bool discard_inside,
                                         float max_distance) const override {
    return element(id).raycast(ray, discard_inside, max_distance);
  }
  std::optional<PointContainment> contains_point_with_threshold(ShapeId id, const Eigen::Vector3f& point,
                                                               float threshold) const override {
    return element(id).contains_point_with_threshold(point, threshold);
  }
  std::optional<float> signed_distance_to_point(ShapeId id, const Eigen::Vector3f& point) const override {
    return element(id).signed_distance_to_point(point);
  }
  float compute_volume(ShapeId id) const override { return element(id).compute_volume(); }

private:
  const T& element(ShapeId id) const {
    const T* found = get(id);
    if (found == nullptr) tarven_utils::fault("invalid shape id");
    return *found;
  }

  vslab::Slab<ShapeId, T> slab_;
};

/// All shape sets of a model, one per key. Copies are deep.
class ShapeContainer {
public:
  ShapeContainer() = default;
  ShapeContainer(const ShapeContainer& other);
  ShapeContainer& operator=(const ShapeContainer& other);
  ShapeContainer(ShapeContainer&&) noexcept = default;
  ShapeContainer& operator=(ShapeContainer&&) noexcept = default;

  /// The set stored under `key`, or null.
  const ShapeSetTrait* get(std::uint64_t key) const;
  bool contains(std::uint64_t key) const { return sets_.contains(key); }
  std::size_t len() const { return sets_.size(); }

  /// Stores `set` under `key`, replacing any set there.
  void insert_set(std::uint64_t key, std::unique_ptr<ShapeSetTrait> set);

  /// The set of T under T's key, created empty on first use.
  template <ShapeSetElement T>
  ShapeSet<T>& set_mut() {
    auto& slot = sets_[T::SET_KEY];
    if (!slot) slot = std::make_unique<ShapeSet<T>>();
    return downcast_mut<T>(*slot);
  }

  /// The set of T stored under `key`, or null when there is none. A set of another
  /// element type under the key is a broken invariant.
  template <ShapeSetElement T>
  const ShapeSet<T>* find_set(std::uint64_t key = T::SET_KEY) const {
    const ShapeSetTrait* set = get(key);
    if (set == nullptr) return nullptr;
    const auto* typed = set->as_any().template downcast<ShapeSet<T>>();
    if (typed == nullptr) tarven_utils::fault("shape set type mismatch");
    return typed;
  }

private:
  template <ShapeSetElement T>
  static ShapeSet<T>& downcast_mut(ShapeSetTrait& set) {
    auto* typed = set.as_any_mut().template downcast<ShapeSet<T>>();
    if (typed == nullptr) tarven_utils::fault("shape set type mismatch");
    return *typed;
  }

  std::unordered_map<std::uint64_t, std::unique_ptr<ShapeSetTrait>> sets_;
};

}  // namespace phys_collision::shapes::container
