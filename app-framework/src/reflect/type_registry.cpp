/*
 * Stores type registrations and finds them by type, full path or short name, with helpers that
 * derive short names and module paths. by_path_ holds the registrations and by_type_ leads to a
 * path, so a lookup by type takes two steps.
 */
#include "app_framework/reflect/type_registry.hpp"

namespace app_framework::reflect {

std::string short_type_name(std::string_view type_path) {
  // Keep only what follows the last "::" of each segment between delimiters.
  std::string out;
  std::size_t segment_start = 0;
  // Runs one step past the end so the last segment is flushed too. "a::B<c::D, e::F>" becomes
  // "B<D, F>": each delimiter closes a segment, is copied over, and the next segment starts after
  // it.
  for (std::size_t i = 0; i <= type_path.size(); ++i) {
    const bool at_end = i == type_path.size();
    const char c = at_end ? '\0' : type_path[i];
    if (at_end || c == '<' || c == '>' || c == ',' || c == ' ') {
      std::string_view segment = type_path.substr(segment_start, i - segment_start);
      if (const std::size_t last = segment.rfind("::"); last != std::string_view::npos) segment.remove_prefix(last + 2);
      out += segment;
      if (!at_end) out += c;
      segment_start = i + 1;
    }
  }
  return out;
}

std::string module_path_of(std::string_view type_path) {
  // Cut at the first '<' so that a "::" inside template arguments isn't taken for the module
  // separator: "a::b::C<d::E>" gives "a::b". A path without "::" gives an empty string.
  const std::string_view base = type_path.substr(0, type_path.find('<'));
  const std::size_t last = base.rfind("::");
  return last == std::string_view::npos ? std::string() : std::string(base.substr(0, last));
}

const TypeRegistration* TypeRegistry::get(std::type_index type) const {
  auto found = by_type_.find(type);
  return found == by_type_.end() ? nullptr : get_by_path(found->second);
}

const TypeRegistration* TypeRegistry::get_by_path(std::string_view type_path) const {
  auto found = by_path_.find(type_path);
  return found == by_path_.end() ? nullptr : &found->second;
}

const TypeRegistration* TypeRegistry::get_by_short_name(std::string_view short_name) const {
  const TypeRegistration* match = nullptr;
  for (const auto& [path, registration] : by_path_) {
    if (registration.short_name != short_name) continue;
    // A short name shared by two types is ambiguous, so the result is null, just as for an unknown
    // name.
    if (match) return nullptr;
    match = &registration;
  }
  return match;
}

void TypeRegistry::register_static_types() {
  for (auto add : static_type_list()) add(*this);
}

std::vector<void (*)(TypeRegistry&)>& static_type_list() {
  // Created on first call, so code running during static initialisation can add to it whatever the
  // order of translation units.
  static std::vector<void (*)(TypeRegistry&)> list;
  return list;
}

}  // namespace app_framework::reflect
