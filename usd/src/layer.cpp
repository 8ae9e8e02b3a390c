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

SpecMap::Placed SpecMap::place(Id id, Spec spec) {
  if (slots_.size() < paths_.size()) slots_.resize(paths_.size());
  std::optional<Spec>& slot = slots_[id];
  if (slot) return {id, &*slot, false};
  slot.emplace(std::move(spec));
  ++size_;
  return {id, &*slot, true};
}

const Spec* SpecMap::find(std::string_view path) const {
  auto id = paths_.find(path);
  return id ? at(*id) : nullptr;
}

std::vector<std::pair<std::string, const Spec*>> SpecMap::entries() const {
  std::vector<std::pair<std::string, const Spec*>> out;
  out.reserve(size_);
  for (std::size_t id = 0; id < slots_.size(); ++id) {
    if (slots_[id]) out.emplace_back(paths_.text(static_cast<Id>(id)), &*slots_[id]);
  }
  return out;
}

const Spec* Layer::spec(std::string_view path) const { return specs.find(path); }

std::string Layer::dump() const {
  auto entries = specs.entries();
  std::ranges::sort(entries, {}, [](const auto& entry) -> const std::string& { return entry.first; });
  std::string out;
  for (const auto& [path, spec] : entries) {
    out += path + " " + std::string(spec_type_name(spec->type)) + "\n";
    for (const auto& [name, value] : spec->fields) out += "  " + name + " = " + value.render() + "\n";
  }
  return out;
}

}  // namespace usd
