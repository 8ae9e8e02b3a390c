#pragma once

// Plug-in declarations carried with a scene.

#include <map>
#include <string>
#include <vector>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::extension {

/// One named instance of a plug-in with its key–value configuration.
struct PluginInstance {
  std::string name;
  std::map<std::string, std::string> config;
};

constexpr auto serde_declaration(std::type_identity<PluginInstance>) {
  using namespace serde;
  return record<PluginInstance>("PluginInstance", field("name", &PluginInstance::name),
                                field("config", &PluginInstance::config));
}

struct Plugin {
  std::string name;
  /// In declaration order.
  std::vector<PluginInstance> instances;
};

constexpr auto serde_declaration(std::type_identity<Plugin>) {
  using namespace serde;
  return record<Plugin>("Plugin", field("name", &Plugin::name), field("instances", &Plugin::instances));
}

struct Extension {
  /// By plug-in name (the MJCF compiler enters each plug-in under its own name).
  std::map<std::string, Plugin> plugins;
};

constexpr auto serde_declaration(std::type_identity<Extension>) {
  return serde::record<Extension>("Extension", serde::field("plugins", &Extension::plugins));
}

}  // namespace velkora_scene_descriptor::extension
