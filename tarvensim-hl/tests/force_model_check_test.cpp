// The compile-time check of soft-constraint models.

#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tarvensim_hl/compile/force_model_check.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"

namespace {

using tarvensim_core::model::constraint::ConstraintForceModel;
using tarvensim_hl::compile::force_model_problem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A problem of std::nullopt means the model is accepted. Otherwise the text is compared whole, so
// both the wording and the printed value count.
struct ProblemCase {
  const char* name;
  ConstraintForceModel model;
  std::optional<std::string> problem;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class ForceModelProblem : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ForceModelProblem, NamesTheFirstProblem) {
  EXPECT_EQ(force_model_problem(GetParam().model), GetParam().problem);
}

// Works on its own copy, so kCurve stays unchanged for the other cases and calls can be nested to
// change two values.
ConstraintForceModel with(ConstraintForceModel model, std::size_t index, float value) {
  model.params[index] = value;
  return model;
}

// The base for the edited cases. By index, 2 is d0 (0.9), 3 is dmax (0.95), 4 the width (0.01), 5
// the middle and 6 the power.
const ConstraintForceModel kCurve = ConstraintForceModel::impedance(2500.0f, 100.0f, 0.9f, 0.95f, 0.01f, 0.5f, 2.0f);

// A NaN power is reported as not finite, not as below 1, so finiteness is tested before the
// ranges. The last two cases keep a power of 0.3 and still pass: a width of 0.0005, or a span of
// 0.9005 - 0.9 = 0.0005, makes the curve degenerate and its power is not checked.
const ProblemCase kProblems[] = {
    {"evaluated curve", kCurve, std::nullopt},
    {"hard", ConstraintForceModel::hard(0.1f, 0.2f), std::nullopt},
    {"hard erp NaN", ConstraintForceModel::hard(0.1f, kNaN), "erp must be finite, got NaN"},
    {"spring stiffness inf", ConstraintForceModel::force_spring(kInf, 1.0f), "stiffness must be finite, got inf"},
    {"acceleration damping NaN", ConstraintForceModel::acceleration_spring(1.0f, kNaN),
     "damping must be finite, got NaN"},
    {"unused value NaN", with(ConstraintForceModel::force_spring(1.0f, 1.0f), 4, kNaN),
     "value 4 must be finite, got NaN"},
    {"middle -inf", with(kCurve, 5, -kInf), "middle must be finite, got -inf"},
    {"power below 1", with(kCurve, 6, 0.5f), "impedance power must be at least 1, got 0.5"},
    {"power NaN", with(kCurve, 6, kNaN), "power must be finite, got NaN"},
    {"dmax not above 0", with(with(kCurve, 2, 0.5f), 3, -0.2f), "impedance dmax must be above 0, got -0.2"},
    // Degenerate curves: the impedance is the constant (d0 + dmax) / 2.
    {"degenerate zero curve", ConstraintForceModel::impedance(1.0f, 1.0f, 0.0f, 0.0f, 0.01f, 0.5f, 0.0f), std::nullopt},
    {"degenerate width", with(with(kCurve, 4, 0.0005f), 6, 0.3f), std::nullopt},
    {"degenerate span", with(with(kCurve, 3, 0.9005f), 6, 0.3f), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, ForceModelProblem, ::testing::ValuesIn(kProblems));

TEST(ForceModelCheck, CompileErrorNamesTheOwner) {
  using tarvensim_hl::compile::check_force_model;
  using tarvensim_hl::compile::record_owner;
  EXPECT_TRUE(check_force_model(kCurve, "tendon #0").has_value());
  // The quote inside the name must come out escaped in the message. The index 3 does not appear,
  // because an owner with a name is shown by name and only an unnamed one by number, as in
  // "equality weld #2".
  const auto refused = check_force_model(with(kCurve, 6, 0.5f), record_owner("tendon", std::string("t\"1"), 3));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "Invalid force model of tendon \"t\\\"1\": impedance power must be at least 1, got 0.5");
  EXPECT_EQ(record_owner("equality weld", std::nullopt, 2), "equality weld #2");
}

}  // namespace
