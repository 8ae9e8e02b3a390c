#include "stage_dump.hpp"

namespace usd::testing {

std::string dump_stage(const Stage& stage) {
  std::string out;
  auto list = [](const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += " " + item;
    return text;
  };
  for (const Prim* prim : stage.traverse([](const Prim&) { return true; })) {
    out += std::string(prim->path) + " " + prim->specifier + " " + prim->type_name + " active=" + std::to_string(prim->active) +
           " defined=" + std::to_string(prim->defined) + " abstract=" + std::to_string(prim->abstract) + "\n";
    out += "  api:" + list(prim->api_schemas) + "\n  children:" + list(prim->children) + "\n";
    for (const auto& [key, value] : prim->metadata) out += "  " + key + " = " + value.render() + "\n";
    for (const Property& property : prim->properties) {
      out += "  ." + property.name + " " + property.type_name;
      if (property.default_value) out += " = " + property.default_value->render();
      if (property.time_sample_count) out += " samples " + std::to_string(*property.time_sample_count);
      out += " targets:" + list(property.targets) + "\n";
      for (const auto& [key, value] : property.metadata) out += "    " + key + " = " + value.render() + "\n";
    }
  }
  out += "errors: " + std::to_string(stage.errors().size()) + "\n";
  return out;
}

}  // namespace usd::testing
