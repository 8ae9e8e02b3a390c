/*
 * Builds one-line debug texts for two record types. Each `debug_text` chains `field` calls on a
 * temporary `RecordText`, which formats every value through the `value_text` overloads and closes
 * the brace in `finish`. Enums are printed by name through `variant_name`.
 */
#include "record_debug.hpp"

#include <tarven_utils/text.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mjcf_parser::model {
namespace {

using tarven_utils::text::debug;

// The enum's value is the index, so the names must stand in the order of the enumerators, counted
// from 0, and a new enumerator needs a new entry. The same holds for the two overloads below.
std::string_view variant_name(TrackMode mode) {
  static constexpr std::array<std::string_view, 5> names{"fixed", "track", "trackcom", "targetbody", "targetbodycom"};
  return names[static_cast<std::size_t>(mode)];
}

std::string_view variant_name(LightType type) {
  static constexpr std::array<std::string_view, 3> names{"spot", "point", "directional"};
  return names[static_cast<std::size_t>(type)];
}

std::string_view variant_name(ObjectType type) {
  static constexpr std::array<std::string_view, 5> names{"Body", "Xbody", "Geom", "Site", "Camera"};
  return names[static_cast<std::size_t>(type)];
}

std::string value_text(const std::string& value) { return debug(value); }
std::string value_text(float value) { return debug(value); }
std::string value_text(bool value) { return debug(value); }
// Limited to enums so that it takes no other types; an enum printed through it needs its own
// `variant_name`.
template <class E>
  requires std::is_enum_v<E>
std::string value_text(E value) {
  return std::string(variant_name(value));
}
template <class T, std::size_t N>
std::string value_text(const std::array<T, N>& values) {
  return debug(std::span<const T>(values));
}
template <class T>
std::string value_text(const std::vector<T>& values) {
  return debug(values);
}
// Recurses into the held value: an optional `LightType` of value 1 gives "Some(point)", an empty
// one "None". Overloads for built-in and standard types must be declared above this template to be
// found.
template <class T>
std::string value_text(const std::optional<T>& value) {
  return value ? "Some(" + value_text(*value) + ")" : std::string("None");
}

/// Accumulates `Name { a: x, b: y }`.
class RecordText {
 public:
  explicit RecordText(std::string_view name) : text_(name) {}

  template <class T>
  RecordText& field(std::string_view name, const T& value) {
    // The first field opens the brace and later ones add a comma, giving "Name { a: x, b: y" until
    // `finish` closes it.
    text_ += first_ ? " { " : ", ";
    first_ = false;
    text_ += name;
    text_ += ": ";
    text_ += value_text(value);
    return *this;
  }

  // Without any field no brace was opened, so the bare name is returned.
  std::string finish() const { return first_ ? text_ : text_ + " }"; }

 private:
  std::string text_;
  bool first_ = true;
};

}  // namespace

// Fields are printed in the order of the calls, so moving one changes the text.
std::string debug_text(const Light& l) {
  return RecordText("Light")
      .field("name", l.name)
      .field("class", l.class_)
      .field("mode", l.mode)
      .field("target", l.target)
      .field("light_type", l.light_type)
      .field("directional", l.directional)
      .field("castshadow", l.castshadow)
      .field("dir", l.dir)
      .field("pos", l.pos)
      .field("cutoff", l.cutoff)
      .field("range", l.range)
      .field("bulbradius", l.bulbradius)
      .field("attenuation", l.attenuation)
      .field("intensity", l.intensity)
      .field("ambient", l.ambient)
      .field("diffuse", l.diffuse)
      .field("specular", l.specular)
      .field("info", l.info)
      .field("innerangle", l.innerangle)
      .field("nearz", l.nearz)
      .finish();
}

std::string debug_text(const SensorFrame& s) {
  return RecordText("SensorFrame")
      .field("object_type", s.object_type)
      .field("object_name", s.object_name)
      .field("ref_type", s.ref_type)
      .field("ref_name", s.ref_name)
      .field("name", s.name)
      .field("noise", s.noise)
      .field("cutoff", s.cutoff)
      .field("users", s.users)
      .field("info", s.info)
      .finish();
}

}  // namespace mjcf_parser::model
