#pragma once

// The capture's walk through its phases, one step per application update, behind a
// narrow port onto the application (cloud load state, camera warm-up, screenshots,
// face files) so that it can be driven by a script.
//
// Each update starts from (phase p, count c) and either stays, storing (p, c + 1), or
// moves to phase q, storing (q, 0). Per face: WarmingUp → Settling → Capturing →
// WaitingForFace → WarmingUp of the next face; after the last face the port finishes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include <Eigen/Core>

#include "app_framework/transform/transform.hpp"
#include "tarvenapp/gs_ibl_baker/faces.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

enum class CapturePhase : std::uint32_t {
  WaitingForCloud = 0,
  WarmingUp = 1,
  Settling = 2,
  Capturing = 3,
  WaitingForFace = 4,
};

/// Updates a phase may last: the load (about 60 s at 120 updates per second), one warm-up
/// (1 s), the settling before a shot (0.2 s) and the wait for a face file (10 s).
inline constexpr std::uint32_t cloud_load_updates = 7200;
inline constexpr std::uint32_t warm_up_updates = 120;
inline constexpr std::uint32_t settle_updates = 24;
inline constexpr std::uint32_t face_file_updates = 1200;

struct CloudNotRequested {};
struct CloudLoading {};
struct CloudLoaded {};
struct CloudFailed {
  std::string error;
};
using CloudLoadState = std::variant<CloudNotRequested, CloudLoading, CloudLoaded, CloudFailed>;

enum class CameraState { NotRecorded, Gone, WarmingUp, WarmedUp };

class CapturePort {
public:
  virtual ~CapturePort() = default;
  virtual CloudLoadState cloud_load_state() = 0;
  /// Whether the capture camera is recorded, still exists, and has its warm-up flag set.
  virtual CameraState camera_state() = 0;
  /// Asks for a screenshot of the face's render target saved to `path`.
  virtual void request_screenshot(FaceIndex face, const std::filesystem::path& path) = 0;
  /// Whether the file exists and decodes as an image.
  virtual bool face_file_decodes(const std::filesystem::path& path) = 0;
  /// Points the (existing) camera at `face`: its transform, its render target and its name.
  virtual void aim_camera(FaceIndex face, const app_framework::transform::Transform& transform) = 0;
  /// Every face is captured: stitch, bake and clean up.
  virtual void finish() = 0;
  /// Stops the capture with `message`.
  virtual void fail(const std::string& message) = 0;
};

class CapturePhases {
public:
  /// Faces go to `output_dir` / "capture" / name + ".png".
  CapturePhases(std::filesystem::path ply, std::filesystem::path output_dir, Eigen::Vector3f centre);

  /// One update; nothing once done.
  void update(CapturePort& port);

  CapturePhase phase() const { return phase_; }
  std::uint32_t count() const { return count_; }
  std::size_t face() const { return face_; }
  bool done() const { return done_; }

  /// output_dir / "capture" / name + ".png".
  std::filesystem::path face_path(FaceIndex face) const;

private:
  void stay() { ++count_; }
  void move_to(CapturePhase phase) {
    phase_ = phase;
    count_ = 0;
  }
  void finish(CapturePort& port);
  void fail(CapturePort& port, const std::string& message);
  void wait_for_cloud(CapturePort& port);
  void warm_up(CapturePort& port);
  void wait_for_face(CapturePort& port);

  std::filesystem::path ply_;
  std::filesystem::path output_dir_;
  Eigen::Vector3f centre_;
  CapturePhase phase_ = CapturePhase::WaitingForCloud;
  std::uint32_t count_ = 0;
  std::size_t face_ = 0;
  bool done_ = false;
};

}  // namespace tarvenapp::gs_ibl_baker::imp
