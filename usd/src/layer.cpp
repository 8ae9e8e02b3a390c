#include "usd/layer.hpp"

#include <algorithm>
#include <vector>

namespace usd {

std::string_view spec_type_name(SpecType type) {
  switch (type) {
    case SpecType::PseudoRoot: return "PseudoRoot";
    case SpecType::Prim: return "Prim";
    case SpecType::Attribute: return "Attribute";
    case SpecType::Relationship: return "Relationship";
    case SpecType::VariantSet: return "VariantSet";
    case SpecType::Variant: return "Variant";
  }
  return "Unknown";
}

const Value* Spec::field(const std::string& name) const {
  auto found = fields.find(name);
  return found == fields.end() ? nullptr : &found->second;
}

const Spec* Layer::spec(const std::string& path) const {
  auto found = specs.find(path);
  return found == specs.end() ? nullptr : &found->second;
}

std::string Layer::dump() const {
  std::vector<const std::pair<const std::string, Spec>*> entries;
  entries.reserve(specs.size());
  for (const auto& entry : specs) entries.push_back(&entry);
  std::ranges::sort(entries, {}, [](const auto* entry) -> const std::string& { return entry->first; });
  std::string out;
  for (const auto* entry : entries) {
    const auto& [path, spec] = *entry;
    out += path + " " + std::string(spec_type_name(spec.type)) + "\n";
    for (const auto& [name, value] : spec.fields) out += "  " + name + " = " + value.render() + "\n";
  }
  return out;
}

}  // namespace usd
