#pragma once

// Conveyor descriptions, read from the text key/value pairs of the scene's
// "tarvensim.conveyor" plug-in instances.

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "velkora_scene_descriptor/extension.hpp"

namespace tarvensim_conveyor {

/// Three numbers from a text: the first three pieces between runs of white
/// space (ASCII and Unicode), each parsed as a float; further pieces are
/// ignored. Fewer than three pieces, or a piece that is not a number, fail.
std::expected<std::array<float, 3>, std::string> parse_vec3(std::string_view text);

/// The whole text as a float (no trimming; "inf" and "nan" are numbers).
std::expected<float, std::string> parse_f32(std::string_view text);

/// One conveyor: a link whose contact surface moves with a one-degree-of-freedom
/// joint's velocity, along `axis` (straight belt) or about the axis through
/// `rollpos` (circular roller), both in the link's frame.
struct ConveyorDesc {
  /// Name of the conveyor link.
  std::string body;
  /// Name of the driving joint (hinge or slide).
  std::string joint;
  /// The plug-in instance's name.
  std::string name;
  std::array<float, 3> axis{1.0f, 0.0f, 0.0f};
  std::array<float, 3> rollpos{0.0f, 0.0f, 0.0f};
  /// Surface speed per unit of joint velocity.
  float gain = 1.0f;
  bool circular = false;

  /// Keys: "body" (required: "body is required"), "type" ("straight", the
  /// default, or "circular"; other texts: "Unknown conveyor type: {}"), "joint"
  /// (required: "joint is required"), "axis" and "rollpos" (`parse_vec3`),
  /// "gain" (a float: "gain must be a number:{}"). Other keys are ignored.
  static std::expected<ConveyorDesc, std::string> from_plug(
      const velkora_scene_descriptor::extension::PluginInstance& plug);

  friend bool operator==(const ConveyorDesc&, const ConveyorDesc&) = default;
};

}  // namespace tarvensim_conveyor
