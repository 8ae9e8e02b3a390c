#include "render_app/launch.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/interpreter_lock.hpp"
#include "binding_kit/memory_budget.hpp"
#include "binding_kit/real_number.hpp"
#include "model/scene_model.hpp"
#include "render_app/basic.hpp"
#include "render_app/errors.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

using Offsets = std::vector<std::array<float, 3>>;

std::array<float, 3> offset_of(py::handle item) {
  if (PyUnicode_Check(item.ptr()) || !PySequence_Check(item.ptr())) {
    binding_kit::throw_expected(item, "a sequence of float");
  }
  std::vector<py::object> values;
  for (py::handle value : py::iter(item)) values.push_back(py::reinterpret_borrow<py::object>(value));
  if (values.size() != 3) {
    binding_kit::throw_type_error("expected a sequence of 3 numbers, got " + std::to_string(values.size()));
  }
  std::array<float, 3> offset{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<double> number = binding_kit::optional_real_number(values[i]);
    if (!number) binding_kit::throw_type_error("an offset must hold 3 numbers");
    offset[i] = static_cast<float>(*number);
  }
  return offset;
}

std::optional<Offsets> offsets_of(py::handle value) {
  if (value.is_none()) return std::nullopt;
  return binding_kit::with_argument_name("render_offset", [&] {
    if (PyUnicode_Check(value.ptr()) || !PySequence_Check(value.ptr())) {
      binding_kit::throw_expected(value, "a sequence of (x, y, z) offsets");
    }
    Offsets offsets;
    for (py::handle item : py::iter(value)) offsets.push_back(offset_of(item));
    return offsets;
  });
}

/// An offset moves a whole instance: a non-finite one would place it nowhere. (Their
/// count is the service's to check.)
void check_offsets_finite(const Offsets& offsets) {
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      if (!std::isfinite(offsets[i][k])) {
        throw py::value_error(fmt::format("render_offset[{}][{}] must be finite, got {}", i, k,
                                          tarven_utils::text::debug(offsets[i][k])));
      }
    }
  }
}

/// The service's memory for one instance: a part of its own (its scene, transforms and
/// draw records) and a part per render object (a link or a geometry). Measured from
/// 1000 to 8000 instances, about 42 KiB and 2.9 KiB (51 KiB an instance of a box with two
/// cameras, 120 KiB one of the example humanoid); the lower bounds here refuse only
/// batches that surely cannot fit.
constexpr double kBytesPerInstance = 32.0 * 1024.0;
constexpr double kBytesPerInstanceObject = 2.0 * 1024.0;

/// Refuses a batch whose instances the service cannot hold, before it is asked: it would
/// work for minutes and then fail an allocation ("a batch of 1000000 worlds needs 36.2 GiB").
void require_batch_memory(const model::PySceneModel& model, std::size_t repeat) {
  const auto& apparent = model.model().store().get<tarvensim_hl::model::apparent::ApparentModel>();
  const double objects = static_cast<double>(apparent.links.size() + apparent.geoms.size());
  binding_kit::require_memory(static_cast<double>(repeat) * (kBytesPerInstance + objects * kBytesPerInstanceObject),
                              fmt::format("a batch of {} worlds", repeat), "needs");
}

tarven_render::load_model::RenderSettings settings_of(py::handle value) {
  if (value.ptr() == Py_Ellipsis) return PyRenderSettings::launch_default().settings;
  return binding_kit::extract_instance<PyRenderSettings>(value, "render_settings").settings;
}

}  // namespace

void launch(PyRenderApp& app, py::handle model, py::handle batch, py::handle render_offset, py::handle render_settings) {
  auto& scene_model = binding_kit::extract_instance<model::PySceneModel>(model, "model");
  const std::size_t repeat = binding_kit::extract_usize(batch, "batch");
  // Refused here, before the service is asked: it would answer only "repeat must be greater than 0".
  if (repeat == 0) throw py::value_error("batch must be >= 1, got 0");
  require_batch_memory(scene_model, repeat);
  std::optional<Offsets> offsets = offsets_of(render_offset);
  if (offsets) check_offsets_finite(*offsets);
  const tarven_render::load_model::RenderSettings settings = settings_of(render_settings);

  tarven_render::client::RenderApp& client = app.client();
  app.ready->model = py::reinterpret_borrow<py::object>(model);
  tarven_render::load_model::RenderLaunchSettings request{
      .scene_options = std::move(offsets),
      .model = scene_model.model().clone(),
      .repeat = repeat,
      .render_settings = settings,
  };
  // The waits for the service run without the interpreter lock: the client touches no
  // Python object.
  std::expected<void, tarven_render::client::RenderError> launched;
  {
    const binding_kit::ReleasedLock released;
    launched = client.launch(std::move(request));
    if (launched) launched = client.load_export_buffers();
  }
  if (!launched) raise_client_error(launched.error());
  app.ready->batch = repeat;
}

}  // namespace tarvensim_python::render_app
