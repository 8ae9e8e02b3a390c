/*
 * Walks the composed namespace depth first from the pseudo-root and stores a Prim for each path it
 * reaches. The indexer turns a parent's sites into a child's sites, and the opinions found there,
 * strongest first, are merged into the prim and its properties. Single values and metadata keep
 * the strongest opinion, while child names and list edits are built up from the weakest. A prim is
 * composed with its children merely named; the walk creates and links them later, so parents are
 * finished before their children read them. Errors collect in the stage's list, which the indexer
 * shares.
 */
#include "stage_composer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "path_texts.hpp"
#include "tarven_utils/nesting_limit.hpp"
#include "tarven_utils/text.hpp"
#include "usd/list_op_apply.hpp"
#include "usd/path.hpp"

namespace usd {
namespace {

using tarven_utils::text::debug;

/// Fields that arcs, children and list edits consume; they are not prim metadata.
bool is_structure_field(const std::string& name) {
  // Names with their own branch in compose_prim, such as "typeName" and "active", must stay listed
  // here: once the strongest opinion has set them, weaker ones fall through to the metadata branch
  // and would be stored there.
  static const std::vector<std::string> kFields{
      "specifier", "typeName",      "apiSchemas", "active",  "primChildren", "properties",  "variantSetChildren",
      "primOrder", "propertyOrder", "references", "payload", "inheritPaths", "specializes", "variantSetNames"};
  return std::find(kFields.begin(), kFields.end(), name) != kFields.end();
}

// compose_property asks this last, so a weaker "default" or "timeSamples" that lost to a stronger
// one is dropped instead of ending up in the metadata.
bool is_property_value_field(const std::string& name) {
  return name == "typeName" || name == "default" || name == "timeSamples" || name == "targetPaths" ||
         name == "connectionPaths";
}

/// Names of a token list field, from the weakest opinion up, each once.
std::vector<std::string> child_names(const std::vector<Opinion>& opinions, const std::string& field) {
  std::vector<std::string> names;
  // The views point into the layers' own lists, not into `names`, whose strings may move when the
  // vector grows.
  std::unordered_set<std::string_view> seen;
  for (auto opinion = opinions.rbegin(); opinion != opinions.rend(); ++opinion) {
    const Value* value = opinion->spec->field(field);
    const auto* list = value ? value->get<std::vector<std::string>>() : nullptr;
    if (!list) continue;
    for (const std::string& name : *list) {
      // A repeated name keeps its first place: weak [A, B] under strong [B, C] gives A, B, C.
      if (seen.insert(name).second) names.push_back(name);
    }
  }
  return names;
}

/// The strongest order of `field` moves the names it lists to the front, in its order.
void apply_order(const std::vector<Opinion>& opinions, const std::string& field, std::vector<std::string>& names) {
  for (const Opinion& opinion : opinions) {
    const Value* value = opinion.spec->field(field);
    const auto* order = value ? value->get<std::vector<std::string>>() : nullptr;
    // An opinion without the field, or with another type in it, passes the choice to the next
    // weaker one; orders are not merged.
    if (!order) continue;
    ListOp<std::string> reorder;
    reorder.ordered_items = *order;
    apply_list_op(reorder, names);
    return;
  }
}

}  // namespace

void StageComposer::compose() {
  const LayerStack& stack = stage_.cache_->stack(*stage_.root_layer_, stage_.errors_);
  // Depth first, children in composed order, with the open prims on an explicit stack: a
  // prim's index is made from its parent's when the walk reaches it, so errors come in
  // the order of the prims.
  struct Open {
    // Prims are held by pointer here, in the path table and in their parents, so the prim storage
    // must not move its elements as it grows.
    Prim* prim;
    PathTable::Id entry;
    std::vector<Site> index;
    std::size_t next_child = 0;
  };
  std::vector<Site> root_index{indexer_.site_at(&stack, "/", PathMap::identity())};
  std::vector<Open> open;
  // A braced list is evaluated left to right, so compose_prim has read `root_index` before it is
  // moved from.
  open.push_back({&compose_prim("/", PathTable::kRoot, root_index, 0, nullptr), PathTable::kRoot, std::move(root_index)});
  while (!open.empty()) {
    // `top` refers into `open` and dies at the push_back below; nothing may use it after that.
    // `parent` refers to the prim itself and stays usable.
    Open& top = open.back();
    if (top.next_child == top.prim->children.size()) {
      open.pop_back();
      continue;
    }
    Prim& parent = *top.prim;
    const std::string& child = parent.children[top.next_child++];
    // This must come before the parent's index is dropped, since the child's sites derive from it.
    std::vector<Site> child_index = indexer_.child_index(top.index, child);
    // A prim whose last child is indexed needs its own index no more: a chain of nested
    // prims then holds one index at a time, not one per level.
    if (top.next_child == parent.children.size()) top.index = {};
    PathTable::Id entry = stage_.prim_paths_.insert_child_prim(top.entry, child);
    // The number of open prims is the child's depth: with just the pseudo-root open it is 1.
    Prim& prim = compose_prim(stage_.path_texts_->child(parent.path, child), entry, child_index, open.size(), &parent);
    parent.child_prims.push_back(&prim);
    open.push_back({&prim, entry, std::move(child_index)});
  }
}

Prim& StageComposer::compose_prim(std::string_view path, PathTable::Id entry, const std::vector<Site>& index,
                                  std::size_t depth, const Prim* parent) {
  std::vector<Opinion> here = opinions(index);
  Prim& prim = stage_.prim_storage_.emplace_back();
  prim.path = path;
  prim.parent = parent;
  // Entry ids serve as positions. An id of 7 in a table of 5 grows it to 8, with null where no
  // prim has been composed.
  if (stage_.prims_by_entry_.size() <= entry) stage_.prims_by_entry_.resize(entry + 1, nullptr);
  stage_.prims_by_entry_[entry] = &prim;
  for (const Opinion& opinion : here) {
    for (const auto& [name, value] : opinion.spec->fields) {
      if (name == "specifier") {
        const std::string& specifier = *value.get<std::string>();
        // The strongest specifier other than "over" wins, and "over" stands when there is no
        // other: over, def, class gives "def".
        if (prim.specifier.empty() || (prim.specifier == "over" && specifier != "over")) prim.specifier = specifier;
      } else if (name == "typeName" && prim.type_name.empty()) {
        // The name stays empty if the value is not a string, which leaves the field open to a
        // weaker opinion.
        if (const auto* type = value.get<std::string>()) prim.type_name = *type;
      } else if (name == "active" && !prim.metadata.contains("active")) {
        if (const bool* active = value.get<bool>()) prim.active = *active;
        // This entry also marks the field as decided, so a weaker "active" no longer reaches the
        // branch.
        prim.metadata.emplace(name, value);
      } else if (!is_structure_field(name)) {
        // emplace leaves an existing key alone, so the strongest opinion's value stays.
        prim.metadata.emplace(name, value);
      }
    }
  }
  // Definedness needs an unbroken chain from the pseudo-root: a "def" below an "over" is not
  // defined. The parent's flag is final by now because parents are composed first.
  prim.defined = !parent || (parent->defined && (prim.specifier == "def" || prim.specifier == "class"));
  // One "class" makes the whole subtree below it abstract, whatever the specifiers there.
  prim.abstract = parent && (parent->abstract || prim.specifier == "class");
  // Edits run from the weakest up, so that a stronger delete or explicit list acts on what the
  // weaker ones produced.
  for (auto opinion = here.rbegin(); opinion != here.rend(); ++opinion) {
    const Value* value = opinion->spec->field("apiSchemas");
    if (const auto* op = value ? value->get<ListOp<std::string>>() : nullptr) apply_list_op(*op, prim.api_schemas);
  }
  std::vector<std::string> property_names = child_names(here, "properties");
  apply_order(here, "propertyOrder", property_names);
  std::vector<Property> properties;
  for (const std::string& name : property_names) properties.push_back(compose_property(name, index));
  std::vector<std::string> children = child_names(here, "primChildren");
  apply_order(here, "primOrder", children);
  // Arcs cannot grow the namespace without end.
  if (depth >= tarven_utils::kMaxNestingDepth) children.clear();
  prim.properties = std::move(properties);
  prim.children = std::move(children);
  return prim;
}

Property StageComposer::compose_property(const std::string& name, const std::vector<Site>& index) {
  std::vector<Opinion> here = opinions(index, name);
  Property property;
  property.name = name;
  // With no opinion at hand there is no type to compare against; the property carries just its
  // name.
  if (here.empty()) return property;
  // The strongest opinion fixes whether this is an attribute or a relationship, and the others are
  // measured against it.
  property.type = here.front().spec->type;
  for (const Opinion& opinion : here) {
    if (opinion.spec->type != property.type) {
      std::string path = property_path(indexer_.path_text(*opinion.site), name);
      stage_.errors_.push_back({CompositionErrorKind::InconsistentPropertyType,
                                fmt::format("<{}> in @{}@ is not a {} like its stronger opinions", path,
                                            opinion.layer->identifier, spec_type_name(property.type)),
                                fmt::format("InconsistentPropertyType {{ layer: {}, property: {} }}",
                                            debug(opinion.layer->identifier), debug(path))});
      continue;
    }
    for (const auto& [field, value] : opinion.spec->fields) {
      if (field == "typeName" && property.type_name.empty()) {
        if (const auto* type = value.get<std::string>()) property.type_name = *type;
      } else if (field == "default" && !property.default_value) {
        property.default_value = value;
        // The set hands back the existing entry for a known layer, so defaults from one layer
        // share one stored file name.
        property.default_file = &*stage_.value_files_.insert(opinion.layer->identifier).first;
        property.default_line = opinion.spec->default_line;
      } else if (field == "timeSamples" && !property.time_sample_count) {
        if (const auto* samples = value.get<TimeSamples>()) property.time_sample_count = samples->count;
      } else if (!is_property_value_field(field)) {
        property.metadata.emplace(field, value);
      }
    }
  }
  std::string targets_field = property.type == SpecType::Relationship ? "targetPaths" : "connectionPaths";
  for (auto opinion = here.rbegin(); opinion != here.rend(); ++opinion) {
    // The mismatch was reported in the loop above, so it is skipped silently here.
    if (opinion->spec->type != property.type) continue;
    const Value* value = opinion->spec->field(targets_field);
    const auto* op = value ? value->get<ListOp<std::string>>() : nullptr;
    if (!op) continue;
    // Targets move into the stage's namespace; one outside the arc's prim cannot follow.
    auto mapped = [&](const std::vector<std::string>& paths) {
      std::vector<std::string> out;
      for (const std::string& path : paths) {
        // A path the map cannot translate is left out of the list and reported, and the remaining
        // paths still apply.
        if (auto target = opinion->site->map.map(path)) {
          out.push_back(*target);
          continue;
        }
        std::string owner = property_path(indexer_.path_text(*opinion->site), name);
        stage_.errors_.push_back({CompositionErrorKind::InvalidExternalTargetPath,
                                  fmt::format("target <{}> of <{}> in @{}@ lies outside the referenced prim", path,
                                              owner, opinion->layer->identifier),
                                  fmt::format("InvalidExternalTargetPath {{ layer: {}, owner: {}, target: {} }}",
                                              debug(opinion->layer->identifier), debug(owner), debug(path))});
      }
      return out;
    };
    // The lists are mapped in the order written, which fixes the order of their errors. Deleted
    // and ordered items need mapping too, as they are matched against targets already in stage
    // paths.
    ListOp<std::string> in_stage{op->is_explicit,
                                 mapped(op->explicit_items),
                                 mapped(op->added_items),
                                 mapped(op->prepended_items),
                                 mapped(op->appended_items),
                                 mapped(op->deleted_items),
                                 mapped(op->ordered_items)};
    apply_list_op(in_stage, property.targets);
  }
  return property;
}

}  // namespace usd
