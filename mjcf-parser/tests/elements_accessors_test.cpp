// Accessors that complete parameter lists, geom sizes, asset names and files.

#include "mjcf_parser/elements/actuator.hpp"
#include "mjcf_parser/elements/asset_data.hpp"
#include "mjcf_parser/elements/geom.hpp"
#include "mjcf_parser/elements/option.hpp"
#include "mjcf_parser/elements/tendon.hpp"

#include <tarven_utils/fault.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Records are built with designated initializers naming only the fields a case sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace mjcf_parser::model {
namespace {

using List = std::optional<std::vector<float>>;

TEST(AccessorTest, GearAndDynprmCompleteShortLists) {
  struct Case {
    List given;
    std::vector<float> gear;
    std::vector<float> dynprm;
  };
  // An unset and an empty list give the same result, a leading 1 and zeros. Short lists keep their
  // values and gain zeros up to 6 entries for gear and 11 for dynprm, so {2} becomes 2 and five
  // zeros for gear. Seven values already exceed gear's 6 and come back uncut.
  const Case cases[] = {
      {std::nullopt, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {std::vector<float>{}, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {std::vector<float>{2}, {2, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {std::vector<float>{0.5f, 0.2f}, {0.5f, 0.2f, 0, 0, 0, 0}, {0.5f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {std::vector<float>{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gear(General{.gear = c.given}), c.gear);
    EXPECT_EQ(dynprm(General{.dynprm = c.given}), c.dynprm);
  }
  // Twelve is one more than the 11 entries dynprm fills up to, so the list must come back whole.
  const std::vector<float> twelve(12, 3.0f);
  EXPECT_EQ(dynprm(General{.dynprm = twelve}), twelve);
}

TEST(AccessorTest, OptionVectorsOverTheirDefaults) {
  // Of the four friction values the accessor keeps three, as its result is a fixed array, and the
  // 7 is dropped. The single solref value takes its second entry, 1, from the defaults.
  const MjcfOption option{.o_solref = std::vector<float>{0.05f}, .o_friction = std::vector<float>{2, 0.1f, 0.001f, 7}};
  EXPECT_EQ(o_solref(option), (std::array<float, 2>{0.05f, 1.0f}));
  EXPECT_EQ(o_friction(option), (std::array<float, 3>{2, 0.1f, 0.001f}));
  // Unset stays unset here, while the empty list below counts as set and yields all five defaults.
  EXPECT_FALSE(o_solimp(option));
  EXPECT_EQ(o_solimp(MjcfOption{.o_solimp = std::vector<float>{}}),
            (std::array<float, 5>{0.9f, 0.95f, 0.001f, 0.5f, 2.0f}));
}

TEST(AccessorTest, TendonLimitReference) {
  // Unlike o_solimp, an unset list gives the defaults themselves, not an empty result.
  EXPECT_EQ(solreflimit(Fixed{}), (std::array<float, 2>{0.02f, 1}));
  EXPECT_EQ(solreflimit(Fixed{.solreflimit = std::vector<float>{0.05f}}), (std::array<float, 2>{0.05f, 1}));
  EXPECT_EQ(solreflimit(Fixed{.solreflimit = std::vector<float>{0.1f, 0.5f, 0.9f}}), (std::array<float, 2>{0.1f, 0.5f}));
}

TEST(AccessorTest, GeomSizeOverZeros) {
  EXPECT_EQ(size(Geom{.size = std::vector<float>{0.5f}}), (std::array<float, 3>{0.5f, 0, 0}));
  EXPECT_EQ(size(Geom{}), (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(size(Geom{.size = std::vector<float>{1, 2, 3}}), (std::array<float, 3>{1, 2, 3}));
  // A fourth number throws instead of being cut off as in the option and tendon lists.
  EXPECT_THROW(size(Geom{.size = std::vector<float>{1, 2, 3, 4}}), tarven_utils::Fault);
}

TEST(AccessorTest, NamesFromFiles) {
  EXPECT_EQ(name(Texture{.file = "/x/y/wood.png"}), "wood");
  EXPECT_EQ(name(Texture{}), "");
  EXPECT_EQ(name(Texture{.name = "t", .file = "/x/wood.png"}), "t");
  // Just the last extension is dropped, and a leading dot does not start one, so .hidden stays
  // whole.
  EXPECT_EQ(name(HField{.file = "terrain.tar.png"}), "terrain.tar");
  EXPECT_EQ(file_stem(Mesh{.file = "path/to/.hidden"}), ".hidden");
  EXPECT_EQ(file_stem(Mesh{.file = "path/to/m.obj"}), "m");
}

TEST(AccessorTest, SetFileStoresUtf8Text) {
  Mesh inline_mesh{.name = "m"};
  inline_mesh.set_file("dir/m\xff.obj");
  // The byte ff is not valid UTF-8 and is stored as the three bytes of U+FFFD.
  EXPECT_EQ(inline_mesh.file, "dir/m\xef\xbf\xbd.obj");
  Model model{.file = "old.xml"};
  model.set_file("new/arm.xml");
  EXPECT_EQ(model.file, "new/arm.xml");
  Texture texture;
  texture.set_file("t.png");
  EXPECT_EQ(texture.file, "t.png");
  HField hfield;
  hfield.set_file("h.png");
  EXPECT_EQ(hfield.file, "h.png");
}

TEST(AccessorTest, InlineMeshDataParsesOnDemand) {
  const Mesh mesh{.vertex = "0 1\t2\n3 ", .face = "+1 2 3"};
  EXPECT_EQ(*parse_vertex(mesh), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(*parse_face(mesh), (std::vector<std::uint32_t>{1, 2, 3}));
  // Unset text is a success without a value, unlike the blank text below, which gives an empty
  // list.
  EXPECT_EQ(*parse_normal(mesh), std::nullopt);
  EXPECT_EQ(parse_face(Mesh{.face = "1 -2"}).error().message(), "faild to parse vec from:-2 invalid digit found in string");
  // 4294967296 is 2 to the 32nd, one past the largest std::uint32_t.
  EXPECT_EQ(parse_face(Mesh{.face = "4294967296"}).error().message(),
            "faild to parse vec from:4294967296 number too large to fit in target type");
  EXPECT_EQ(*parse_texcoord(Mesh{.texcoord = "  "}), std::vector<float>{});
}

}  // namespace
}  // namespace mjcf_parser::model

#pragma GCC diagnostic pop
