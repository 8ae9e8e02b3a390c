/*
 * Backs the Python `Image` object: reading its pixels into numpy arrays, writing them back, saving
 * them, and making images from arrays or named textures. Access goes through `reach` or
 * `reach_mut`, which resolve the three kinds of image and, for a shared one, fill the caller's
 * guard with a borrow of the app before looking up the handle. The guard must outlive the
 * reference they return. An image with a texture descriptor is an atlas of tiles, one per
 * instance, and takes the 4D paths; the others take the 3D ones. Writes check the array's type,
 * shape and layout before copying raw bytes.
 */
#include "render_app/image.hpp"

#include <cstring>
#include <optional>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/path_argument.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/element_support.hpp"
#include "render_app/errors.hpp"
#include "render_app/image_file.hpp"
#include "render_app/render_app.hpp"
#include "tarven_render/asset/asset_set.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

using tarven_render::asset::image::Image;
using tarven_render::asset::image::Pixels;
using ImageSet = tarven_render::asset::AssetSet<Image>;

// Sets Python's error indicator, then throws the C++ exception that picks it up, so the script
// sees `type` with this message.
[[noreturn]] void raise_builtin(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

// Each caller here takes a borrow of the app before asking for the set.
ImageSet& image_set(PyRenderApp& app) { return app.client().states().require_mut<ImageSet>(); }

/// The client image behind `image`, read under a shared borrow of its app (held in
/// `guard`): a closed app raises RenderClosedError, a released one KeyError.
[[noreturn]] void refuse_camera_target() {
  // A camera target holds only a buffer index and its app, so there are no CPU pixels to hand out,
  // for reading or for writing.
  raise_builtin(PyExc_KeyError, "Camera target can not be accessed as CPU image");
}

// For a local image `guard` stays empty and the reference lives as long as the Python object. For
// a shared one the reference points into the app's set, so the caller must keep `guard` alive
// while using it.
const Image& reach(PyImage& image, std::optional<binding_kit::SharedBorrow>& guard) {
  if (auto* local = std::get_if<PyImage::Local>(&image.inner)) return local->image;
  if (std::holds_alternative<PyImage::CameraTarget>(image.inner)) refuse_camera_target();
  auto& shared = std::get<PyImage::Shared>(image.inner);
  PyRenderApp& app = shared.app.cast<PyRenderApp&>();
  // Borrow first, look up second: the pointer found below is then covered by the guard from the
  // start.
  guard.emplace(app.borrow);
  const Image* found = image_set(app).get(shared.handle->id());
  if (found == nullptr) raise_builtin(PyExc_KeyError, "Image has been destroyed");
  return *found;
}

/// The same for writing, under an exclusive borrow; marks the image updated in its set.
Image& reach_mut(PyImage& image, std::optional<binding_kit::ExclusiveBorrow>& guard) {
  // A local image belongs to no set, so there is nothing to borrow or to mark as updated.
  if (auto* local = std::get_if<PyImage::Local>(&image.inner)) return local->image;
  if (std::holds_alternative<PyImage::CameraTarget>(image.inner)) refuse_camera_target();
  auto& shared = std::get<PyImage::Shared>(image.inner);
  PyRenderApp& app = shared.app.cast<PyRenderApp&>();
  guard.emplace(app.borrow);
  Image* found = image_set(app).get_mut(shared.handle->id());
  if (found == nullptr) raise_builtin(PyExc_KeyError, "Image has been destroyed");
  return *found;
}

// `pixels` is optional: an image can be in the set without a CPU copy. The reference returned is
// part of `image` and falls under the same guard.
const Pixels& cpu_pixels(const Image& image) {
  if (!image.pixels) raise_builtin(PyExc_OSError, "Image data is not available in CPU memory");
  return *image.pixels;
}

/// Tile layout of a per-instance atlas: tile width, tile height, columns, instances.
struct Atlas {
  std::size_t tile_width, tile_height, columns, instances;

  explicit Atlas(const tarven_render::asset::image::TextureDescriptor& d)
      : tile_width(d.size_factors[0]), tile_height(d.size_factors[1]), columns(d.size_factors[2]), instances(d.count) {}

  /// Byte offset in the atlas of row r of instance i's tile, the tile at
  /// x = (i mod columns)·tile width, y = (i div columns)·tile height.
  std::size_t row_offset(std::size_t i, std::size_t r, std::size_t atlas_width, std::size_t channels) const {
    // With 64x48 tiles in 4 columns, instance 6 starts at x = 2·64 = 128, y = 1·48 = 48. In an
    // atlas 256 pixels wide with 3 channels, its row 0 begins at byte (48·256 + 128)·3 = 37248.
    const std::size_t x = (i % columns) * tile_width, y = (i / columns) * tile_height + r;
    return (y * atlas_width + x) * channels;
  }
};

// Returns an array that owns its memory, filled while the guard is held, so it stays valid after
// the image changes or is removed.
py::array_t<std::uint8_t> read_pixels(PyImage& image) {
  std::optional<binding_kit::SharedBorrow> guard;
  const Image& source = reach(image, guard);
  const Pixels& pixels = cpu_pixels(source);
  const std::size_t c = pixels.channels;
  if (!source.texture_descriptor) {
    // numpy's order puts height first: an image 640 wide and 480 high gives the shape (480, 640,
    // channels).
    py::array_t<std::uint8_t> out({std::size_t{pixels.height}, std::size_t{pixels.width}, c});
    // The copy takes the length of the stored buffer, so it relies on that being exactly
    // height·width·channels bytes.
    std::memcpy(out.mutable_data(), pixels.bytes.data(), pixels.bytes.size());
    return out;
  }
  const Atlas atlas(*source.texture_descriptor);
  // The tiles are unpacked into a batch, so a tile's rows, which lie a whole atlas width apart in
  // the source, become adjacent in the result.
  py::array_t<std::uint8_t> out({atlas.instances, atlas.tile_height, atlas.tile_width, c});
  const std::size_t row_bytes = atlas.tile_width * c;
  // `target` moves on by one tile row per step and is never reset between instances, because the
  // output is packed in the same order as the loops run.
  std::uint8_t* target = out.mutable_data();
  for (std::size_t i = 0; i < atlas.instances; ++i) {
    for (std::size_t r = 0; r < atlas.tile_height; ++r, target += row_bytes) {
      std::memcpy(target, pixels.bytes.data() + atlas.row_offset(i, r, pixels.width, c), row_bytes);
    }
  }
  return out;
}

// The type must match exactly. Other integer or float arrays are refused instead of converted,
// since the writers copy raw bytes.
void require_uint8(const py::array& array) {
  if (!array.dtype().equal(py::dtype::of<std::uint8_t>())) {
    binding_kit::throw_expected(array, "a numpy.ndarray of uint8", "pixels");
  }
}

// Row-major and without gaps. A transposed view or a slice with a step, such as a[:, ::2], usually
// fails this; the copies walk the data with one linear pointer and would pick up the wrong bytes
// from it.
bool contiguous(const py::array& array) { return (array.flags() & py::array::c_style) != 0; }

// Overwrites the tiles inside the existing atlas buffer. `atlas` is the layout `write_pixels` read
// beforehand, and the shape must match it exactly: a single tile is not spread over the instances.
void write_atlas(PyImage& image, const py::array& array, const Atlas& atlas) {
  // The number of dimensions comes first, because reading shape(3) below needs four of them.
  if (array.ndim() != 4) {
    raise(invalid_argument_error(),
          fmt::format("Per-instance texture requires a 4D pixel array (num_instances, height, width, channels), got {}D",
                      array.ndim()));
  }
  require_uint8(array);
  const std::size_t n = array.shape(0), height = array.shape(1), width = array.shape(2), c = array.shape(3);
  if (c != 3 && c != 4) raise(invalid_argument_error(), fmt::format("pixels must have 3 (RGB) or 4 (RGBA) channels, got {}", c));
  if (height != atlas.tile_height || width != atlas.tile_width) {
    raise(invalid_argument_error(), fmt::format("Tile pixels ({}x{}) must match tile size ({}x{})", width, height,
                                                atlas.tile_width, atlas.tile_height));
  }
  if (n != atlas.instances) {
    raise(invalid_argument_error(), fmt::format("Batch size {} must match num_instances {}", n, atlas.instances));
  }
  if (!contiguous(array)) raise(invalid_argument_error(), "pixels must be contiguous in memory");
  std::optional<binding_kit::ExclusiveBorrow> guard;
  Image& target = reach_mut(image, guard);
  if (!target.pixels) raise_builtin(PyExc_OSError, "Image data is not available in CPU memory");
  Pixels& pixels = *target.pixels;
  // The atlas keeps its channel count: the rows are written in place, and their offsets are
  // computed from it. An RGBA batch therefore cannot go into an RGB atlas.
  if (pixels.channels != c) {
    raise(invalid_argument_error(),
          fmt::format("pixels have {} channels but atlas image has {} channels", c, pixels.channels));
  }
  const auto* source = static_cast<const std::uint8_t*>(array.data());
  const std::size_t row_bytes = width * c;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t r = 0; r < height; ++r, source += row_bytes) {
      // Only the tile's own bytes are touched; atlas space not covered by an instance keeps its
      // contents.
      std::memcpy(pixels.bytes.data() + atlas.row_offset(i, r, pixels.width, c), source, row_bytes);
    }
  }
}

// Swaps in a whole new buffer instead of writing in place. Width and height must stay the same,
// but the channel count may change between 3 and 4.
void write_regular(PyImage& image, const py::array& array) {
  if (array.ndim() != 3) {
    raise(invalid_argument_error(), fmt::format("pixels must be a 3D array, got {} dimensions", array.ndim()));
  }
  require_uint8(array);
  std::size_t image_width = 0, image_height = 0;
  {
    // The size is copied out so that this shared borrow can end with the block, before the
    // exclusive one is taken for the write.
    std::optional<binding_kit::SharedBorrow> guard;
    const Pixels& current = cpu_pixels(reach(image, guard));
    image_width = current.width;
    image_height = current.height;
  }
  const std::size_t height = array.shape(0), width = array.shape(1), c = array.shape(2);
  if (height != image_height || width != image_width) {
    raise(invalid_argument_error(), fmt::format("pixels dimensions ({}x{}) must match current image dimensions ({}x{})",
                                                width, height, image_width, image_height));
  }
  if (!contiguous(array)) raise(invalid_argument_error(), "pixels array must be contiguous in memory");
  if (c != 3 && c != 4) raise(invalid_argument_error(), fmt::format("pixels must have 3 (RGB) or 4 (RGBA) channels, got {}", c));
  const auto* bytes = static_cast<const std::uint8_t*>(array.data());
  // The bytes are copied before the exclusive borrow is taken, so that borrow covers only the
  // lookup and a move. The image keeps no pointer into the numpy array.
  Pixels replacement{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                     static_cast<std::uint8_t>(c), std::vector<std::uint8_t>(bytes, bytes + width * height * c)};
  std::optional<binding_kit::ExclusiveBorrow> guard;
  reach_mut(image, guard).pixels = std::move(replacement);
}

void write_pixels(PyImage& image, py::handle value) {
  if (!py::isinstance<py::array>(value)) {
    binding_kit::throw_expected(value, "a numpy.ndarray of uint8", "pixels");
  }
  // Takes another reference to the same array, without converting or copying it.
  const auto array = py::reinterpret_borrow<py::array>(value);
  // The layout is held by value, so it remains usable after the guard below is gone and the chosen
  // writer takes its own borrow.
  std::optional<Atlas> atlas;
  {
    std::optional<binding_kit::SharedBorrow> guard;
    const Image& current = reach(image, guard);
    if (current.texture_descriptor) atlas.emplace(*current.texture_descriptor);
  }
  if (atlas) {
    write_atlas(image, array, *atlas);
  } else {
    write_regular(image, array);
  }
}

void save_to_disk(PyImage& image, binding_kit::PathArg path) {
  const std::string target = binding_kit::extract_path(path, "path").string();
  // The format is settled before the image is reached or the file opened, so an unknown extension
  // raises without creating or truncating anything.
  const ImageFormat format = image_format_of(target);
  std::optional<binding_kit::SharedBorrow> guard;
  // The guard lasts to the end of the function, so a shared image stays borrowed for the whole
  // encoding and write.
  write_image(cpu_pixels(reach(image, guard)), target, format);
}

// The object stores `app` next to the handle and so keeps the app object alive; the handle can
// only be looked up in that app's set.
py::object shared_image(const py::object& app, tarven_render::asset::Handle<Image> handle) {
  return py::cast(PyImage{PyImage::Shared{std::move(handle), app}});
}

}  // namespace

// Checks the arguments and builds the image first, and borrows the app only to add it. An array
// that is refused leaves the image set untouched.
ImageObject create_image(const py::object& app, PixelsArg pixels, binding_kit::BoolArg is_srgb,
                         binding_kit::BoolArg keep_in_cpu) {
  if (!py::isinstance<py::array>(pixels)) binding_kit::throw_expected(pixels, "a numpy.ndarray of uint8", "pixels");
  const auto array = py::reinterpret_borrow<py::array>(pixels);
  if (array.ndim() != 3) {
    binding_kit::throw_type_error(
        fmt::format("pixels: expected an array of shape (height, width, channels), got {} dimensions", array.ndim()));
  }
  require_uint8(array);
  const bool srgb = binding_kit::extract_bool(is_srgb, "is_srgb");
  const bool keep = binding_kit::extract_bool(keep_in_cpu, "keep_in_cpu");
  if (!contiguous(array)) raise(invalid_argument_error(), "pixels array must be contiguous in memory");
  const auto* bytes = static_cast<const std::uint8_t*>(array.data());
  // A channel count past 255 cannot be one the image takes; 0 reports it as such.
  const auto channels = static_cast<std::uint8_t>(array.shape(2) > 255 ? 0 : array.shape(2));
  // shape(1) is the width and shape(0) the height, so an array of shape (480, 640, 3) is passed as
  // 640 by 480.
  auto made = Image::from_pixels(std::span(bytes, static_cast<std::size_t>(array.nbytes())),
                                 static_cast<std::uint32_t>(array.shape(1)), static_cast<std::uint32_t>(array.shape(0)),
                                 channels, srgb, keep);
  if (!made) {
    // A failed buffer creation is reported as a render error; the remaining failures are put down
    // to the caller's pixels and raised as invalid arguments.
    const bool buffer_failed =
        std::holds_alternative<tarven_render::asset::image::ImageError::BufferCreationFailed>(made.error().value);
    if (buffer_failed) raise(other_render_error(), fmt::format("Failed to create image: {}", made.error().message()));
    raise(invalid_argument_error(), fmt::format("Invalid pixel data: {}", made.error().message()));
  }
  PyRenderApp& record = app.cast<PyRenderApp&>();
  const binding_kit::ExclusiveBorrow borrow(record.borrow);
  return shared_image(app, image_set(record).add(std::move(*made)));
}

ImageObject get_texture_image(const py::object& app, binding_kit::StrArg name) {
  const std::string texture = binding_kit::extract_str(name, "name");
  PyRenderApp& record = app.cast<PyRenderApp&>();
  const binding_kit::SharedBorrow borrow(record.borrow);
  // The lookup gives a pointer, null for an unknown name. The handle is copied into the new object
  // while the borrow is still held.
  const auto* handle = record.client().get_texture_handle(texture);
  if (handle == nullptr) raise(invalid_argument_error(), fmt::format("No texture with name '{}' found", texture));
  return shared_image(app, *handle);
}

void add_image(py::module_& module) {
  // The collector support matters because an image can hold its app object; `for_each_object`
  // shows that reference to it, so cycles through the app can be found.
  binding_kit::class_<PyImage> cls(module, "Image", "", binding_kit::gc_support<PyImage>());
  elements::refuse_construction(cls, "Image");
  pybind11::cpp_function deleter =
      binding_kit::function([](py::handle) { raise_builtin(PyExc_AttributeError, "can't delete attribute"); });
  // Python's own `property` is called directly because pybind11's def_property takes no deleter.
  // Its arguments are getter, setter, deleter and doc, and `del image.pixels` ends in the
  // AttributeError above.
  py::setattr(cls, "pixels",
              py::module_::import("builtins")
                  .attr("property")(binding_kit::function(&read_pixels), binding_kit::function(&write_pixels), deleter,
                                    "NDArray[uint8]: Get the pixels of the image as a numpy array.\n\n"
                                    "A regular image has the shape (height, width, channels); a per-instance "
                                    "texture (num_instances, tile height, tile width, channels).\n\n"
                                    "Set the pixels of the image from a numpy array of the same shape, 3 (RGB) or "
                                    "4 (RGBA) channels.\n\nA new copy on every read: writing into it "
                                    "(image.pixels[0, 0] = 255) changes no pixel. Assign the whole array instead "
                                    "(p = image.pixels; p[0, 0] = 255; image.pixels = p).\n\n"
                                    "Raises:\n    InvalidArgumentError: If the shape, size or layout does not fit.\n"
                                    "    TypeError: If the array is not uint8."));
  cls.def("save_to_disk", &save_to_disk, py::arg("path"),
          "save_to_disk($self, path)\nSave the image to disk with the specified path.\n\n"
          "The format follows the file's extension (png, jpg, bmp, tga).\n\n"
          "Raises:\n    OSError: If saving the image fails.");
}

}  // namespace tarvensim_python::render_app
