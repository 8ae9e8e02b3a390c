// The fast-turn products' eigen decomposition of a random symmetric 57 by 57 matrix (the
// h1_2's velocity DOFs, 28 of its eigenvalues negative): the negative eigenpairs whole, the
// full decomposition they stand in for, the tridiagonal form's eigenvalues alone by the
// root-free iteration and by Eigen's QR iteration, and the negative ones' vectors of the
// tridiagonal form by inverse iteration.

#include <random>
#include <vector>

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include "tarvensim_core/pipeline/inertia_force/negative_eigenpairs.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_eigenvalues.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_inverse_iteration.hpp"

namespace {

using tarvensim_core::pipeline::inertia_force::InverseIterationScratch;
using tarvensim_core::pipeline::inertia_force::NegativeEigenpairsScratch;
using tarvensim_core::pipeline::inertia_force::negative_eigenpairs;
using tarvensim_core::pipeline::inertia_force::tridiagonal_eigenvalues;
using tarvensim_core::pipeline::inertia_force::tridiagonal_eigenvectors;

constexpr Eigen::Index kDofs = 57;

Eigen::MatrixXd random_symmetric() {
  std::mt19937 random(57);
  std::uniform_real_distribution<double> entry(-1.0, 1.0);
  Eigen::MatrixXd a(kDofs, kDofs);
  for (Eigen::Index i = 0; i < a.size(); ++i) a.data()[i] = entry(random);
  return a + a.transpose();
}

/// The tridiagonal form of `random_symmetric()`: its diagonal and off-diagonal.
struct Tridiagonal {
  Eigen::VectorXd diagonal, off_diagonal;
};

Tridiagonal random_tridiagonal() {
  const Eigen::Tridiagonalization<Eigen::MatrixXd> reduction(random_symmetric());
  return {reduction.diagonal(), reduction.subDiagonal()};
}

void BM_NegativeEigenpairs(benchmark::State& state) {
  const Eigen::MatrixXd c = random_symmetric();
  NegativeEigenpairsScratch scratch;
  for (auto _ : state) benchmark::DoNotOptimize(negative_eigenpairs(c, scratch));
}
BENCHMARK(BM_NegativeEigenpairs)->Unit(benchmark::kMicrosecond);

void BM_FullEigenDecomposition(benchmark::State& state) {
  const Eigen::MatrixXd c = random_symmetric();
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(kDofs);
  for (auto _ : state) benchmark::DoNotOptimize(solver.compute(c).eigenvectors().data());
}
BENCHMARK(BM_FullEigenDecomposition)->Unit(benchmark::kMicrosecond);

void BM_TridiagonalEigenvaluesRootFree(benchmark::State& state) {
  const Tridiagonal t = random_tridiagonal();
  Eigen::VectorXd values(kDofs);
  std::vector<double> squared_off;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tridiagonal_eigenvalues(t.diagonal, t.off_diagonal, values, squared_off));
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_TridiagonalEigenvaluesRootFree)->Unit(benchmark::kMicrosecond);

void BM_TridiagonalEigenvaluesEigenQr(benchmark::State& state) {
  const Tridiagonal t = random_tridiagonal();
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(kDofs);
  for (auto _ : state) {
    solver.computeFromTridiagonal(t.diagonal, t.off_diagonal, Eigen::EigenvaluesOnly);
    benchmark::DoNotOptimize(solver.eigenvalues().data());
  }
}
BENCHMARK(BM_TridiagonalEigenvaluesEigenQr)->Unit(benchmark::kMicrosecond);

void BM_TridiagonalInverseIteration(benchmark::State& state) {
  const Tridiagonal t = random_tridiagonal();
  Eigen::VectorXd values(kDofs);
  std::vector<double> squared_off;
  tridiagonal_eigenvalues(t.diagonal, t.off_diagonal, values, squared_off);
  const auto negatives = static_cast<Eigen::Index>((values.array() < 0.0).count());
  Eigen::MatrixXd vectors(kDofs, negatives);
  InverseIterationScratch scratch;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tridiagonal_eigenvectors(t.diagonal, t.off_diagonal, values.head(negatives), vectors, scratch));
    benchmark::DoNotOptimize(vectors.data());
  }
}
BENCHMARK(BM_TridiagonalInverseIteration)->Unit(benchmark::kMicrosecond);

void BM_TridiagonalReduction(benchmark::State& state) {
  const Eigen::MatrixXd c = random_symmetric();
  Eigen::Tridiagonalization<Eigen::MatrixXd> reduction(kDofs);
  for (auto _ : state) benchmark::DoNotOptimize(reduction.compute(c).householderCoefficients().data());
}
BENCHMARK(BM_TridiagonalReduction)->Unit(benchmark::kMicrosecond);

}  // namespace
