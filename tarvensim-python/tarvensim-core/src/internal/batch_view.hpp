#pragma once

// The worlds a SceneData view selects, and the read or write view over them that
// the per-world loops split between workers.

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/instance_state.hpp"

namespace tarvensim_python::internal {

/// Which worlds of a cell a view selects: all of them (batch shape (n,)), one
/// (shape ()), or an ordered list of distinct world indices (shape (len,)). Every
/// index was checked against the number of worlds when the view was made.
struct DataIndices {
  enum class Kind { All, One, Listed };

  Kind kind = Kind::One;
  /// The world of a one-world view.
  std::size_t index = 0;
  /// The worlds of a listed view, in view order.
  std::shared_ptr<const std::vector<std::size_t>> listed;

  /// The number of selected worlds.
  std::size_t count(std::size_t num_worlds) const {
    switch (kind) {
      case Kind::All:
        return num_worlds;
      case Kind::One:
        return 1;
      case Kind::Listed:
        return listed->size();
    }
    return 0;
  }

  /// () for one world, (count,) otherwise.
  std::vector<std::size_t> batch_shape(std::size_t num_worlds) const {
    if (kind == Kind::One) return {};
    return {count(num_worlds)};
  }
};

/// "index out of bounds: the len is {} but the index is {}" unless index < len.
inline void check_world_index(std::size_t index, std::size_t len) {
  if (index >= len) tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", len, index));
}

/// Position p of the view is a world: the p-th of an all-worlds run, the one world,
/// or the world the p-th listed index names. `W` is `const InstanceState` for
/// reading and `InstanceState` for writing; a write view yields every world at most
/// once, so different positions may be written from different threads.
template <class W>
class BatchView {
public:
  using Kind = DataIndices::Kind;

  BatchView(std::span<W> worlds, const DataIndices& indices) : kind_(indices.kind), worlds_(worlds), index_(indices.index) {
    if (kind_ == Kind::Listed) listed_ = *indices.listed;
  }

  std::size_t len() const {
    switch (kind_) {
      case Kind::All:
        return worlds_.size();
      case Kind::One:
        return 1;
      case Kind::Listed:
        return listed_.size();
    }
    return 0;
  }

  /// The index in the cell of the world at position p.
  std::size_t index(std::size_t p) const {
    switch (kind_) {
      case Kind::All:
        return first_ + p;
      case Kind::One:
        return index_;
      case Kind::Listed:
        return listed_[p];
    }
    tarven_utils::fault("invalid view kind");
  }

  W& operator[](std::size_t p) const {
    switch (kind_) {
      case Kind::All:
        return worlds_[p];
      case Kind::One:
        check_world_index(index_, worlds_.size());
        return worlds_[index_];
      case Kind::Listed:
        check_world_index(listed_[p], worlds_.size());
        return worlds_[listed_[p]];
    }
    tarven_utils::fault("invalid view kind");
  }

  /// Positions before `mid` and the rest. A run is cut in two; a list keeps the
  /// whole run and cuts its entries; one world cannot be split.
  std::pair<BatchView, BatchView> split_at(std::size_t mid) && {
    if (kind_ == Kind::One) tarven_utils::fault("cannot split a single world");
    if (mid > len()) tarven_utils::fault("mid > len");
    BatchView left = *this;
    BatchView right = *this;
    if (kind_ == Kind::All) {
      left.worlds_ = worlds_.first(mid);
      right.worlds_ = worlds_.subspan(mid);
      right.first_ = first_ + mid;
    } else {
      left.listed_ = listed_.first(mid);
      right.listed_ = listed_.subspan(mid);
    }
    return {left, right};
  }

private:
  Kind kind_;
  /// All worlds: the cell index of `worlds_[0]`.
  std::size_t first_ = 0;
  std::span<W> worlds_;
  std::size_t index_;
  std::span<const std::size_t> listed_;
};

using ReadView = BatchView<const tarvensim_core::data::InstanceState>;
using WriteView = BatchView<tarvensim_core::data::InstanceState>;

}  // namespace tarvensim_python::internal
