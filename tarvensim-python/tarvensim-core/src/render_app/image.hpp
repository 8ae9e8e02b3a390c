#pragma once

// The Python class `Image`: pixels a script reads and writes as uint8 arrays and saves
// to files. An image either owns its client image (a capture's picture) or holds the
// shared handle of an image in a render app's client image set, whose writes reach the
// window at the next sync.

#include <variant>

#include <pybind11/pybind11.h>

#include "binding_kit/typed_argument.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/asset/handle.hpp"
#include "tarven_render/asset/image/image.hpp"

namespace tarvensim_python::render_app {

struct PyImage {
  /// Owned by the Python object.
  struct Local {
    tarven_render::asset::image::Image image;
  };
  /// In the client image set of the `RenderApp` object `app`.
  struct Shared {
    tarven_render::asset::Handle<tarven_render::asset::image::Image> handle;
    pybind11::object app;
  };
  /// Export buffer `index` of `app`, filled by a capture; GPU memory only.
  struct CameraTarget {
    std::size_t index = 0;
    pybind11::object app;
  };

  std::variant<Local, Shared, CameraTarget> inner;

  template <class F>
  void for_each_object(F&& f) {
    if (auto* shared = std::get_if<Shared>(&inner)) f(shared->app);
    if (auto* target = std::get_if<CameraTarget>(&inner)) f(target->app);
  }
};

/// An `Image` object, as signatures show it.
using ImageObject = binding_kit::TypedArgument<"Image">;
using PixelsArg = binding_kit::TypedArgument<"numpy.typing.NDArray[numpy.uint8]">;

/// `create_image` of `RenderApp`: a new image of `app`'s set from (height, width,
/// channels) uint8 pixels, marked new for the next sync.
ImageObject create_image(const pybind11::object& app, PixelsArg pixels, binding_kit::BoolArg is_srgb,
                         binding_kit::BoolArg keep_in_cpu);

/// `get_texture_image` of `RenderApp`: the image behind dynamic texture `name` of the
/// launched model.
ImageObject get_texture_image(const pybind11::object& app, binding_kit::StrArg name);

/// Makes `image` available to the service of `app` (the `RenderApp` object whose client
/// image set is `images`), for an image widget: a local image moves into the set and the
/// object becomes a handle of it; a handle must be of `app` (else RuntimeError "Image
/// belongs to a different RenderApp") and still in the set (else KeyError "Image has been
/// destroyed"); a camera target is refused (RuntimeError "Camera target can not be used as
/// an image widget"). The handle the widget holds.
tarven_render::asset::Handle<tarven_render::asset::image::Image> upload_if_not_with_assets(
    PyImage& image, const pybind11::object& app,
    tarven_render::asset::AssetSet<tarven_render::asset::image::Image>& images);

/// Adds `Image`.
void add_image(pybind11::module_& module);

}  // namespace tarvensim_python::render_app
