#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_pattern.hpp"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse {

namespace {

std::uint64_t find_slot(const std::unordered_map<std::uint64_t, std::uint64_t>& slots, std::uint64_t key,
                        const char* matrix) {
  const auto found = slots.find(key);
  if (found == slots.end()) tarven_utils::fault(fmt::format("sparse {} slot {} is not in the pattern", matrix, key));
  return found->second;
}

/// Minimum-degree elimination on sorted neighbour lists, with a lazily updated heap
/// of (degree, node): stale entries are skipped when popped. A list holds only
/// active nodes: eliminating a node merges its other active neighbours into each
/// neighbour's list (the fill-in clique) and drops the node, so a degree is a list's
/// length. The eliminated node's active neighbours are its column of L, kept by
/// node in `l_column_rows` (natural numbers) until the order is complete.
void minimum_degree_order(SparsePattern& p) {
  const std::uint64_t n = p.dimension;
  using Candidate = std::pair<std::uint64_t, std::uint64_t>;
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> heap;
  std::fill(p.active.begin(), p.active.end(), true);
  for (std::uint64_t node = 0; node < n; ++node) {
    p.elimination_graph[node] = p.adjacency[node];
    p.degree[node] = p.elimination_graph[node].size();
    heap.emplace(p.degree[node], node);
  }
  std::vector<std::uint64_t> merged;
  for (std::uint64_t s = 0; s < n; ++s) {
    std::uint64_t node = 0;
    while (true) {
      if (heap.empty()) tarven_utils::fault("active sparse ordering candidate must exist");
      const auto [degree, candidate] = heap.top();
      heap.pop();
      if (p.active[candidate] && degree == p.degree[candidate]) {
        node = candidate;
        break;
      }
    }
    p.perm[s] = node;
    p.iperm[node] = s;
    p.active[node] = false;
    p.degree[node] = 0;
    const std::vector<std::uint64_t>& clique = p.elimination_graph[node];
    for (const std::uint64_t m : clique) {
      std::vector<std::uint64_t>& list = p.elimination_graph[m];
      merged.clear();
      auto a = list.begin();
      auto b = clique.begin();
      while (a != list.end() || b != clique.end()) {
        std::uint64_t next = 0;
        if (b == clique.end() || (a != list.end() && *a < *b)) {
          next = *a++;
        } else {
          if (a != list.end() && *a == *b) ++a;
          next = *b++;
        }
        if (next != m && p.active[next]) merged.push_back(next);
      }
      list.swap(merged);
      p.degree[m] = list.size();
      heap.emplace(p.degree[m], m);
    }
    p.l_column_rows[node].assign(clique.begin(), clique.end());
  }
}

void assign_h_slots(SparsePattern& p) {
  const std::uint64_t n = p.dimension;
  p.h_slots.clear();
  p.h_entry_rows.clear();
  p.h_entry_cols.clear();
  const auto give = [&](std::uint64_t r, std::uint64_t c) {
    p.h_slots.emplace(slot_key(r, c, n), p.h_entry_rows.size());
    p.h_entry_rows.push_back(r);
    p.h_entry_cols.push_back(c);
  };
  for (std::uint64_t c = 0; c < n; ++c) {
    give(c, c);
    for (const std::uint64_t r : p.adjacency[c])
      if (r > c) give(r, c);
  }
}

/// Whether column j's rows are j + 1 and column j + 1's rows.
bool continues_supernode(const SparsePattern& p, std::uint64_t j) {
  if (j + 1 >= p.dimension) return false;
  const auto& rows = p.l_column_rows[j];
  const auto& next = p.l_column_rows[j + 1];
  return rows.size() == next.size() + 1 && rows.front() == j + 1 && std::equal(next.begin(), next.end(), rows.begin() + 1);
}

void assign_l_structure(SparsePattern& p) {
  const std::uint64_t n = p.dimension;
  // By node, its column of L in natural numbers: into elimination numbers.
  for (std::uint64_t j = 0; j < n; ++j) p.elimination_graph[j].swap(p.l_column_rows[p.perm[j]]);
  for (std::uint64_t j = 0; j < n; ++j) {
    std::vector<std::uint64_t>& rows = p.l_column_rows[j];
    rows.clear();
    for (const std::uint64_t node : p.elimination_graph[j]) rows.push_back(p.iperm[node]);
    std::sort(rows.begin(), rows.end());
  }
  p.l_slots.clear();
  for (std::uint64_t j = 0; j < n; ++j) {
    p.l_column_slots[j].clear();
    p.l_row_columns[j].clear();
  }
  std::uint64_t next = 0;
  for (std::uint64_t j = 0; j < n; ++j) {
    p.l_diagonal_slot[j] = next;
    p.l_slots.emplace(slot_key(j, j, n), next++);
    for (const std::uint64_t r : p.l_column_rows[j]) {
      p.l_slots.emplace(slot_key(r, j, n), next);
      p.l_column_slots[j].push_back(next);
      p.l_row_columns[r].push_back(j);
      ++next;
    }
  }
  for (std::uint64_t j = n; j-- > 0;) p.supernode_last[j] = continues_supernode(p, j) ? p.supernode_last[j + 1] : j;
  p.h_to_l_slot.clear();
  for (std::size_t slot = 0; slot < p.h_entry_rows.size(); ++slot) {
    const std::uint64_t a = p.iperm[p.h_entry_rows[slot]];
    const std::uint64_t b = p.iperm[p.h_entry_cols[slot]];
    p.h_to_l_slot.push_back(p.l_slot(std::max(a, b), std::min(a, b)));
  }
}

}  // namespace

std::uint64_t slot_key(std::uint64_t r, std::uint64_t c, std::uint64_t n) {
  return std::max(r, c) + n * std::min(r, c);
}

SparsePattern::SparsePattern(std::uint64_t n)
    : adjacency(n),
      analysed_adjacency(n),
      elimination_graph(n),
      active(n, false),
      degree(n, 0),
      perm(n, 0),
      iperm(n, 0),
      l_diagonal_slot(n, 0),
      l_column_rows(n),
      l_column_slots(n),
      l_row_columns(n),
      supernode_last(n, 0),
      dimension(n) {}

void SparsePattern::mark_clique(std::vector<std::vector<std::uint64_t>>& adjacency,
                                std::span<const std::uint64_t> columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    for (std::size_t j = i + 1; j < columns.size(); ++j) {
      if (columns[i] == columns[j]) continue;
      adjacency[columns[i]].push_back(columns[j]);
      adjacency[columns[j]].push_back(columns[i]);
    }
  }
}

std::uint64_t SparsePattern::h_slot(std::uint64_t r, std::uint64_t c) const {
  return find_slot(h_slots, slot_key(r, c, dimension), "H");
}

std::uint64_t SparsePattern::l_slot(std::uint64_t r, std::uint64_t c) const {
  return find_slot(l_slots, slot_key(r, c, dimension), "L");
}

bool analyse_sparse_pattern(SparsePattern& p) {
  if (p.analysed && p.adjacency == p.analysed_adjacency) return false;
  p.analysed_adjacency = p.adjacency;
  minimum_degree_order(p);
  assign_h_slots(p);
  assign_l_structure(p);
  // Freed, as the graph is needed only while analysing.
  for (auto& list : p.elimination_graph) std::vector<std::uint64_t>().swap(list);
  p.analysed = true;
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse
