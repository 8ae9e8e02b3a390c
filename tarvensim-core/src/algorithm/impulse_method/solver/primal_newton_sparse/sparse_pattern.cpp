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

/// Minimum-degree elimination on the neighbour sets, with a lazily updated heap
/// of (degree, node): stale entries are skipped when popped.
void minimum_degree_order(SparsePattern& p) {
  const std::uint64_t n = p.dimension;
  using Candidate = std::pair<std::uint64_t, std::uint64_t>;
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> heap;
  std::fill(p.active.begin(), p.active.end(), true);
  for (std::uint64_t node = 0; node < n; ++node) {
    p.degree[node] = p.elimination_graph[node].size();
    heap.emplace(p.degree[node], node);
  }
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
    p.neighbour_scratch.clear();
    for (const std::uint64_t m : p.elimination_graph[node])
      if (p.active[m]) p.neighbour_scratch.push_back(m);
    // The eliminated node's neighbours become a clique (fill-in).
    for (std::size_t i = 0; i < p.neighbour_scratch.size(); ++i) {
      for (std::size_t j = i + 1; j < p.neighbour_scratch.size(); ++j) {
        const std::uint64_t a = p.neighbour_scratch[i];
        const std::uint64_t b = p.neighbour_scratch[j];
        if (p.elimination_graph[a].insert(b).second) p.elimination_graph[b].insert(a);
      }
    }
    p.active[node] = false;
    p.degree[node] = 0;
    for (const std::uint64_t m : p.neighbour_scratch) {
      std::uint64_t degree = 0;
      for (const std::uint64_t k : p.elimination_graph[m]) degree += p.active[k] ? 1 : 0;
      p.degree[m] = degree;
      heap.emplace(degree, m);
    }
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

void assign_l_structure(SparsePattern& p) {
  const std::uint64_t n = p.dimension;
  for (auto& rows : p.l_column_rows) rows.clear();
  for (std::uint64_t u = 0; u < n; ++u) {
    for (const std::uint64_t v : p.elimination_graph[u]) {
      if (v <= u) continue;
      const std::uint64_t a = p.iperm[u];
      const std::uint64_t b = p.iperm[v];
      p.l_column_rows[std::min(a, b)].push_back(std::max(a, b));
    }
  }
  for (auto& rows : p.l_column_rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  }
  p.l_slots.clear();
  for (std::uint64_t j = 0; j < n; ++j) {
    p.l_column_slots[j].clear();
    p.l_row_columns[j].clear();
    p.l_row_slots[j].clear();
  }
  std::uint64_t next = 0;
  for (std::uint64_t j = 0; j < n; ++j) {
    p.l_diagonal_slot[j] = next;
    p.l_slots.emplace(slot_key(j, j, n), next++);
    for (const std::uint64_t r : p.l_column_rows[j]) {
      p.l_slots.emplace(slot_key(r, j, n), next);
      p.l_column_slots[j].push_back(next);
      p.l_row_columns[r].push_back(j);
      p.l_row_slots[r].push_back(next);
      ++next;
    }
  }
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
      l_row_slots(n),
      dimension(n) {
  neighbour_scratch.reserve(n);
}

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
  const std::uint64_t n = p.dimension;
  p.analysed_adjacency = p.adjacency;
  for (std::uint64_t node = 0; node < n; ++node)
    p.elimination_graph[node] = std::set<std::uint64_t>(p.adjacency[node].begin(), p.adjacency[node].end());
  minimum_degree_order(p);
  assign_h_slots(p);
  assign_l_structure(p);
  for (auto& set : p.elimination_graph) set.clear();
  p.analysed = true;
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse
