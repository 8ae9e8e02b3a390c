#include "tarvensim_hl/model/link/descendent_links_iter.hpp"

#include "index_check.hpp"

namespace tarvensim_hl::model::link {

DescendentLinksIter::DescendentLinksIter(const LinkView& start)
    : model_(&start.model), scene_(&start.scene), apparent_(&start.apparent) {
  stack_.emplace_back(start.index, 0);
}

std::optional<LinkView> DescendentLinksIter::next() {
  // Take the current link's next child and descend into it; a link whose children
  // are exhausted hands back to its parent, which resumes after that child.
  while (!stack_.empty()) {
    auto& [link, position] = stack_.back();
    const std::vector<std::uint64_t>& children = at_checked(apparent_->links, link).children;
    if (position < children.size()) {
      const std::uint64_t child = children[position++];
      stack_.emplace_back(child, 0);
      return LinkView{*model_,
                      *scene_,
                      *apparent_,
                      at_checked(apparent_->links, child),
                      at_checked(apparent_->low_link_maps, child),
                      child};
    }
    stack_.pop_back();
  }
  return std::nullopt;
}

}  // namespace tarvensim_hl::model::link
