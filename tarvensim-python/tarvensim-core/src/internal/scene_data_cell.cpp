#include "internal/scene_data_cell.hpp"

#include "tarven_utils/fault.hpp"

namespace tarvensim_python::internal {

CellReader::CellReader(SceneDataCell& cell) : cell_(cell) {
  const std::size_t count = cell_.borrow_count_.fetch_add(1) + 1;
  // The added 1 stays: the writer's release stores 0 over it.
  if ((count & SceneDataCell::kWriter) != 0) tarven_utils::fault("already mutably borrowed");
}

CellReader::~CellReader() { cell_.borrow_count_.fetch_sub(1); }

CellWriter::CellWriter(SceneDataCell& cell) : cell_(cell) {
  std::size_t expected = 0;
  if (!cell_.borrow_count_.compare_exchange_strong(expected, SceneDataCell::kWriter)) {
    tarven_utils::fault((expected & SceneDataCell::kWriter) != 0 ? "already mutably borrowed"
                                                                 : "already immutably borrowed");
  }
}

CellWriter::~CellWriter() { cell_.borrow_count_.store(0); }

}  // namespace tarvensim_python::internal
