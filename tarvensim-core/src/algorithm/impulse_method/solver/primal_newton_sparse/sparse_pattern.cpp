#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_pattern.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <queue>
#include <tuple>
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

/// Nodes grouped by `whole_block`, and the others by closed neighbourhood (the node
/// and its neighbours): nodes of such a group are indistinguishable, as the DOFs of
/// a body that all its rows reach are. `of` gives each node's group, `members` each
/// group's nodes in ascending order, groups numbered by their lowest node.
struct Supervariables {
  std::vector<std::uint64_t> of;
  std::vector<std::vector<std::uint64_t>> members;
};

bool same_closed_neighbourhood(const SparsePattern& p, std::uint64_t a, std::uint64_t b) {
  const auto& la = p.adjacency[a];
  const auto& lb = p.adjacency[b];
  if (la.size() != lb.size() || !std::binary_search(la.begin(), la.end(), b)) return false;
  // Equal once a is taken out of b's list and b out of a's.
  auto i = la.begin();
  auto j = lb.begin();
  while (true) {
    if (i != la.end() && *i == b) ++i;
    if (j != lb.end() && *j == a) ++j;
    if (i == la.end() || j == lb.end()) return i == la.end() && j == lb.end();
    if (*i++ != *j++) return false;
  }
}

Supervariables find_supervariables(const SparsePattern& p) {
  const std::uint64_t n = p.dimension;
  // A sum of mixed node numbers over the closed neighbourhood: equal sets, equal keys.
  const auto mix = [](std::uint64_t x) {
    x = (x ^ (x >> 31)) * 0x7fb5d329728ea185ull;
    return (x ^ (x >> 27)) * 0x81dadef4bc2dd44dull;
  };
  std::vector<std::pair<std::uint64_t, std::uint64_t>> keyed(n);
  for (std::uint64_t node = 0; node < n; ++node) {
    std::uint64_t key = mix(node);
    for (const std::uint64_t m : p.adjacency[node]) key += mix(m);
    keyed[node] = {key, node};
  }
  std::sort(keyed.begin(), keyed.end());
  Supervariables out;
  out.of.assign(n, n);
  // Nodes of a whole block of two or more, grouped by it.
  std::vector<bool> in_block(n, false);
  for (std::uint64_t node = 0; node < n; ++node) {
    const std::uint64_t lead = p.whole_block[node];
    if (lead == node) continue;
    out.of[node] = out.of[lead] = lead;
    in_block[node] = in_block[lead] = true;
  }
  // Within a run of equal keys, each other node joins the first earlier group it matches.
  for (std::size_t run = 0; run < n;) {
    std::size_t end = run;
    while (end < n && keyed[end].first == keyed[run].first) ++end;
    for (std::size_t a = run; a < end; ++a) {
      const std::uint64_t node = keyed[a].second;
      for (std::size_t b = run; b < a && out.of[node] == n; ++b) {
        const std::uint64_t lead = keyed[b].second;
        if (out.of[lead] == lead && !in_block[lead] && same_closed_neighbourhood(p, lead, node))
          out.of[node] = lead;
      }
      if (out.of[node] == n) out.of[node] = node;
    }
    run = end;
  }
  // Leads are the lowest nodes of their groups (keys tie by node): renumber densely.
  std::vector<std::uint64_t> group_of_lead(n, n);
  for (std::uint64_t node = 0; node < n; ++node) {
    const std::uint64_t lead = out.of[node];
    if (group_of_lead[lead] == n) {
      group_of_lead[lead] = out.members.size();
      out.members.emplace_back();
    }
    out.of[node] = group_of_lead[lead];
    out.members[out.of[node]].push_back(node);
  }
  return out;
}

/// Minimum-degree elimination over supervariables, each eliminated whole, with a
/// lazily updated heap of (degree, lowest node, group): stale entries are skipped
/// when popped. A node's degree is the other nodes of its group and of the groups in
/// its list. A list holds only active groups: eliminating a group merges its other
/// active neighbours into each neighbour's list (the fill-in clique) and drops the
/// group. Each eliminated node's column of L, the later nodes of its group and those
/// of the clique, is kept by node in `l_column_rows` (natural numbers) until the
/// order is complete.
void minimum_degree_order(SparsePattern& p) {
  const Supervariables groups = find_supervariables(p);
  const std::uint64_t count = groups.members.size();
  using Candidate = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> heap;
  const auto degree_of = [&](std::uint64_t g) {
    std::uint64_t degree = groups.members[g].size() - 1;
    for (const std::uint64_t m : p.elimination_graph[g]) degree += groups.members[m].size();
    return degree;
  };
  std::fill(p.active.begin(), p.active.end(), false);
  // A group's neighbours: those of all its nodes, as though it were one dense node.
  for (std::uint64_t g = 0; g < count; ++g) {
    std::vector<std::uint64_t>& list = p.elimination_graph[g];
    list.clear();
    for (const std::uint64_t member : groups.members[g])
      for (const std::uint64_t node : p.adjacency[member])
        if (groups.of[node] != g) list.push_back(groups.of[node]);
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    p.active[g] = true;
  }
  for (std::uint64_t g = 0; g < count; ++g) {
    p.degree[g] = degree_of(g);
    heap.emplace(p.degree[g], groups.members[g].front(), g);
  }
  std::vector<std::uint64_t> merged;
  std::uint64_t s = 0;
  for (std::uint64_t eliminated = 0; eliminated < count; ++eliminated) {
    std::uint64_t g = 0;
    while (true) {
      if (heap.empty()) tarven_utils::fault("active sparse ordering candidate must exist");
      const auto [degree, lowest, candidate] = heap.top();
      heap.pop();
      if (p.active[candidate] && degree == p.degree[candidate]) {
        g = candidate;
        break;
      }
    }
    p.active[g] = false;
    const std::vector<std::uint64_t>& clique = p.elimination_graph[g];
    for (const std::uint64_t m : clique) {
      std::vector<std::uint64_t>& list = p.elimination_graph[m];
      merged.clear();
      std::set_union(list.begin(), list.end(), clique.begin(), clique.end(), std::back_inserter(merged));
      std::erase_if(merged, [&](std::uint64_t x) { return x == m || !p.active[x]; });
      list.swap(merged);
      p.degree[m] = degree_of(m);
      heap.emplace(p.degree[m], groups.members[m].front(), m);
    }
    const std::vector<std::uint64_t>& members = groups.members[g];
    for (std::size_t q = 0; q < members.size(); ++q) {
      const std::uint64_t node = members[q];
      p.perm[s] = node;
      p.iperm[node] = s++;
      std::vector<std::uint64_t>& rows = p.l_column_rows[node];
      rows.assign(members.begin() + static_cast<std::ptrdiff_t>(q) + 1, members.end());
      for (const std::uint64_t m : clique) rows.insert(rows.end(), groups.members[m].begin(), groups.members[m].end());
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
  for (auto& columns : p.l_row_columns) columns.clear();
  std::uint64_t next = 0;
  for (std::uint64_t j = 0; j < n; ++j) {
    p.l_diagonal_slot[j] = next;
    p.l_slots.emplace(slot_key(j, j, n), next++);
    for (const std::uint64_t r : p.l_column_rows[j]) {
      p.l_slots.emplace(slot_key(r, j, n), next);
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
      whole_block(n),
      analysed_adjacency(n),
      elimination_graph(n),
      active(n, false),
      degree(n, 0),
      perm(n, 0),
      iperm(n, 0),
      l_diagonal_slot(n, 0),
      l_column_rows(n),
      l_row_columns(n),
      supernode_last(n, 0),
      dimension(n) {
  for (std::uint64_t node = 0; node < n; ++node) whole_block[node] = node;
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
  if (p.analysed && p.adjacency == p.analysed_adjacency && p.whole_block == p.analysed_whole_block) return false;
  p.analysed_adjacency = p.adjacency;
  p.analysed_whole_block = p.whole_block;
  minimum_degree_order(p);
  assign_h_slots(p);
  assign_l_structure(p);
  // Freed, as the graph is needed only while analysing.
  for (auto& list : p.elimination_graph) std::vector<std::uint64_t>().swap(list);
  p.analysed = true;
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse
