/*
 * Reads solver settings from custom text entries, reshapes plugin declarations into maps keyed by
 * name, and indexes tendon limits by tendon name. The three public functions share no state; a bad
 * setting is returned as a compile error that quotes the text found.
 */
#include "mjcf2vsd/compile/custom.hpp"

#include <tarven_utils/text.hpp>

#include <charconv>

namespace mjcf2vsd::compile::custom {

namespace {

namespace vsd = velkora_scene_descriptor;
using vsd::physics::SolverType;

// An optional "+", then decimal digits only, within 64 bits.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // One plus has been stripped by now, so "", "+" and "++5" all end here.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so "3x" parses 3 but leaves end short of the text; a
  // number past 64 bits sets error instead.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

common::Result<std::uint64_t> friction_model(const mjcf_parser::model::Text& entry) {
  const auto value = unsigned_decimal(entry.data);
  if (!value || *value > 5) {
    return std::unexpected(common::compile_error("friction_model must be an unsigned integer from 0 to 5, found " +
                                                 tarven_utils::text::debug(entry.data) + " " + entry.info));
  }
  return *value;
}

common::Result<SolverType> solver_type(const mjcf_parser::model::Text& entry) {
  if (entry.data == "pgs") return SolverType::PGS;
  if (entry.data == "pgs_impr") return SolverType::PGSIMPR;
  if (entry.data == "newton") return SolverType::Newton;
  return std::unexpected(common::compile_error("unknown solver_type " + tarven_utils::text::debug(entry.data) +
                                               ", expected \"pgs\", \"pgs_impr\" or \"newton\" " + entry.info));
}

}  // namespace

common::Result<VelkoraOptions> compile(mjcf_parser::model::Custom custom) {
  VelkoraOptions options;
  for (const auto& entry : custom.text) {
    // A repeated name overwrites the earlier value, yet an invalid earlier entry still fails the
    // compile. Entries with other names are passed over.
    if (entry.name == "solver_type") {
      auto type = solver_type(entry);
      if (!type) return std::unexpected(type.error());
      options.solver_type = *type;
    } else if (entry.name == "friction_model") {
      auto model = friction_model(entry);
      if (!model) return std::unexpected(model.error());
      options.friction_model = *model;
    }
  }
  return options;
}

vsd::extension::Extension compile_extension(std::vector<mjcf_parser::model::PluginDeclear> plugins) {
  vsd::extension::Extension extension;
  for (auto& declaration : plugins) {
    // The name is copied, not moved, because it is still needed as the map key below.
    vsd::extension::Plugin plugin{declaration.plugin, {}};
    for (auto& instance : declaration.instance) {
      std::map<std::string, std::string> config;
      // If a key is repeated within an instance, its last value wins.
      for (auto& entry : instance.config) config.insert_or_assign(std::move(entry.key), std::move(entry.value));
      plugin.instances.push_back({std::move(instance.name), std::move(config)});
    }
    // A second declaration of the same plugin replaces the first together with its instances; the
    // two are not joined.
    extension.plugins.insert_or_assign(std::move(declaration.plugin), std::move(plugin));
  }
  return extension;
}

std::map<std::string, vsd::physics::Range> get_tendon_ranges(const std::vector<vsd::tendon::JointTendon>& tendons) {
  std::map<std::string, vsd::physics::Range> ranges;
  for (const auto& tendon : tendons) {
    // A tendon lacking a name or a limit gets no entry, so a lookup by name must allow for a miss.
    if (tendon.name && tendon.limit) ranges.insert_or_assign(*tendon.name, *tendon.limit);
  }
  return ranges;
}

}  // namespace mjcf2vsd::compile::custom
