#pragma once

// Beam patterns of ray-cast sensors: the rays a sensor casts, in its own frame,
// ordered phase step (column) by phase step.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/Core>

namespace tarvensim_sensors::builtin::low::raycast {

/// A ray in the sensor frame; the direction is unit length.
struct BeamRay {
  Eigen::Vector3f origin = Eigen::Vector3f::Zero();
  Eigen::Vector3f direction = Eigen::Vector3f::UnitZ();
  friend bool operator==(const BeamRay&, const BeamRay&) = default;
};

/// The unit direction of azimuth `az` and elevation `el` (degrees):
/// (sin a · cos e, sin e, cos a · cos e). Azimuth 0 and elevation 0 look along +z,
/// positive azimuth turns toward +x, positive elevation toward +y.
Eigen::Vector3f beam_direction(float az, float el);

/// Beam i belongs to phase step i / `beams_per_phase_step()`; every pattern has
/// phase_step_count · beams_per_phase_step = len, both factors positive.
class BeamProvider {
public:
  virtual ~BeamProvider() = default;
  virtual std::unique_ptr<BeamProvider> clone_box() const = 0;
  virtual std::uint64_t len() const = 0;
  bool is_empty() const { return len() == 0; }
  /// Beam i, 0 ≤ i < len().
  virtual BeamRay beam(std::uint64_t i) const = 0;
  virtual std::uint64_t phase_step_count() const { return len(); }
  virtual std::uint64_t beams_per_phase_step() const { return 1; }
};

/// `hscan` columns of `vscan` beams: azimuths over hrange, elevations over vrange
/// (degrees), both ends included unless the range spans a full circle.
class GridBeamProvider final : public BeamProvider {
public:
  GridBeamProvider(std::uint64_t hscan, std::uint64_t vscan, std::array<float, 2> hrange,
                   std::array<float, 2> vrange)
      : hscan_(hscan), vscan_(vscan), hrange_(hrange), vrange_(vrange) {}
  std::unique_ptr<BeamProvider> clone_box() const override { return std::make_unique<GridBeamProvider>(*this); }
  std::uint64_t len() const override { return hscan_ * vscan_; }
  BeamRay beam(std::uint64_t i) const override;
  std::uint64_t phase_step_count() const override { return hscan_; }
  std::uint64_t beams_per_phase_step() const override { return vscan_; }

private:
  std::uint64_t hscan_;
  std::uint64_t vscan_;
  std::array<float, 2> hrange_;
  std::array<float, 2> vrange_;
};

/// `hscan` columns over hrange, each with one beam per elevation (degrees).
class RingsBeamProvider final : public BeamProvider {
public:
  RingsBeamProvider(std::vector<float> elevations, std::uint64_t hscan, std::array<float, 2> hrange)
      : elevations_(std::move(elevations)), hscan_(hscan), hrange_(hrange) {}
  std::unique_ptr<BeamProvider> clone_box() const override { return std::make_unique<RingsBeamProvider>(*this); }
  std::uint64_t len() const override { return elevations_.size() * hscan_; }
  BeamRay beam(std::uint64_t i) const override;
  std::uint64_t phase_step_count() const override { return hscan_; }
  std::uint64_t beams_per_phase_step() const override { return elevations_.size(); }

private:
  std::vector<float> elevations_;
  std::uint64_t hscan_;
  std::array<float, 2> hrange_;
};

/// A fixed list of rays, one per phase step.
class ExplicitBeamProvider final : public BeamProvider {
public:
  explicit ExplicitBeamProvider(std::vector<BeamRay> rays) : rays_(std::move(rays)) {}
  std::unique_ptr<BeamProvider> clone_box() const override { return std::make_unique<ExplicitBeamProvider>(*this); }
  std::uint64_t len() const override { return rays_.size(); }
  BeamRay beam(std::uint64_t i) const override { return rays_.at(i); }

private:
  std::vector<BeamRay> rays_;
};

}  // namespace tarvensim_sensors::builtin::low::raycast
