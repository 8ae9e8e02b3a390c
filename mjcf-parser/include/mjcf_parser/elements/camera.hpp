/*
 * Holds one camera as written and maps its attributes to members. The same record serves as a node
 * of the body tree and as a template in a default class, which is why everything but info is
 * optional: merging fills what the camera left unset.
 */
#pragma once

// `<camera>` of a body or of the world (or a camera template of a default class).

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace mjcf_parser::model {

struct Camera {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<TrackMode> mode;
  std::optional<std::string> target;
  // Has three states: a written false stays false even when the class template says true, while an
  // unset value takes the template's true.
  std::optional<bool> orthographic;
  std::optional<float> fovy;
  std::optional<std::array<float, 3>> pos;
  // Orientation has five forms, each with its own optional, so one record can hold several at
  // once. The angle unit and Euler sequence are settings of Compiler, not of the camera.
  std::optional<std::array<float, 4>> quat;
  std::optional<std::array<float, 3>> euler;
  std::optional<std::array<float, 4>> axis_angle;
  std::optional<std::array<float, 6>> xy_axes;
  std::optional<std::array<float, 3>> z_axis;
  std::optional<std::array<std::uint64_t, 2>> resolution;
  std::optional<float> track_pos_speed;
  std::optional<float> track_rot_speed;
  std::string info;
  std::optional<bool> depth_only;
  std::optional<float> znear;
  std::optional<float> zfar;

  bool operator==(const Camera&) const = default;
};

// The member depth_only is keyed as @depth, so the two names have to be searched for separately.
inline auto mjcf_declaration(std::type_identity<Camera>) {
  return decl::element<Camera>(
      "Camera",
      decl::key("@name", &Camera::name),
      decl::key("@class", &Camera::class_),
      decl::key("@mode", &Camera::mode),
      decl::key("@target", &Camera::target),
      decl::key("@orthographic", &Camera::orthographic),
      decl::key("@fovy", &Camera::fovy),
      decl::key("@pos", &Camera::pos),
      decl::key("@quat", &Camera::quat),
      decl::key("@euler", &Camera::euler),
      decl::key("@axisangle", &Camera::axis_angle),
      decl::key("@xyaxes", &Camera::xy_axes),
      decl::key("@zaxis", &Camera::z_axis),
      decl::key("@resolution", &Camera::resolution),
      decl::key("@trackposspeed", &Camera::track_pos_speed),
      decl::key("@trackrotspeed", &Camera::track_rot_speed),
      decl::key("@__info", &Camera::info),
      decl::key("@depth", &Camera::depth_only),
      decl::key("@znear", &Camera::znear),
      decl::key("@zfar", &Camera::zfar));
}

}  // namespace mjcf_parser::model
