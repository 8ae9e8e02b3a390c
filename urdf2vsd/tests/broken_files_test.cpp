// Broken robot files as users write them: every error names the file, the line and
// the real cause.

#include <string>

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>

#include "urdf2vsd/async_load.hpp"

namespace urdf2vsd {
namespace {

// Line 1 holds <robot>; `body` starts on line 2.
std::string robot(const std::string& body) { return "<robot name=\"r\">\n" + body + "\n</robot>"; }

// The smallest inertial that gives a link mass. Cases add it to links whose mass is not under
// test, so that no massless link causes a different error first.
const std::string kMass = "<inertial><mass value=\"1\"/></inertial>";
const std::string kBase = "<link name=\"base\">" + kMass + "</link>\n";

// One row of the table: a short label, the complete file text and the exact message that loading
// it must give.
struct BrokenFile {
  const char* what;
  // A `std::string` and not a C string, because one case holds zero bytes that would cut a C
  // string short.
  std::string text;
  std::string error;  // after "Failed to ... URDF `d/r.urdf`: "
};

// GoogleTest finds this overload through the type's namespace and uses it to show a failing case
// by its label. Without it, the struct would be printed as raw bytes.
void PrintTo(const BrokenFile& c, std::ostream* os) { *os << c.what; }

// Needs no shared set-up, so the fixture just carries the parameter type.
class BrokenUrdf : public ::testing::TestWithParam<BrokenFile> {};

// Runs once for each row of the table below.
TEST_P(BrokenUrdf, NamesTheFileTheLineAndTheCause) {
  // Holds no files. The cases name no mesh, so nothing has to be loaded beyond the text passed in.
  const common_compiler_testing::MemoryLoader loader;
  // The path is only a label for the buffer; it comes back in the expected messages, so changing
  // it means changing `kParse` and `kCompile` too.
  const auto world = async_load::compile_from_buf_async(GetParam().text, "d/r.urdf", loader);
  // An assertion and not an expectation: it leaves the test when loading succeeds, so `error()` is
  // read only from a failed result.
  ASSERT_FALSE(world.has_value());
  // The whole message is compared, prefix included, so a change of wording, number format or line
  // breaks the case.
  EXPECT_EQ(world.error().message(), GetParam().error);
}

// Start of errors found while reading the text: bad encoding, broken XML, missing attributes and
// values out of range.
const std::string kParse = "Failed to parse URDF `d/r.urdf`: ";
// Start of errors that need the whole robot: links or joints that do not exist, cycles and roots
// without mass. A row's prefix therefore also pins the stage at which the fault is noticed.
const std::string kCompile = "Failed to compile URDF `d/r.urdf`: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenUrdf,
    ::testing::Values(
        BrokenFile{"misspelt link element",
                   robot(kBase + "<lnk name=\"arm\">" + kMass + "</lnk>\n"
                         "<joint name=\"elbow\" type=\"revolute\">\n<parent link=\"base\"/><child link=\"arm\"/></joint>"),
                   kCompile + "joint `elbow` names child link `arm`, which does not exist at line: 4"},
        BrokenFile{"misspelt parent link",
                   robot(kBase + "<link name=\"arm\">" + kMass + "</link>\n"
                         "<joint name=\"elbow\" type=\"fixed\"><parent link=\"bse\"/><child link=\"arm\"/></joint>"),
                   kCompile + "joint `elbow` names parent link `bse`, which does not exist at line: 4"},
        BrokenFile{"misspelt attribute", robot(kBase + "<link nme=\"arm\"/>"),
                   kParse + "missing attribute `name` of <link> at line: 3"},
        BrokenFile{"unclosed tag", robot(kBase + "<link name=\"arm\">\n<visual>\n</link>"),
                   kParse + "Start-end tags mismatch at line: 5"},
        BrokenFile{"bad UTF-8", robot(kBase + "<link name=\"a\xff\"/>"),
                   kParse + "URDF buffer is not valid UTF-8 at line: 3"},
        BrokenFile{"joint cycle",
                   robot(kBase + "<link name=\"a\">" + kMass + "</link><link name=\"b\">" + kMass + "</link>\n" +
                         "<joint name=\"up\" type=\"fixed\"><parent link=\"a\"/><child link=\"b\"/></joint>\n"
                         "<joint name=\"down\" type=\"fixed\"><parent link=\"b\"/><child link=\"a\"/></joint>"),
                   kCompile + "joints `up`, `down` form a cycle at line: 4"},
        BrokenFile{"massless root", robot("<link name=\"base\"/>\n<link name=\"arm\">" + kMass + "</link>\n"
                                          "<joint name=\"j\" type=\"revolute\"><parent link=\"base\"/><child link=\"arm\"/></joint>"),
                   kCompile + "root link `base` has no mass at line: 2: a URDF root link floats freely here; fix the "
                              "base to the ground with a fixed joint from a link named `world` (<link name=\"world\"/> "
                              "and <joint type=\"fixed\"> with <parent link=\"world\"/> and <child link=\"base\"/>), or "
                              "give `base` an <inertial> with a positive <mass>"},
        // A link a floating joint frees weighs on its own, not on the root above it.
        BrokenFile{"massless root above a freed link",
                   robot("<link name=\"base\"/>\n<link name=\"ball\">" + kMass + "</link>\n"
                         "<joint name=\"f\" type=\"floating\"><parent link=\"base\"/><child link=\"ball\"/></joint>"),
                   kCompile + "root link `base` has no mass at line: 2: a URDF root link floats freely here; fix the "
                              "base to the ground with a fixed joint from a link named `world` (<link name=\"world\"/> "
                              "and <joint type=\"fixed\"> with <parent link=\"world\"/> and <child link=\"base\"/>), or "
                              "give `base` an <inertial> with a positive <mass>"},
        BrokenFile{"NaN position",
                   robot(kBase + "<link name=\"arm\">" + kMass + "</link>\n"
                         "<joint name=\"j\" type=\"fixed\"><parent link=\"base\"/><child link=\"arm\"/>\n"
                         "<origin xyz=\"nan 0 0\"/></joint>"),
                   kParse + "invalid number `nan` in attribute `xyz` of <origin> at line: 5"},
        BrokenFile{"misspelt transmission joint",
                   robot(kBase + "<transmission name=\"t\"><type>transmission_interface/SimpleTransmission</type>\n"
                                 "<joint name=\"jx\"/><actuator name=\"m\"/></transmission>"),
                   kCompile + "URDF transmission `t` (type `transmission_interface/SimpleTransmission`, joints: [jx], "
                              "actuators: [m], interfaces: []) has unknown joint reference `jx` at line: 3"},
        // Past the double range a number would read as 0; past the float range, as an infinity.
        BrokenFile{"origin past the double range",
                   robot(kBase + "<link name=\"arm\">" + kMass + "</link>\n"
                         "<joint name=\"j\" type=\"fixed\"><parent link=\"base\"/><child link=\"arm\"/>\n"
                         "<origin xyz=\"0 0 1e309\"/></joint>"),
                   kParse + "number `1e309` does not fit a double in attribute `xyz` of <origin> at line: 5"},
        BrokenFile{"a limit of 400 digits",
                   robot(kBase + "<link name=\"arm\">" + kMass + "</link>\n"
                         "<joint name=\"j\" type=\"revolute\"><parent link=\"base\"/><child link=\"arm\"/>\n"
                         "<limit upper=\"" + std::string(400, '9') + "\"/></joint>"),
                   kParse + "number `" + std::string(40, '9') + "\u2026` (400 bytes) does not fit a double in attribute "
                                                                 "`upper` of <limit> at line: 5"},
        BrokenFile{"mass below the double range", robot("<link name=\"base\"><inertial><mass value=\"1e-400\"/></inertial></link>"),
                   kParse + "number `1e-400` does not fit a double in attribute `value` of <mass> at line: 2"},
        BrokenFile{"mass past the float range", robot("<link name=\"base\"><inertial><mass value=\"1e39\"/></inertial></link>"),
                   kParse + "number `1e+39` does not fit a 32-bit float in attribute `value` of <mass> at line: 2"},
        BrokenFile{"infinite mass", robot("<link name=\"base\"><inertial><mass value=\"inf\"/></inertial></link>"),
                   kParse + "non-finite value in attribute `value` of <mass> at line: 2"},
        BrokenFile{"negative mass", robot("<link name=\"base\"><inertial>\n<mass value=\"-1\"/></inertial></link>"),
                   kParse + "negative mass `-1` of link `base` in attribute `value` of <mass> at line: 3"},
        BrokenFile{"zero radius",
                   robot(kBase + "<link name=\"arm\">\n<collision name=\"c\"><geometry>"
                                 "<cylinder radius=\"0\" length=\"1\"/></geometry></collision></link>"),
                   kParse + "<collision> `c` of link `arm` has non-positive radius `0` of <cylinder> at line: 4"},
        BrokenFile{"negative box",
                   robot(kBase + "<link name=\"arm\">\n<visual><geometry>"
                                 "<box size=\"1 -1 1\"/></geometry></visual></link>"),
                   kParse + "<visual> 0 of link `arm` has non-positive size `1 -1 1` of <box> at line: 4"},
        // Lines end at LF, CR LF or a lone CR alike; a UTF-8 byte order mark is skipped.
        BrokenFile{"lone CR line ends", "<robot name=\"r\">\r<link name=\"base\">\r<inertial><mass value=\"x\"/>"
                                        "</inertial></link></robot>",
                   kParse + "invalid number `x` in attribute `value` of <mass> at line: 3"},
        BrokenFile{"byte order mark and CR LF", "\xEF\xBB\xBF<robot name=\"r\">\r\n<link name=\"base\">\r\n<inertial>"
                                                "<mass value=\"x\"/></inertial></link></robot>",
                   kParse + "invalid number `x` in attribute `value` of <mass> at line: 3"},
        BrokenFile{"UTF-16", std::string("\xFE\xFF\0<\0r", 6),
                   kParse + "text encoded as UTF-16 (big-endian) is not read; save it as UTF-8"},
        BrokenFile{"infinite damping",
                   robot(kBase + "<link name=\"arm\">" + kMass + "</link>\n"
                         "<joint name=\"j\" type=\"revolute\"><parent link=\"base\"/><child link=\"arm\"/>\n"
                         "<dynamics damping=\"inf\"/></joint>"),
                   kParse + "non-finite value in attribute `damping` of <dynamics> at line: 5"},
        BrokenFile{"infinite angle",
                   robot(kBase + "<link name=\"arm\">\n<visual><origin rpy=\"0 inf 0\"/>"
                         "<geometry><sphere radius=\"1\"/></geometry></visual></link>"),
                   kParse + "non-finite value in attribute `rpy` of <origin> at line: 4"}));

// A massless root is fine when a welded link or a geometry gives it mass, and the
// root called "world" is fixed and needs none.
TEST(BrokenUrdf, RootsWeighedWithWhatIsWeldedToThem) {
  // This is a plain test that shares the suite's name but takes no parameter, so it runs once and
  // goes through its own bodies.
  const common_compiler_testing::MemoryLoader loader;
  // The elements must share one type for the list to be deduced. The first and third become
  // `std::string` by joining with `kMass`; the second is a bare literal and is wrapped by hand. In
  // turn, the mass comes from a link welded to the root, from a sphere on the root itself, and is
  // not needed for `world`.
  for (const std::string& body : {
           "<link name=\"base\"/><link name=\"plate\">" + kMass + "</link>"
           "<joint name=\"w\" type=\"fixed\"><parent link=\"base\"/><child link=\"plate\"/></joint>",
           std::string("<link name=\"base\"><collision><geometry><sphere radius=\"1\"/></geometry></collision></link>"),
           "<link name=\"world\"/><link name=\"arm\">" + kMass + "</link>"
           "<joint name=\"j\" type=\"revolute\"><parent link=\"world\"/><child link=\"arm\"/></joint>",
       }) {
    // The third body is the counterpart of the massless root case in the table: the same revolute
    // joint to an arm with mass, but with the root named `world` in place of `base`, and it has to
    // load.
    const auto world = async_load::compile_from_buf_async(robot(body), "d/r.urdf", loader);
    // The text after the macro is evaluated only when the check fails, so `error()` is not called
    // on a loaded world. It is an expectation, so the remaining bodies still run after a failure,
    // and the printed body tells which one it was.
    EXPECT_TRUE(world.has_value()) << body << ": " << world.error().message();
  }
}

}  // namespace
}  // namespace urdf2vsd
