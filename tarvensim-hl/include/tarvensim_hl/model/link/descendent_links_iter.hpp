#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tarvensim_hl/model/link/link_view.hpp"

namespace tarvensim_hl::model::link {

/// Every link below a starting link, once each, depth first in pre-order with the
/// children in each link's child order; the starting link itself is not yielded.
/// The yielded views share the start's model, scene and named model.
class DescendentLinksIter {
public:
  explicit DescendentLinksIter(const LinkView& start);

  std::optional<LinkView> next();

private:
  const tarvensim_core::model::Model* model_;
  const tarvensim_core::model::scene::LowPhyScene* scene_;
  const apparent::ApparentModel* apparent_;
  /// Per level from the start down: the link and the position reached in its child list.
  std::vector<std::pair<std::uint64_t, std::size_t>> stack_;
};

}  // namespace tarvensim_hl::model::link
