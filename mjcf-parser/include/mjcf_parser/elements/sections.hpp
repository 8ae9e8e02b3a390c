/*
 * Gives the small top-level sections plain value records, and pairs each record with an
 * `mjcf_declaration` overload that binds XML names to its members. A key starting with `@` names
 * an attribute; a key without it names a child element, whose record has a declaration of its own,
 * so the description nests from a section down to its leaves. The overloads take a
 * `std::type_identity` tag that carries only the type, and argument-dependent lookup finds them
 * through the record's namespace. A new field therefore needs both a member and a key.
 */
#pragma once

// The small top-level sections: `<statistic>`, `<custom>`, `<contact>`,
// `<extension>` and `<keyframe>`.

#include "mjcf_parser/de_wrap/declare.hpp"
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model {

/// `<statistic>`: the model's extent and centre for the viewer.
struct SceneStatistic {
  // An optional keeps "not written" apart from a written 0, so whoever uses the value can still
  // choose its own fallback.
  std::optional<float> extent;
  std::optional<std::array<float, 3>> center;
  std::string info;

  bool operator==(const SceneStatistic&) const = default;
};

/// `<numeric>` of `<custom>`.
struct Numeric {
  std::string name;
  // Held apart from the length of `data`: an absent `size` stays distinguishable from a written
  // one, and the record itself does not tie the two together.
  std::optional<std::int32_t> size;
  std::vector<float> data;
  std::string info;

  bool operator==(const Numeric&) const = default;
};

/// `<text>` of `<custom>`.
struct Text {
  std::string name;
  std::string data;
  std::string info;

  bool operator==(const Text&) const = default;
};

// Children are sorted by tag into two lists. Order is kept within a list but not between them:
// text, numeric, text reads as one `numeric` entry and two `text` entries.
struct Custom {
  std::vector<Numeric> numeric;
  std::vector<Text> text;

  bool operator==(const Custom&) const = default;
};

/// `<exclude>`: a pair of bodies whose contacts are ignored.
struct Exclude {
  std::optional<std::string> name;
  // Both body names are plain strings while `name` is optional, so there is no "absent" state for
  // either side of the pair.
  std::string body1;
  std::string body2;
  std::string info;

  bool operator==(const Exclude&) const = default;
};

// Only `<exclude>` children have a key in the declaration, so this record carries no other kind of
// contact setting.
struct Contact {
  std::vector<Exclude> exclude;

  bool operator==(const Contact&) const = default;
};

/// `<config>` of a plug-in instance.
struct PluginConfig {
  std::string key;
  std::string value;

  bool operator==(const PluginConfig&) const = default;
};

/// `<instance>` of a plug-in.
struct PluginInstance {
  std::string name;
  std::vector<PluginConfig> config;
  std::string info;

  bool operator==(const PluginInstance&) const = default;
};

/// `<plugin>` of `<extension>`: a plug-in with its instances.
struct PluginDeclear {
  std::string plugin;
  std::vector<PluginInstance> instance;

  bool operator==(const PluginDeclear&) const = default;
};

/// `<extension>`: needs at least one `<plugin>` child.
struct Extension {
  std::vector<PluginDeclear> plugin;

  bool operator==(const Extension&) const = default;
};

/// `<key>` of `<keyframe>`: the state texts are kept as written and parsed by
/// the whole-model check and the compiler.
struct Key {
  std::optional<std::string> name;
  std::optional<float> time;
  // Absent and empty are different states here: a missing attribute is `nullopt`, a written one is
  // text. A value such as "0 0 1" stays that string, with no count or number check at this level.
  std::optional<std::string> qpos;
  std::optional<std::string> qvel;
  std::optional<std::string> ctrl;
  std::string info;

  bool operator==(const Key&) const = default;
};

struct Keyframe {
  std::vector<Key> key;

  bool operator==(const Keyframe&) const = default;
};

inline auto mjcf_declaration(std::type_identity<SceneStatistic>) {
  return decl::element<SceneStatistic>(
      "SceneStatistic",
      decl::key("@extent", &SceneStatistic::extent),
      decl::key("@center", &SceneStatistic::center),
      decl::key("@__info", &SceneStatistic::info));
}

inline auto mjcf_declaration(std::type_identity<Numeric>) {
  return decl::element<Numeric>(
      "Numeric",
      decl::key("@name", &Numeric::name),
      decl::key("@size", &Numeric::size),
      decl::key("@data", &Numeric::data),
      decl::key("@__info", &Numeric::info));
}

inline auto mjcf_declaration(std::type_identity<Text>) {
  return decl::element<Text>(
      "Text",
      decl::key("@name", &Text::name),
      decl::key("@data", &Text::data),
      decl::key("@__info", &Text::info));
}

inline auto mjcf_declaration(std::type_identity<Custom>) {
  return decl::element<Custom>(
      "Custom",
      decl::key("numeric", &Custom::numeric),
      decl::key("text", &Custom::text));
}

inline auto mjcf_declaration(std::type_identity<Exclude>) {
  return decl::element<Exclude>(
      "Exclude",
      decl::key("@name", &Exclude::name),
      decl::key("@body1", &Exclude::body1),
      decl::key("@body2", &Exclude::body2),
      decl::key("@__info", &Exclude::info));
}

inline auto mjcf_declaration(std::type_identity<Contact>) {
  return decl::element<Contact>(
      "Contact",
      decl::key("exclude", &Contact::exclude));
}

inline auto mjcf_declaration(std::type_identity<PluginConfig>) {
  return decl::element<PluginConfig>(
      "PluginConfig",
      decl::key("@key", &PluginConfig::key),
      decl::key("@value", &PluginConfig::value));
}

inline auto mjcf_declaration(std::type_identity<PluginInstance>) {
  return decl::element<PluginInstance>(
      "PluginInstance",
      decl::key("@name", &PluginInstance::name),
      decl::key("config", &PluginInstance::config),
      decl::key("@__info", &PluginInstance::info));
}

inline auto mjcf_declaration(std::type_identity<PluginDeclear>) {
  return decl::element<PluginDeclear>(
      "PluginDeclear",
      decl::key("@plugin", &PluginDeclear::plugin),
      decl::key("instance", &PluginDeclear::instance));
}

inline auto mjcf_declaration(std::type_identity<Extension>) {
  // `required_key` is what enforces the one-plugin minimum. With a plain `key`, as the other lists
  // here use, an empty list would be accepted.
  return decl::element<Extension>("Extension", decl::required_key("plugin", &Extension::plugin));
}

inline auto mjcf_declaration(std::type_identity<Key>) {
  return decl::element<Key>(
      "Key",
      decl::key("@name", &Key::name),
      decl::key("@time", &Key::time),
      decl::key("@qpos", &Key::qpos),
      decl::key("@qvel", &Key::qvel),
      decl::key("@ctrl", &Key::ctrl),
      decl::key("@__info", &Key::info));
}

inline auto mjcf_declaration(std::type_identity<Keyframe>) {
  return decl::element<Keyframe>(
      "Keyframe",
      decl::key("key", &Keyframe::key));
}


}  // namespace mjcf_parser::model
