#include "planner/trajectory.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/memory_budget.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "planner/argument_support.hpp"
#include "planner/record_repr.hpp"

namespace py = pybind11;

namespace tarvensim_python::planner {

namespace {

constexpr std::uint64_t kDefaultMaxPoints = 4096;

/// The sampling arguments after their checks: "sample_dt must be finite and
/// positive" comes before "max_points must be positive".
std::pair<float, std::uint64_t> sampling_arguments(py::handle sample_dt, py::handle max_points) {
  const float dt = extract_f32(sample_dt, "sample_dt");
  const std::uint64_t cap = binding_kit::extract_usize(max_points, "max_points");
  if (!finite_positive(dt)) raise(PyExc_ValueError, "sample_dt must be finite and positive");
  if (cap == 0) raise(PyExc_ValueError, "max_points must be positive");
  return {dt, cap};
}

/// Refuses a sampling whose result would not fit in memory, before any sample is
/// taken: MemoryError "{m} samples of {d} joints need {GiB} GiB". `bytes_per_value`
/// and `bytes_per_sample` are what one joint value and one sample hold on the way to
/// the result (the native rows and what Python gets).
void require_sampling_memory(const PyJointTrajectory& self, float dt, std::uint64_t cap, double bytes_per_value,
                             double bytes_per_sample) {
  const std::uint64_t m = self.trajectory.sample_count(dt, cap);
  const std::uint64_t d = self.trajectory.dim();
  const double bytes = static_cast<double>(m) * (bytes_per_sample + bytes_per_value * static_cast<double>(d));
  binding_kit::require_memory(bytes, fmt::format("{} samples of {} joints", m, d), "need");
}

std::vector<float> flatten(const std::vector<std::vector<float>>& rows) {
  std::vector<float> flat;
  for (const auto& row : rows) flat.insert(flat.end(), row.begin(), row.end());
  return flat;
}

std::vector<float> evaluated(const PyJointTrajectory& self, py::handle t, bool velocity) {
  const float time = extract_f32(t, "t");
  if (std::isnan(time)) raise(PyExc_ValueError, "t must be a time, got nan");
  std::vector<float> out(self.trajectory.dim());
  if (velocity) {
    self.trajectory.velocity_at(time, out);
  } else {
    self.trajectory.position_at(time, out);
  }
  return out;
}

PyJointTrajectorySamples samples_of(const PyJointTrajectory& self, binding_kit::FloatArg sample_dt,
                                    binding_kit::IntArg max_points) {
  const auto [dt, cap] = sampling_arguments(sample_dt, max_points);
  // Per sample and list (positions, velocities): a native row (a vector and its
  // floats), its part of the flat copy and of the array.
  require_sampling_memory(self, dt, cap, 2 * (4 + 4 + 4), 2 * 40);
  auto [positions, velocities] = self.trajectory.sample_positions_and_velocities(dt, cap);
  const std::uint64_t m = positions.size();
  const std::uint64_t d = self.trajectory.dim();
  return {trajectory_sample_array(flatten(positions), m, d), trajectory_sample_array(flatten(velocities), m, d), m, d};
}

}  // namespace

py::array_t<float> joint_path_array(const motion_planner::path::JointPath& path) {
  const std::uint64_t dim = path.dim;
  const std::uint64_t rows = dim == 0 ? 0 : path.waypoints.size() / dim;
  return trajectory_sample_array(path.waypoints, rows, dim);
}

py::array_t<float> trajectory_sample_array(std::vector<float> values, std::uint64_t rows, std::uint64_t cols) {
  py::array_t<float> flat(static_cast<py::ssize_t>(values.size()));
  std::ranges::copy(values, flat.mutable_data());
  return flat.attr("reshape")(py::make_tuple(rows, cols));
}

void add_trajectories(py::module_& module) {
  binding_kit::class_<PyJointTrajectory> trajectory(
      module, "JointTrajectory", "Time-parameterized joint trajectory returned by successful planning.");
  refuse_construction(trajectory, "JointTrajectory");
  trajectory.def_property_readonly(
      "dim", [](const PyJointTrajectory& self) { return self.trajectory.dim(); },
      "Number of joints in the trajectory.");
  trajectory.def_property_readonly(
      "num_points", [](const PyJointTrajectory& self) { return self.trajectory.points().size(); },
      "Number of stored trajectory points.");
  trajectory.def_property_readonly(
      "duration_sec", [](const PyJointTrajectory& self) { return self.trajectory.duration(); },
      "Total trajectory duration, in seconds.");
  trajectory.def_property_readonly(
      "point_positions", [](const PyJointTrajectory& self) { return self.trajectory.point_positions(); },
      "Stored trajectory point positions.");
  trajectory.def(
      "position_at", [](const PyJointTrajectory& self, binding_kit::FloatArg t) { return evaluated(self, t, false); },
      py::arg("t"), "position_at($self, t)\nEvaluate joint positions at time ``t``.");
  trajectory.def(
      "velocity_at", [](const PyJointTrajectory& self, binding_kit::FloatArg t) { return evaluated(self, t, true); },
      py::arg("t"), "velocity_at($self, t)\nEvaluate joint velocities at time ``t``.");
  trajectory.def(
      "sample_positions",
      [](const PyJointTrajectory& self, binding_kit::FloatArg sample_dt, binding_kit::IntArg max_points) {
        const auto [dt, cap] = sampling_arguments(sample_dt, max_points);
        // Per sample: a native row (a vector, 40 bytes with its allocation, and 4 a
        // value), then a Python list (64 bytes with its slot in the outer list, 8 a
        // value) of float objects (24 each).
        require_sampling_memory(self, dt, cap, 4 + 8 + 24, 40 + 64);
        return self.trajectory.sample_positions(dt, cap);
      },
      py::arg("sample_dt"), py::arg("max_points") = kDefaultMaxPoints,
      "sample_positions($self, sample_dt, max_points=4096)\n"
      "Sample joint positions at approximately ``sample_dt`` intervals.\n\n"
      "The first and last positions are always included. If the requested interval would exceed\n"
      "``max_points``, the returned samples are uniformly downsampled to stay within the cap.");
  trajectory.def("sample_positions_and_velocities", &samples_of, py::arg("sample_dt"),
                 py::arg("max_points") = kDefaultMaxPoints,
                 "sample_positions_and_velocities($self, sample_dt, max_points=4096)\n"
                 "Sample joint positions and velocities at approximately ``sample_dt`` intervals.\n\n"
                 "The first and last positions are always included. Velocities are piecewise constant between\n"
                 "stored trajectory points.\n\n"
                 "Returns:\n    JointTrajectorySamples: the sampled positions and velocities.");

  def_record_repr(trajectory, {"dim", "num_points", "duration_sec"});

  binding_kit::class_<PyJointTrajectorySamples> samples(module, "JointTrajectorySamples",
                                                        "Joint trajectory samples returned by batch sampling APIs.");
  refuse_construction(samples, "JointTrajectorySamples");
  samples.def_property_readonly(
      "positions", [](const PyJointTrajectorySamples& self) { return self.positions; },
      "numpy.ndarray[float32]: Sampled joint positions, shape (len, dim).");
  samples.def_property_readonly(
      "velocities", [](const PyJointTrajectorySamples& self) { return self.velocities; },
      "numpy.ndarray[float32]: Sampled joint velocities, shape (len, dim).");
  samples.def_property_readonly(
      "len", [](const PyJointTrajectorySamples& self) { return self.len; }, "Number of trajectory samples.");
  samples.def_property_readonly(
      "dim", [](const PyJointTrajectorySamples& self) { return self.dim; }, "Number of joints per sample.");
  def_record_repr(samples, {"len", "dim"});
}

}  // namespace tarvensim_python::planner
