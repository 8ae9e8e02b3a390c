#include "algebra_sparse/factorization/factorization_error.hpp"

#include <fmt/format.h>

namespace algebra_sparse::factorization::ltl {

namespace {

struct Describe {
  std::string operator()(const FactorizationError::NotPositiveDefinite& e) const {
    return fmt::format("NotPositiveDefinite {{ row: {}, col: {} }}", e.row, e.col);
  }
  std::string operator()(const FactorizationError::NotSquare& e) const {
    return fmt::format("NotSquare {{ nrows: {}, ncols: {} }}", e.nrows, e.ncols);
  }
  std::string operator()(const FactorizationError::DimensionMismatch& e) const {
    return fmt::format("DimensionMismatch {{ expected: {}, found: {} }}", e.expected, e.found);
  }
};

}  // namespace

std::string FactorizationError::message() const { return std::visit(Describe{}, kind); }

}  // namespace algebra_sparse::factorization::ltl
