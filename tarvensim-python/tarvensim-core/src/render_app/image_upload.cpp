/*
 * Turns an `Image` object into a handle that a widget can hold, moving a local image into the
 * app's set on first use. Later calls with the same object and app return that same handle.
 */
#include "render_app/image.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {

namespace {

[[noreturn]] void refuse_upload(PyObject* type, const char* message) {
  PyErr_SetString(type, message);
  throw py::error_already_set();
}

}  // namespace

tarven_render::asset::Handle<tarven_render::asset::image::Image> upload_if_not_with_assets(
    PyImage& image, const py::object& app, tarven_render::asset::AssetSet<tarven_render::asset::image::Image>& images) {
  if (auto* local = std::get_if<PyImage::Local>(&image.inner)) {
    // The pixels move into the set; from now on the object refers to them there.
    auto handle = images.add(std::move(local->image));
    // The object and the caller end up with the same handle, so later writes to `pixels` reach the
    // image the widget shows.
    image.inner = PyImage::Shared{handle, app};
    return handle;
  }
  if (std::holds_alternative<PyImage::CameraTarget>(image.inner))
    refuse_upload(PyExc_RuntimeError, "Camera target can not be used as an image widget");
  const auto& shared = std::get<PyImage::Shared>(image.inner);
  // This compares object identity. It comes before the lookup because a handle's id has meaning
  // only in its own app's set.
  if (!shared.app.is(app)) refuse_upload(PyExc_RuntimeError, "Image belongs to a different RenderApp");
  if (!images.contains(shared.handle->id())) refuse_upload(PyExc_KeyError, "Image has been destroyed");
  return shared.handle;
}

}  // namespace tarvensim_python::render_app
