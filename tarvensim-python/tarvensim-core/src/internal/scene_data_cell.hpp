#pragma once

// The worlds of one SceneData batch and the guard that every view of them shares.
//
// Borrow count: 0 free; k with the high bit clear, k readers; the high bit set, one
// writer. Readers add 1 (and fault if a writer holds the cell); the writer swaps
// 0 for the high bit (and faults on any holder). Every guard releases on its way out.

#include <atomic>
#include <cstddef>
#include <vector>

#include "tarvensim_core/data/instance_state.hpp"

namespace tarvensim_python::internal {

class SceneDataCell {
public:
  explicit SceneDataCell(std::vector<tarvensim_core::data::InstanceState> worlds) : worlds_(std::move(worlds)) {}

  std::size_t num_worlds() const { return worlds_.size(); }

private:
  friend class CellReader;
  friend class CellWriter;

  static constexpr std::size_t kWriter = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);

  std::atomic<std::size_t> borrow_count_{0};
  std::vector<tarvensim_core::data::InstanceState> worlds_;
};

/// One reader count of a cell, held until destruction. Faults with "already
/// mutably borrowed" while a writer holds the cell.
class CellReader {
public:
  explicit CellReader(SceneDataCell& cell);
  ~CellReader();
  CellReader(const CellReader&) = delete;
  CellReader& operator=(const CellReader&) = delete;

  const std::vector<tarvensim_core::data::InstanceState>& worlds() const { return cell_.worlds_; }

private:
  SceneDataCell& cell_;
};

/// The writer flag of a cell, held until destruction. Faults with "already
/// immutably borrowed" (readers hold it) or "already mutably borrowed" (a writer).
class CellWriter {
public:
  explicit CellWriter(SceneDataCell& cell);
  ~CellWriter();
  CellWriter(const CellWriter&) = delete;
  CellWriter& operator=(const CellWriter&) = delete;

  std::vector<tarvensim_core::data::InstanceState>& worlds() const { return cell_.worlds_; }

private:
  SceneDataCell& cell_;
};

}  // namespace tarvensim_python::internal
