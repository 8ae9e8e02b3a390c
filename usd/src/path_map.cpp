#include "path_map.hpp"

namespace usd {
namespace {

/// Whether `prefix` covers `path`: equal, or followed by '/', '.' or '{'.
bool covers(const std::string& prefix, const std::string& path) {
  if (prefix == "/") return path.starts_with('/');
  if (!path.starts_with(prefix)) return false;
  return path.size() == prefix.size() || path[prefix.size()] == '/' || path[prefix.size()] == '.' ||
         path[prefix.size()] == '{';
}

}  // namespace

std::optional<std::string> PathMap::map(const std::string& path) const {
  const std::pair<std::string, std::string>* best = nullptr;
  for (const auto& pair : pairs_) {
    if (covers(pair.first, path) && (!best || pair.first.size() > best->first.size())) best = &pair;
  }
  if (!best) return std::nullopt;
  if (best->first == best->second) return path;
  std::string rest = path.substr(best->first == "/" ? 0 : best->first.size());
  if (best->second == "/") return rest.empty() ? std::string("/") : rest;
  return best->second + rest;
}

PathMap PathMap::with(std::string source, std::string target) const {
  PathMap out = *this;
  out.pairs_.emplace_back(std::move(source), std::move(target));
  return out;
}

}  // namespace usd
