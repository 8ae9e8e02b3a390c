#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>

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
    if (!items.empty()) traits::SdfPairTask<Item>::execute_batch(items, reduction, callback, container, settings);
  } else if (!items.empty()) {
    tarven_utils::fault(fmt::format("no pair tester for {} pairs", name(BatchKind::Sdf)));
  }
}

/// Runs the task of batch K = Task::kind over its items, if it has any.
template <class Task>
void execute_task(const ShapeBatches& batches, reduction::BatchesReductionContext& reduction,
                  phys_collision::traits::CollisionCallBack& callback,
                  const shapes::container::ShapeContainer* container) {
  const auto& items = batches.batch<Task::kind>();
  if (!items.empty()) traits::CollisionTask<Task>::execute_batch(std::span(items), reduction, callback, container);
}

using ExecuteTask = void (*)(const ShapeBatches&, reduction::BatchesReductionContext&,
                             phys_collision::traits::CollisionCallBack&, const shapes::container::ShapeContainer*);

/// The table's tasks by batch index.
constexpr auto kTasks = []<class... Task>(std::tuple<Task...>) {
  static_assert([] {
    std::size_t i = 0;
    return ((index(Task::kind) == i++) && ...);
  }(), "the task table lists the batches in batch order");
  return std::array<ExecuteTask, sizeof...(Task)>{&execute_task<Task>...};
}(task_table::Tasks{});

}  // namespace

void Batches::execute(const shapes::container::ShapeContainer* container,
                      phys_collision::traits::CollisionCallBack& callback) {
  // Most batches are empty in a pass: only those written since the last clear are
  // visited, in batch order, so that the code of the other tasks (39 functions far
  // apart) is not reached at all.
  constexpr std::uint64_t task_bits = (std::uint64_t{1} << kTasks.size()) - 1;
  for (std::uint64_t left = shape_batches.written() & task_bits; left != 0; left &= left - 1) {
    kTasks[std::countr_zero(left)](shape_batches, reduction, callback, container);
  }
  execute_sdf_batch(std::span<const SdfPairItem>(std::as_const(shape_batches).batch<BatchKind::Sdf>()), reduction,
                    callback, container, sdf_settings);
  for (auto& [id, plugin] : plugins) plugin->solve_collision(container, reduction, callback);
}

}  // namespace phys_collision::collision_tasks::batches
