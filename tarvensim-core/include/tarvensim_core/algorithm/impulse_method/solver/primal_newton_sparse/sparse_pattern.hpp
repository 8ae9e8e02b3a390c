#pragma once

// The structure of the sparse Newton Hessian H = M + Jᵀ·D·J of one island: its
// pattern, a minimum-degree elimination order and the symbolic Cholesky factor.
//
// Nodes are the island's DOFs in velocity order (the natural numbering); step s
// of the elimination eliminates node perm[s], iperm is the inverse (the
// elimination numbering). Only lower triangles (row ≥ column) are stored; an
// entry (r, c) of an n×n matrix has the slot key max(r, c) + n·min(r, c).

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse {

/// max(r, c) + n·min(r, c)
std::uint64_t slot_key(std::uint64_t r, std::uint64_t c, std::uint64_t n);

struct SparsePattern {
  /// Neighbours of each node in H's pattern (no self entries); sorted and
  /// deduplicated once built.
  std::vector<std::vector<std::uint64_t>> adjacency;
  /// Per node, the lowest node of the group it is eliminated with whatever the
  /// adjacency (a small body's DOFs), or the node itself.
  std::vector<std::uint64_t> whole_block;
  /// The adjacency and groups the current ordering and structure were computed for.
  std::vector<std::vector<std::uint64_t>> analysed_adjacency;
  std::vector<std::uint64_t> analysed_whole_block;
  /// While the ordering runs, by supervariable (a `whole_block` group, or nodes
  /// with one closed neighbourhood, treated as one dense node): sorted lists of its active neighbour groups (emptied once the
  /// analysis ends), whether it is active, and its nodes' degree.
  std::vector<std::vector<std::uint64_t>> elimination_graph;
  std::vector<bool> active;
  std::vector<std::uint64_t> degree;
  std::vector<std::uint64_t> perm;
  std::vector<std::uint64_t> iperm;
  /// Natural (row, column) of every H slot, in slot order.
  std::vector<std::uint64_t> h_entry_rows;
  std::vector<std::uint64_t> h_entry_cols;
  /// Slots of H by natural key, and of L by elimination key.
  std::unordered_map<std::uint64_t, std::uint64_t> h_slots;
  std::unordered_map<std::uint64_t, std::uint64_t> l_slots;
  /// The L slot each H slot is copied into before factorising.
  std::vector<std::uint64_t> h_to_l_slot;
  /// Slot of L(j, j) per elimination column j.
  std::vector<std::uint64_t> l_diagonal_slot;
  /// Per elimination column j: its rows r > j, ascending, whose values follow
  /// L(j, j)'s slot in order.
  std::vector<std::vector<std::uint64_t>> l_column_rows;
  /// Per elimination row r: its columns k < r, ascending.
  std::vector<std::vector<std::uint64_t>> l_row_columns;
  /// Per elimination column j: the last column of the supernode through j, the run
  /// j, j + 1, … in which each column's rows are the next column and that column's
  /// rows, so that its columns share their rows below the run.
  std::vector<std::uint64_t> supernode_last;
  std::uint64_t dimension = 0;
  bool analysed = false;

  /// An empty pattern of n nodes.
  explicit SparsePattern(std::uint64_t n = 0);

  /// For every pair of positions i < j of `columns` with different values, links
  /// columns[i] and columns[j] in both lists (duplicates removed later).
  static void mark_clique(std::vector<std::vector<std::uint64_t>>& adjacency, std::span<const std::uint64_t> columns);

  /// The slot of H(r, c) or L(r, c); a key outside the pattern faults.
  std::uint64_t h_slot(std::uint64_t r, std::uint64_t c) const;
  std::uint64_t l_slot(std::uint64_t r, std::uint64_t c) const;
};

/// Unless the adjacency equals the analysed one (and an analysis exists): the
/// minimum-degree order over supervariables, each eliminated whole in ascending
/// order (ties to the lowest node), the H slots and the structure
/// and slots of L. Returns whether it analysed anew.
bool analyse_sparse_pattern(SparsePattern& pattern);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse
