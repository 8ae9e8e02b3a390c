/*
 * Keeps one workspace per (n, a, b) triple, so that repeated solves of one size reuse its vectors,
 * and holds the estimated bytes to a budget by evicting the least recently used. Lookup and
 * creation go through workspace(), which prepare_effective_mass() calls before it stores the mass
 * blocks. An entry is measured when created; growth after that enters the total only when
 * reaccount() measures again.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_workspace_pool.hpp"

#include <limits>

#include "algorithm/impulse_method/check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Tests against kMax - b, which cannot wrap, before adding, so an overflowing sum stays at kMax.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
// The a != 0 test guards the division; a zero factor gives 0.
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) { return (a != 0 && b > kMax / a) ? kMax : a * b; }

/// Saturating byte tally of the workspace's containers.
struct Tally {
  std::uint64_t bytes = 0;

  void add(std::uint64_t count, std::uint64_t size) { bytes = sat_add(bytes, sat_mul(count, size)); }
  template <class T>
  void list(const std::vector<T>& v) {
    add(v.capacity(), sizeof(T) == 1 ? 1 : (sizeof(T) == 4 ? 4 : 8));
  }
  void booleans(const std::vector<bool>& v) { add(v.capacity(), 1); }
  void lists(const std::vector<std::vector<std::uint64_t>>& v) {
    add(v.capacity(), 24);
    for (const auto& inner : v) add(inner.capacity(), 8);
  }
  template <class M>
  void map(const M& m) {
    // Charges 17 bytes for each bucket or entry, whichever are more: 8 buckets holding 5 entries
    // count 8 · 17 = 136.
    add(m.bucket_count() > m.size() ? m.bucket_count() : m.size(), 17);
  }
  void dense(const std::vector<float>& v) { add(v.size(), 4); }
};

}  // namespace

SparseWorkspace::SparseWorkspace(std::uint64_t n, std::uint64_t a, std::uint64_t b)
    : pattern(n),
      gradient(n, 0.0f),
      step(n, 0.0f),
      permuted(n, 0.0f),
      trial_v(n, 0.0f),
      trial_minus_reference(n, 0.0f),
      eq_forces(a, 0.0f),
      uni_forces(b, 0.0f),
      l_column_accumulator(n, 0.0f),
      l_column_cursor(n, 0),
      l_run_sum(n, 0.0f) {}

std::uint64_t SparseWorkspace::retained_bytes() const {
  Tally t;
  const SparsePattern& p = pattern;
  t.lists(p.adjacency);
  t.lists(p.analysed_adjacency);
  t.list(p.whole_block);
  t.list(p.analysed_whole_block);
  t.lists(p.elimination_graph);
  t.booleans(p.active);
  t.list(p.degree);
  t.list(p.perm);
  t.list(p.iperm);
  t.list(p.h_entry_rows);
  t.list(p.h_entry_cols);
  t.map(p.h_slots);
  t.map(p.l_slots);
  t.list(p.h_to_l_slot);
  t.list(p.l_diagonal_slot);
  t.lists(p.l_column_rows);
  t.lists(p.l_row_columns);
  t.list(p.supernode_last);
  for (const auto* v : {&gradient, &step, &permuted, &trial_v, &trial_minus_reference, &eq_forces, &uni_forces})
    t.dense(*v);
  t.list(h_values);
  t.list(h_values_at_factor);
  t.list(l_values);
  t.list(l_column_accumulator);
  t.list(l_column_cursor);
  t.list(l_run_sum);
  t.list(hessian_slots.mass_values);
  for (const RowPairSlots* rows : {&hessian_slots.equality, &hessian_slots.unilateral}) {
    t.list(rows->offsets);
    t.list(rows->slots);
  }
  t.list(effective_mass.values);
  t.list(effective_mass.block_sizes);
  t.list(effective_mass.block_starts);
  t.list(effective_mass.block_value_offsets);
  t.list(effective_mass.dof_block);
  return t.bytes;
}

void SparseWorkspacePool::evict_least_recently_used() {
  std::size_t victim = 0;
  // The strict comparison leaves the lowest index as victim when last uses tie. Callers make sure
  // the pool is not empty.
  for (std::size_t i = 1; i < entries_.size(); ++i)
    if (entries_[i]->last_use < entries_[victim]->last_use) victim = i;
  // Clamped at 0, as an unsigned difference would wrap to a huge total and evict everything.
  retained_ = retained_ > entries_[victim]->bytes ? retained_ - entries_[victim]->bytes : 0;
  // The last entry fills the gap; order in the pool carries no meaning, since age is read from
  // last_use.
  entries_[victim] = std::move(entries_.back());
  entries_.pop_back();
}

SparseWorkspace& SparseWorkspacePool::workspace(std::uint64_t n, std::uint64_t a, std::uint64_t b) {
  // The clock stops at kMax: wrapping to 0 would make the newest entry look the oldest.
  if (clock_ != kMax) ++clock_;
  for (const auto& entry : entries_) {
    if (entry->n == n && entry->a == a && entry->b == b) {
      entry->last_use = clock_;
      // The entry lives on the heap behind a unique_ptr, so this reference survives growth and
      // reordering of entries_ but not the entry's eviction.
      return entry->workspace;
    }
  }
  auto created =
      std::make_unique<SparseWorkspaceEntry>(SparseWorkspaceEntry{SparseWorkspace(n, a, b), n, a, b, 0, clock_});
  created->bytes = created->workspace.retained_bytes();
  // The new entry is not in the pool yet, so it cannot be the victim. One that exceeds the budget
  // alone empties the pool and is still kept.
  while (!entries_.empty() && sat_add(retained_, created->bytes) > kSparseWorkspaceBudgetBytes)
    evict_least_recently_used();
  retained_ = sat_add(retained_, created->bytes);
  entries_.push_back(std::move(created));
  return entries_.back()->workspace;
}

SparseWorkspace& SparseWorkspacePool::prepare_effective_mass(std::uint64_t n, std::uint64_t a, std::uint64_t b,
                                                             std::span<const float> values,
                                                             std::span<const std::uint64_t> block_offsets) {
  SparseWorkspace& w = workspace(n, a, b);
  EffectiveMassSnapshot& m = w.effective_mass;
  // The layout tables are rebuilt only when the block count or a block size differs; the values
  // are copied on every call.
  bool same_layout = block_offsets.size() == m.block_sizes.size() + 1;
  for (std::size_t k = 0; same_layout && k < m.block_sizes.size(); ++k)
    same_layout = m.block_sizes[k] == block_offsets[k + 1] - block_offsets[k];
  if (!same_layout) {
    m.block_sizes.clear();
    m.block_starts.clear();
    m.block_value_offsets.clear();
    m.dof_block.clear();
    std::uint64_t start = 0;
    std::uint64_t value_offset = 0;
    // Offsets {0, 6, 9} give sizes {6, 3}, starts {0, 6, 9}, value offsets {0, 36, 45}, and a
    // dof_block of six 0s then three 1s.
    for (std::size_t k = 0; k + 1 < block_offsets.size(); ++k) {
      const std::uint64_t size = block_offsets[k + 1] - block_offsets[k];
      m.block_sizes.push_back(size);
      m.block_starts.push_back(start);
      m.block_value_offsets.push_back(value_offset);
      m.dof_block.insert(m.dof_block.end(), size, k);
      start += size;
      value_offset += size * size;
    }
    m.block_starts.push_back(start);
    m.block_value_offsets.push_back(value_offset);
  }
  // The closing start is the sum of the block sizes, so the blocks must cover exactly n DOFs.
  check_eq(m.block_starts.back(), n);
  check_len_at_least(values.size(), m.block_value_offsets.back());
  m.values.assign(values.begin(), values.end());
  return w;
}

// Unlike workspace(), this can evict every entry, even the one used last, so references obtained
// earlier may dangle afterwards.
void SparseWorkspacePool::reaccount() {
  retained_ = 0;
  for (const auto& entry : entries_) {
    entry->bytes = entry->workspace.retained_bytes();
    retained_ = sat_add(retained_, entry->bytes);
  }
  while (!entries_.empty() && retained_ > kSparseWorkspaceBudgetBytes) evict_least_recently_used();
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse
