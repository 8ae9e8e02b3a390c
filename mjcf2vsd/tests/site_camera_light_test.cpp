/*
 * Checks how sites, gaussian splats, cameras and lights attached to a body are compiled. Cases
 * compile a default element first to pin the fallbacks, then set attributes and compare the fields
 * they reach. Tracking modes are run as tables together with the exact warning logged when a
 * centre-of-mass mode falls back to its plain counterpart. Bad attribute values come back as error
 * results, whereas a light that targets a body without naming one throws a Fault.
 */
#include "mjcf2vsd/compile/body/camera.hpp"
#include "mjcf2vsd/compile/body/light.hpp"
#include "mjcf2vsd/compile/body/site.hpp"

#include <tarven_utils/fault.hpp>

#include <gtest/gtest.h>

#include <numbers>

#include <tarven_log_testing/log_capture.hpp>

namespace site_camera_light_test {

using tarven_log_testing::LogCapture;

namespace {

namespace vsd = velkora_scene_descriptor;
namespace m = mjcf_parser::model;
using vsd::visuals::PositionTrack;
using vsd::visuals::RotationTrack;

TEST(SiteCompile, DefaultsAndWrittenValues) {
  // A site with no attributes is valid and becomes a small grey sphere at the origin.
  const auto plain = mjcf2vsd::compile::body::compile(m::Site{}, {});
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->shape, vsd::multibody::site::SiteShape::Sphere);
  EXPECT_EQ(plain->size, (std::array<float, 3>{0.005f, 0.005f, 0.005f}));
  EXPECT_EQ(plain->rgba.rgba, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(plain->position, Eigen::Vector3f::Zero());
  EXPECT_EQ(plain->group, 0);

  m::Site site;
  site.name = "s";
  site.geom_type = m::SiteType::box;
  // A partly written size replaces just the leading components, and the others keep the fallback:
  // {0.1} becomes {0.1, 0.005, 0.005}.
  site.size = std::vector<float>{0.1f};
  site.group = 2;
  site.material = "mat";
  site.from_to = std::array<float, 6>{0, 0, 0, 1, 1, 1};
  site.pos = std::array<float, 3>{1, 2, 3};
  // Written with w first, while Eigen's coeffs() returns x, y, z, w. The same half turn about z
  // therefore reads (0, 0, 1, 0) below.
  site.quat = std::array<float, 4>{0, 0, 0, 1};
  const auto out = mjcf2vsd::compile::body::compile(site, {});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->name, "s");
  EXPECT_EQ(out->shape, vsd::multibody::site::SiteShape::Box);
  EXPECT_EQ(out->size, (std::array<float, 3>{0.1f, 0.005f, 0.005f}));
  EXPECT_EQ(out->group, 2);
  EXPECT_EQ(out->material, "mat");
  EXPECT_EQ(out->from_to, site.from_to);
  EXPECT_EQ(out->position, Eigen::Vector3f(1, 2, 3));  // fromto changes neither pose nor size
  EXPECT_EQ(out->orientation.coeffs(), Eigen::Vector4f(0, 0, 1, 0));

  // The range check covers alpha as well as the colour channels. The other three are valid here,
  // so 1.5 alone causes the error, and the message lists the whole colour followed by the source
  // position.
  site.rgba = std::array<float, 4>{0, 0, 0, 1.5f};
  site.info = "at line: 4";
  EXPECT_EQ(mjcf2vsd::compile::body::compile(site, {}).error().message(),
            "Color must be in the range 0.0..=1.0:[0.0, 0.0, 0.0, 1.5] at line: 4");
}

TEST(SplatCompile, Defaults) {
  m::GaussianSplat splat;
  splat.asset = "cloud";
  const auto out = mjcf2vsd::compile::body::compile(splat, {});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->asset, "cloud");
  // The fallback scale is one on each axis, so an unscaled splat keeps its size; zeros would
  // collapse it.
  EXPECT_EQ(out->scale, Eigen::Vector3f::Ones());
  EXPECT_EQ(out->opacity, 1.0f);
  EXPECT_EQ(out->splat_scale, 1.0f);
  EXPECT_EQ(out->group, 0);
  splat.scale = std::array<float, 3>{1, 2, 3};
  splat.opacity = 0.5f;
  splat.splat_scale = 2.0f;
  splat.group = 3;
  splat.pos = std::array<float, 3>{0, 1, 0};
  const auto written = mjcf2vsd::compile::body::compile(splat, {});
  EXPECT_EQ(written->scale, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(written->opacity, 0.5f);
  EXPECT_EQ(written->splat_scale, 2.0f);
  EXPECT_EQ(written->group, 3);
  EXPECT_EQ(written->position, Eigen::Vector3f(0, 1, 0));
}

TEST(CameraCompile, TrackModes) {
  // A missing mode behaves like fixed. The two centre-of-mass modes give the same tracks as their
  // plain counterparts and differ from them by the warning alone.
  const struct {
    std::optional<m::TrackMode> mode;
    PositionTrack position;
    RotationTrack rotation;
    std::string warning;
  } cases[] = {
      {std::nullopt, PositionTrack::FixedLocal, RotationTrack::FixedLocal, ""},
      {m::TrackMode::fixed, PositionTrack::FixedLocal, RotationTrack::FixedLocal, ""},
      {m::TrackMode::track, PositionTrack::FixedWorld, RotationTrack::FixedWorld, ""},
      {m::TrackMode::trackcom, PositionTrack::FixedWorld, RotationTrack::FixedWorld,
       "mjcf2vsd::compile::body::camera|warning|Camera mode 'trackcom' is not supported yet, fallback to 'track'\n"},
      {m::TrackMode::targetbody, PositionTrack::FixedLocal, RotationTrack::LookAtLink, ""},
      {m::TrackMode::targetbodycom, PositionTrack::FixedLocal, RotationTrack::LookAtLink,
       "mjcf2vsd::compile::body::camera|warning|Camera mode 'targetbodycom' is not supported yet, fallback to "
       "'targetbody'\n"},
  };
  for (const auto& c : cases) {
    // Created anew for each row, so a warning from an earlier mode cannot show up in the text of a
    // later one.
    LogCapture log;
    m::Camera camera;
    camera.mode = c.mode;
    camera.target = "torso";
    const auto out = mjcf2vsd::compile::body::camera::compile(camera, {});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->position_track, c.position);
    EXPECT_EQ(out->rotation_track, c.rotation);
    // The target is carried over in every mode, including those that do not look at it.
    EXPECT_EQ(out->track_target, "torso");
    EXPECT_EQ(log.text(), c.warning);
  }
}

TEST(CameraCompile, Defaults) {
  const auto out = mjcf2vsd::compile::body::camera::compile(m::Camera{}, {});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->fovy, 45.0f);
  // Without a written resolution the camera gets 1 by 1 and not 0 by 0.
  EXPECT_EQ(out->resolution_x, 1u);
  EXPECT_EQ(out->resolution_y, 1u);
  EXPECT_EQ(out->position, Eigen::Vector3f::Zero());
  EXPECT_FALSE(out->orthographic);
  EXPECT_FALSE(out->depth_only);
  EXPECT_EQ(out->znear, 0.0f);
  EXPECT_EQ(out->zfar, 0.0f);
  m::Camera camera;
  camera.resolution = std::array<std::uint64_t, 2>{640, 480};
  camera.fovy = 60.0f;
  // Has length 3 on purpose: the result must be normalised to the unit half turn about z.
  camera.quat = std::array<float, 4>{0, 0, 0, 3};
  const auto written = mjcf2vsd::compile::body::camera::compile(camera, {});
  EXPECT_EQ(written->resolution_x, 640u);
  EXPECT_EQ(written->resolution_y, 480u);
  EXPECT_EQ(written->fovy, 60.0f);
  EXPECT_EQ(written->orientation.coeffs(), Eigen::Vector4f(0, 0, 1, 0));
}

TEST(LightCompile, KindsAndBrightness) {
  using vsd::visuals::DirectionalLight;
  using vsd::visuals::PointLight;
  using vsd::visuals::SpotLight;
  // A point light's written intensity is multiplied by the full solid angle of 4π, so 1 becomes
  // about 12.57. Directional lights take the written value unchanged.
  const float four_pi = 4.0f * std::numbers::pi_v<float>;
  // Applies a change to a default light, compiles it and unwraps the result, so it suits just
  // those lights that are expected to compile.
  const auto light_of = [](auto configure) {
    m::Light light;
    configure(light);
    return mjcf2vsd::compile::body::light::compile(light, {}).value();
  };
  // A light without a type is a spot light. The descriptor values are, in order, intensity, outer
  // angle, inner angle, range and near distance, as the written values further down confirm.
  const auto spot = light_of([](m::Light&) {});
  EXPECT_EQ(std::get<SpotLight>(spot.type_).value, (vsd::visuals::SpotLightDesc{1000000.0f, 45, 35, 10, 0.1f}));
  EXPECT_EQ(spot.direction, Eigen::Vector3f(0, 0, -1));
  EXPECT_EQ(spot.color, (std::array<float, 3>{0.7f, 0.7f, 0.7f}));
  EXPECT_TRUE(spot.cast_shadows);
  EXPECT_EQ(spot.mode, vsd::visuals::TrackMode{vsd::visuals::TrackFixed{}});

  const auto dir3 = light_of([](m::Light& l) { l.light_type = m::LightType::directional; l.intensity = 3.0f; });
  EXPECT_EQ(std::get<DirectionalLight>(dir3.type_).value.illuminance, 3.0f);
  // The boolean flag makes a light directional even without a type, and it uses its own fallback
  // of 10000 until an intensity is written.
  const auto flag = light_of([](m::Light& l) { l.directional = true; });
  EXPECT_EQ(std::get<DirectionalLight>(flag.type_).value.illuminance, 10000.0f);
  const auto flag_intensity = light_of([](m::Light& l) { l.directional = true; l.intensity = 2.0f; });
  EXPECT_EQ(std::get<DirectionalLight>(flag_intensity.type_).value.illuminance, 2.0f);

  const auto point = light_of([](m::Light& l) { l.light_type = m::LightType::point; l.intensity = 1.0f; });
  EXPECT_EQ(std::get<PointLight>(point.type_).value, (vsd::visuals::PointLightDesc{four_pi, 0.02f, 10, 0.1f}));
  const auto attenuated = light_of([](m::Light& l) {
    l.light_type = m::LightType::point;
    // With no intensity written, the fallback of 1000000 is divided by the constant attenuation
    // term: 1000000 / 2 = 500000. The factor 4π does not appear on this path.
    l.attenuation = std::array<float, 3>{2, 0, 0};
  });
  EXPECT_EQ(std::get<PointLight>(attenuated.type_).value.intensity, 500000.0f);
  // A constant term of zero must not lead to a division by zero. The expected 1e11 equals 1000000
  // / 1e-5, a large but finite value.
  const auto zero_attenuation = light_of([](m::Light& l) { l.attenuation = std::array<float, 3>{0, 1, 0}; });
  EXPECT_FLOAT_EQ(std::get<SpotLight>(zero_attenuation.type_).value.intensity, 1e11f);
  // Zero counts as not written, so the light gets the fallback brightness instead of going dark.
  const auto zero_intensity = light_of([](m::Light& l) { l.intensity = 0.0f; });
  EXPECT_EQ(std::get<SpotLight>(zero_intensity.type_).value.intensity, 1000000.0f);

  // The four distinct limits make it visible if two of them end up in each other's place in the
  // descriptor.
  const auto written = light_of([](m::Light& l) {
    l.cutoff = 30;
    l.innerangle = 20;
    l.range = 5;
    l.nearz = 0.5f;
    l.diffuse = std::array<float, 3>{1, 2, 3};  // not range-checked
    l.dir = std::array<float, 3>{1, 0, 0};
    l.pos = std::array<float, 3>{0, 0, 4};
    l.castshadow = false;
  });
  EXPECT_EQ(std::get<SpotLight>(written.type_).value, (vsd::visuals::SpotLightDesc{1000000.0f, 30, 20, 5, 0.5f}));
  EXPECT_EQ(written.color, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(written.direction, Eigen::Vector3f(1, 0, 0));
  EXPECT_EQ(written.position, Eigen::Vector3f(0, 0, 4));
  EXPECT_FALSE(written.cast_shadows);
}

TEST(LightCompile, TrackModes) {
  using mjcf2vsd::compile::body::light::get_track_mode;
  using vsd::visuals::TrackMode;
  // Passed in every row, although the fixed and track modes do not use it in their result.
  const std::optional<std::string> body = "b";
  const struct {
    std::optional<m::TrackMode> mode;
    TrackMode expected;
    std::string warning;
  } cases[] = {
      {std::nullopt, vsd::visuals::TrackFixed{}, ""},
      {m::TrackMode::track, vsd::visuals::TrackTrack{}, ""},
      {m::TrackMode::trackcom, vsd::visuals::TrackTrack{},
       "mjcf2vsd::compile::body::light|warning|TrackCom not supported yet. falling back to Track\n"},
      {m::TrackMode::targetbody, vsd::visuals::TrackTargetBody{"b"}, ""},
      {m::TrackMode::targetbodycom, vsd::visuals::TrackTargetBody{"b"},
       "mjcf2vsd::compile::body::light|warning|TargetBodyCom not supported yet. falling back to TargetBody\n"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(get_track_mode(c.mode, body), c.expected);
    EXPECT_EQ(log.text(), c.warning);
  }
  // A targeting mode cannot work without a body name. This is reported by throwing, unlike the
  // error results used for bad attribute values, so a caller has to make sure that a body is
  // present first.
  EXPECT_THROW((void)get_track_mode(m::TrackMode::targetbody, std::nullopt), tarven_utils::Fault);
}

}  // namespace

}  // namespace site_camera_light_test
