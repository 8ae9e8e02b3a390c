#include "tarvensim_core/algorithm/impulse_method/parallel/parallel_task.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "algorithm/impulse_method/parallel/island_backend.hpp"
#include "algorithm/impulse_method/parallel/island_view.hpp"
#include "tarven_utils/cycle_clock.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/algorithm/impulse_method/parallel/gathered_block_inverses.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/handed_on_long_block.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dense/solve_dense.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/solve_primal_newton.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/sparse/solve_sparse.hpp"

namespace tarvensim_core::algorithm::impulse_method {

namespace {

/// Pieces cheaper than this are not split further.
constexpr double kMinSplitCost = 5000.0;
/// Under `Auto`, Newton islands with more rows than this go sparse.
constexpr std::uint64_t kMaxDenseNewtonRows = 192;

/// The island solved by the primal Newton solver: its dense path for `Auto` up to
/// kMaxDenseNewtonRows rows and for `Dense`, its sparse path otherwise.
IslandSolveResult solve_newton(solver::common::ImpulseDynamicSystem& island, SolverBackend backend,
                               std::uint64_t rows, const solver::common::HandedOnLongBlock* handed_on) {
  const bool sparse =
      backend == SolverBackend::Sparse || (backend == SolverBackend::Auto && rows > kMaxDenseNewtonRows);
  return solver::primal_newton::solve_primal_newton(island, sparse ? SolverBackend::Sparse : backend, handed_on);
}

/// The island solved by the backend its solver type and size select. A Gauss–Seidel
/// backend hands back an island with an immovable contact normal, unchanged, and
/// the primal Newton solver solves it instead (`common::is_immovable`), with the long
/// block's free velocity the sparse backend solved before it handed on.
IslandSolveResult solve_island(solver::common::ImpulseDynamicSystem& island, SolverBackend backend) {
  const std::uint64_t rows = island.num_unilateral() + island.num_equality();
  if (island.options.solver_type == solver::common::SolverType::Newton)
    return solve_newton(island, backend, rows, nullptr);
  auto handed_on =
      tarven_utils::mem::object::ObjectPools::take<solver::common::HandedOnLongBlock>(island.object_pools());
  std::optional<IslandSolveResult> solved = gauss_seidel_goes_dense(backend, rows)
                                                ? solver::dense::solve_dense(island)
                                                : solver::sparse::solve_sparse(island, &*handed_on);
  return solved ? *solved : solve_newton(island, backend, rows, &*handed_on);
}

}  // namespace

ParallelTask::ParallelTask(IslandedDynamicSystem& system)
    : ParallelTask(&system, 0, system.partitions.size(), 0.0) {
  tarven_utils::check(!system.prefix_cost_sums.empty(), "!prefix_cost_sums.is_empty()");
  tarven_utils::check(system.prefix_cost_sums[0] >= minus_cost_, "prefix_cost_sums[0] >= minus_cost");
}

double ParallelTask::prefix(std::uint64_t k) const { return system_->prefix_cost_sums[first_ + k]; }

double ParallelTask::cost() const { return prefix(len() - 1) - minus_cost_; }

velkora_parallel::traits::SplitResult<ParallelTask> ParallelTask::split() && {
  const std::uint64_t n = len();
  if (n < 2 || cost() < kMinSplitCost) return std::move(*this);
  if (n == 2) return std::move(*this).split_at(1);
  // Binary search for the boundary whose consumed cost is nearest to half.
  const double half = cost() * 0.5;
  std::int64_t lo = 0;
  std::int64_t hi = static_cast<std::int64_t>(n - 1);
  std::int64_t best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  const auto consider = [&](std::int64_t k) {
    const double distance = std::fabs(prefix(static_cast<std::uint64_t>(k)) - minus_cost_ - half);
    if (distance < best_distance) {
      best = k;
      best_distance = distance;
    }
  };
  while (true) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    consider(mid);
    const double consumed = prefix(static_cast<std::uint64_t>(mid)) - minus_cost_;
    if (consumed == half) break;
    if (consumed < half) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
    if (hi - lo <= 1) {
      consider(lo);
      consider(hi);
      break;
    }
  }
  return std::move(*this).split_at(static_cast<std::uint64_t>(best) + 1);
}

std::pair<ParallelTask, ParallelTask> ParallelTask::split_at(std::uint64_t mid) && {
  if (mid > len()) tarven_utils::fault("mid > len");
  const double right_minus = mid == 0 ? minus_cost_ : prefix(mid - 1);
  return {ParallelTask(system_, first_, first_ + mid, minus_cost_),
          ParallelTask(system_, first_ + mid, end_, right_minus)};
}

void ParallelTask::run_inner(const SolverParams& params, tarven_utils::mem::object::ObjectPoolsCell& pools,
                             bool timed) {
  // By reference: a view passed by value went through a copy on the stack.
  const auto solve = [&](solver::common::ImpulseDynamicSystem& view, std::uint64_t island) {
    const std::optional<std::chrono::steady_clock::time_point> start =
        timed ? std::optional(tarven_utils::cycle_clock::now()) : std::nullopt;
    IslandSolveResult& result = system_->results[island];
    result = solve_island(view, params.backend);
    result.singular_inertia_dof = view.singular_inertia_dof;
    result.thread_id = current_thread_id();
    if (start) {
      result.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(tarven_utils::cycle_clock::now() - *start);
    }
  };
  // A system of one island may solve on the view kept for its arrays; asked once a run,
  // not once an island.
  if (system_->partitions.size() == 1 && first_ == 0 && end_ == 1) {
    solver::common::ImpulseDynamicSystem view = one_island_view(*system_, params, pools);
    solve(view, 0);
    return;
  }
  // The free bodies' blocks of all these islands inverted together, their chains side by side.
  auto gathered = tarven_utils::mem::object::ObjectPools::take<GatheredBlockInverses>(pools);
  gathered->gather(*system_, first_, end_, params);
  // The arrays keep their lengths while the islands solve: checked against once.
  const IslandArrayLengths lengths(*system_);
  for (std::uint64_t island = first_; island < end_; ++island) {
    solver::common::ImpulseDynamicSystem view = island_view(*system_, island, lengths, params, pools);
    view.gathered_inverses = gathered->of(island);
    solve(view, island);
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method
