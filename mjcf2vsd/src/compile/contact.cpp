/*
 * Folds the contact sections into one and turns its body exclusions into link pairs for collision
 * to ignore; when folding yields nothing, the list stays empty.
 */
#include "mjcf2vsd/compile/contact.hpp"

#include "mjcf_parser/elements/merge.hpp"

namespace mjcf2vsd::compile::contact {

velkora_scene_descriptor::collision::CollisionIgnores compile(std::vector<mjcf_parser::model::Contact> sections) {
  velkora_scene_descriptor::collision::CollisionIgnores ignores;
  const auto folded = mjcf_parser::model::fold_sections(std::move(sections));
  if (!folded) return ignores;
  for (const auto& exclude : folded->exclude) ignores.link_pairs.push_back({exclude.body1, exclude.body2});
  return ignores;
}

}  // namespace mjcf2vsd::compile::contact
