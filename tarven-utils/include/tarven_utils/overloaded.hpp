#pragma once

namespace tarven_utils {

/// A visitor made of several callables: `std::visit(Overloaded{[](const A&) {…}, [](const B&) {…}}, v)`.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace tarven_utils
