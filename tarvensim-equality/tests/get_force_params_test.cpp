// Row force parameters of equality rows.

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_equality/low/constraint/get_force_params.hpp"

namespace {

using tarvensim_core::model::constraint::ConstraintForceModel;
using tarvensim_equality::low::constraint::get_force_params;
using tarvensim_equality::low::constraint::RowForceModel;

// `error` is signed, while the curve depends only on its size relative to the width: the table
// pairs -0.1 with width 0.1 and expects dmax.
struct ImpedanceCase {
  const char* name;
  ConstraintForceModel model;
  float error;
  float expected;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing parameter
// would be printed as raw bytes.
void PrintTo(const ImpedanceCase& c, std::ostream* os) { *os << c.name; }

class Impedance : public ::testing::TestWithParam<ImpedanceCase> {};

TEST_P(Impedance, FollowsTheCurve) {
  const auto& c = GetParam();
  EXPECT_NEAR(RowForceModel(c.model).impedance(c.error), c.expected, 1e-6f) << c.name;
}

// Stiffness and damping are held at 100 and 10, so the cases differ only in the five curve
// parameters.
ConstraintForceModel imp(float d0, float dmax, float width, float middle, float power) {
  return ConstraintForceModel::impedance(100.0f, 10.0f, d0, dmax, width, middle, power);
}

// The first two rows expect the mean (d0 + dmax) / 2 whatever the error, e.g. (0.5 + 0.5005) / 2 =
// 0.50025. In the last row x = 0.05 / 0.1 = 0.5 and y = 1 − 0.5³ / 0.5² = 0.5, giving 0.7.
const ImpedanceCase kImpedance[] = {
    {"degenerate span, any error", imp(0.5f, 0.5005f, 0.1f, 0.5f, 2.0f), 0.03f, 0.50025f},
    {"degenerate width, any error", imp(0.2f, 0.8f, 0.0005f, 0.5f, 2.0f), 0.0001f, 0.5f},
    {"zero error gives d0", imp(0.2f, 0.8f, 0.1f, 0.5f, 2.0f), 0.0f, 0.2f},
    {"error at the width gives dmax", imp(0.2f, 0.8f, 0.1f, 0.5f, 2.0f), -0.1f, 0.8f},
    {"error beyond the width gives dmax", imp(0.2f, 0.8f, 0.1f, 0.5f, 2.0f), 0.5f, 0.8f},
    {"power 1 is linear", imp(0.2f, 0.8f, 0.1f, 0.3f, 1.0f), 0.025f, 0.2f + 0.6f * 0.25f},
    // x = 0.25 < middle 0.5: y = x² / 0.5 = 0.125.
    {"below middle", imp(0.2f, 0.8f, 0.1f, 0.5f, 2.0f), 0.025f, 0.2f + 0.6f * 0.125f},
    // x = 0.75 ≥ middle: y = 1 − 0.25² / 0.5 = 0.875.
    {"above middle", imp(0.2f, 0.8f, 0.1f, 0.5f, 2.0f), -0.075f, 0.2f + 0.6f * 0.875f},
    // dmax below d0 is a falling curve.
    {"falling curve", imp(0.9f, 0.5f, 0.1f, 0.5f, 3.0f), 0.05f, 0.9f - 0.4f * 0.5f},
};

// Test names may not contain spaces or commas, so the index names each test and the readable name
// goes into the failure message.
INSTANTIATE_TEST_SUITE_P(Cases, Impedance, ::testing::ValuesIn(kImpedance),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(GetForceParams, ImpedanceRowParameters) {
  // imp = 0.2 + 0.6·0.125 = 0.275 (error 0.025 below middle), q = imp / 0.8.
  const float k = 100.0f, d = 10.0f, dt = 0.01f, e = 0.025f, v = -0.3f;
  const auto params = get_force_params(ConstraintForceModel::impedance(k, d, 0.2f, 0.8f, 0.1f, 0.5f, 2.0f), e, v, dt);
  // Here q = 0.34375 and den = 0.275 + 0.1·0.34375 = 0.309375, so the bias is about 0.276 and
  // diag_scale about 3.343. The negative velocity raises the bias.
  const double im = 0.275, q = im / 0.8, den = im + dt * d * q;
  EXPECT_NEAR(params.bias, (e * dt * k * q * q - v * im) / den, 1e-5);
  EXPECT_NEAR(params.diag_scale, (1.0 - im) / den + 1.0, 1e-4);
  EXPECT_EQ(params.compliance, 0.0f);
}

TEST(GetForceParams, AccelerationSpringIgnoresTheVelocity) {
  const float k = 50.0f, d = 4.0f, dt = 0.02f, e = 0.1f;
  const auto model = ConstraintForceModel::acceleration_spring(k, d);
  // With k·dt + d = 5, each velocity must give bias 0.1·50 / 5 = 1 and diag_scale 1 + 1 / (0.02·5)
  // = 11.
  for (const float v : {0.0f, 3.0f, -7.0f}) {
    const auto params = get_force_params(model, e, v, dt);
    EXPECT_NEAR(params.bias, e * k / (k * dt + d), 1e-6);
    EXPECT_NEAR(params.diag_scale, 1.0 + 1.0 / (dt * (k * dt + d)), 1e-3);
    EXPECT_EQ(params.compliance, 0.0f);
  }
}

TEST(GetForceParams, RefusesModelsWithoutEqualityRows) {
  const struct {
    ConstraintForceModel model;
    const char* message;
  } cases[] = {
      {ConstraintForceModel::hard(0.0f, 0.2f), "not implemented: Hard constraint is not supported"},
      {ConstraintForceModel::force_spring(1.0f, 1.0f), "not implemented: ForceSpring is not supported yet"},
      {ConstraintForceModel::impedance(1.0f, 1.0f, 0.2f, 0.8f, 0.1f, 0.5f, 0.5f),
       "assertion failed: self.power >= 1.0"},
  };
  for (const auto& c : cases) {
    try {
      get_force_params(c.model, 0.05f, 0.0f, 0.01f);
      // Reached only when nothing was thrown; the failure is non-fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.message;
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_STREQ(fault.what(), c.message);
    }
  }
}

}  // namespace
