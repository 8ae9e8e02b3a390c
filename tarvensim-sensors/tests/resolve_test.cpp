// Resolving an object on a user link (or the world) into a low-level link or a
// sensor frame.

#include <optional>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "tarvensim_sensors/builtin/builder/resolve.hpp"

namespace {

using tarvensim_hl::model::link::LowLinkKind;
using tarvensim_hl::model::link::LowLinkMap;
using tarvensim_sensors::builtin::builder::ObjectPose;
using tarvensim_sensors::builtin::builder::resolve_loc;
using tarvensim_sensors::builtin::builder::resolve_site_frame;
using tarvensim_sensors::builtin::low::SensorLocation;
using tarvensim_sensors::low::model::SensorFrame;

/// User link 0 on low-level link 1; user link 1 merged into low-level link 1 with an
/// offset (rotated a quarter turn about z, 0.3 along x); user link 2 a mocap.
std::vector<LowLinkMap> maps() {
  // A positive quarter turn about z takes x to y and y to −x, so the merged cases can show both
  // the turn and the shift in one x value.
  const Eigen::Matrix3f quarter = Eigen::AngleAxisf(1.5707964f, Eigen::Vector3f::UnitZ()).toRotationMatrix();
  LowLinkMap plain{LowLinkKind::Articulated, 1, 1, std::nullopt};
  // The transform takes the transposed rotation. With `quarter` itself, the offset (0, 0.5, 0)
  // would turn to (0.5, 0, 0) and the pose case would give x = 0.8 instead of −0.2.
  LowLinkMap merged{LowLinkKind::Articulated, 1, 1,
                    velkora_math::spatial::transform::PluckerTransform{quarter.transpose(), Eigen::Vector3f(0.3f, 0, 0)}};
  LowLinkMap mocap{LowLinkKind::Mocap, 0, 1, std::nullopt};
  // The position in this vector is the user link index that the tests pass as the attachment.
  return {plain, merged, mocap};
}

// Runs one table through `resolve_loc`. A location stays a plain link while the total offset from
// the low-level link is identity; a merge offset or a non-identity pose makes it a frame.
TEST(ResolveLocation, LinkOrFrameByPose) {
  const auto links = maps();
  const ObjectPose offset{Eigen::Matrix3f::Identity(), Eigen::Vector3f(0, 0.5f, 0)};
  struct Case {
    const char* label;
    // Index into `maps()`; nullopt attaches to the world, which resolves to low-level link 0.
    std::optional<std::uint64_t> attachment;
    std::optional<ObjectPose> pose;
    SensorLocation location;
    // nullopt also means that no frame may be appended.
    std::optional<Eigen::Vector3f> frame_translation;
  };
  const Case cases[] = {
      {"link without pose", 0, std::nullopt, {SensorLocation::Tag::Link, 1}, std::nullopt},
      {"identity pose", 0, ObjectPose{}, {SensorLocation::Tag::Link, 1}, std::nullopt},
      {"offset pose", 0, offset, {SensorLocation::Tag::Frame, 0}, Eigen::Vector3f(0, 0.5f, 0)},
      {"merged link", 1, std::nullopt, {SensorLocation::Tag::Frame, 0}, Eigen::Vector3f(0.3f, 0, 0)},
      // (0, 0.5, 0) turned a quarter about z is (−0.5, 0, 0), then moved 0.3 along x.
      {"merged link with pose", 1, offset, {SensorLocation::Tag::Frame, 0}, Eigen::Vector3f(-0.2f, 0, 0)},
      {"world", std::nullopt, std::nullopt, {SensorLocation::Tag::Link, 0}, std::nullopt},
      {"world with pose", std::nullopt, offset, {SensorLocation::Tag::Frame, 0}, Eigen::Vector3f(0, 0.5f, 0)},
  };
  for (const Case& c : cases) {
    // A fresh list for each case, so an appended frame has index 0, as the table expects.
    std::vector<SensorFrame> frames;
    const auto location = resolve_loc(links, c.attachment, c.pose, frames);
    ASSERT_TRUE(location.has_value()) << c.label;
    EXPECT_EQ(*location, c.location) << c.label;
    // Fatal on a mismatch, because `frames[0]` is read next.
    ASSERT_EQ(frames.size(), c.frame_translation ? 1u : 0u) << c.label;
    if (c.frame_translation) {
      EXPECT_TRUE(frames[0].translation.isApprox(*c.frame_translation, 1e-6f)) << c.label;
      // User links 0 and 1 both sit on low-level link 1, so any attached case expects 1 and the
      // world 0.
      EXPECT_EQ(frames[0].link, c.attachment ? 1u : 0u) << c.label;
    }
  }
}

TEST(ResolveLocation, SiteFramesAreAlwaysAddedAndMocapsRefused) {
  const auto links = maps();
  std::vector<SensorFrame> frames;
  // Unlike `resolve_loc`, an identity pose still appends a frame here, and an equal second request
  // gets its own entry instead of sharing index 0.
  EXPECT_EQ(resolve_site_frame(links, 0, ObjectPose{}, frames), 0u);
  EXPECT_EQ(resolve_site_frame(links, 0, ObjectPose{}, frames), 1u);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(frames[1].rotation.isIdentity());
  EXPECT_EQ(frames[1].link, 1u);

  EXPECT_EQ(resolve_site_frame(links, 2, ObjectPose{}, frames).error(),
            "attach lidar sensor to a mocap link is not supported");
  EXPECT_EQ(resolve_loc(links, 2, std::nullopt, frames).error(), "attach sensor to a mocap link is not supported");
  // Both refusals left the list as it was, with the two frames from the site calls.
  EXPECT_EQ(frames.size(), 2u);
}

}  // namespace
