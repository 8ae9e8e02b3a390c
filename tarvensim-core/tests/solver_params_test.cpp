/*
 * Checks how the solver backend is chosen from an environment variable, and how a
 * SolverBackendScope freezes that choice for its thread. The variable belongs to the whole
 * process, so each check sets or clears it first, and both tests that touch it leave it unset. A
 * last test pins the display names of the solver types.
 */
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "tarvensim_core/algorithm/impulse_method/islanded/solver_params.hpp"

namespace {

using tarvensim_core::algorithm::impulse_method::current_solver_backend;
using tarvensim_core::algorithm::impulse_method::solver_backend_from_env;
using tarvensim_core::algorithm::impulse_method::SolverBackend;
using tarvensim_core::algorithm::impulse_method::SolverBackendScope;
using tarvensim_core::algorithm::impulse_method::solver::common::display;
using tarvensim_core::algorithm::impulse_method::solver::common::SolverType;

TEST(SolverParamsTest, BackendVariableIsReadOnEveryCallAndMatchedExactly) {
  struct Case {
    const char* value;  // null: unset
    SolverBackend backend;
  };
  const Case cases[] = {
      {"sparse", SolverBackend::Sparse}, {"dense", SolverBackend::Dense}, {"Sparse", SolverBackend::Auto},
      {"sparse ", SolverBackend::Auto},  {" dense", SolverBackend::Auto}, {"", SolverBackend::Auto},
      {nullptr, SolverBackend::Auto},
  };
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      unsetenv("TARVENSIM_SOLVER_BACKEND");
    } else {
      // The final 1 lets setenv overwrite; with 0 the value of the previous case would stay.
      setenv("TARVENSIM_SOLVER_BACKEND", c.value, 1);
    }
    // Streaming a null char pointer is undefined, hence the substitute text.
    EXPECT_EQ(solver_backend_from_env(), c.backend) << (c.value ? c.value : "unset");
  }
}

TEST(SolverParamsTest, ScopeHoldsTheBackendReadWhenItOpenedOnItsThreadOnly) {
  setenv("TARVENSIM_SOLVER_BACKEND", "dense", 1);
  EXPECT_EQ(current_solver_backend(), SolverBackend::Dense);
  {
    const SolverBackendScope outer;
    setenv("TARVENSIM_SOLVER_BACKEND", "sparse", 1);
    EXPECT_EQ(current_solver_backend(), SolverBackend::Dense);
    {
      // The inner scope reads the variable afresh, now sparse, instead of inheriting dense from
      // the outer one.
      const SolverBackendScope inner;
      unsetenv("TARVENSIM_SOLVER_BACKEND");
      EXPECT_EQ(current_solver_backend(), SolverBackend::Sparse);
      // Another thread reads the variable itself.
      SolverBackend elsewhere = SolverBackend::Dense;
      // Joining at once makes the thread's write visible before the check. The starting value
      // Dense differs from the expected Auto, so a missing write would fail.
      std::thread([&] { elsewhere = current_solver_backend(); }).join();
      EXPECT_EQ(elsewhere, SolverBackend::Auto);
    }
    // Closing the inner scope brings back the outer scope's choice, though the variable is unset
    // by now.
    EXPECT_EQ(current_solver_backend(), SolverBackend::Dense);
  }
  // Without a scope every call reads the variable again.
  EXPECT_EQ(current_solver_backend(), SolverBackend::Auto);
  setenv("TARVENSIM_SOLVER_BACKEND", "sparse", 1);
  EXPECT_EQ(current_solver_backend(), SolverBackend::Sparse);
  // Leaves nothing behind for later tests in this process.
  unsetenv("TARVENSIM_SOLVER_BACKEND");
}

TEST(SolverParamsTest, SolverTypesDisplayTheirNames) {
  EXPECT_EQ(display(SolverType::PGS), "PGS");
  EXPECT_EQ(display(SolverType::PVSOR), "PVSOR");
  EXPECT_EQ(display(SolverType::PSOR), "PSOR");
  EXPECT_EQ(display(SolverType::Newton), "Newton");
}

}  // namespace
