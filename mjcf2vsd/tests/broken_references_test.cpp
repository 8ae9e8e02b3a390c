// Broken references as users write them: a name that no element of the model has fails
// the compile with the simulator's message for it, the referring element's line and the
// file it is in (the top file or the one it includes).

#include "mjcf2vsd/async_load.hpp"

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>
#include <mjcf_parser_testing/broken_files.hpp>

#include <map>
#include <string>

namespace {

// A case's text goes inside <mujoco>, after the shared model below.
using BrokenReference = mjcf_parser_testing::BrokenFile;

// Lines 2 to 13 of every file: one body with a hinge, a site, a named geom, a tendon and
// an actuator to refer to.
const std::string MODEL =
    "<mujoco>\n"
    "<asset>\n"
    "<mesh name='m' vertex='0 0 0 1 0 0 0 1 0 0 0 1'/>\n"
    "</asset>\n"
    "<worldbody>\n"
    "<body name='b'>\n"
    "<joint name='j'/>\n"
    "<geom name='g' size='0.1'/>\n"
    "<site name='s'/>\n"
    "</body>\n"
    "</worldbody>\n"
    "<tendon><fixed name='t'><joint joint='j' coef='1'/></fixed></tendon>\n"
    "<actuator><motor name='a' joint='j'/></actuator>\n";

auto compile(const common_compiler_testing::MemoryLoader& loader, const std::string& top) {
  return mjcf2vsd::async_load::compile_from_file_async(top, loader);
}

std::string load_error(const std::map<std::string, std::string>& files, const std::string& top) {
  return mjcf_parser_testing::load_error(compile, files, top);
}

class BrokenReferences : public ::testing::TestWithParam<BrokenReference> {};

TEST_P(BrokenReferences, NameTheFileTheLineAndTheMissingName) {
  const BrokenReference& c = GetParam();
  mjcf_parser_testing::expect_error_names_its_file(compile, MODEL + c.text + "\n</mujoco>", c.error);
}

TEST(BrokenReferences, TheSharedModelLoads) {
  EXPECT_EQ(load_error({{"w/top.xml", MODEL + "</mujoco>"}}, "w/top.xml"), "loaded");
}

// A geom of the tree at line 15.
std::string geom(const std::string& attributes) {
  return "<worldbody>\n<geom size='1' " + attributes + "/>\n</worldbody>";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenReferences,
    ::testing::Values(
        BrokenReference{"geom mesh", geom("name='hull' type='mesh' mesh='nope'"),
                        "Mesh not found in assets: nope (geom \"hull\") at line: 15 in: {file}"},
        BrokenReference{"geom material", geom("material='nope'"),
                        "Material `nope` not found (geom \"<unnamed>\") at line: 15 in: {file}"},
        BrokenReference{"geom hfield", geom("type='hfield' hfield='nope'"),
                        "hfield not found in vsd assets: nope (geom \"<unnamed>\") at line: 15 in: {file}"},
        BrokenReference{"tendon joint", "<tendon>\n<fixed>\n<joint joint='jj' coef='1'/>\n</fixed>\n</tendon>",
                        "Joint name 'jj' not found in the model at line: 16 in: {file}"},
        BrokenReference{"actuator joint", "<actuator>\n<position joint='jj'/>\n</actuator>",
                        "Joint name: 'jj' not found in the model at line: 15 in: {file}"},
        BrokenReference{"actuator tendon", "<actuator>\n<motor tendon='tt'/>\n</actuator>",
                        "invalid tendon name: tt at line: 15 in: {file}"},
        BrokenReference{"actuator body", "<actuator>\n<adhesion body='bb'/>\n</actuator>",
                        "invalid link name: bb at line: 15 in: {file}"},
        BrokenReference{"equality joint", "<equality>\n<joint joint1='j' joint2='jj'/>\n</equality>",
                        "Joint name: 'jj' not found in the model at line: 15 in: {file}"},
        BrokenReference{"equality body", "<equality>\n<weld body1='bb'/>\n</equality>",
                        "invalid link name: bb at line: 15 in: {file}"},
        BrokenReference{"equality site", "<equality>\n<connect site1='s' site2='ss'/>\n</equality>",
                        "Site ss not found at line: 15 in: {file}"},
        BrokenReference{"contact exclude", "<contact>\n<exclude body1='world' body2='bb'/>\n</contact>",
                        "invalid link id: bb at line: 15 in: {file}"},
        BrokenReference{"site sensor", "<sensor>\n<touch site='ss'/>\n</sensor>", "Site ss not found at line: 15 in: {file}"},
        BrokenReference{"joint sensor", "<sensor>\n<jointpos joint='jj'/>\n</sensor>",
                        "Joint name: 'jj' not found in the model at line: 15 in: {file}"},
        BrokenReference{"body sensor", "<sensor>\n<subtreecom body='bb'/>\n</sensor>",
                        "invalid link name: bb at line: 15 in: {file}"},
        BrokenReference{"frame sensor geom", "<sensor>\n<framepos objtype='geom' objname='gg'/>\n</sensor>",
                        "Geom name: 'gg' not found in the model at line: 15 in: {file}"},
        BrokenReference{"frame sensor reference", "<sensor>\n<framepos objtype='site' objname='s' reftype='xbody' refname='bb'/>\n</sensor>",
                        "invalid link name: bb at line: 15 in: {file}"},
        BrokenReference{"contact sensor", "<sensor>\n<contact geom1='g' geom2='gg'/>\n</sensor>",
                        "Geom name: 'gg' not found in the model at line: 15 in: {file}"}));

// The contact override of <option> the simulation could not use names the option's line.
TEST(BrokenReferences, UnusableContactOverrideNamesTheOption) {
  const std::string text = "<mujoco>\n<option o_solimp='0.9 -0.5 0.01 0.5 2'>\n<flag override='enable'/>\n</option>\n</mujoco>";
  EXPECT_EQ(load_error({{"w/top.xml", text}}, "w/top.xml"),
            "Invalid force model of override_contact_force: impedance dmax must be above 0, got -0.5 at line: 2 in: "
            "w/top.xml");
}

// A replicate's copies answer to the name they were copied from, an attached model's
// elements to their prefixed names, and the world body to `world`.
TEST(BrokenReferences, CopiedAttachedAndWorldNamesAreFound) {
  const std::string text =
      "<mujoco><asset><model name='arm' file='arm.xml'/></asset>"
      "<worldbody><replicate count='2'><body name='r'><joint name='rj'/><geom size='1'/></body></replicate>"
      "<attach model='arm' prefix='p_'/></worldbody>"
      "<actuator><motor joint='rj'/><motor joint='p_aj'/></actuator>"
      "<contact><exclude body1='world' body2='r'/><exclude body1='p_arm' body2='r'/></contact></mujoco>";
  const std::string arm = "<mujoco><worldbody><body name='arm'><joint name='aj'/><geom size='1'/></body></worldbody></mujoco>";
  EXPECT_EQ(load_error({{"w/top.xml", text}, {"w/arm.xml", arm}}, "w/top.xml"), "loaded");
}

}  // namespace
