// The capture application on the framework: start-up makes the capture directory, starts
// the cloud's load, spawns the cloud, the six face images and the camera; every update
// then advances CapturePhases through the framework port below.
#include "tarvenapp/gs_ibl_baker/capture_app.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/app_exit.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/schedule_runner.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/default_plugins.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/gsplat/gaussian_cloud.hpp"
#include "app_framework/gsplat/gaussian_splat_plugin.hpp"
#include "app_framework/gsplat/splat_camera.hpp"
#include "app_framework/image/image_loader.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/transform/name.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "tarvenapp/gs_ibl_baker/capture_phases.hpp"
#include "tarvenapp/gs_ibl_baker/faces.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

namespace af = app_framework;

/// The capture's state in the app: the phases, the face images, the cloud and camera, and
/// the failure that ended the run.
struct CaptureState {
  CapturePhases phases;
  std::array<af::asset::Handle<af::image::Image>, 6> faces;
  std::optional<af::asset::Handle<af::gsplat::GaussianCloud>> cloud;
  std::optional<af::ecs::Entity> camera;
  std::optional<std::string> failure;
};

}  // namespace tarvenapp::gs_ibl_baker::imp

TARVEN_TYPE_NAME(tarvenapp::gs_ibl_baker::imp::Settings, "tarvenapp::gs_ibl_baker::imp::Settings");
TARVEN_TYPE_NAME(tarvenapp::gs_ibl_baker::imp::CaptureState, "tarvenapp::gs_ibl_baker::imp::CaptureState");

namespace tarvenapp::gs_ibl_baker::imp {

namespace {

constexpr std::chrono::nanoseconds update_interval{8333333};  // 1/120 s

void request_exit(af::ecs::World& world, af::app::AppExit exit) {
  world.resource<af::ecs::Messages<af::app::AppExit>>().write(exit);
}

/// Prints the message on standard error, keeps it as the run's failure and asks for exit 1.
void fail_capture(af::ecs::World& world, const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
  world.resource<CaptureState>().failure = message;
  request_exit(world, af::app::AppExit::error(1));
}

std::string camera_name(FaceIndex face) { return fmt::format("IBL Capture {}", display_name(face)); }

/// The port of CapturePhases onto the app's world.
class WorldPort final : public CapturePort {
public:
  explicit WorldPort(af::ecs::World& world) : world_(world) {}

  CloudLoadState cloud_load_state() override {
    const CaptureState& state = world_.resource<CaptureState>();
    if (!state.cloud) return CloudNotRequested{};
    const af::asset::LoadState load = world_.resource<af::asset::AssetServer>().load_state(*state.cloud);
    if (load.is_loaded()) return CloudLoaded{};
    if (load.is_failed()) return CloudFailed{load.error};
    return CloudLoading{};
  }
  CameraState camera_state() override {
    const CaptureState& state = world_.resource<CaptureState>();
    if (!state.camera) return CameraState::NotRecorded;
    const auto* marker = world_.is_alive(*state.camera) ? world_.get<af::gsplat::GaussianCamera>(*state.camera) : nullptr;
    if (!marker) return CameraState::Gone;
    return marker->warmup ? CameraState::WarmingUp : CameraState::WarmedUp;
  }
  void request_screenshot(FaceIndex face, const std::filesystem::path& path) override {
    const auto& handle = world_.resource<CaptureState>().faces[static_cast<std::size_t>(face)];
    const af::ecs::Entity shot = world_.spawn(af::render::Screenshot{af::render::ImageTarget{handle, 1.0f}});
    af::ecs::observe<af::render::ScreenshotCaptured>(world_, shot, af::render::save_to_disk(path));
  }
  bool face_file_decodes(const std::filesystem::path& path) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return af::image::decode_image(std::as_bytes(std::span(bytes)), af::image::ImageFormat::Png).has_value();
  }
  void aim_camera(FaceIndex face, const af::transform::Transform& transform) override {
    CaptureState& state = world_.resource<CaptureState>();
    const af::ecs::Entity camera = *state.camera;
    *world_.get_mut<af::transform::Transform>(camera).value() = transform;
    world_.get_mut<af::render::Camera>(camera).value()->target =
        af::render::ImageTarget{state.faces[static_cast<std::size_t>(face)], 1.0f};
    world_.insert(camera, af::transform::Name{camera_name(face)});
  }
  void finish() override {
    if (auto finished = finish_capture(world_.resource<Settings>()); !finished) {
      world_.resource<CaptureState>().failure = finished.error();
      request_exit(world_, af::app::AppExit::error(1));
      return;
    }
    request_exit(world_, af::app::AppExit::success());
  }
  void fail(const std::string& message) override { fail_capture(world_, message); }

private:
  af::ecs::World& world_;
};

af::asset::Handle<af::image::Image> add_face_image(af::ecs::World& world, std::uint32_t resolution) {
  af::image::Image image = af::image::Image::render_target(resolution, resolution, af::render::TextureFormat::Rgba8UnormSrgb);
  image.data.assign(std::size_t{resolution} * resolution * 4, std::byte{0});
  for (std::size_t p = 3; p < image.data.size(); p += 4) image.data[p] = std::byte{255};
  image.asset_usage = af::image::RenderAssetUsages::Both;
  return world.resource<af::asset::Assets<af::image::Image>>().add(std::move(image));
}

void setup(af::ecs::World& world) {
  const Settings& settings = world.resource<Settings>();
  const std::filesystem::path capture = settings.out / "capture";
  std::error_code error;
  std::filesystem::create_directories(capture, error);
  if (error) return fail_capture(world, fmt::format("failed to create capture directory: {}", error.message()));
  for (const FaceSpec& face : face_table()) {
    std::filesystem::remove(capture / (std::string(face.name) + ".png"), error);
    if (error && error != std::errc::no_such_file_or_directory)
      return fail_capture(world, fmt::format("failed to remove stale capture face: {}", error.message()));
  }

  CaptureState& state = world.resource<CaptureState>();
  state.cloud = world.resource<af::asset::AssetServer>().load<af::gsplat::GaussianCloud>(settings.ply.string());
  world.spawn(af::transform::Name{"IBL source 3DGS"}, af::gsplat::GaussianCloudHandle{*state.cloud},
              af::gsplat::CloudSettings{}, af::transform::Transform{});
  for (auto& face : state.faces) face = add_face_image(world, settings.resolution);

  af::render::Camera camera;
  camera.target = af::render::ImageTarget{state.faces[0], 1.0f};
  const Eigen::Vector3f centre(settings.center[0], settings.center[1], settings.center[2]);
  state.camera = world.spawn(
      camera, af::render::Camera3d{},
      af::render::Projection{af::render::PerspectiveProjection{std::numbers::pi_v<float> / 2, settings.near, settings.far}},
      compute_transform(FaceIndex::PositiveX, centre), af::gsplat::GaussianCamera{},
      af::transform::Name{camera_name(FaceIndex::PositiveX)});
}

void drive_capture(af::ecs::World& world) {
  CaptureState& state = world.resource<CaptureState>();
  if (state.failure) return;  // a start-up failure: the exit is on its way
  WorldPort port(world);
  state.phases.update(port);
}

}  // namespace

std::expected<void, std::string> run_capture(const Settings& settings) {
  af::app::App app;
  app.insert_resource(settings);
  app.insert_resource(CaptureState{CapturePhases(settings.ply, settings.out,
                                                 Eigen::Vector3f(settings.center[0], settings.center[1], settings.center[2])),
                                   {}, std::nullopt, std::nullopt, std::nullopt});
  af::asset::AssetPlugin assets;
  assets.meta_check = af::asset::MetaCheck::Never;
  assets.unapproved_path_mode = af::asset::UnapprovedPathMode::Allow;
  app.add_plugins(af::DefaultPlugins{}
                      .build()
                      .disable<af::window::glfw::WindowShellPlugin>()
                      .set(af::window::WindowPlugin::without_windows(af::window::ExitCondition::DontExit))
                      .set(assets)
                      .set(af::render::RenderPlugin(af::render::RenderCreation{"gs_ibl_baker"})));
  app.add_plugins(af::app::ScheduleRunnerPlugin::run_loop(update_interval));
  app.add_plugins(af::gsplat::GaussianSplatPlugin{});
  app.add_systems(af::app::Startup, af::app::system("setup", &setup));
  app.add_systems(af::app::Update, af::app::system("drive_capture", &drive_capture));
  app.run();
  if (const auto& failure = app.world().resource<CaptureState>().failure) return std::unexpected(*failure);
  return {};
}

}  // namespace tarvenapp::gs_ibl_baker::imp
