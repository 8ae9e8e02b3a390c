#include "usd2vsd_rs/diagnostic/converter_diagnostics.hpp"

#include <gtest/gtest.h>

#include "tarven_log_testing/log_capture.hpp"

namespace usd2vsd_rs::diagnostic {
namespace {

using tarven_log_testing::LogCapture;
using velkora_usd_scene::UsdSchemaReadContext;

const std::filesystem::path kRobot = "/data/robot.usda";

std::string logged(const ConverterDiagnostics& diagnostics) {
  LogCapture log;
  diagnostics.emit_logs();
  return log.text();
}

TEST(ConverterDiagnostics, SchemaAttributesGiveOneWarningAndOneDetailLineEach) {
  UsdSchemaReadContext context;
  context.record_unsupported_authored_attr("/World/physicsScene", "PhysxSceneAPI", "physxScene:enableCCD");
  context.record_unsupported_authored_attr("/World/physicsScene", "PhysxSceneAPI", "physxScene:bounceThreshold");
  ConverterDiagnostics diagnostics;
  diagnostics.record_schema_context(kRobot, context);
  EXPECT_EQ(logged(diagnostics),
            "usd2vsd_rs::diagnostic|warning|unsupported USD features ignored: total=2\n"
            "  - unsupported physxScene:bounceThreshold=1\n"
            "  - unsupported physxScene:enableCCD=1\n"
            "usd2vsd_rs::diagnostic|debug|unsupported USD feature details:\n"
            "  - unsupported physxScene:bounceThreshold in /data/robot.usda#/World/physicsScene\n"
            "  - unsupported physxScene:enableCCD in /data/robot.usda#/World/physicsScene\n");
}

TEST(ConverterDiagnostics, AnAttributeCollectedTwiceCountsOnceThroughTheContextAndTwiceDirectly) {
  UsdSchemaReadContext context;
  for (int read = 0; read < 2; ++read)
    context.record_unsupported_authored_attr("/World/physicsScene", "PhysxSceneAPI", "physxScene:enableCCD");
  EXPECT_EQ(context.unsupported_attrs.size(), 2u);
  ConverterDiagnostics deduplicated;
  deduplicated.record_schema_context(kRobot, context);
  deduplicated.record_schema_context(kRobot, context);
  EXPECT_EQ(deduplicated.unsupported.features.at("physxScene:enableCCD"), 1u);

  ConverterDiagnostics direct;
  direct.record_unsupported_path(kRobot, "/World/physicsScene", "physxScene:enableCCD");
  direct.record_unsupported_path(kRobot, "/World/physicsScene", "physxScene:enableCCD");
  EXPECT_EQ(direct.unsupported.features.at("physxScene:enableCCD"), 2u);
  EXPECT_EQ(direct.unsupported.detail_message(),
            "unsupported USD feature details:\n"
            "  - unsupported physxScene:enableCCD in /data/robot.usda#/World/physicsScene (x2)");
}

TEST(ConverterDiagnostics, TheSameAttributeUnderAnotherSchemaOrFileCountsAgain) {
  UsdSchemaReadContext context;
  context.record_unsupported_authored_attr("/World/Body", "PhysxRigidBodyAPI", "physxRigidBody:sleepThreshold");
  context.record_unsupported_authored_attr("/World/Body", "PhysxArticulationAPI", "physxRigidBody:sleepThreshold");
  ConverterDiagnostics diagnostics;
  diagnostics.record_schema_context(kRobot, context);
  diagnostics.record_schema_context("/data/other.usda", context);
  EXPECT_EQ(diagnostics.unsupported.features.at("physxRigidBody:sleepThreshold"), 4u);
  EXPECT_EQ(diagnostics.seen_schema_attrs.size(), 4u);
}

TEST(ConverterDiagnostics, OneFeatureOnTwoPrimsIsOneWarningLineAndTwoDetailLines) {
  ConverterDiagnostics diagnostics;
  diagnostics.record_unsupported_path(kRobot, "/World/B", "PhysicsDistanceJoint", "joint dropped");
  diagnostics.record_unsupported_path(kRobot, "/World/A", "PhysicsDistanceJoint", "joint dropped");
  EXPECT_EQ(diagnostics.unsupported.warning_message(),
            "unsupported USD features ignored: total=2\n"
            "  - unsupported PhysicsDistanceJoint=2");
  EXPECT_EQ(diagnostics.unsupported.detail_message(),
            "unsupported USD feature details:\n"
            "  - unsupported PhysicsDistanceJoint in /data/robot.usda#/World/A, joint dropped\n"
            "  - unsupported PhysicsDistanceJoint in /data/robot.usda#/World/B, joint dropped");
}

TEST(ConverterDiagnostics, ADetailMetThreeTimesCarriesItsCount) {
  ConverterDiagnostics diagnostics;
  for (int i = 0; i < 3; ++i) diagnostics.record_unsupported_path(kRobot, "/World/Cloth", "PhysxDeformableBodyAPI");
  diagnostics.record_unsupported_path(kRobot, "/World/Cloth", "PhysxParticleAPI");
  EXPECT_EQ(logged(diagnostics),
            "usd2vsd_rs::diagnostic|warning|unsupported USD features ignored: total=4\n"
            "  - unsupported PhysxDeformableBodyAPI=3\n"
            "  - unsupported PhysxParticleAPI=1\n"
            "usd2vsd_rs::diagnostic|debug|unsupported USD feature details:\n"
            "  - unsupported PhysxDeformableBodyAPI in /data/robot.usda#/World/Cloth (x3)\n"
            "  - unsupported PhysxParticleAPI in /data/robot.usda#/World/Cloth\n");
}

TEST(ConverterDiagnostics, NothingCountedLogsNothing) {
  ConverterDiagnostics diagnostics;
  EXPECT_EQ(diagnostics.unsupported.warning_message(), std::nullopt);
  EXPECT_EQ(diagnostics.unsupported.detail_message(), std::nullopt);
  EXPECT_EQ(logged(diagnostics), "");
}

TEST(ConverterDiagnostics, TheDetailListStaysOutWhenOnlyWarningsAreLetThrough) {
  ConverterDiagnostics diagnostics;
  diagnostics.record_unsupported_path(kRobot, "/World/Cloth", "PhysxParticleAPI");
  LogCapture log(spdlog::level::warn);
  diagnostics.emit_logs();
  EXPECT_EQ(log.text(),
            "usd2vsd_rs::diagnostic|warning|unsupported USD features ignored: total=1\n"
            "  - unsupported PhysxParticleAPI=1\n");
}

}  // namespace
}  // namespace usd2vsd_rs::diagnostic
