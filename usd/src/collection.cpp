#include "usd/collection.hpp"

namespace usd {
namespace {

/// How many path elements of `path` `ancestor` covers, or none when it is not `path`
/// or above it. Properties (".name") count as one element more.
std::optional<std::size_t> coverage(const std::string& ancestor, const std::string& path) {
  if (ancestor == "/") return path.starts_with('/') ? std::optional<std::size_t>(0) : std::nullopt;
  if (!path.starts_with(ancestor)) return std::nullopt;
  if (path.size() != ancestor.size() && path[ancestor.size()] != '/' && path[ancestor.size()] != '.')
    return std::nullopt;
  return ancestor.size();
}

}  // namespace

bool Collection::contains(const std::string& path) const {
  std::optional<std::size_t> nearest;
  bool included = false;
  auto consider = [&](const std::string& listed, bool include) {
    auto covered = coverage(listed, path);
    if (covered && (!nearest || *covered > *nearest || (*covered == *nearest && !include))) {
      nearest = covered;
      included = include && (listed == path || expansion_rule != "explicitOnly");
      bool is_property_below = path.find('.', listed.size()) != std::string::npos && listed != path;
      if (is_property_below && expansion_rule != "expandPrimsAndProperties") included = false;
    }
  };
  if (include_root) consider("/", true);
  for (const std::string& listed : includes) consider(listed, true);
  for (const std::string& listed : excludes) consider(listed, false);
  return included;
}

std::optional<Collection> find_collection(const Stage& stage, const std::string& prim_path, const std::string& name) {
  const Prim* prim = stage.prim(prim_path);
  if (!prim) return std::nullopt;
  std::string prefix = "collection:" + name + ":";
  const Property* includes = prim->property(prefix + "includes");
  const Property* excludes = prim->property(prefix + "excludes");
  const Property* rule = prim->property(prefix + "expansionRule");
  const Property* root = prim->property(prefix + "includeRoot");
  if (!includes && !excludes && !rule && !root) return std::nullopt;
  Collection out;
  if (includes) out.includes = includes->targets;
  if (excludes) out.excludes = excludes->targets;
  if (rule && rule->default_value) {
    if (const auto* text = rule->default_value->get<std::string>()) out.expansion_rule = *text;
  }
  if (root && root->default_value) {
    if (const bool* flag = root->default_value->get<bool>()) out.include_root = *flag;
  }
  return out;
}

}  // namespace usd
