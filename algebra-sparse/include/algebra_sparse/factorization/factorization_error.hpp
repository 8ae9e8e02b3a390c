#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace algebra_sparse::factorization::ltl {

/// Why an LTL factorisation was refused; message() is the debug text, e.g.
/// "NotPositiveDefinite { row: 3, col: 3 }".
struct FactorizationError {
  /// Pivot k was not positive: row = col = k.
  struct NotPositiveDefinite {
    std::uint64_t row;
    std::uint64_t col;
    bool operator==(const NotPositiveDefinite&) const = default;
  };
  struct NotSquare {
    std::uint64_t nrows;
    std::uint64_t ncols;
    bool operator==(const NotSquare&) const = default;
  };
  /// The parent array's length differs from the matrix size.
  struct DimensionMismatch {
    std::uint64_t expected;
    std::uint64_t found;
    bool operator==(const DimensionMismatch&) const = default;
  };

  std::variant<NotPositiveDefinite, NotSquare, DimensionMismatch> kind;

  std::string message() const;
  bool operator==(const FactorizationError&) const = default;
};

}  // namespace algebra_sparse::factorization::ltl
