#pragma once

// Symmetric matrices with chosen spectra, for the eigenvalue and eigenpair tests.

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>

/// Entries in [−1, 1] from a fixed sequence.
inline Eigen::MatrixXd pseudo_random(Eigen::Index rows, Eigen::Index cols, unsigned seed) {
  std::mt19937 random(seed);
  Eigen::MatrixXd a(rows, cols);
  for (Eigen::Index c = 0; c < cols; ++c)
    for (Eigen::Index r = 0; r < rows; ++r)
      a(r, c) = 2.0 * static_cast<double>(random()) / static_cast<double>(std::mt19937::max()) - 1.0;
  return a;
}

/// Q·diag(spectrum)·Qᵀ with Q a fixed pseudo-random rotation.
inline Eigen::MatrixXd with_spectrum(const std::vector<double>& spectrum, unsigned seed) {
  const auto n = static_cast<Eigen::Index>(spectrum.size());
  const Eigen::MatrixXd q = pseudo_random(n, n, seed).householderQr().householderQ();
  const Eigen::MatrixXd a = q * Eigen::Map<const Eigen::VectorXd>(spectrum.data(), n).asDiagonal() * q.transpose();
  return 0.5 * (a + a.transpose());
}

inline Eigen::MatrixXd symmetric_random(Eigen::Index n, unsigned seed) {
  const Eigen::MatrixXd a = pseudo_random(n, n, seed);
  return a + a.transpose();
}

/// Wilkinson's W⁺ of size 2m + 1 (diagonal |m − i|, ones beside it) negated: its largest
/// eigenvalues come in pairs that agree to some 10⁻¹⁴, in one unreduced tridiagonal block.
inline Eigen::MatrixXd negated_wilkinson(Eigen::Index m) {
  const Eigen::Index n = 2 * m + 1;
  Eigen::MatrixXd w = Eigen::MatrixXd::Zero(n, n);
  for (Eigen::Index i = 0; i < n; ++i) {
    w(i, i) = -static_cast<double>(std::abs(m - i));
    if (i + 1 < n) w(i, i + 1) = w(i + 1, i) = -1.0;
  }
  return w;
}

/// Spectra that test an eigen solver: repeated eigenvalues, clusters, a cluster across zero,
/// all or none negative.
struct HardSpectra {
  std::vector<double> repeated, clustered, across_zero, all_negative, none_negative, zeros_among_positive;
};

inline HardSpectra hard_spectra() {
  HardSpectra s;
  for (int i = 0; i < 24; ++i) s.repeated.push_back(i < 8 ? -2.0 : i < 13 ? -0.5 : i < 20 ? 1.0 : 3.0);
  for (int i = 0; i < 30; ++i)
    s.clustered.push_back(i < 10 ? -1.0 - 1e-11 * i : i < 20 ? -1e-3 * (1.0 + 1e-9 * i) : 0.3 * i);
  for (int i = 0; i < 21; ++i) s.across_zero.push_back(1e-13 * (i - 10));
  for (int i = 0; i < 40; ++i) s.all_negative.push_back(-0.1 - 0.05 * i);
  for (int i = 0; i < 40; ++i) s.none_negative.push_back(0.1 + 0.1 * i);
  for (int i = 0; i < 40; ++i) s.zeros_among_positive.push_back(i < 5 ? 0.0 : 0.1 * i);
  return s;
}

/// A named symmetric tridiagonal matrix: its diagonal and off-diagonal.
struct Tridiagonal {
  std::string name;
  Eigen::VectorXd diagonal, off_diagonal;
};

/// The tridiagonal form of a dense symmetric matrix (Householder), with its spectrum.
inline Tridiagonal reduced(std::string name, const Eigen::MatrixXd& a) {
  const Eigen::Tridiagonalization<Eigen::MatrixXd> reduction(a);
  return {std::move(name), reduction.diagonal(), reduction.subDiagonal()};
}

/// The tree of a 57-DOF humanoid's velocity DOFs, each DOF's parent (−1 at the root): a free
/// base's six in a chain, two legs of six on it, a torso joint, and on it two arms of seven,
/// each ending in a hand of a four-joint thumb and four two-joint fingers.
inline std::vector<int> humanoid_dof_parents() {
  std::vector<int> parents;
  const auto chain = [&](int parent, int length) {
    for (int i = 0; i < length; ++i) {
      parents.push_back(parent);
      parent = static_cast<int>(parents.size()) - 1;
    }
    return parent;
  };
  const int base = chain(-1, 6);
  chain(base, 6);
  chain(base, 6);
  const int torso = chain(base, 1);
  for (int arm = 0; arm < 2; ++arm) {
    const int wrist = chain(torso, 7);
    chain(wrist, 4);
    for (int finger = 0; finger < 4; ++finger) chain(wrist, 2);
  }
  return parents;
}

/// A random symmetric matrix with the tree's pattern, the velocity products' in the tree
/// factor's basis: entry (i, j) is zero unless one of i and j is the other's ancestor.
inline Eigen::MatrixXd with_tree_pattern(const std::vector<int>& parents, unsigned seed) {
  const auto n = static_cast<Eigen::Index>(parents.size());
  Eigen::MatrixXd a = symmetric_random(n, seed);
  const auto related = [&](Eigen::Index i, Eigen::Index j) {
    for (int k = static_cast<int>(std::max(i, j)); k >= 0; k = parents[static_cast<std::size_t>(k)]) {
      if (k == static_cast<int>(std::min(i, j))) return true;
    }
    return false;
  };
  for (Eigen::Index j = 0; j < n; ++j)
    for (Eigen::Index i = 0; i < n; ++i)
      if (!related(i, j)) a(i, j) = 0.0;
  return a;
}
