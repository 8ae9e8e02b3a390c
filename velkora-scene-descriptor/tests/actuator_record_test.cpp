// Actuator records: reading from JSON, defaults and renaming.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_support.hpp"
#include "velkora_scene_descriptor/actuator.hpp"

namespace {

using namespace velkora_scene_descriptor::actuator;
using read_support::expect_errors;
using read_support::read;
using velkora_scene_descriptor::physics::Range;
using velkora_scene_descriptor::tools::name::NameModifyKind;

// The expected default for two of the three parameter lists of GeneralParam; biasprm differs,
// being ten zeros.
const std::vector<float> ONE_THEN_ZEROS{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// These are the defaults of records built in code. They do not stand in for fields left out of
// JSON: a document without `gear` or `actearly` is refused, as the error cases below show.
TEST(ActuatorDefaults, RecordsStartAsDocumented) {
  const Actuator actuator;
  EXPECT_FALSE(actuator.name || actuator.ctrlrange || actuator.forcerange);
  EXPECT_EQ(actuator.actuator_type, ActuatorType(Motor{}));
  EXPECT_EQ(actuator.target, ActuatorTarget(JointTarget{""}));
  EXPECT_EQ(actuator.gear, (std::array<float, 6>{1, 0, 0, 0, 0, 0}));

  const GeneralParam general;
  EXPECT_EQ(general.dyntype, DynType::None_);
  EXPECT_FALSE(general.actearly);
  EXPECT_EQ(general.gain, GainType::Fixed);
  EXPECT_EQ(general.bias, BiasType::None_);
  EXPECT_EQ(general.dynprm, ONE_THEN_ZEROS);
  EXPECT_EQ(general.gainprm, ONE_THEN_ZEROS);
  EXPECT_EQ(general.biasprm, std::vector<float>(10, 0.0f));
  EXPECT_FALSE(general.actrange);

  EXPECT_EQ(PositionParam{}, (PositionParam{0, 0, DampingType::Kv, 0}));
}

// The same motor is read from three spellings: optional fields left out, optional fields given as
// null, and a plain array.
TEST(ActuatorRecord, Reads) {
  // The initializer follows the declaration order: name, type, target, control range, force range,
  // gear. The array form of the JSON uses this same order.
  const Actuator motor{std::nullopt, Motor{}, JointTarget{"hip"}, std::nullopt, std::nullopt, {1, 0, 0, 0, 0, 0}};
  EXPECT_EQ(read<Actuator>(R"({"actuator_type": "Motor", "target": {"Joint": "hip"}, "gear": [1, 0, 0, 0, 0, 0]})"),
            motor);
  // A variant without a payload may be written as a bare string or as an object whose value is
  // null.
  EXPECT_EQ(read<Actuator>(R"({"actuator_type": {"Motor": null}, "target": {"Joint": "hip"}, "name": null,
                              "gear": [1, 0, 0, 0, 0, 0], "ctrlrange": null})"),
            motor);
  // An array has no field names, so absent optionals must still hold their places as null.
  EXPECT_EQ(read<Actuator>(R"([null, "Motor", {"Joint": "hip"}, null, null, [1, 0, 0, 0, 0, 0]])"), motor);

  // One range is written as an object and the other as a two-element array, and both forms give a
  // Range. The fields also come in another order than the declaration, which objects allow.
  const auto ranged = read<Actuator>(R"({"name": "a", "actuator_type": {"Velocity": 2.5},
      "target": {"FloatingBase": "root"}, "ctrlrange": {"lower": -1, "upper": 1}, "forcerange": [0, 5],
      "gear": [0, 0, 0, 0, 0, 2]})");
  // Control and force range have the same type, so swapping them would still compile; the
  // different numbers make such a mix-up fail the test.
  EXPECT_EQ(ranged,
            (Actuator{"a", Velocity{2.5f}, FloatingBase{"root"}, Range{-1, 1}, Range{0, 5}, {0, 0, 0, 0, 0, 2}}));
}

TEST(ActuatorRecord, ReadsEveryActuatorType) {
  // The values differ from the defaults, so a field the reader skipped would show. The lists also
  // keep the length they are given: `[0.5]` stays one element and is not padded to the default
  // ten.
  GeneralParam general;
  general.dyntype = DynType::FilterExact;
  general.actearly = true;
  general.gain = GainType::Affine;
  general.bias = BiasType::Affine;
  general.dynprm = {0.5f};
  general.gainprm = {};
  general.biasprm = {0, -10, -1};
  struct Case {
    const char* actuator_type;
    ActuatorType expected;
  };
  const Case cases[] = {
      {R"({"General": {"dyntype": "FilterExact", "actearly": true, "gain": "Affine", "bias": {"Affine": null},
                       "dynprm": [0.5], "gainprm": [], "biasprm": [0, -10, -1]}})",
       General{general}},
      {R"({"General": ["FilterExact", true, "Affine", "Affine", [0.5], [], [0, -10, -1], null]})", General{general}},
      {R"({"Position": {"kp": 100, "damping_value": 10, "damping_type": "Kv", "timeconst": 0.01}})",
       Position{{100, 10, DampingType::Kv, 0.01f}}},
      {R"({"Position": [100, 1, "Dampratio", 0]})", Position{{100, 1, DampingType::Dampratio, 0}}},
      {R"({"Velocity": 2})", Velocity{2}},
      {R"({"Adhesion": 30})", Adhesion{30}},
  };
  for (const auto& c : cases) {
    // Wraps each variant in the smallest document that reads, with only the required fields around
    // it.
    const std::string doc = std::string(R"({"target": {"Link": "l"}, "gear": [1, 0, 0, 0, 0, 0], "actuator_type": )") +
                            c.actuator_type + "}";
    EXPECT_EQ(read<Actuator>(doc).actuator_type, c.expected) << doc;
  }
  // The cases above leave `actrange` out or null, so its set form is read here.
  const auto ranged = read<GeneralParam>(R"({"dyntype": "None_", "actearly": false, "gain": "Fixed", "bias": "None_",
      "dynprm": [], "gainprm": [], "biasprm": [], "actrange": {"lower": 0, "upper": 1}})");
  EXPECT_EQ(ranged.actrange, (Range{0, 1}));
}

TEST(ActuatorRecord, Errors) {
  // Columns count from 1 and mark where reading stopped. Several documents lack their closing
  // brace because the error comes earlier: a gear of three numbers fails at its `]`, column 18,
  // and one of seven fails at the seventh number, column 29. A missing field is known only at the
  // closing brace, and when several are missing the first in declaration order is named.
  expect_errors<Actuator>({
      {R"({"actuator_type": "Motor", "target": {"Joint": "hip"}})", "missing field `gear` at line 1 column 54"},
      {R"({"gear": [1, 0, 0, 0, 0, 0]})", "missing field `actuator_type` at line 1 column 28"},
      {R"({"gear": [1, 0, 0])", "invalid length 3, expected an array of length 6 at line 1 column 18"},
      {R"({"gear": [1, 0, 0, 0, 0, 0, 0])", "trailing characters at line 1 column 29"},
      {R"([null, "Motor", {"Joint": "hip"}, null, null])",
       "invalid length 5, expected struct Actuator with 6 elements at line 1 column 45"},
      // The gear in fourth place is read as the control range, whose third element is one too many.
      {R"([null, "Motor", {"Joint": "hip"}, [1, 0, 0, 0, 0, 0], null, null])",
       "trailing characters at line 1 column 42"},
      {R"({"actuator_type": "General"})", "invalid type: unit variant, expected newtype variant at line 1 column 28"},
      {R"({"actuator_type": "Position"})", "invalid type: unit variant, expected newtype variant at line 1 column 29"},
      {R"({"actuator_type": {"Motor": 1}})", "invalid type: integer `1`, expected unit at line 1 column 30"},
      {R"({"actuator_type": {"Velocity": "fast"}})", "invalid type: string \"fast\", expected f32 at line 1 column 37"},
      {R"({"actuator_type": "motor"})",
       "unknown variant `motor`, expected one of `General`, `Motor`, `Position`, `Velocity`, `Adhesion` at line 1 "
       "column 25"},
      {R"({"target": "Joint"})", "invalid type: unit variant, expected newtype variant at line 1 column 19"},
      {R"({"target": {"Joint": 3}})", "invalid type: integer `3`, expected a string at line 1 column 23"},
      {R"({"target": {"Body": "b"}})",
       "unknown variant `Body`, expected one of `FloatingBase`, `Joint`, `Tendon`, `Link` at line 1 column 18"},
      {R"({"name": null, "name": "a"})", "duplicate field `name` at line 1 column 22"},
  });
  // The array form needs all eight elements, so seven are refused even though an object may omit
  // the last one, `actrange`. A variant object holds exactly one key: with both `Fixed` and
  // `Affine` given, reading stops at the comma after the first, column 24.
  expect_errors<GeneralParam>({
      {R"({"dyntype": "None_", "actearly": false, "gain": "Fixed", "bias": "None_", "dynprm": [], "gainprm": []})",
       "missing field `biasprm` at line 1 column 102"},
      {R"({"dyntype": "None_", "gain": "Fixed"})", "missing field `actearly` at line 1 column 37"},
      {R"(["None_", false, "Fixed", "None_", [], [], []])",
       "invalid length 7, expected struct GeneralParam with 8 elements at line 1 column 46"},
      {R"({"dyntype": "None"})",
       "unknown variant `None`, expected one of `None_`, `Integrator`, `Filter`, `FilterExact` at line 1 column 18"},
      {R"({"dyntype": "Filterexact"})",
       "unknown variant `Filterexact`, expected one of `None_`, `Integrator`, `Filter`, `FilterExact` at line 1 "
       "column 25"},
      {R"({"bias": "None"})", "unknown variant `None`, expected `None_` or `Affine` at line 1 column 15"},
      {R"({"gain": {"Fixed": null, "Affine": null}})", "expected value at line 1 column 24"},
  });
  // Variant names are case-sensitive, so `kv` is not `Kv`. `timeconst` is required in JSON
  // although a record built in code starts it at 0.
  expect_errors<PositionParam>({
      {R"([100, 10, "kv", 0.01])", "unknown variant `kv`, expected `Kv` or `Dampratio` at line 1 column 14"},
      {R"({"kp": 1, "damping_value": 0, "damping_type": "Kv"})", "missing field `timeconst` at line 1 column 51"},
  });
}

// Renaming touches the actuator's own name and the name of what it drives, whichever kind of
// target that is here, so the actuator still finds its target after that is renamed too.
TEST(ActuatorRename, NameAndTargetFollow) {
  Actuator tendon{"N", Motor{}, TendonTarget{"T"}, std::nullopt, std::nullopt, {1, 0, 0, 0, 0, 0}};
  tendon.modify_name_with_kind(NameModifyKind::Prefix, "P", false);
  EXPECT_EQ(tendon.name, "PN");
  EXPECT_EQ(tendon.target, ActuatorTarget(TendonTarget{"PT"}));

  Actuator unnamed{std::nullopt, Velocity{1}, FloatingBase{"root"}, Range{0, 1}, std::nullopt, {2, 0, 0, 0, 0, 0}};
  // Renaming works in place, so a copy is kept to compare the untouched fields with.
  const Actuator before = unnamed;
  // An absent name stays absent and does not become `_1`. The last argument is true here and false
  // above, and the affix is applied in both calls.
  unnamed.modify_name_with_kind(NameModifyKind::Suffix, "_1", true);
  EXPECT_FALSE(unnamed.name);
  EXPECT_EQ(unnamed.target, ActuatorTarget(FloatingBase{"root_1"}));
  EXPECT_EQ(unnamed.actuator_type, before.actuator_type);
  EXPECT_EQ(unnamed.ctrlrange, before.ctrlrange);
  EXPECT_EQ(unnamed.gear, before.gear);
}

}  // namespace
