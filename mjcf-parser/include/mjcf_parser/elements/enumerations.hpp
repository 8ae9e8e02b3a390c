/*
 * Ties MJCF keyword attributes to one-byte scoped enums and to the texts they are written with. A
 * caller passes an empty `std::type_identity<T>` tag to `mjcf_declaration`, overload resolution
 * picks the table for that enum, and the returned declaration pairs words with enumerators.
 * Because the enum is a template argument of the tag, argument-dependent lookup finds these
 * overloads from other namespaces too. Enum and table are edited together: an enumerator inserted
 * in the middle shifts the values behind it, so its word belongs at the same place in the table.
 */
#pragma once

// Enumerations of MJCF attribute values. Each enumerator's value is its position
// in the list of accepted texts, which the element key tables give; the enumerator
// names are the names the diagnostic text prints.

#include "mjcf_parser/de_wrap/declare.hpp"
#include <cstdint>
#include <type_traits>

namespace mjcf_parser::model {

/// `<geom type>`; an absent type is treated as `sphere` by the checks and the compiler.
enum class GeomType : std::uint8_t { plane, hfield, sphere, capsule, cylinder, box, ellipsoid, mesh, sdf };

/// `<compiler eulerseq>`: the axis order of Euler angles.
enum class EulerSeq : std::uint8_t { zyx, zxy, yxz, yzx, xyz, xzy };

/// `<compiler angle>`.
enum class Angle : std::uint8_t { radian, degree };

/// `<joint type>`; an absent type counts as `hinge`.
enum class JointType : std::uint8_t { free, ball, slide, hinge };

/// The tri-state `limited` attributes of joints, actuators and tendons.
enum class LimitedType : std::uint8_t { False, True, Auto };

/// `<light type>`.
enum class LightType : std::uint8_t { spot, point, directional };

/// `mode` of lights and cameras.
enum class TrackMode : std::uint8_t { fixed, track, trackcom, targetbody, targetbodycom };

/// `<site type>`.
enum class SiteType : std::uint8_t { sphere, capsule, cylinder, box };

/// Values of the `<flag>` attributes of `<option>`.
enum class FlagStat : std::uint8_t { disable, enable };

/// `<tonemapping method>`.
enum class ToneMappingMethod : std::uint8_t { None, Aces };

/// `<texture type>`; an absent type reads as `Cube`.
enum class TextureType : std::uint8_t { Cube, D2, Skybox, EnvHDR, EnvDiff, EnvSpec, Probe };

/// `<texture builtin>`.
enum class Builtin : std::uint8_t { None, Gradient, Checker, Flat, Dynamic };

/// `<texture mark>`.
enum class BuiltInMark : std::uint8_t { None, Edge, Cross, Random };

/// `<texture colorspace>`.
enum class ColorSpace : std::uint8_t { Srgb, Linear };

/// `<layer role>`; every text that names no role reads as `Unknown`.
enum class MaterialRole : std::uint8_t { Rgb, Normal, Orm, Emissive, Rgba, DetailNormal, Unknown };

/// `<general dyntype>`.
enum class DynType : std::uint8_t { None, Integrator, Filter, FilterExact, Muscle, User };

/// `<general gaintype>`.
enum class GainType : std::uint8_t { Fixed, Affine, Muscle, User };

/// `<general biastype>`.
enum class BiasType : std::uint8_t { None, Affine, Muscle, User };

/// `objtype` / `reftype` of frame sensors.
enum class ObjectType : std::uint8_t { Body, Xbody, Geom, Site, Camera };

/// `<lidar pattern>` of a lidar asset; an absent pattern is checked as `Grid`.
enum class LidarPattern : std::uint8_t { Grid, Rings };

/// `<lidar exclude>` of a lidar sensor.
enum class LidarExclude : std::uint8_t { None, ParentBody, ParentSubtree };

/// Items of `<contact data>`.
enum class ContactSensorData : std::uint8_t { Found, Force, Torque, Dist, Pos, Normal, Tangent };

/// `<contact reduce>`.
enum class ContactSensorReduce : std::uint8_t { None, MinDist, MaxForce, NetForce };

// Accepted texts, in the order the unknown-variant message lists them.

inline auto mjcf_declaration(std::type_identity<GeomType>) {
  // Values run from `plane` = 0 to `sdf` = 8. A zeroed `GeomType` is therefore `plane`, while an
  // absent type counts as `sphere` (2), so absence has to be carried outside the enum, as the
  // optional in `Geom` does. The return type is deduced, so this body must be visible wherever the
  // declaration is used; `inline` lets several translation units include it.
  return decl::keywords<GeomType>(
      "GeomType",
      decl::word("plane", GeomType::plane),
      decl::word("hfield", GeomType::hfield),
      decl::word("sphere", GeomType::sphere),
      decl::word("capsule", GeomType::capsule),
      decl::word("cylinder", GeomType::cylinder),
      decl::word("box", GeomType::box),
      decl::word("ellipsoid", GeomType::ellipsoid),
      decl::word("mesh", GeomType::mesh),
      decl::word("sdf", GeomType::sdf));
}
// `zyx` comes first and has value 0, while `xyz` has value 4, so a value-initialised `EulerSeq`
// means `zyx` and not the alphabetical order.
inline auto mjcf_declaration(std::type_identity<EulerSeq>) {
  return decl::keywords<EulerSeq>(
      "EulerSeq",
      decl::word("zyx", EulerSeq::zyx),
      decl::word("zxy", EulerSeq::zxy),
      decl::word("yxz", EulerSeq::yxz),
      decl::word("yzx", EulerSeq::yzx),
      decl::word("xyz", EulerSeq::xyz),
      decl::word("xzy", EulerSeq::xzy));
}
// `radian` is 0 and `degree` is 1; a default-constructed `Angle{}` thus reads as radians, and code
// that wants another default has to name it.
inline auto mjcf_declaration(std::type_identity<Angle>) {
  return decl::keywords<Angle>(
      "Angle",
      decl::word("radian", Angle::radian),
      decl::word("degree", Angle::degree));
}
// A zeroed `JointType` is `free`, not the `hinge` (3) that an absent type counts as, so keep the
// optional until that default is applied. The enum is scoped, which keeps the enumerator `free`
// apart from the C library function of that name.
inline auto mjcf_declaration(std::type_identity<JointType>) {
  return decl::keywords<JointType>(
      "JointType",
      decl::word("free", JointType::free),
      decl::word("ball", JointType::ball),
      decl::word("slide", JointType::slide),
      decl::word("hinge", JointType::hinge));
}
// The enumerators are capitalised because `false`, `true` and `auto` are C++ keywords. `False` is
// 0 and `True` is 1, but `Auto` is 2, so a cast to `bool` would turn `Auto` into true; test for
// the three cases by name.
inline auto mjcf_declaration(std::type_identity<LimitedType>) {
  return decl::keywords<LimitedType>(
      "LimitedType",
      decl::word("false", LimitedType::False),
      decl::word("true", LimitedType::True),
      decl::word("auto", LimitedType::Auto));
}
// The word `directional` is also the name of a separate boolean attribute in the `Light` record;
// this table covers the `type` attribute and does not set that flag.
inline auto mjcf_declaration(std::type_identity<LightType>) {
  return decl::keywords<LightType>(
      "LightType",
      decl::word("spot", LightType::spot),
      decl::word("point", LightType::point),
      decl::word("directional", LightType::directional));
}
// `trackcom` and `targetbodycom` begin with other accepted words, `track` and `targetbody`, so a
// text has to be compared whole; a prefix match would confuse the pairs.
inline auto mjcf_declaration(std::type_identity<TrackMode>) {
  return decl::keywords<TrackMode>(
      "TrackMode",
      decl::word("fixed", TrackMode::fixed),
      decl::word("track", TrackMode::track),
      decl::word("trackcom", TrackMode::trackcom),
      decl::word("targetbody", TrackMode::targetbody),
      decl::word("targetbodycom", TrackMode::targetbodycom));
}
// These four shapes also occur in `GeomType` under other values: `sphere` is 0 here and 2 there,
// `box` 3 here and 5 there. Convert between the two by name, since a numeric cast would turn a
// site sphere into a plane.
inline auto mjcf_declaration(std::type_identity<SiteType>) {
  return decl::keywords<SiteType>(
      "SiteType",
      decl::word("sphere", SiteType::sphere),
      decl::word("capsule", SiteType::capsule),
      decl::word("cylinder", SiteType::cylinder),
      decl::word("box", SiteType::box));
}
// `disable` is 0 and `enable` is 1, so the numeric value agrees with a boolean. The accepted words
// are these two; `true` and `false` are not in the list.
inline auto mjcf_declaration(std::type_identity<FlagStat>) {
  return decl::keywords<FlagStat>(
      "FlagStat",
      decl::word("disable", FlagStat::disable),
      decl::word("enable", FlagStat::enable));
}
// `None` is a value that was written out as `none`. It differs from an absent attribute, which an
// optional around the enum would show.
inline auto mjcf_declaration(std::type_identity<ToneMappingMethod>) {
  return decl::keywords<ToneMappingMethod>(
      "ToneMappingMethod",
      decl::word("none", ToneMappingMethod::None),
      decl::word("aces", ToneMappingMethod::Aces));
}
// The text `2d` cannot be a C++ identifier because it starts with a digit, hence the enumerator
// `D2`. `Cube` is 0, so here the zero value and the reading of an absent type agree.
inline auto mjcf_declaration(std::type_identity<TextureType>) {
  return decl::keywords<TextureType>(
      "TextureType",
      decl::word("cube", TextureType::Cube),
      decl::word("2d", TextureType::D2),
      decl::word("skybox", TextureType::Skybox),
      decl::word("envhdr", TextureType::EnvHDR),
      decl::word("envdiff", TextureType::EnvDiff),
      decl::word("envspec", TextureType::EnvSpec),
      decl::word("probe", TextureType::Probe));
}
// `None` = 0 is the written word `none`; the four words after it take values 1 to 4.
inline auto mjcf_declaration(std::type_identity<Builtin>) {
  return decl::keywords<Builtin>(
      "Builtin",
      decl::word("none", Builtin::None),
      decl::word("gradient", Builtin::Gradient),
      decl::word("checker", Builtin::Checker),
      decl::word("flat", Builtin::Flat),
      decl::word("dynamic", Builtin::Dynamic));
}
// `none` states that no mark is wanted and can be told from a missing attribute as long as the
// field stays optional.
inline auto mjcf_declaration(std::type_identity<BuiltInMark>) {
  return decl::keywords<BuiltInMark>(
      "BuiltInMark",
      decl::word("none", BuiltInMark::None),
      decl::word("edge", BuiltInMark::Edge),
      decl::word("cross", BuiltInMark::Cross),
      decl::word("random", BuiltInMark::Random));
}
// `sRGB` is listed with its capitals, unlike the lower-case words of the other tables, and that
// spelling is the one to keep when the table is edited.
inline auto mjcf_declaration(std::type_identity<ColorSpace>) {
  return decl::keywords<ColorSpace>(
      "ColorSpace",
      decl::word("sRGB", ColorSpace::Srgb),
      decl::word("linear", ColorSpace::Linear));
}
// Built with `keywords_or`, which takes a fallback enumerator ahead of the words. A text such as
// `foo` yields `Unknown` where the other tables would give the unknown-variant message. `Unknown`
// has no word of its own and stands last in the enum, so the six words keep values 0 to 5; a new
// role goes in before it.
inline auto mjcf_declaration(std::type_identity<MaterialRole>) {
  return decl::keywords_or<MaterialRole>(
      "MaterialRole", MaterialRole::Unknown,
      decl::word("rgb", MaterialRole::Rgb),
      decl::word("normal", MaterialRole::Normal),
      decl::word("orm", MaterialRole::Orm),
      decl::word("emissive", MaterialRole::Emissive),
      decl::word("rgba", MaterialRole::Rgba),
      decl::word("detailnormal", MaterialRole::DetailNormal));
}
// `filter` and `filterexact` are separate entries with values 2 and 3. `Muscle` is 4 here but 2 in
// `GainType` and `BiasType`, so these enums cannot be exchanged by number.
inline auto mjcf_declaration(std::type_identity<DynType>) {
  return decl::keywords<DynType>(
      "DynType",
      decl::word("none", DynType::None),
      decl::word("integrator", DynType::Integrator),
      decl::word("filter", DynType::Filter),
      decl::word("filterexact", DynType::FilterExact),
      decl::word("muscle", DynType::Muscle),
      decl::word("user", DynType::User));
}
// Value 0 is `Fixed` here and `None` in `BiasType`, although `Affine`, `Muscle` and `User` have
// the same values 1 to 3 in both.
inline auto mjcf_declaration(std::type_identity<GainType>) {
  return decl::keywords<GainType>(
      "GainType",
      decl::word("fixed", GainType::Fixed),
      decl::word("affine", GainType::Affine),
      decl::word("muscle", GainType::Muscle),
      decl::word("user", GainType::User));
}
// `none` takes the place that `fixed` has among the gain types; neither word is accepted by the
// other table.
inline auto mjcf_declaration(std::type_identity<BiasType>) {
  return decl::keywords<BiasType>(
      "BiasType",
      decl::word("none", BiasType::None),
      decl::word("affine", BiasType::Affine),
      decl::word("muscle", BiasType::Muscle),
      decl::word("user", BiasType::User));
}
// `body` and `xbody` are distinct values, 0 and 1, and must stay so: in MJCF the first means the
// inertial frame of a body and the second its regular frame.
inline auto mjcf_declaration(std::type_identity<ObjectType>) {
  return decl::keywords<ObjectType>(
      "ObjectType",
      decl::word("body", ObjectType::Body),
      decl::word("xbody", ObjectType::Xbody),
      decl::word("geom", ObjectType::Geom),
      decl::word("site", ObjectType::Site),
      decl::word("camera", ObjectType::Camera));
}
// `Grid` is 0, so a zeroed value matches the pattern that an absent attribute is checked as.
inline auto mjcf_declaration(std::type_identity<LidarPattern>) {
  return decl::keywords<LidarPattern>(
      "LidarPattern",
      decl::word("grid", LidarPattern::Grid),
      decl::word("rings", LidarPattern::Rings));
}
// The words are written without a separator, `parentbody` and `parentsubtree`, while the
// enumerators use capitals to mark the word break.
inline auto mjcf_declaration(std::type_identity<LidarExclude>) {
  return decl::keywords<LidarExclude>(
      "LidarExclude",
      decl::word("none", LidarExclude::None),
      decl::word("parentbody", LidarExclude::ParentBody),
      decl::word("parentsubtree", LidarExclude::ParentSubtree));
}
// Describes a single item of the `data` list, not the list as a whole. The values 0 to 6 follow
// the order of the words, so moving an entry also changes how items compare with `<`.
inline auto mjcf_declaration(std::type_identity<ContactSensorData>) {
  return decl::keywords<ContactSensorData>(
      "ContactSensorData",
      decl::word("found", ContactSensorData::Found),
      decl::word("force", ContactSensorData::Force),
      decl::word("torque", ContactSensorData::Torque),
      decl::word("dist", ContactSensorData::Dist),
      decl::word("pos", ContactSensorData::Pos),
      decl::word("normal", ContactSensorData::Normal),
      decl::word("tangent", ContactSensorData::Tangent));
}
// `none` is a reduction mode in its own right with value 0; the three others follow as 1 to 3.
inline auto mjcf_declaration(std::type_identity<ContactSensorReduce>) {
  return decl::keywords<ContactSensorReduce>(
      "ContactSensorReduce",
      decl::word("none", ContactSensorReduce::None),
      decl::word("mindist", ContactSensorReduce::MinDist),
      decl::word("maxforce", ContactSensorReduce::MaxForce),
      decl::word("netforce", ContactSensorReduce::NetForce));
}

}  // namespace mjcf_parser::model
