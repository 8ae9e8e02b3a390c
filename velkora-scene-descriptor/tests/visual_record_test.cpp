// A world's render settings: reading from JSON with their defaults.

#include <gtest/gtest.h>

#include <string>

#include "read_support.hpp"
#include "velkora_scene_descriptor/visuals/visual.hpp"

namespace {

using namespace velkora_scene_descriptor::visuals;
using read_support::expect_errors;
using read_support::read;

// Both the default-constructed record and each sparse document in the first test go through this
// one list. The values are written out as literals, so a changed default fails on its own line
// instead of moving both sides of a comparison together.
void expect_default_visual(const Visual& v) {
  EXPECT_EQ(v.ambient_light, (AmbientLight{2000, {1, 1, 1}}));
  EXPECT_EQ(v.head_light, (HeadLight{1000, {1, 1, 1}}));
  EXPECT_EQ(v.fog_end, 5000.0f);
  EXPECT_EQ(v.fog_start, 5000.0f);
  EXPECT_EQ(v.fog_color, (std::array<float, 4>{0.75f, 0.75f, 0.75f, 1}));
  EXPECT_EQ(v.z_near, 0.01f);
  EXPECT_EQ(v.z_far, 50.0f);
  EXPECT_EQ(v.dir_shadow_size, 1024u);
  EXPECT_EQ(v.point_shadow_size, 512u);
  EXPECT_FALSE(v.haze);
  EXPECT_TRUE(v.probes.empty());
  // One assertion covers four flags: it passes only when all of them are false, and a failure does
  // not say which one was set.
  EXPECT_FALSE(v.ssao || v.oit || v.no_frustum_cull || v.disable_near_clip);
  EXPECT_EQ(v.ssgi, (SsgiSettings{false, 2, 2, 8, 0.25f, 1, 3, 64, 3}));
  EXPECT_EQ(v.env_map_intensity, 1000.0f);
  EXPECT_EQ(v.joint_color, (std::array<float, 4>{0.2f, 0.6f, 0.8f, 1}));
  EXPECT_EQ(v.bv_color, (std::array<float, 4>{0, 1, 0, 0.5f}));
  EXPECT_EQ(v.contact_force_color, (std::array<float, 4>{0.7f, 0.9f, 0.9f, 1}));
  EXPECT_EQ(v.tonemapping.method, ToneMappingMethod::None_);
  EXPECT_EQ(v.sensor.lidar_point_cloud, (LidarPointCloudVisual{3, 50}));
}

TEST(VisualRecord, AbsentKeysTakeTheDefaults) {
  expect_default_visual(Visual{});
  // An empty array is the positional form with every element left out. The `fog` key matches no
  // field tested above, and reading passes over it without an error. The two sensor documents stop
  // at different depths, so defaults must be filled in at each level of nesting.
  for (const char* doc :
       {"{}", "[]", R"({"fog": 1})", R"({"sensor": {"lidar_point_cloud": {}}})", R"({"sensor": {}})"}) {
    expect_default_visual(read<Visual>(doc));
  }
  // A tone mapping built on its own starts as `Aces`, while the one inside a default `Visual` is
  // `None_`. The outer record therefore carries its own default, and the two must not be merged
  // into one.
  EXPECT_EQ(ToneMapping{}.method, ToneMappingMethod::Aces);
  // These defaults exist only in code: a document that leaves out a probe's position or scale is
  // refused, as the error cases below show.
  EXPECT_EQ(Probe{}, (Probe{std::nullopt, {0, 0, 0}, {1, 1, 1}}));
}

TEST(VisualRecord, PresentKeysReplaceTheirDefaults) {
  // The expected record is a default one with a single field changed, and whole records are
  // compared, so the read must also leave every other compared field alone.
  Visual occluded;
  occluded.ssao = true;
  EXPECT_EQ(read<Visual>(R"({"ssao": true})"), occluded);

  // Only the colour is given, so the luminous power stays at 1000.
  Visual head;
  head.head_light.color = {1, 0.5f, 0};
  EXPECT_EQ(read<Visual>(R"({"head_light": {"color": [1, 0.5, 0]}})"), head);

  // Arrays fill fields by position and may stop early: the three elements are the ambient light,
  // the head light and `fog_end`. `[500]` is itself a shortened array that sets the power to 500
  // and keeps the white colour.
  Visual three;
  three.ambient_light = {500, {1, 1, 1}};
  three.head_light = {10, {0, 0, 1}};
  three.fog_end = 7;
  EXPECT_EQ(read<Visual>(R"([[500], [10, [0, 0, 1]], 7])"), three);

  // Keyed and positional forms may be mixed within one document. Colour components are not
  // clamped, so 2 and -1 come back unchanged, and an enum variant may also be written as an object
  // with a null value.
  const auto v = read<Visual>(R"({"ssao": true, "haze": [1, 0, 0, 1], "fog_color": [2, -1, 0, 1],
      "dir_shadow_size": 4096, "probes": [{"position": [0, 0, 1], "scale": [2, 2, 2]}, ["sky", [0, 0, 0], [1, 1, 1]],
                                          [null, [0, 0, 0], [1, 1, 1]]],
      "ssgi": [true, 1, 2, 3, 0.5, 2, 4, 5, 6], "tonemapping": {"method": {"Aces": null}},
      "sensor": {"lidar_point_cloud": {"point_size_px": 5}}})");
  EXPECT_TRUE(v.ssao);
  EXPECT_EQ(v.haze, (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(v.fog_color, (std::array<float, 4>{2, -1, 0, 1}));
  EXPECT_EQ(v.dir_shadow_size, 4096u);
  // A texture left out by key and one given as null both read as no texture. In the positional
  // form the null has to be written, because it holds the first place.
  EXPECT_EQ(v.probes, (std::vector<Probe>{{std::nullopt, {0, 0, 1}, {2, 2, 2}},
                                          {"sky", {0, 0, 0}, {1, 1, 1}},
                                          {std::nullopt, {0, 0, 0}, {1, 1, 1}}}));
  EXPECT_EQ(v.ssgi, (SsgiSettings{true, 1, 2, 3, 0.5f, 2, 4, 5, 6}));
  EXPECT_EQ(v.tonemapping.method, ToneMappingMethod::Aces);
  EXPECT_EQ(v.sensor.lidar_point_cloud, (LidarPointCloudVisual{5, 50}));
  // Null is accepted for an optional field and means the same as leaving it out.
  EXPECT_FALSE(read<Visual>(R"({"haze": null})").haze);
  EXPECT_EQ(read<Visual>(R"({"tonemapping": ["Aces"]})").tonemapping.method, ToneMappingMethod::Aces);
  EXPECT_EQ(read<HeadLight>("[500]"), (HeadLight{500, {1, 1, 1}}));
  EXPECT_EQ(read<LidarPointCloudVisual>(R"({"point_size_px": 2})"), (LidarPointCloudVisual{2, 50}));
}

TEST(VisualRecord, Errors) {
  // Each pair holds a document and its exact message, position included, so even a space added to
  // a document can change the expected column. In `{"ssgi": {}}` column 11 is the inner closing
  // brace, where the missing field becomes known. The bad integers are reported one past their
  // last digit: `-1` fills columns 21 and 22, and the error says 23. A short array fails at its
  // closing bracket with a length error, a long one at its first extra element as trailing
  // characters. The last document fills all 22 positions and adds one more.
  expect_errors<Visual>({
      {R"({"ssgi": {}})", "missing field `active` at line 1 column 11"},
      {R"({"ssgi": {"active": true}})", "missing field `resolution_scale` at line 1 column 25"},
      {R"({"ssgi": [true, 2, 2, 8, 0.25, 1, 3, 64]})",
       "invalid length 8, expected struct SsgiSettings with 9 elements at line 1 column 40"},
      {R"({"tonemapping": {}})", "missing field `method` at line 1 column 18"},
      {R"({"tonemapping": []})", "invalid length 0, expected struct ToneMapping with 1 element at line 1 column 18"},
      {R"({"tonemapping": "Aces"})", "invalid type: string \"Aces\", expected struct ToneMapping at line 1 column 22"},
      {R"({"tonemapping": {"method": "aces"}})",
       "unknown variant `aces`, expected `None_` or `Aces` at line 1 column 33"},
      {R"({"tonemapping": {"method": 1}})", "expected value at line 1 column 28"},
      {R"({"haze": [1, 0, 0]})", "invalid length 3, expected an array of length 4 at line 1 column 18"},
      {R"({"fog_color": [1, 1, 1, 1, 1]})", "trailing characters at line 1 column 28"},
      {R"({"haze": [0.5, 0.5, 0.5, 1, 1]})", "trailing characters at line 1 column 29"},
      {R"({"haze": null, "haze": null})", "duplicate field `haze` at line 1 column 22"},
      {R"({"ssao": true, "ssao": false})", "duplicate field `ssao` at line 1 column 22"},
      {R"({"dir_shadow_size": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 23"},
      {R"({"dir_shadow_size": 4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 31"},
      {R"({"dir_shadow_size": 2048.0})", "invalid type: floating point `2048.0`, expected u32 at line 1 column 27"},
      {R"({"probes": [{"texture": "sky"}]})", "missing field `position` at line 1 column 30"},
      {R"({"probes": [{"texture": "sky", "position": [0, 0, 0]}]})", "missing field `scale` at line 1 column 53"},
      {R"({"probes": [{}]})", "missing field `position` at line 1 column 14"},
      {R"({"probes": [[null, [0, 0, 0]]]})",
       "invalid length 2, expected struct Probe with 3 elements at line 1 column 29"},
      {R"({"ambient_light": [[1, 0, 0]]})", "invalid type: sequence, expected f32 at line 1 column 20"},
      {R"({"head_light": {"luminous_power": null}})", "invalid type: null, expected f32 at line 1 column 38"},
      {R"({"head_light": [1, [1, 1, 1], 1]})", "trailing characters at line 1 column 31"},
      {"[{}, {}, 1, 1, [1, 1, 1, 1], 1, 1, 1, 1, null, [], false, [false, 2, 2, 8, 0.25, 1, 3, 64, 3], false, 1, "
       "[1, 1, 1, 1], [1, 1, 1, 1], [1, 1, 1, 1], false, false, {\"method\": \"Aces\"}, {}, 0]",
       "trailing characters at line 1 column 186"},
  });
}

}  // namespace
