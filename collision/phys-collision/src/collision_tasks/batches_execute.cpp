#include <span>
#include <tuple>

#include <fmt/format.h>

#include "collision_tasks/task_table.hpp"
#include "phys_collision/collision_tasks/batches.hpp"

namespace phys_collision::collision_tasks::batches {
namespace {

/// The SDF pair task when its tester is there; a batch it would have to handle
/// otherwise faults rather than go unreported.
template <class Item>
void execute_sdf_batch(std::span<const Item> items, reduction::BatchesReductionContext& reduction,
                       phys_collision::traits::CollisionCallBack& callback,
                       const shapes::container::ShapeContainer* container, const SdfPairSettings& settings) {
  if constexpr (traits::HasSdfPairTask<Item>) {
    traits::SdfPairTask<Item>::execute_batch(items, reduction, callback, container, settings);
  } else if (!items.empty()) {
    tarven_utils::fault(fmt::format("no pair tester for {} pairs", name(BatchKind::Sdf)));
  }
}

}  // namespace

void Batches::execute(const shapes::container::ShapeContainer* container,
                      phys_collision::traits::CollisionCallBack& callback) {
  // Most batches are empty in a pass: they are passed over here, so that the code
  // of their tasks (39 functions far apart) is not reached at all.
  std::apply(
      [&]<class... Task>(Task...) {
        ((shape_batches.batch<Task::kind>().empty()
              ? void()
              : traits::CollisionTask<Task>::execute_batch(std::span(shape_batches.batch<Task::kind>()), reduction,
                                                           callback, container)),
         ...);
      },
      task_table::Tasks{});
  execute_sdf_batch(std::span<const SdfPairItem>(shape_batches.batch<BatchKind::Sdf>()), reduction, callback,
                    container, sdf_settings);
  for (auto& [id, plugin] : plugins) plugin->solve_collision(container, reduction, callback);
}

}  // namespace phys_collision::collision_tasks::batches
