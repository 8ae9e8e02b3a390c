// What counts as an MJCF model file: its root element must be <mujoco>, and assets
// without a name never collide by name. Each case is a whole file, expanded with its
// path as a loader would, then read through the entry.

#include "mjcf_parser/elements/parse_extended_buf.hpp"
#include "mjcf_parser/pre_parse/include.hpp"

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// One model file given as text, with the exact failure text it must produce.
struct FileCase {
  const char* what;
  const char* text;
  const char* message;  // "" = reads cleanly
};

// Lets GoogleTest print a case by its name. The overload is found through the namespace of
// FileCase and must stay in it.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.what; }

/// The display text of the failure of reading `text` as the file /models/m.xml, or "".
std::string failure_of(const char* text) {
  // The loader is empty, so a case must hold its whole model and cannot include another file. The
  // path below is only a label for messages and for resolving includes; the text is not read from
  // it.
  const common_compiler_testing::MemoryLoader no_files(std::map<std::string, std::string>{});
  const std::filesystem::path path("/models/m.xml");
  // Expansion has to come first, because it adds the __info tags from which the later messages
  // take their line and file.
  auto expanded = mjcf_parser::pre_parse::extend_include_and_info(text, path, no_files);
  if (!expanded) return expanded.error().message();
  auto model = mjcf_parser::parse_extended_buf(*expanded);
  return model ? std::string() : model.error().message();
}

class ModelFileTest : public ::testing::TestWithParam<FileCase> {};

// The comparison is exact in both directions: a clean read gives "" and fails a case that expects
// a message, and an unexpected error fails a case that expects "".
TEST_P(ModelFileTest, ReadsOrNamesTheFault) {
  const FileCase& c = GetParam();
  EXPECT_EQ(failure_of(c.text), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    RootElement, ModelFileTest,
    ::testing::Values(
        FileCase{"mujoco after a prolog", "<?xml version=\"1.0\"?>\n<!-- model -->\n<mujoco model=\"m\"/>", ""},
        FileCase{"urdf robot", "<?xml version=\"1.0\"?>\n<robot name=\"r\">\n<link name=\"base\"/>\n</robot>",
                 "unexpected root element `robot`; expected <mujoco> at line: 2 in: /models/m.xml"},
        FileCase{"html page", "<html><body><p>mujoco</p></body></html>",
                 "unexpected root element `html`; expected <mujoco> at line: 1 in: /models/m.xml"},
        FileCase{"package manifest", "<package format=\"2\"><name>robot_description</name></package>",
                 "unexpected root element `package`; expected <mujoco> at line: 1 in: /models/m.xml"},
        FileCase{"letter case matters", "<MuJoCo/>",
                 "unexpected root element `MuJoCo`; expected <mujoco> at line: 1 in: /models/m.xml"}));

// A missing or empty name takes no part in the duplicate check, except that a mesh without a name
// is called after its file without folder and extension. parts/arm.stl thus becomes arm and
// collides with the mesh named arm. Textures share one set of names whatever their type, so a 2d
// and a cube texture both named t collide. The message gives the earlier place first. For
// materials an empty name is accepted, but leaving out the attribute is an error.
INSTANTIATE_TEST_SUITE_P(
    AssetNames, ModelFileTest,
    ::testing::Values(
        FileCase{"two unnamed skyboxes",
                 "<mujoco><asset><texture type=\"skybox\" builtin=\"gradient\" width=\"8\"/>"
                 "<texture type=\"skybox\" builtin=\"flat\" width=\"8\"/></asset></mujoco>",
                 ""},
        FileCase{"two meshes with empty names",
                 "<mujoco><asset><mesh name=\"\" vertex=\"0 0 0 1 0 0 0 1 0 0 0 1\"/>"
                 "<mesh name=\"\" vertex=\"0 0 0 2 0 0 0 2 0 0 0 2\"/></asset></mujoco>",
                 ""},
        FileCase{"two materials with empty names",
                 "<mujoco><asset><material name=\"\"/><material name=\"\"/></asset></mujoco>", ""},
        FileCase{"two textures named alike",
                 "<mujoco><asset><texture name=\"t\" type=\"2d\" builtin=\"flat\" width=\"8\" height=\"8\"/>\n"
                 "<texture name=\"t\" type=\"cube\" builtin=\"flat\" width=\"8\"/></asset></mujoco>",
                 "Duplicate texture name found: `t`, at line: 1 in: /models/m.xml and at line: 2 in: /models/m.xml"},
        FileCase{"a named mesh and a mesh named by its file",
                 "<mujoco><asset><mesh name=\"arm\" file=\"a.stl\"/>\n<mesh file=\"parts/arm.stl\"/></asset></mujoco>",
                 "Duplicate mesh name found: `arm`, at line: 1 in: /models/m.xml and at line: 2 in: /models/m.xml"},
        FileCase{"two materials named alike",
                 "<mujoco><asset><material name=\"m\"/>\n<material name=\"m\"/></asset></mujoco>",
                 "Duplicate material name found: `m`, at line: 1 in: /models/m.xml and at line: 2 in: /models/m.xml"},
        FileCase{"a material without a name attribute", "<mujoco><asset><material/></asset></mujoco>",
                 "Material must have a name: at line: 1 in: /models/m.xml"}));

}  // namespace
