// Sensor records: reading every sensor kind from JSON, defaults, renaming and merging.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_support.hpp"
#include "velkora_scene_descriptor/sensor.hpp"

namespace {

using namespace velkora_scene_descriptor;
using namespace velkora_scene_descriptor::sensor;
using read_support::expect_errors;
using read_support::read;
using tarven_utils::merge::MergeMode;
using tools::name::NameModifyKind;

// Pins the values of default-constructed records, which the reader also falls back on for the
// lidar keys that may be left out.
TEST(SensorDefaults, RecordsStartAsDocumented) {
  const FrameSensor frame;
  EXPECT_EQ(frame.object_type, ObjectType(LinkInertiaObject{""}));
  EXPECT_EQ(frame.ref_frame, FrameSensorRef(LocalFrame{}));
  EXPECT_EQ(frame.sensor_type, FrameSensorType::FramePos);
  EXPECT_EQ(JointSensor{}.type_, JointSensorType::JointPos);
  EXPECT_EQ(SubtreeSensor{}.type_, SubtreeSensorType::Com);

  const ContactSensor contact;
  EXPECT_EQ(contact.match_, ContactMatch(GeomPair{"", ""}));
  EXPECT_EQ(contact.max_num, 1u);
  // The flags are positional, in the order found, force, torque, dist, pos, normal, tangent, so a
  // fresh report has just found set.
  EXPECT_EQ(contact.report, (ContactSensorReport{true, false, false, false, false, false, false}));
  EXPECT_EQ(contact.reduce, ContactSensorReduce::None_);

  const LidarSensor lidar;
  EXPECT_EQ(lidar.cutoff, 100.0f);
  // Grid takes hscan, vscan, hrange and vrange in that order: one scan step each way over
  // zero-width ranges.
  EXPECT_EQ(lidar.pattern, LidarPattern(Grid{1, 1, {0, 0}, {0, 0}}));
  EXPECT_EQ(lidar.exclude, LidarExclude::ParentBody);
  // Both rates are optional. The combined condition is false just when neither holds a value.
  EXPECT_FALSE(lidar.reportrate || lidar.hz);
  EXPECT_EQ(LidarReturns{}, (LidarReturns{true, false, false}));
}

// A record reads either from an object with named keys or from an array in declaration order, here
// subtree, frame, joint, touch, contact, lidar. Both forms must give equal results.
TEST(SensorSetRecord, ReadsAllSixLists) {
  EXPECT_EQ(read<SensorSet>(R"({"subtree": [], "frame": [], "joint": [], "touch": [], "contact": [],
                                "lidar": []})"),
            SensorSet{});
  EXPECT_EQ(read<SensorSet>("[[], [], [], [], [], []]"), SensorSet{});

  // The two frame entries mix the forms within one list: the first is keyed and leaves out its
  // name, the second is positional and spells the absent name as null. The outer keys are out of
  // declaration order, which an object allows.
  const auto set = read<SensorSet>(R"({"subtree": [], "touch": [], "contact": [], "lidar": [], "joint": [],
      "frame": [{"object_type": {"Site": "imu"}, "ref_frame": "Local", "sensor_type": "FrameLinAcc"},
                [null, {"Geom": "tip"}, {"Object": {"Link": "base"}}, "ZAxis"]]})");
  // The size must be settled before the elements are indexed, hence ASSERT rather than EXPECT.
  ASSERT_EQ(set.frame.size(), 2u);
  EXPECT_EQ(set.frame[0].object_type, ObjectType(SiteObject{"imu"}));
  EXPECT_EQ(set.frame[0].sensor_type, FrameSensorType::FrameLinAcc);
  EXPECT_EQ(set.frame[1],
            (FrameSensor{std::nullopt, GeomObject{"tip"}, ObjectFrame{LinkObject{"base"}}, FrameSensorType::ZAxis}));
}

// Each pair is a document and the exact message expected for it. Missing keys are noticed at the
// closing brace, and the first one in declaration order is named, so {} reports subtree at column
// 2. An unknown key such as frames is skipped, leaving frame missing. In the last case the inner
// sensor closes at column 43 and fails there, before the lists absent from the outer record are
// looked at.
TEST(SensorSetRecord, Errors) {
  expect_errors<SensorSet>({
      {"{}", "missing field `subtree` at line 1 column 2"},
      {R"({"subtree": [], "frame": [], "joint": [], "touch": [], "contact": []})",
       "missing field `lidar` at line 1 column 69"},
      {R"({"subtree": [], "frame": [], "joint": [], "contact": [], "lidar": []})",
       "missing field `touch` at line 1 column 69"},
      {R"({"subtree": [], "frames": [], "joint": [], "touch": [], "contact": [], "lidar": []})",
       "missing field `frame` at line 1 column 83"},
      {"[[], [], [], [], []]", "invalid length 5, expected struct SensorSet with 6 elements at line 1 column 20"},
      {R"({"frame": [{"object_type": {"Site": "imu"}}]})", "missing field `ref_frame` at line 1 column 43"},
  });
}

TEST(FrameSensorRecord, ReadsEveryReferenceForm) {
  // A variant without a payload may be written as a bare string or as an object with a null value,
  // so the first two rows mean the same. Object carries a second variant, which names the kind of
  // thing referred to.
  struct Case {
    const char* ref_frame;
    FrameSensorRef expected;
  };
  const Case cases[] = {
      {R"("Local")", LocalFrame{}},
      {R"({"Local": null})", LocalFrame{}},
      {R"("World")", WorldFrame{}},
      {R"({"Object": {"Geom": "g"}})", ObjectFrame{GeomObject{"g"}}},
      {R"({"Object": {"Site": "tip"}})", ObjectFrame{SiteObject{"tip"}}},
  };
  for (const auto& c : cases) {
    // The reference form is spliced in as the last value, so a row must be a complete JSON value
    // with its own quotes or braces.
    const std::string doc =
        std::string(R"({"object_type": {"Link": "arm"}, "sensor_type": "FrameQuat", "ref_frame": )") + c.ref_frame +
        "}";
    const auto sensor = read<FrameSensor>(doc);
    EXPECT_EQ(sensor.ref_frame, c.expected) << doc;
    EXPECT_EQ(sensor.object_type, ObjectType(LinkObject{"arm"}));
    EXPECT_FALSE(sensor.name);
  }
  // An explicit null name and the missing name in the loop above both read as an empty optional.
  EXPECT_EQ(read<FrameSensor>(R"({"name": null, "object_type": {"LinkInertia": "a"}, "ref_frame": "World",
                                   "sensor_type": "FramePos"})"),
            (FrameSensor{std::nullopt, LinkInertiaObject{"a"}, WorldFrame{}, FrameSensorType::FramePos}));
}

// A bad value is reported as soon as it is met, before the check for missing keys, which is why
// most rows can hold a single key. Variant names are case-sensitive. The text "imu" under Object
// is taken as a variant name, since a payload variant is expected there. A repeated key fails at
// its second appearance even when the first value was null. An array that is too short fails at
// its closing bracket (column 30), one that is too long at the start of the surplus element
// (column 41).
TEST(FrameSensorRecord, Errors) {
  expect_errors<FrameSensor>({
      {R"({"sensor_type": "FramePos"})", "missing field `object_type` at line 1 column 27"},
      {R"({"object_type": {"Link": "a"}, "sensor_type": "FramePos"})", "missing field `ref_frame` at line 1 column 57"},
      {R"({"object_type": "Link"})", "invalid type: unit variant, expected newtype variant at line 1 column 23"},
      {R"({"ref_frame": "Object"})", "invalid type: unit variant, expected newtype variant at line 1 column 23"},
      {R"({"ref_frame": {"Object": "imu"}})",
       "unknown variant `imu`, expected one of `LinkInertia`, `Link`, `Geom`, `Site` at line 1 column 30"},
      {R"({"ref_frame": {"Local": 1}})", "invalid type: integer `1`, expected unit at line 1 column 26"},
      {R"({"sensor_type": "framepos"})",
       "unknown variant `framepos`, expected one of `FramePos`, `FrameQuat`, `FrameLinVel`, `FrameAngVel`, "
       "`FrameLinAcc`, `XAxis`, `YAxis`, `ZAxis` at line 1 column 26"},
      {R"({"name": null, "name": "f"})", "duplicate field `name` at line 1 column 22"},
      {R"({"name": 5})", "invalid type: integer `5`, expected a string at line 1 column 11"},
      {R"([null, {"Link": "a"}, "World"])",
       "invalid length 3, expected struct FrameSensor with 4 elements at line 1 column 30"},
      {R"([null, {"Link": "a"}, "World", "XAxis", null])", "trailing characters at line 1 column 41"},
  });
}

TEST(JointSubtreeTouchRecords, Read) {
  // One expected record serves three spellings: keyed without a name, keyed with a null name plus
  // an unknown key whose array value is skipped, and positional.
  const JointSensor hip{std::nullopt, "hip", JointSensorType::JointVel};
  EXPECT_EQ(read<JointSensor>(R"({"joint": "hip", "type_": "JointVel"})"), hip);
  EXPECT_EQ(read<JointSensor>(R"({"name": null, "joint": "hip", "type_": {"JointVel": null}, "sensor": [1]})"), hip);
  EXPECT_EQ(read<JointSensor>(R"([null, "hip", "JointVel"])"), hip);
  EXPECT_EQ(read<SubtreeSensor>(R"({"name": "s", "link": "base", "type_": "AngMom"})"),
            (SubtreeSensor{"s", "base", SubtreeSensorType::AngMom}));
  EXPECT_EQ(read<TouchSensor>(R"({"site": "pad"})"), (TouchSensor{std::nullopt, "pad"}));
  // Reading checks the shape of a record and not its references, so an empty site name is
  // accepted.
  EXPECT_EQ(read<TouchSensor>(R"({"site": ""})"), (TouchSensor{std::nullopt, ""}));
}

// In the array form the optional name still takes up its slot. With ["hip", "JointVel"] the two
// strings fill name and joint, and the type is the element found missing; likewise ["t"] gives a
// touch sensor its name but no site. The key type is unknown and skipped, so type_ is reported
// missing at the closing brace.
TEST(JointSubtreeTouchRecords, Errors) {
  expect_errors<JointSensor>({
      {R"(["hip", "JointVel"])", "invalid length 2, expected struct JointSensor with 3 elements at line 1 column 19"},
      {R"([null, "hip", "JointVel", 1])", "trailing characters at line 1 column 27"},
      {R"({"joint": "hip", "type": "JointVel"})", "missing field `type_` at line 1 column 36"},
      {R"({"joint": "hip", "type_": "jointpos"})",
       "unknown variant `jointpos`, expected `JointPos` or `JointVel` at line 1 column 36"},
      {R"({"name": null, "joint": "a", "name": "b"})", "duplicate field `name` at line 1 column 36"},
  });
  expect_errors<SubtreeSensor>({
      {R"({"link": "base", "type_": "CoM"})",
       "unknown variant `CoM`, expected one of `Com`, `LinVel`, `AngMom` at line 1 column 31"},
  });
  expect_errors<TouchSensor>({
      {R"({"name": "t"})", "missing field `site` at line 1 column 13"},
      {R"(["t"])", "invalid length 1, expected struct TouchSensor with 2 elements at line 1 column 5"},
  });
}

// Spells out all seven flags because a keyed report has no defaults for absent ones; the error
// test below shows tangent being demanded. It is a bare JSON value, to be spliced into a larger
// document.
const char* REPORT_FORCE = R"({"found": false, "force": true, "torque": false, "dist": false, "pos": false,
                               "normal": false, "tangent": false})";

TEST(ContactSensorRecord, Reads) {
  // Keeps the keyed and positional readings tied to one result. In the positional report the
  // second flag is force, matching the single true value in REPORT_FORCE.
  const ContactSensor expected{std::nullopt, GeomPair{"finger", "box"}, 10,
                               ContactSensorReport{false, true, false, false, false, false, false},
                               ContactSensorReduce::NetForce};
  EXPECT_EQ(read<ContactSensor>(std::string(R"({"match_": {"GeomPair": ["finger", "box"]}, "max_num": 10,
      "reduce": "NetForce", "report": )") +
                                REPORT_FORCE + "}"),
            expected);
  EXPECT_EQ(read<ContactSensor>(R"([null, {"GeomPair": ["finger", "box"]}, 10,
                                    [false, true, false, false, false, false, false], "NetForce"])"),
            expected);
  // A max_num of 0 is kept as read and not replaced by the default of 1. The reduce value uses the
  // object form of a variant without a payload.
  const auto subtree = read<ContactSensor>(R"({"name": "c", "match_": {"SubtreePair": ["a", "b"]}, "max_num": 0,
      "report": [true, true, true, true, true, true, true], "reduce": {"MinDist": null}})");
  EXPECT_EQ(subtree.match_, ContactMatch(SubtreePair{"a", "b"}));
  EXPECT_EQ(subtree.max_num, 0u);
  EXPECT_EQ(subtree.reduce, ContactSensorReduce::MinDist);
  EXPECT_EQ(read<ContactSensor>(R"({"match_": {"LinkPair": ["a", "b"]}, "max_num": 1, "reduce": "None_",
      "report": [true, false, false, false, false, false, false]})")
                .match_,
            ContactMatch(LinkPair{"a", "b"}));
}

// A negative count is an invalid value, while a fractional one is an invalid type. Pairs need
// exactly two names: one gives an invalid length, a third gives trailing characters at its first
// column. JSON has to use None_ with its underscore. Two documents contain a line break, and their
// columns count from the start of the second line with its indentation: 20 spaces plus false]}
// puts the brace at column 27. Reindenting those literals therefore changes the expected messages.
TEST(ContactSensorRecord, Errors) {
  expect_errors<ContactSensor>({
      {"{}", "missing field `match_` at line 1 column 2"},
      {R"({"match": {"GeomPair": ["a", "b"]}})", "missing field `match_` at line 1 column 35"},
      {R"({"match_": {"GeomPair": ["a", "b"]}, "max_num": 1, "report": [true, false, false, false, false, false,
                    false]})",
       "missing field `reduce` at line 2 column 27"},
      {R"({"match_": "GeomPair"})", "invalid type: unit variant, expected tuple variant at line 1 column 22"},
      {R"({"match_": {"GeomPair": ["a"]}})",
       "invalid length 1, expected tuple variant ContactMatch::GeomPair with 2 elements at line 1 column 29"},
      {R"({"match_": {"LinkPair": ["a", "b", "c"]}})", "trailing characters at line 1 column 36"},
      {R"({"match_": {"LinkPair": {}}})",
       "invalid type: map, expected tuple variant ContactMatch::LinkPair at line 1 column 25"},
      {R"({"match_": {"GeomPairs": []}})",
       "unknown variant `GeomPairs`, expected one of `GeomPair`, `LinkPair`, `SubtreePair` at line 1 column 23"},
      {R"({"max_num": -1})", "invalid value: integer `-1`, expected usize at line 1 column 15"},
      {R"({"max_num": 2.5})", "invalid type: floating point `2.5`, expected usize at line 1 column 16"},
      {R"({"max_num": 1, "max_num": 2})", "duplicate field `max_num` at line 1 column 25"},
      {R"({"reduce": "None"})",
       "unknown variant `None`, expected one of `None_`, `MinDist`, `MaxForce`, `NetForce` at line 1 column 17"},
      {R"({"report": true})", "invalid type: boolean `true`, expected struct ContactSensorReport at line 1 column 15"},
      {R"({"report": [true, false, false, false, false, false]})",
       "invalid length 6, expected struct ContactSensorReport with 7 elements at line 1 column 52"},
      {R"({"report": {"found": true, "force": false, "torque": false, "dist": false, "pos": false,
                      "normal": false, "tangnet": false}})",
       "missing field `tangent` at line 2 column 56"},
      {R"({"report": [1]})", "invalid type: integer `1`, expected a boolean at line 1 column 14"},
      {R"({"report": ["true"]})", "invalid type: string \"true\", expected a boolean at line 1 column 18"},
  });
}

TEST(LidarSensorRecord, MissingTrailingKeysTakeTheirDefaults) {
  // The empty braces stand for the default pattern, a Grid of one by one. Keys from pattern
  // onwards may be left out, and an array may likewise stop after the cutoff.
  const LidarSensor expected{std::nullopt, "s", 10.0f, {}, LidarExclude::ParentBody, std::nullopt, std::nullopt};
  EXPECT_EQ(read<LidarSensor>(R"({"site": "s", "cutoff": 10})"), expected);
  EXPECT_EQ(read<LidarSensor>(R"([null, "s", 10])"), expected);

  // Stops after five of the seven elements, so just the two rates fall back to empty. The exclude
  // values are lower case in JSON, unlike the C++ enumerators: "none" reads as None_.
  const auto five = read<LidarSensor>(R"([null, "s", 10, {"Explicit": {"beams": [[0, 1], [2, 3]]}}, "none"])");
  EXPECT_EQ(five.pattern, LidarPattern(Explicit{{{0, 1}, {2, 3}}}));
  EXPECT_EQ(five.exclude, LidarExclude::None_);
  EXPECT_FALSE(five.reportrate || five.hz);

  // The numbers pass through unchanged: a cutoff of -1 and a vscan of 0 are neither clamped nor
  // rejected by the reader. The pattern comes last to show that key order does not matter.
  const auto all = read<LidarSensor>(R"({"name": "l", "site": "s", "cutoff": -1, "exclude": {"parentsubtree": null},
      "reportrate": 1000, "hz": 10, "pattern": {"Grid": {"hscan": 8, "vscan": 0, "hrange": [0, 1], "vrange": [0, 1]}}})");
  EXPECT_EQ(all,
            (LidarSensor{"l", "s", -1.0f, Grid{8, 0, {0, 1}, {0, 1}}, LidarExclude::ParentSubtree, 1000.0f, 10.0f}));
}

// A Grid read without hscan gets an empty optional, not the 1 that a default-constructed pattern
// holds. The same goes for hscan in Rings, which sits between elevations and hrange in the array
// form. An empty elevations or beams list is accepted.
TEST(LidarSensorRecord, PatternForms) {
  struct Case {
    const char* pattern;
    LidarPattern expected;
  };
  const Case cases[] = {
      {R"({"Grid": {"vscan": 16, "hrange": [-180, 180], "vrange": [-15, 15]}})",
       Grid{std::nullopt, 16, {-180, 180}, {-15, 15}}},
      {R"({"Grid": [null, 16, [-180, 180], [-15, 15]]})", Grid{std::nullopt, 16, {-180, 180}, {-15, 15}}},
      {R"({"Rings": {"elevations": [], "hrange": [0, 360]}})", Rings{{}, std::nullopt, {0, 360}}},
      {R"({"Rings": [[-15, 15], 4, [0, 360]]})", Rings{{-15, 15}, 4, {0, 360}}},
      {R"({"Explicit": {"beams": []}})", Explicit{}},
  };
  for (const auto& c : cases) {
    const std::string doc = std::string(R"({"site": "s", "cutoff": 1, "pattern": )") + c.pattern + "}";
    EXPECT_EQ(read<LidarSensor>(doc).pattern, c.expected) << doc;
  }
}

// Just site and cutoff are demanded, yet a two-element array is reported against the full seven.
// The enumerator spelling ParentBody is refused because JSON wants parentbody. Inside Grid, vscan
// is required and must be written as an integer, so even 8.0 fails. A range holds exactly two
// numbers: one gives an invalid length, three give trailing characters where the third begins, at
// column 40. Unlike the lidar record itself, the array form of a pattern may not stop early: three
// Grid elements are refused.
TEST(LidarSensorRecord, Errors) {
  expect_errors<LidarSensor>({
      {"{}", "missing field `site` at line 1 column 2"},
      {R"({"site": "s"})", "missing field `cutoff` at line 1 column 13"},
      {R"([null, "s"])", "invalid length 2, expected struct LidarSensor with 7 elements at line 1 column 11"},
      {R"({"exclude": "ParentBody"})",
       "unknown variant `ParentBody`, expected one of `none`, `parentbody`, `parentsubtree` at line 1 column 24"},
      {R"({"pattern": "Grid"})", "invalid type: unit variant, expected struct variant at line 1 column 19"},
      {R"({"pattern": {"grid": {}}})",
       "unknown variant `grid`, expected one of `Grid`, `Rings`, `Explicit` at line 1 column 19"},
      {R"({"pattern": {"Grid": {"hscan": 4, "hrange": [0, 1], "vrange": [0, 1]}}})",
       "missing field `vscan` at line 1 column 69"},
      {R"({"pattern": {"Grid": {"hscan": null, "hscan": 8}}})", "duplicate field `hscan` at line 1 column 45"},
      {R"({"pattern": {"Grid": [null, 16, [-180, 180]]}})",
       "invalid length 3, expected struct variant LidarPattern::Grid with 4 elements at line 1 column 44"},
      {R"({"pattern": {"Grid": {"vscan": -1}}})", "invalid value: integer `-1`, expected usize at line 1 column 34"},
      {R"({"pattern": {"Grid": {"vscan": 8.0}}})",
       "invalid type: floating point `8.0`, expected usize at line 1 column 35"},
      {R"({"pattern": {"Grid": {"hrange": [0]}}})",
       "invalid length 1, expected an array of length 2 at line 1 column 35"},
      {R"({"pattern": {"Grid": {"hrange": [0, 1, 2]}}})", "trailing characters at line 1 column 40"},
      {R"({"pattern": {"Rings": {"hrange": [0, 360]}}})", "missing field `elevations` at line 1 column 42"},
      {R"({"pattern": {"Rings": {"elevations": 1}}})",
       "invalid type: integer `1`, expected a sequence at line 1 column 39"},
      {R"({"pattern": {"Explicit": []}})",
       "invalid length 0, expected struct variant LidarPattern::Explicit with 1 element at line 1 column 27"},
  });
}

TEST(SensorRename, NamesAndReferencesFollow) {
  // Renaming has to reach the measured object and also the link nested in the reference frame, or
  // the two would point into differently named trees. A missing sensor name stays missing instead
  // of turning into the bare prefix.
  FrameSensor frame{std::nullopt, SiteObject{"imu"}, ObjectFrame{LinkObject{"base"}}, FrameSensorType::FramePos};
  frame.modify_name_with_kind(NameModifyKind::Prefix, "r_", false);
  EXPECT_EQ(frame, (FrameSensor{std::nullopt, SiteObject{"r_imu"}, ObjectFrame{LinkObject{"r_base"}},
                                FrameSensorType::FramePos}));

  // WorldFrame holds no name, so it must come through unchanged while the sensor's name and its
  // site both gain the suffix. This call passes true as the last argument.
  FrameSensor world_ref{"f", SiteObject{"imu"}, WorldFrame{}, FrameSensorType::ZAxis};
  world_ref.modify_name_with_kind(NameModifyKind::Suffix, "_1", true);
  EXPECT_EQ(world_ref, (FrameSensor{"f_1", SiteObject{"imu_1"}, WorldFrame{}, FrameSensorType::ZAxis}));

  // An empty string is still a name to modify: "" with the prefix "x" becomes "x". An absent
  // optional is left alone.
  FrameSensor fresh;
  fresh.modify_name_with_kind(NameModifyKind::Prefix, "x", false);
  EXPECT_EQ(fresh.object_type, ObjectType(LinkInertiaObject{"x"}));
  EXPECT_FALSE(fresh.name);

  SubtreeSensor subtree{"s", "base", SubtreeSensorType::LinVel};
  subtree.modify_name_with_kind(NameModifyKind::Suffix, "_1", false);
  EXPECT_EQ(subtree, (SubtreeSensor{"s_1", "base_1", SubtreeSensorType::LinVel}));

  // The site is a plain string and is renamed even though the sensor has no name of its own.
  LidarSensor lidar;
  lidar.site = "mount";
  lidar.modify_name_with_kind(NameModifyKind::Prefix, "a/", false);
  EXPECT_FALSE(lidar.name);
  EXPECT_EQ(lidar.site, "a/mount");
}

// Puts one record in each of the six lists, so a list skipped by the set's renaming shows up as an
// unchanged name. The unnamed subtree sensor checks that absent names survive here too, and the
// contact sensor that both sides of a pair are changed.
TEST(SensorRename, TheSetRenamesEveryList) {
  SensorSet set;
  set.subtree.push_back({std::nullopt, "l", SubtreeSensorType::Com});
  set.frame.push_back({"f", GeomObject{"g"}, LocalFrame{}, FrameSensorType::FramePos});
  set.joint.push_back({"j", "hip", JointSensorType::JointPos});
  set.touch.push_back({std::nullopt, "pad"});
  set.contact.push_back({"c", LinkPair{"a", "b"}, 1, {}, ContactSensorReduce::None_});
  set.lidar.push_back({"l", "mount", 1, {}, LidarExclude::None_, std::nullopt, std::nullopt});
  set.modify_name_with_kind(NameModifyKind::Prefix, "p_", false);
  EXPECT_EQ(set.subtree[0].link, "p_l");
  EXPECT_FALSE(set.subtree[0].name);
  EXPECT_EQ(set.frame[0].object_type, ObjectType(GeomObject{"p_g"}));
  EXPECT_EQ(set.joint[0].joint, "p_hip");
  EXPECT_EQ(set.touch[0].site, "p_pad");
  EXPECT_EQ(set.contact[0].name, "p_c");
  EXPECT_EQ(set.contact[0].match_, ContactMatch(LinkPair{"p_a", "p_b"}));
  EXPECT_EQ(set.lidar[0].name, "p_l");
  EXPECT_EQ(set.lidar[0].site, "p_mount");
}

// Sensors are appended without a conflict check on names. The frame name "f" occurs on both sides,
// yet under all three modes it is neither replaced, dropped nor reported: 1 own record plus 2
// incoming ones gives 3.
TEST(SensorSetMerge, AppendsUnderEveryStrategy) {
  for (MergeMode mode : {MergeMode::KeepExisting, MergeMode::Overwrite, MergeMode::NoConflict}) {
    // Both sets are built anew in each pass, so that one mode's result does not feed the next.
    SensorSet self;
    self.frame.push_back({"f", LinkObject{"own"}, LocalFrame{}, FrameSensorType::FramePos});
    SensorSet other;
    other.frame.push_back({"f", LinkObject{"a"}, LocalFrame{}, FrameSensorType::FramePos});
    other.frame.push_back({"g", LinkObject{"b"}, LocalFrame{}, FrameSensorType::FramePos});
    // Shares the name "f" with the frame sensors although it lives in another list; this must not
    // stop the merge either.
    other.joint.push_back({"f", "hip", JointSensorType::JointVel});
    ASSERT_TRUE(merge(self, other, mode));
    ASSERT_EQ(self.frame.size(), 3u);
    EXPECT_EQ(self.frame[0].object_type, ObjectType(LinkObject{"own"}));
    // Own records come first, then the incoming ones in their order. Comparing with other after
    // the call also relies on its records still being intact.
    EXPECT_EQ(self.frame[1], other.frame[0]);
    EXPECT_EQ(self.frame[2], other.frame[1]);
    // The list was empty in self, so after appending it must equal the incoming list as a whole.
    EXPECT_EQ(self.joint, other.joint);
  }
}

}  // namespace
