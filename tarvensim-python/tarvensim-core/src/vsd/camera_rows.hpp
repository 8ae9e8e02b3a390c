/*
 * Supplies the Python docstrings of two camera records and two tracking enumerations as
 * compile-time constants, looked up through `ClassFacts<T>`. The tracking enumerations describe
 * the values that a camera's `position_track` and `rotation_track` take. The camera records also
 * set boolean switches that change how their classes are bound, so an edit here can alter
 * behaviour as well as help text.
 */
#pragma once

// The rows of the camera classes and of the camera-tracking enumerations: class,
// attribute and member docstrings.

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

/// Built from keyword arguments, one per field.
template <>
struct ClassFacts<descriptor::visuals::Camera> : ClassFacts<void> {
  static constexpr const char* doc =
      "A camera definition with position, orientation, tracking, and projection settings.";
  // Redeclaring the name in this specialisation hides any inherited value, so the switch affects
  // this class alone.
  static constexpr bool keyword_constructor = true;
  // Zero is a special value in four of these attributes: for `znear` and `zfar` it asks for an
  // automatic distance, and for the two track speeds it removes the limit rather than holding the
  // camera still. `track_target` matters only together with `LookAtLink`.
  static constexpr std::array<FieldDoc, 15> field_docs{{
      {"name", "Optional[str]: (Read/Write) The name of the camera."},
      {"position", "numpy.ndarray: (Read/Write) The local position of the camera."},
      {"orientation", "numpy.ndarray: (Read/Write) The local orientation of the camera."},
      {"position_track", "PositionTrack: (Read/Write) Position tracking behavior."},
      {"rotation_track", "RotationTrack: (Read/Write) Rotation tracking behavior."},
      {"track_target",
       "Optional[str]: (Read/Write) The track target name. Currently only used for `RotationTrack::LookAtLink`."},
      {"orthographic", "bool: (Read/Write) Whether to use orthographic projection."},
      {"fovy", "float: (Read/Write) degrees"},
      {"depth_only", "bool: (Read/Write) Whether to render depth only."},
      {"znear",
       "float: (Read/Write) The near clipping plane distance. If 0, it will be computed from global config\n"
       "automatically."},
      {"zfar",
       "float: (Read/Write) The far clipping plane distance. If 0, it will be computed from global config\n"
       "automatically."},
      {"track_position_speed",
       "float: (Read/Write) The speed of the camera to reach the target position. 0 means no speed limit."},
      {"track_rotation_speed",
       "float: (Read/Write) The speed of the camera to reach the target orientation. 0 means no speed limit."},
      {"resolution_x", "int: (Read/Write) The camera render resolution width."},
      {"resolution_y", "int: (Read/Write) The camera render resolution height."},
  }};
};

/// Holds its four values as the record does, and prints as the record.
template <>
struct ClassFacts<descriptor::visuals::FreeCamera> : ClassFacts<void> {
  static constexpr const char* doc = "A free-look camera defined by azimuth and elevation angles.";
  static constexpr bool record_repr = true;
  // The literal is split before "default" because a hex escape takes in every hex digit that
  // follows. Joined up, \x88 would also swallow "defa" and no longer fit in one byte. Azimuth runs
  // from +x at 0 through +y at 90, so 180 looks toward -x. A negative elevation raises the camera,
  // so it looks down.
  static constexpr std::array<FieldDoc, 4> field_docs{{
      // The parenthesis before "default" is the full-width one.
      {"orthographic",
       "bool: (Read/Write) uses a perspective\xef\xbc\x88" "default) projection or an orthographic projection"},
      {"fovy", "float: (Read/Write) vertical field of view(degrees)"},
      {"azimuth",
       "float: (Read/Write) initial azimuth around the vertical z-axis in degrees. A value of 0\n"
       "corresponds to looking in the positive x direction, while the default value of 90\n"
       "corresponds to looking in the positive y direction."},
      {"elevation",
       "float: (Read/Write) initial elevation in degrees, rotation around camera's x-axis, negative\n"
       "correspond to moving the camera up from the horizontal plane"},
  }};
};

template <>
struct ClassFacts<descriptor::visuals::PositionTrack> : ClassFacts<void> {
  // The two fixed modes differ once the parent turns. With the camera 1 unit along +x from its
  // parent and the parent yawed by 90 degrees, `FixedLocal` carries the camera round to +y, while
  // `FixedWorld` leaves it at +x.
  static constexpr std::array<binding_kit::MemberDoc, 3> member_docs{{
      {"Free", "Free to move in all directions"},
      {"FixedLocal", "Fixed the relative position to parent in local frame"},
      {"FixedWorld", "Fixed the relative position to parent in world frame"},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::RotationTrack> : ClassFacts<void> {
  // Has one member more than position tracking: `LookAtLink`, which takes its link from the
  // camera's `track_target`.
  static constexpr std::array<binding_kit::MemberDoc, 4> member_docs{{
      {"Free", "Free to rotate"},
      {"FixedLocal", "Fixed the relative rotation to parent in  local frame"},
      {"FixedWorld", "Fixed the relative rotation to parent in world frame"},
      {"LookAtLink", "Always look at the target link"},
  }};
};

}  // namespace tarvensim_python::vsd
