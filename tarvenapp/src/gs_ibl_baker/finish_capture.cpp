/*
 * Turns six captured face images into the baked result: it loads the faces, stitches them into a
 * panorama, saves that as environment.png, bakes from the file and then clears the intermediates.
 * The stages hand their data on through files on disk, so their order is fixed. Failures come back
 * as text, and finish_capture also prints them on standard error with the stage that failed.
 */
#include <cstdio>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <stb/stb_image_write.h>

#include "app_framework/image/image_loader.hpp"
#include "tarven_ibl_baker/bake_map_strict.hpp"
#include "tarvenapp/gs_ibl_baker/capture_app.hpp"
#include "tarvenapp/gs_ibl_baker/faces.hpp"
#include "tarvenapp/gs_ibl_baker/outputs.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

namespace {

/// Prints `line` and a newline on standard error; the line is the error.
std::unexpected<std::string> report(std::string line) {
  std::fputs((line + "\n").c_str(), stderr);
  return std::unexpected(std::move(line));
}

std::expected<void, std::string> write_panorama(const Settings& settings) {
  std::array<RgbImage, 6> faces;
  // Slot k holds the face of table row k, which is the order stitch_panorama indexes by.
  for (std::size_t k = 0; k < faces.size(); ++k) {
    auto face = load_face(settings.out / "capture", face_table()[k].name);
    if (!face) return std::unexpected(face.error());
    faces[k] = std::move(*face);
  }
  const RgbImage panorama = stitch_panorama(faces, settings.resolution);
  auto out = absolute_output_dir(settings.out);
  if (!out) return std::unexpected(out.error());
  const std::filesystem::path path = *out / "environment.png";
  // Rows are tightly packed RGB, so the stride is width * 3 bytes: 12288 for a width of 4096.
  if (!stbi_write_png(path.c_str(), static_cast<int>(panorama.width), static_cast<int>(panorama.height), 3,
                      panorama.pixels.data(), static_cast<int>(panorama.width * 3)))
    return std::unexpected(fmt::format("failed to save {}: {}", path.string(), "the PNG could not be encoded or written"));
  return {};
}

}  // namespace

std::expected<RgbImage, std::string> load_face(const std::filesystem::path& capture_dir, std::string_view name) {
  // Only names from face_table are accepted, so an unknown one fails before the disk is touched.
  const FaceSpec* spec = nullptr;
  for (const FaceSpec& face : face_table())
    if (face.name == name) spec = &face;
  if (!spec) return std::unexpected(fmt::format("missing capture face {}", name));
  const std::filesystem::path path = capture_dir / (std::string(name) + ".png");
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("failed to open {}: {}", path.string(), "the file cannot be read"));
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto decoded = app_framework::image::decode_image(std::as_bytes(std::span(bytes)), app_framework::image::ImageFormat::Png);
  if (!decoded) return std::unexpected(fmt::format("failed to open {}: {}", path.string(), decoded.error()));
  // The copy below narrows each sample to a byte, which suits 8-bit data but not float samples.
  if (decoded->is_float) return std::unexpected(fmt::format("failed to open {}: {}", path.string(), "not an 8-bit image"));
  RgbImage out{decoded->width, decoded->height, {}};
  // The decoded image has four channels per pixel and alpha is dropped, so pixel p is read from p
  // * 4 and lands at p * 3.
  out.pixels.reserve(std::size_t{out.width} * out.height * 3);
  for (std::size_t p = 0; p < std::size_t{out.width} * out.height; ++p)
    for (std::size_t c = 0; c < 3; ++c) out.pixels.push_back(static_cast<std::uint8_t>(decoded->rgba[p * 4 + c]));
  return out;
}

std::expected<void, std::string> finish_capture(const Settings& settings) {
  if (auto written = write_panorama(settings); !written)
    return report(fmt::format("failed to write environment panorama: {}", written.error()));
  auto out = absolute_output_dir(settings.out);
  if (!out) return report(fmt::format("bake stage failed: {}", out.error()));
  // The bake reads the panorama just written, so it must come after write_panorama and before the
  // clean-up that deletes that file.
  auto baked = tarven_ibl_baker::bake_map_strict(*out / "environment.png", *out, 1024);
  if (!baked) return report(fmt::format("bake stage failed: {}", baked.error()));
  std::fputs(fmt::format("bake complete: {} and {}\n", baked->first.string(), baked->second.string()).c_str(), stdout);
  // With debug set, the panorama and the face images stay on disk.
  if (!settings.debug)
    if (auto cleaned = clean_intermediates(*out); !cleaned)
      return report(fmt::format("failed to clean intermediate outputs: {}", cleaned.error()));
  return {};
}

}  // namespace tarvenapp::gs_ibl_baker::imp
