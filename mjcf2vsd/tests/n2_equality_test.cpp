/*
 * Feeds hand-built equality records through compile and checks the constraint set it returns.
 * Records from several sections are gathered into one list per kind, and the fields set on a
 * connect or weld decide whether it becomes a link anchor or a site pair. One bad record fails the
 * whole call, and the expected message ends with the info string that the record carried. Further
 * cases pin the defaults used when solver parameters or polynomial coefficients are left out or
 * given in part.
 */
#include "mjcf2vsd/compile/equality.hpp"

#include <gtest/gtest.h>

// Records are written with designated initializers naming only the attributes a case sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace n2_equality_test {

namespace {

namespace model = mjcf_parser::model;
namespace constraint = velkora_scene_descriptor::constraint;
using mjcf2vsd::compile::equality::compile;

// Sets body2 in every record, also in those meant as site pairs, so a case shows that body2 alone
// neither selects the link form nor spoils the site form. The fixed info string is what the
// expected error messages end with.
model::EqualityConnect connect_of(std::optional<std::string> body1, std::optional<std::array<float, 3>> anchor,
                                  std::optional<std::string> site1, std::optional<std::string> site2) {
  model::EqualityConnect c;
  c.body1 = std::move(body1);
  c.body2 = "b2";
  c.anchor = anchor;
  c.site1 = std::move(site1);
  c.site2 = std::move(site2);
  c.info = "at line: 7";
  return c;
}

TEST(EqualityCompile, NoSectionGivesAnEmptySet) {
  // No sections at all counts as success with empty lists, not as an error.
  const auto set = compile({});
  ASSERT_TRUE(set.has_value());
  EXPECT_TRUE(set->connects.empty() && set->welds.empty() && set->joints.empty());
}

TEST(EqualityCompile, SectionsKeepDocumentOrder) {
  model::EqualitySet first, second;
  first.connect.push_back(connect_of("a", std::array<float, 3>{1, 2, 3}, {}, {}));
  first.connect.back().name = "c1";
  second.connect.push_back(connect_of({}, {}, "s1", "s2"));
  second.connect.back().name = "c2";
  // Both sections hold a connect and a joint, so a result ordered by anything other than section
  // order would show up in either list.
  first.joint.push_back(model::EqualityJoint{.name = "j1", .joint1 = "q1"});
  second.joint.push_back(model::EqualityJoint{.name = "j2", .joint1 = "q2"});
  second.weld.push_back(model::EqualityWeld{.name = "w1", .body1 = "a"});
  const auto set = compile({first, second});
  ASSERT_TRUE(set.has_value()) << set.error().message();
  ASSERT_EQ(set->connects.size(), 2u);
  EXPECT_EQ(set->connects[0].name, "c1");
  EXPECT_EQ(set->connects[1].name, "c2");
  ASSERT_EQ(set->joints.size(), 2u);
  EXPECT_EQ(set->joints[0].name, "j1");
  EXPECT_EQ(set->joints[1].name, "j2");
  ASSERT_EQ(set->welds.size(), 1u);
}

TEST(EqualityCompile, ConnectConfigurations) {
  struct Case {
    std::optional<std::string> body1;
    std::optional<std::array<float, 3>> anchor;
    std::optional<std::string> site1, site2;
    int expected;  // 0 link anchor, 1 site pair, -1 error
  };
  // A link anchor needs both body1 and anchor, and a site pair needs both sites with neither of
  // those set. Mixing the two forms is an error, as in the third row where a complete site pair
  // also carries an anchor, and so is a half-filled form such as one site alone. In the last row
  // an anchor of zeros still counts as set, but the extra site makes the record invalid.
  const Case cases[] = {
      {"a", std::array<float, 3>{1, 2, 3}, {}, {}, 0},
      {"a", {}, {}, {}, -1},
      {{}, std::array<float, 3>{1, 2, 3}, "s1", "s2", -1},
      {{}, {}, "s1", {}, -1},
      {{}, {}, "s1", "s2", 1},
      {"a", std::array<float, 3>{0, 0, 0}, "s1", {}, -1},
  };
  for (const auto& c : cases) {
    model::EqualitySet set;
    set.connect.push_back(connect_of(c.body1, c.anchor, c.site1, c.site2));
    const auto out = compile({set});
    if (c.expected < 0) {
      ASSERT_FALSE(out.has_value());
      EXPECT_EQ(out.error().message(), "invalid configuration for equality connect: at line: 7");
      continue;
    }
    ASSERT_TRUE(out.has_value());
    const auto& type = out->connects.at(0).connect_type;
    // The expected value doubles as the index of the variant alternative, so reordering the
    // alternatives of connect_type would break this line.
    ASSERT_EQ(static_cast<int>(type.index()), c.expected);
    if (c.expected == 0) {
      const auto& anchor = std::get<constraint::ConnectLinkAnchor>(type);
      EXPECT_EQ(anchor.link_a, "a");
      EXPECT_EQ(anchor.link_b, "b2");
      EXPECT_EQ(anchor.anchor, Eigen::Vector3f(1, 2, 3));
    } else {
      const auto& pair = std::get<constraint::ConnectSitePair>(type);
      EXPECT_EQ(pair.site_a, "s1");
      EXPECT_EQ(pair.site_b, "s2");
    }
  }
}

TEST(EqualityCompile, WeldForms) {
  model::EqualitySet set;
  set.weld.push_back(model::EqualityWeld{.body1 = "a"});
  // Seven zeros hold no usable rotation, and the expected result is the same as for a weld with no
  // relpose at all.
  set.weld.push_back(model::EqualityWeld{.body1 = "a", .relpose = std::array<float, 7>{}});
  // Position 1 0 0 followed by the quaternion 1 0 0 0, w first; this one is passed on unchanged.
  set.weld.push_back(model::EqualityWeld{.body1 = "a", .relpose = std::array<float, 7>{1, 0, 0, 1, 0, 0, 0}});
  // An anchor next to two sites is accepted here, whereas a connect with the same mix is rejected.
  set.weld.push_back(model::EqualityWeld{
      .anchor = std::array<float, 3>{1, 1, 1}, .site1 = "s1", .site2 = "s2", .torquescale = 0.5f});
  const auto out = compile({set});
  ASSERT_TRUE(out.has_value()) << out.error().message();
  const auto& plain = std::get<constraint::WeldLinkAnchor>(out->welds[0].weld_type);
  EXPECT_EQ(plain.anchor, Eigen::Vector3f::Zero());
  // The torque scale is 1 when the record leaves it out.
  EXPECT_EQ(plain.torque_scale, 1.0f);
  EXPECT_EQ(plain.relative_pose, std::nullopt);
  EXPECT_EQ(std::get<constraint::WeldLinkAnchor>(out->welds[1].weld_type).relative_pose, std::nullopt);
  EXPECT_EQ(std::get<constraint::WeldLinkAnchor>(out->welds[2].weld_type).relative_pose,
            (std::array<float, 7>{1, 0, 0, 1, 0, 0, 0}));
  const auto& sites = std::get<constraint::WeldSitePair>(out->welds[3].weld_type);
  EXPECT_EQ(sites.site_a, "s1");
  EXPECT_EQ(sites.site_b, "s2");
  EXPECT_EQ(sites.torque_scale, 0.5f);

  model::EqualitySet bad;
  // One site without its partner forms no valid pair, and no bodies are given to fall back on.
  bad.weld.push_back(model::EqualityWeld{.site1 = "s1", .info = "at line: 3"});
  const auto failed = compile({bad});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "invalid configuration for equality weld: at line: 3");
}

TEST(EqualityCompile, SolverParametersAndActivity) {
  struct Case {
    std::optional<std::vector<float>> solref;
    float k, d;
  };
  // A positive solref is a time constant t with a damping ratio that defaults to 1, giving k =
  // 1/t^2 and d = 2/t. For 0.05 that is 1/0.0025 = 400 and 2/0.05 = 40; the first row matches the
  // MJCF default of 0.02, with 2500 and 100. Negative values are stiffness and damping given
  // directly, so -100 and -10 only change sign.
  const Case cases[] = {{{}, 2500.0f, 100.0f}, {std::vector<float>{0.05f}, 400.0f, 40.0f},
                        {std::vector<float>{-100.0f, -10.0f}, 100.0f, 10.0f}};
  for (const auto& c : cases) {
    model::EqualitySet set;
    set.joint.push_back(model::EqualityJoint{.solref = c.solref, .joint1 = "q"});
    const auto out = compile({set});
    ASSERT_TRUE(out.has_value());
    EXPECT_FLOAT_EQ(out->joints[0].spring.spring.k, c.k);
    EXPECT_FLOAT_EQ(out->joints[0].spring.spring.d, c.d);
    EXPECT_TRUE(out->joints[0].active);
  }
  model::EqualitySet set;
  // Only the first two of the five impedance values are given; the remaining three are filled with
  // 0.001, 0.5 and 2.
  set.joint.push_back(model::EqualityJoint{.active = false, .solimp = std::vector<float>{0.8f, 0.9f},
                                           .joint1 = "q", .joint2 = "r"});
  const auto out = compile({set});
  ASSERT_TRUE(out.has_value());
  EXPECT_FALSE(out->joints[0].active);
  EXPECT_EQ(out->joints[0].joint_b, "r");
  EXPECT_EQ(out->joints[0].spring.impedance,
            (velkora_scene_descriptor::force::Impedance{0.8f, 0.9f, 0.001f, 0.5f, 2.0f}));

  model::EqualitySet broken;
  broken.connect.push_back(connect_of({}, {}, "s1", "s2"));
  // The site pair itself is valid, so the failure comes from the fourth value alone: 1.5 lies
  // outside the open range from 0 to 1 required of the middle.
  broken.connect.back().solimp = std::vector<float>{0.9f, 0.95f, 0.001f, 1.5f};
  const auto failed = compile({broken});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "assertion failed: slf.middle > 0.0 && slf.middle < 1.0 at line: 7");
}

TEST(EqualityCompile, JointPolynomial) {
  model::EqualitySet set;
  set.joint.push_back(model::EqualityJoint{.joint1 = "q"});
  set.joint.push_back(model::EqualityJoint{.joint1 = "q", .polycoef = std::vector<float>{0, 2}});
  const auto out = compile({set});
  ASSERT_TRUE(out.has_value());
  // Without coefficients the polynomial is the identity, 0 + 1*x. A shorter list is padded with
  // zeros up to five, so 0 2 below becomes 0 2 0 0 0.
  EXPECT_EQ(out->joints[0].polycoeff, (std::array<float, 5>{0, 1, 0, 0, 0}));
  EXPECT_EQ(out->joints[1].polycoeff, (std::array<float, 5>{0, 2, 0, 0, 0}));
  EXPECT_EQ(out->joints[0].joint_b, std::nullopt);
}

}  // namespace

}  // namespace n2_equality_test

#pragma GCC diagnostic pop
