// Folding repeated sections and merging element records in the three modes.

#include "elements_support.hpp"

#include "mjcf_parser/elements/merge.hpp"

#include <gtest/gtest.h>

// Records are built with designated initializers naming only the fields a case sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace mjcf_parser::model {
namespace {

using testing::doc;
using testing::read_model;

TEST(FoldTest, OptionsLaterValuesWinAndFlagsAreWhole) {
  const Mujoco m = read_model(doc(
      "<option timestep=\"0.001\" iterations=\"5\" __info=\"first\"><flag gravity=\"disable\" contact=\"disable\"/></option>"
      "<worldbody/>"
      "<option timestep=\"0.002\" gravity=\"0 0 -1\" __info=\"second\"><flag contact=\"enable\"/></option>"));
  // Reading keeps repeated sections apart, even with a worldbody between them; they are combined
  // only when fold_sections is called.
  ASSERT_EQ(m.options.size(), 2u);
  ASSERT_EQ(m.bodies.size(), 1u);
  const MjcfOption folded = *fold_sections(m.options);
  EXPECT_EQ(folded.timestep, 0.002);
  // The second section does not set iterations, so the 5 from the first survives.
  EXPECT_EQ(folded.iterations, 5u);
  EXPECT_EQ(folded.gravity, (std::array<float, 3>{0, 0, -1}));
  EXPECT_EQ(folded.info, "second");
  // The flag child is replaced as a unit. The first section's disabled gravity is lost because the
  // second brings a flag of its own that sets only contact.
  EXPECT_EQ(folded.flag, (Flag{.contact = FlagStat::enable}));
}

TEST(FoldTest, CompilerSettingsOfTheLastSectionThatSetsThem) {
  Mujoco m = read_model(doc("<compiler angle=\"radian\"/><compiler meshdir=\"meshes\"/>"));
  const auto before = m.compiler;
  // The angle comes from the first section and the mesh directory from the second, since neither
  // sets what the other does.
  const auto effective = compiler(m);
  ASSERT_TRUE(effective);
  EXPECT_EQ(effective->angle, Angle::radian);
  EXPECT_EQ(effective->mesh_dir, "meshes");
  // A second call gives the same answer and the stored sections are unchanged, so the fold works
  // without touching the model.
  EXPECT_EQ(compiler(m), effective);
  EXPECT_EQ(m.compiler, before);
  // The result is worked out anew on each call: a section added later is seen at once and its
  // degree overrides radian. With no section at all the result is empty.
  m.compiler.push_back(Compiler{.angle = Angle::degree});
  EXPECT_EQ(compiler(m)->angle, Angle::degree);
  EXPECT_FALSE(compiler(read_model(doc(""))));
}

TEST(FoldTest, VisualSectionsReplaceChildrenWholeAndAppendProbes) {
  const Mujoco m = read_model(doc("<visual><global fovy=\"60\"/><probe texture=\"a\"/></visual>"
                                  "<visual><map zfar=\"100\"/><probe texture=\"b\"/></visual>"));
  const Visual folded = *fold_sections(m.visual);
  // The second section has no global child, yet its default one still replaces the first
  // section's, so fovy falls from 60 back to 45. Only the probes are gathered from both sections.
  EXPECT_EQ(folded.global.fovy, 45.0f);
  EXPECT_EQ(folded.map.z_far, 100.0f);
  ASSERT_EQ(folded.probes.size(), 2u);
  EXPECT_EQ(folded.probes[1].texture, "b");
}

TEST(FoldTest, ListSectionsAccumulateInDocumentOrder) {
  const Mujoco m = read_model(doc(
      "<sensor><touch site=\"a\"/><jointpos joint=\"j\"/></sensor><sensor><touch site=\"b\"/></sensor>"
      "<contact><exclude body1=\"a\" body2=\"b\"/></contact><contact><exclude body1=\"c\" body2=\"d\"/></contact>"
      "<custom><numeric name=\"n\"/></custom><custom><text name=\"t\" data=\"x\"/></custom>"
      "<equality><weld body1=\"a\"/></equality><equality><connect body1=\"a\" anchor=\"0 0 0\"/></equality>"
      "<tendon><fixed name=\"t1\"/></tendon><tendon><fixed name=\"t2\"/></tendon>"
      "<extension><plugin plugin=\"p\"/></extension><extension><plugin plugin=\"q\"/></extension>"));
  // Each kind of sensor has its own list, and entries keep document order within it: site a, then
  // site b.
  const SensorSet sensors = *fold_sections(m.sensor);
  ASSERT_EQ(sensors.touchs.size(), 2u);
  EXPECT_EQ(sensors.touchs[1].site, "b");
  EXPECT_EQ(sensors.jointposes.size(), 1u);
  EXPECT_EQ(fold_sections(m.contact)->exclude.at(1).body1, "c");
  const Custom custom = *fold_sections(m.custom);
  EXPECT_EQ(custom.numeric.size(), 1u);
  EXPECT_EQ(custom.text.size(), 1u);
  const EqualitySet equality = *fold_sections(m.equality);
  EXPECT_EQ(equality.weld.size(), 1u);
  EXPECT_EQ(equality.connect.size(), 1u);
  EXPECT_EQ(fold_sections(m.tendon)->fixed.at(1).name, "t2");
  EXPECT_EQ(fold_sections(m.extension)->plugin.at(1).plugin, "q");
  // No sections give an empty optional, not a default record, so the result must be tested where a
  // section may be absent.
  EXPECT_FALSE(fold_sections(std::vector<SceneStatistic>{}));
}

TEST(MergeTest, KeepExistingCompletesAnElement) {
  Joint joint{.solreflimit = std::vector<float>{0.01f, 1}, .info = "own"};
  Joint tmpl{.solreflimit = std::vector<float>{0.02f, 1}, .damping = 3, .info = "template"};
  // The first argument is the one changed. Its limits stay as they are, not extended by the
  // template's, the missing damping is filled with 3, and its source tag is kept.
  ASSERT_TRUE(merge(joint, tmpl, MergeMode::KeepExisting));
  EXPECT_EQ(joint.solreflimit, (std::vector<float>{0.01f, 1}));
  EXPECT_EQ(joint.damping, 3.0f);
  EXPECT_EQ(joint.info, "own");
}

TEST(MergeTest, NoConflictMessages) {
  // The result is stored by value, so every merge has already run, in order, while the array is
  // being filled. The checks after the loop rely on those changes to light and custom.
  struct Case {
    const char* what;
    MergeResult result;
    std::string message;  // "" = success
  };
  Joint named_a{.name = "a"};
  Joint blank;
  Visual visual;
  Custom custom{.numeric = {Numeric{.name = "n"}}};
  Light light;
  // Two set optionals clash, but plain fields such as info and head_light are refused even when
  // both sides hold nothing but defaults. Lists never clash: they are joined, and two numerics
  // with the same name n both remain.
  const Case cases[] = {
      {"joints with two names", merge(named_a, Joint{.name = "b"}, MergeMode::NoConflict),
       "Conflict found during merge_no_conflict for Option"},
      {"joints without attributes", merge(blank, Joint{}, MergeMode::NoConflict),
       "Conflict found during merge_no_conflict for field info"},
      {"lights stop at info", merge(light, Light{.nearz = 1}, MergeMode::NoConflict),
       "Conflict found during merge_no_conflict for field info"},
      {"visuals", merge(visual, Visual{}, MergeMode::NoConflict),
       "Conflict found during merge_no_conflict for field head_light"},
      {"customs", merge(custom, Custom{.numeric = {Numeric{.name = "n"}}}, MergeMode::NoConflict), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result ? std::string() : c.result.error(), c.message) << c.what;
  }
  // The merge gave up at info before nearz was copied, so the target does not have the source's
  // value.
  EXPECT_FALSE(light.nearz);
  EXPECT_EQ(custom.numeric.size(), 2u);
}

// In contrast to folding, this mode does not let the source's default global replace the target's,
// so fovy stays at 60 while the probe is still added.
TEST(MergeTest, VisualKeepExistingOnlyAppendsProbes) {
  Visual visual{.global = VisualGlobal{.fovy = 60}};
  ASSERT_TRUE(merge(visual, Visual{.probes = {Probe{}}}, MergeMode::KeepExisting));
  EXPECT_EQ(visual.global.fovy, 60.0f);
  EXPECT_EQ(visual.probes.size(), 1u);
}

}  // namespace
}  // namespace mjcf_parser::model

#pragma GCC diagnostic pop
