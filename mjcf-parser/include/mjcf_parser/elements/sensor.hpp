/*
 * Models the `<sensor>` section as typed lists, one per tag, built from a few record shapes that
 * many tags share. `SensorSet` ties each tag to its list, and the list's element type selects the
 * `mjcf_declaration` overload that describes the attributes, so `gyro` and `touch` read the same
 * attributes and differ only in where they land. The kind of a sensor is therefore known only from
 * the list that holds it, not from the record. Supporting another tag of a known shape takes one
 * vector and one key.
 */
#pragma once

// `<sensor>`: one list per supported sensor tag, each in document order.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model {

// Single-object sensors: the sensed object's name (required), then the shared
// optional attributes.

struct SensorSite {
  // A plain string, in contrast to the optional `name` below: the sensor may be anonymous, but the
  // site it refers to has no absent state.
  std::string site;
  std::optional<std::string> name;
  // `noise` and `cutoff` stay optional so that a written 0 can be told from a missing attribute.
  std::optional<float> noise;
  std::optional<float> cutoff;
  // Not wrapped in an optional, so a missing attribute and an empty list look the same to a
  // reader.
  std::vector<std::uint32_t> users;
  std::string info;

  // Compares every member, `info` included, so two sensors with equal settings are still unequal
  // when their `info` texts differ. A NaN in `noise` or `cutoff` makes a record unequal even to
  // itself.
  bool operator==(const SensorSite&) const = default;
};

struct SensorJoint {
  // This name is the only difference in shape from `SensorSite`; being a separate type lets the
  // declaration ask for `joint` instead of `site`.
  std::string joint;
  std::optional<std::string> name;
  std::optional<float> noise;
  std::optional<float> cutoff;
  std::vector<std::uint32_t> users;
  std::string info;

  bool operator==(const SensorJoint&) const = default;
};

struct SensorTendon {
  std::string tendon;
  std::optional<std::string> name;
  std::optional<float> noise;
  std::optional<float> cutoff;
  std::vector<std::uint32_t> users;
  std::string info;

  bool operator==(const SensorTendon&) const = default;
};

struct SensorActuator {
  std::string actuator;
  std::optional<std::string> name;
  std::optional<float> noise;
  std::optional<float> cutoff;
  std::vector<std::uint32_t> users;
  std::string info;

  bool operator==(const SensorActuator&) const = default;
};

// Serves the three `subtree...` lists of `SensorSet`, so `body` names the root of the sensed
// subtree there.
struct SensorBody {
  std::string body;
  std::optional<std::string> name;
  std::optional<float> noise;
  std::optional<float> cutoff;
  std::vector<std::uint32_t> users;
  std::string info;

  bool operator==(const SensorBody&) const = default;
};

/// Frame sensors: position, orientation, axes and velocities of an object,
/// optionally relative to a reference object.
struct SensorFrame {
  // The `Body` initialiser covers a record built in code. The declaration passes no default for
  // `objtype`, so it is not a fallback that the key supplies.
  ObjectType object_type = ObjectType::Body;
  std::string object_name;
  // Type and name of the reference are independent optionals: one can be present without the
  // other, so code that uses the reference has to look at both. With neither present, the sensor
  // has no reference object.
  std::optional<ObjectType> ref_type;
  std::optional<std::string> ref_name;
  std::optional<std::string> name;
  std::optional<float> noise;
  std::optional<float> cutoff;
  std::vector<std::uint32_t> users;
  std::string info;

  bool operator==(const SensorFrame&) const = default;
};

/// `<distance>`, `<normal>`, `<fromto>`: between two geoms or bodies.
struct SensorGeom {
  // Each side can be named by a geom or by a body, and all four names are optional. The record can
  // thus hold mixed pairs, such as `geom1` with `body2`, and also incomplete ones; it does not
  // choose between them.
  std::optional<std::string> geom1;
  std::optional<std::string> geom2;
  std::optional<std::string> body1;
  std::optional<std::string> body2;
  std::optional<std::string> name;
  std::optional<float> noise;
  std::optional<float> cutoff;
  std::vector<std::uint32_t> users;
  std::string info;

  bool operator==(const SensorGeom&) const = default;
};

/// `<contact>` sensor: contacts selected by geoms, bodies, subtrees or a site.
struct SensorContact {
  // Unlike the records above, this one has no `noise`, `cutoff` or `users`, so code that handles
  // the shared attributes of all sensors cannot treat it alike.
  std::optional<std::string> name;
  std::optional<std::string> geom1;
  std::optional<std::string> geom2;
  std::optional<std::string> body1;
  std::optional<std::string> body2;
  std::optional<std::string> subtree1;
  std::optional<std::string> subtree2;
  std::optional<std::string> site;
  std::optional<std::uint64_t> num;
  // An optional around the list separates "no `data` attribute" from a list that is present but
  // empty. The elements keep the order of the vector, which matters to equality as well.
  std::optional<std::vector<ContactSensorData>> data;
  std::optional<ContactSensorReduce> reduce;
  std::string info;

  bool operator==(const SensorContact&) const = default;
};

/// `<lidar>` sensor: a scan pattern asset mounted on a site.
struct SensorLidar {
  std::optional<std::string> name;
  // Both references are plain strings: a lidar needs the scan pattern and the mounting site, while
  // its own name, the exclusion mode and the rate may be missing.
  std::string asset;
  std::string site;
  std::optional<LidarExclude> exclude;
  std::optional<float> hz;
  std::string info;

  bool operator==(const SensorLidar&) const = default;
};

// Splitting by tag loses the order between different tags. A section with gyro, touch, gyro gives
// two entries in `gyros` and one in `touchs`, and nothing records that the touch stood between
// them. Code that numbers sensors has to take its order from the lists.
struct SensorSet {
  // The six lists from here to `torques` share `SensorSite`; moving an entry from one to another
  // changes its meaning without any change in the record.
  std::vector<SensorSite> touchs;
  std::vector<SensorSite> accelerometers;
  std::vector<SensorSite> velocimeter;
  std::vector<SensorSite> gyros;
  std::vector<SensorSite> forces;
  std::vector<SensorSite> torques;
  // The eight lists from here to `jointlimitfrc` share `SensorJoint`, the ball-joint readings
  // included. The type does not say whether the named joint is a ball joint, so that has to be
  // checked against the joint itself.
  std::vector<SensorJoint> jointposes;
  std::vector<SensorJoint> jointvels;
  std::vector<SensorJoint> jointactuatorfrc;
  std::vector<SensorJoint> ballquat;
  std::vector<SensorJoint> ballangvel;
  std::vector<SensorJoint> jointlimitpos;
  std::vector<SensorJoint> jointlimitvel;
  std::vector<SensorJoint> jointlimitfrc;
  std::vector<SensorTendon> tendonpos;
  std::vector<SensorTendon> tendonvel;
  std::vector<SensorTendon> tendonlimitpos;
  std::vector<SensorTendon> tendonlimitvel;
  std::vector<SensorTendon> tendonlimitfrc;
  std::vector<SensorActuator> actuatorpos;
  std::vector<SensorActuator> actuatorvel;
  std::vector<SensorActuator> actuatorfrc;
  // Nine frame readings share one record, so a reference object can be stored for every one of
  // them, accelerations included.
  std::vector<SensorFrame> framepos;
  std::vector<SensorFrame> framequat;
  std::vector<SensorFrame> framexaxis;
  std::vector<SensorFrame> frameyaxis;
  std::vector<SensorFrame> framezaxis;
  std::vector<SensorFrame> framelinvel;
  std::vector<SensorFrame> frameangvel;
  std::vector<SensorFrame> framelinacc;
  std::vector<SensorFrame> frameangacc;
  std::vector<SensorBody> subtreecom;
  std::vector<SensorBody> subtreelinvel;
  std::vector<SensorBody> subtreeangmom;
  // All three lists use the same geom-or-body pair; the list alone says whether the distance, the
  // normal or the connecting segment is wanted.
  std::vector<SensorGeom> distance;
  std::vector<SensorGeom> normal;
  std::vector<SensorGeom> fromto;
  std::vector<SensorContact> contacts;
  std::vector<SensorLidar> lidars;

  bool operator==(const SensorSet&) const = default;
};

// Attribute and member names need not match: `user` fills `users`. The string is what the XML must
// spell, so renaming the member leaves the format alone, while editing the string changes which
// files are understood.
inline auto mjcf_declaration(std::type_identity<SensorSite>) {
  return decl::element<SensorSite>(
      "SensorSite",
      decl::key("@site", &SensorSite::site),
      decl::key("@name", &SensorSite::name),
      decl::key("@noise", &SensorSite::noise),
      decl::key("@cutoff", &SensorSite::cutoff),
      decl::key("@user", &SensorSite::users),
      decl::key("@__info", &SensorSite::info));
}

inline auto mjcf_declaration(std::type_identity<SensorJoint>) {
  return decl::element<SensorJoint>(
      "SensorJoint",
      decl::key("@joint", &SensorJoint::joint),
      decl::key("@name", &SensorJoint::name),
      decl::key("@noise", &SensorJoint::noise),
      decl::key("@cutoff", &SensorJoint::cutoff),
      decl::key("@user", &SensorJoint::users),
      decl::key("@__info", &SensorJoint::info));
}

inline auto mjcf_declaration(std::type_identity<SensorTendon>) {
  return decl::element<SensorTendon>(
      "SensorTendon",
      decl::key("@tendon", &SensorTendon::tendon),
      decl::key("@name", &SensorTendon::name),
      decl::key("@noise", &SensorTendon::noise),
      decl::key("@cutoff", &SensorTendon::cutoff),
      decl::key("@user", &SensorTendon::users),
      decl::key("@__info", &SensorTendon::info));
}

inline auto mjcf_declaration(std::type_identity<SensorActuator>) {
  return decl::element<SensorActuator>(
      "SensorActuator",
      decl::key("@actuator", &SensorActuator::actuator),
      decl::key("@name", &SensorActuator::name),
      decl::key("@noise", &SensorActuator::noise),
      decl::key("@cutoff", &SensorActuator::cutoff),
      decl::key("@user", &SensorActuator::users),
      decl::key("@__info", &SensorActuator::info));
}

inline auto mjcf_declaration(std::type_identity<SensorBody>) {
  return decl::element<SensorBody>(
      "SensorBody",
      decl::key("@body", &SensorBody::body),
      decl::key("@name", &SensorBody::name),
      decl::key("@noise", &SensorBody::noise),
      decl::key("@cutoff", &SensorBody::cutoff),
      decl::key("@user", &SensorBody::users),
      decl::key("@__info", &SensorBody::info));
}

// The XML names are run together, as in `objtype` and `refname`, while the members use
// underscores. No key passes a fallback value, in contrast to the defaulted keys of the visual
// settings.
inline auto mjcf_declaration(std::type_identity<SensorFrame>) {
  return decl::element<SensorFrame>(
      "SensorFrame",
      decl::key("@objtype", &SensorFrame::object_type),
      decl::key("@objname", &SensorFrame::object_name),
      decl::key("@reftype", &SensorFrame::ref_type),
      decl::key("@refname", &SensorFrame::ref_name),
      decl::key("@name", &SensorFrame::name),
      decl::key("@noise", &SensorFrame::noise),
      decl::key("@cutoff", &SensorFrame::cutoff),
      decl::key("@user", &SensorFrame::users),
      decl::key("@__info", &SensorFrame::info));
}

inline auto mjcf_declaration(std::type_identity<SensorGeom>) {
  return decl::element<SensorGeom>(
      "SensorGeom",
      decl::key("@geom1", &SensorGeom::geom1),
      decl::key("@geom2", &SensorGeom::geom2),
      decl::key("@body1", &SensorGeom::body1),
      decl::key("@body2", &SensorGeom::body2),
      decl::key("@name", &SensorGeom::name),
      decl::key("@noise", &SensorGeom::noise),
      decl::key("@cutoff", &SensorGeom::cutoff),
      decl::key("@user", &SensorGeom::users),
      decl::key("@__info", &SensorGeom::info));
}

// `num`, `data` and `reduce` pass no default either, so a missing one stays `nullopt` and the
// choice of a fallback is left to the code that uses the sensor.
inline auto mjcf_declaration(std::type_identity<SensorContact>) {
  return decl::element<SensorContact>(
      "SensorContact",
      decl::key("@name", &SensorContact::name),
      decl::key("@geom1", &SensorContact::geom1),
      decl::key("@geom2", &SensorContact::geom2),
      decl::key("@body1", &SensorContact::body1),
      decl::key("@body2", &SensorContact::body2),
      decl::key("@subtree1", &SensorContact::subtree1),
      decl::key("@subtree2", &SensorContact::subtree2),
      decl::key("@site", &SensorContact::site),
      decl::key("@num", &SensorContact::num),
      decl::key("@data", &SensorContact::data),
      decl::key("@reduce", &SensorContact::reduce),
      decl::key("@__info", &SensorContact::info));
}

inline auto mjcf_declaration(std::type_identity<SensorLidar>) {
  return decl::element<SensorLidar>(
      "SensorLidar",
      decl::key("@name", &SensorLidar::name),
      decl::key("@asset", &SensorLidar::asset),
      decl::key("@site", &SensorLidar::site),
      decl::key("@exclude", &SensorLidar::exclude),
      decl::key("@hz", &SensorLidar::hz),
      decl::key("@__info", &SensorLidar::info));
}

// Several members differ from their tag, for example `touch` to `touchs`, `jointpos` to
// `jointposes` and `contact` to `contacts`. The compiler does not check the pairing: binding
// `jointvel` to `jointposes` would still compile and silently file velocities as positions. A list
// without a key here would never be filled from a file.
inline auto mjcf_declaration(std::type_identity<SensorSet>) {
  return decl::element<SensorSet>(
      "SensorSet",
      decl::key("touch", &SensorSet::touchs),
      decl::key("accelerometer", &SensorSet::accelerometers),
      decl::key("velocimeter", &SensorSet::velocimeter),
      decl::key("gyro", &SensorSet::gyros),
      decl::key("force", &SensorSet::forces),
      decl::key("torque", &SensorSet::torques),
      decl::key("jointpos", &SensorSet::jointposes),
      decl::key("jointvel", &SensorSet::jointvels),
      decl::key("jointactuatorfrc", &SensorSet::jointactuatorfrc),
      decl::key("ballquat", &SensorSet::ballquat),
      decl::key("ballangvel", &SensorSet::ballangvel),
      decl::key("jointlimitpos", &SensorSet::jointlimitpos),
      decl::key("jointlimitvel", &SensorSet::jointlimitvel),
      decl::key("jointlimitfrc", &SensorSet::jointlimitfrc),
      decl::key("tendonpos", &SensorSet::tendonpos),
      decl::key("tendonvel", &SensorSet::tendonvel),
      decl::key("tendonlimitpos", &SensorSet::tendonlimitpos),
      decl::key("tendonlimitvel", &SensorSet::tendonlimitvel),
      decl::key("tendonlimitfrc", &SensorSet::tendonlimitfrc),
      decl::key("actuatorpos", &SensorSet::actuatorpos),
      decl::key("actuatorvel", &SensorSet::actuatorvel),
      decl::key("actuatorfrc", &SensorSet::actuatorfrc),
      decl::key("framepos", &SensorSet::framepos),
      decl::key("framequat", &SensorSet::framequat),
      decl::key("framexaxis", &SensorSet::framexaxis),
      decl::key("frameyaxis", &SensorSet::frameyaxis),
      decl::key("framezaxis", &SensorSet::framezaxis),
      decl::key("framelinvel", &SensorSet::framelinvel),
      decl::key("frameangvel", &SensorSet::frameangvel),
      decl::key("framelinacc", &SensorSet::framelinacc),
      decl::key("frameangacc", &SensorSet::frameangacc),
      decl::key("subtreecom", &SensorSet::subtreecom),
      decl::key("subtreelinvel", &SensorSet::subtreelinvel),
      decl::key("subtreeangmom", &SensorSet::subtreeangmom),
      decl::key("distance", &SensorSet::distance),
      decl::key("normal", &SensorSet::normal),
      decl::key("fromto", &SensorSet::fromto),
      decl::key("contact", &SensorSet::contacts),
      decl::key("lidar", &SensorSet::lidars));
}


}  // namespace mjcf_parser::model
