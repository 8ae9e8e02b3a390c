#include "tarvenapp/gs_ibl_baker/capture_phases.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace tarvenapp::gs_ibl_baker::imp {

namespace {

constexpr const char* camera_not_initialized = "capture camera was not initialized";
constexpr const char* camera_gone = "capture camera entity no longer exists";

}  // namespace

CapturePhases::CapturePhases(std::filesystem::path ply, std::filesystem::path output_dir, Eigen::Vector3f centre)
    : ply_(std::move(ply)), output_dir_(std::move(output_dir)), centre_(centre) {}

std::filesystem::path CapturePhases::face_path(FaceIndex face) const {
  return output_dir_ / "capture" / (std::string(face_table()[static_cast<std::size_t>(face)].name) + ".png");
}

void CapturePhases::finish(CapturePort& port) {
  done_ = true;
  port.finish();
}

void CapturePhases::fail(CapturePort& port, const std::string& message) {
  done_ = true;
  port.fail(message);
}

void CapturePhases::update(CapturePort& port) {
  if (done_) return;
  if (phase_ != CapturePhase::WaitingForCloud && face_ >= face_table().size()) return finish(port);
  switch (phase_) {
    case CapturePhase::WaitingForCloud:
      return wait_for_cloud(port);
    case CapturePhase::WarmingUp:
      return warm_up(port);
    case CapturePhase::Settling:
      if (count_ + 1 < settle_updates) return stay();
      return move_to(CapturePhase::Capturing);
    case CapturePhase::Capturing: {
      const FaceIndex face = face_table()[face_].index;
      port.request_screenshot(face, face_path(face));
      return move_to(CapturePhase::WaitingForFace);
    }
    case CapturePhase::WaitingForFace:
      return wait_for_face(port);
  }
}

void CapturePhases::wait_for_cloud(CapturePort& port) {
  const CloudLoadState state = port.cloud_load_state();
  if (std::holds_alternative<CloudNotRequested>(state)) return;
  if (std::holds_alternative<CloudLoaded>(state)) return move_to(CapturePhase::WarmingUp);
  if (const auto* failed = std::get_if<CloudFailed>(&state))
    return fail(port, fmt::format("failed to load 3DGS asset {}: {}", ply_.string(), failed->error));
  if (count_ + 1 > cloud_load_updates)
    return fail(port, fmt::format("timed out waiting for 3DGS asset to load: {}", ply_.string()));
  stay();
}

void CapturePhases::warm_up(CapturePort& port) {
  switch (port.camera_state()) {
    case CameraState::NotRecorded:
      return fail(port, camera_not_initialized);
    case CameraState::Gone:
      return fail(port, camera_gone);
    case CameraState::WarmedUp:
      return move_to(CapturePhase::Settling);
    case CameraState::WarmingUp:
      if (count_ + 1 <= warm_up_updates) return stay();
      return fail(port, "timed out waiting for Gaussian camera warmup");
  }
}

void CapturePhases::wait_for_face(CapturePort& port) {
  const FaceSpec& spec = face_table()[face_];
  const std::filesystem::path path = face_path(spec.index);
  if (!port.face_file_decodes(path)) {
    if (count_ + 1 <= face_file_updates) return stay();
    return fail(port, fmt::format("timed out waiting for decodable capture face {} at {}", spec.name, path.string()));
  }
  std::fputs(fmt::format("captured {} to {}\n", spec.name, path.string()).c_str(), stdout);
  ++face_;
  if (face_ >= face_table().size()) return finish(port);
  switch (port.camera_state()) {
    case CameraState::NotRecorded:
      return fail(port, camera_not_initialized);
    case CameraState::Gone:
      return fail(port, camera_gone);
    case CameraState::WarmingUp:
    case CameraState::WarmedUp:
      break;
  }
  const FaceIndex next = face_table()[face_].index;
  port.aim_camera(next, compute_transform(next, centre_));
  move_to(CapturePhase::WarmingUp);
}

}  // namespace tarvenapp::gs_ibl_baker::imp
