#pragma once

#include <cmath>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/model/constraint/constraint_force_model.hpp"

namespace tarvensim_core::pipeline::constraints::force {

/// The impedance curve of an `Impedance` model, coefficients 2 … 6: d(|e|), d0 at 0,
/// dmax from `width` on; in between the power curve
///   y = x                                     (power 1)
///   y = x^p / middle^(p−1)                    (x < middle)
///   y = 1 − (1 − x)^p / (1 − middle)^(p−1)    (x ≥ middle)
/// with x = |e| / width, d = d0 + y (dmax − d0). Flat, d = (d0 + dmax)/2, where
/// min(|dmax − d0|, width) < 0.001.
struct ImpedanceCurve {
  /// Where x falls on the curve, and so what its y is made of.
  enum class Piece { Bottom, Top, Linear, Below, Above };

  /// A piece of the curve and its quotient's two sides: x^p and middle^(p−1) below the
  /// middle, (1 − x)^p and (1 − middle)^(p−1) above it; 0 and 1 elsewhere.
  struct Slope {
    Piece piece = Piece::Bottom;
    float numerator = 0.0f;
    float denominator = 1.0f;

    bool has_quotient() const { return piece == Piece::Below || piece == Piece::Above; }
  };

  float d0, dmax, width, middle, power;

  explicit ImpedanceCurve(const model::constraint::ConstraintForceModel& model)
      : d0(model.params[2]),
        dmax(model.params[3]),
        width(model.params[4]),
        middle(model.params[5]),
        power(model.params[6]) {}

  /// m = min(|dmax − d0|, width): below 0.001 the curve is flat.
  float span() const { return tarven_utils::fmin(std::fabs(dmax - d0), width); }
  bool is_flat() const { return span() < 0.001f; }
  /// A curve flat at 0 makes the row an acceleration spring.
  bool is_flat_at_zero() const { return is_flat() && std::fabs(d0) < 0.001f; }
  float flat_impedance() const { return (d0 + dmax) / 2.0f; }

  /// base^(power − 1). At the usual power 2 the exponent is 1 and std::pow(base, 1)
  /// is base to the bit (base¹ is a float, and powf errs by less than one unit in
  /// the last place; checked over every float), so the call, one of the two a row
  /// makes, is skipped.
  float power_less_one(float base) const {
    const float exponent = power - 1.0f;
    return exponent == 1.0f ? base : std::pow(base, exponent);
  }

  /// The piece of a curve that is not flat at x = |e| / width.
  Slope slope_at(float x) const {
    if (x >= 1.0f) return {Piece::Top};
    if (x <= 0.0f) return {Piece::Bottom};
    if (power < 1.0f) tarven_utils::fault("assertion failed: self.power >= 1.0");
    if (std::fabs(power - 1.0f) < 1e-6f) return {Piece::Linear};
    if (x < middle) return {Piece::Below, std::pow(x, power), power_less_one(middle)};
    return {Piece::Above, std::pow(1.0f - x, power), power_less_one(1.0f - middle)};
  }

  /// d on `piece` at x, given its slope's quotient (unread where it has none).
  float impedance_on(Piece piece, float x, float quotient) const {
    float y = 0.0f;
    switch (piece) {
      case Piece::Bottom:
        return d0;
      case Piece::Top:
        return dmax;
      case Piece::Linear:
        y = x;
        break;
      case Piece::Below:
        y = quotient;
        break;
      case Piece::Above:
        y = 1.0f - quotient;
        break;
    }
    return d0 + y * (dmax - d0);
  }

  /// d(|e|).
  float impedance(float position_error) const {
    if (is_flat()) return flat_impedance();
    const float x = std::fabs(position_error) / width;
    const Slope slope = slope_at(x);
    return impedance_on(slope.piece, x, slope.has_quotient() ? slope.numerator / slope.denominator : 0.0f);
  }
};

/// c raised to ½ h k − 2/h, the damping below which the implicit step of an
/// acceleration spring would overshoot.
inline float clamped_damping(float k, float c, float h) { return tarven_utils::fmax(c, 0.5f * h * k - 2.0f / h); }

}  // namespace tarvensim_core::pipeline::constraints::force
