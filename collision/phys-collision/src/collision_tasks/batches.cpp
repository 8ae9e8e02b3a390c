#include "phys_collision/collision_tasks/batches.hpp"

#include <type_traits>
#include <variant>
#include <vector>

#include "phys_collision/collision_tasks/routing.hpp"
#include "tarven_utils/fault.hpp"

namespace phys_collision::collision_tasks::batches {
namespace {

using shapes::shape::Shape;

template <class T, class Variant>
struct IsAlternative;
template <class T, class... Alternatives>
struct IsAlternative<T, std::variant<Alternatives...>>
    : std::bool_constant<(std::is_same_v<T, Alternatives> || ...)> {};

/// The parameters of `shape` for an item side of type Side. Routing only sends a
/// shape to a side that holds its kind. Always inline: called out of line, it cost
/// a call for each side of every pair pushed.
template <class Side>
[[gnu::always_inline]] inline Side side_of(const Shape& shape) {
  if constexpr (std::is_same_v<Side, SdfPairShape>) {
    return std::visit(
        [](const auto& payload) -> SdfPairShape {
          if constexpr (IsAlternative<std::decay_t<decltype(payload)>, SdfPairShape>::value) {
            return payload;
          } else {
            tarven_utils::fault("internal error: entered unreachable code");
          }
        },
        shape.payload);
  } else if constexpr (IsAlternative<Side, decltype(Shape::payload)>::value) {
    if (const Side* payload = shape.get<Side>()) return *payload;
  }
  tarven_utils::fault("internal error: entered unreachable code");
}

/// Appends the item of `pair` in its batch's order: when `flipped` the shapes and
/// orientations are exchanged and the offset negated. Made in its place in the
/// batch, not built aside with default members first and copied in.
template <class Item>
void append_item(std::vector<Item>& batch, const ShapePairInput& pair, PairHandle handle, float margin,
                 bool flipped) {
  batch.emplace_back(side_of<decltype(Item::shape_a)>(flipped ? pair.shape_b : pair.shape_a),
                     side_of<decltype(Item::shape_b)>(flipped ? pair.shape_a : pair.shape_b),
                     flipped ? pair.orientation_b : pair.orientation_a,
                     flipped ? pair.orientation_a : pair.orientation_b,
                     flipped ? Eigen::Vector3f(-pair.offset_b) : pair.offset_b, handle, margin, flipped);
  if constexpr (std::is_same_v<decltype(Item::kept), HullPairKept>) batch.back().kept.hull_answers = pair.hull_answers;
}

}  // namespace

void Batches::push(std::uint64_t pair_id, const ShapePairInput& pair,
                   const shapes::container::ShapeContainer* container, float margin) {
  const Route where = route(pair.shape_a.kind(), pair.shape_b.kind());
  switch (where.kind) {
    case RouteKind::Drop:
      return;
    case RouteKind::PluginA:
    case RouteKind::PluginB: {
      const bool flipped = where.kind == RouteKind::PluginA;
      const Shape& plugin_shape = flipped ? pair.shape_a : pair.shape_b;
      const Shape& other_shape = flipped ? pair.shape_b : pair.shape_a;
      const auto& field = *plugin_shape.get<shapes::shape::HeightField>();
      const auto plugin = plugins.find(field.plugin_id);
      if (plugin == plugins.end()) tarven_utils::fault("plugin not found");
      collision_plugin::PairGenerateContext context{
          shape_batches, reduction, other_shape, field.shape_id, pair_id, margin, flipped};
      plugin->second->on_pair_generate(context, pair, container);
      return;
    }
    case RouteKind::Batch: {
      const PairHandle handle = reduction.create_reduction_pair(pair_id);
      shape_batches.visit(where.batch, [&](auto& batch, auto) { append_item(batch, pair, handle, margin, where.flipped); });
      return;
    }
  }
}

void Batches::clear() {
  shape_batches.clear();
  reduction.reset();
  for (auto& [id, plugin] : plugins) plugin->clear_pairs();
}

}  // namespace phys_collision::collision_tasks::batches
