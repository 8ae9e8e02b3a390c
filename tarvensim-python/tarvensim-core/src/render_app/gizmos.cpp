/*
 * Exposes immediate-mode shape drawing and gizmo settings to Python, recording each call into the
 * GizmosCommands state of the app's open client. A call first converts its Python arguments to
 * plain C++ values, then borrows the app, and only then records through a small lambda. Shapes go
 * through record_draw and settings through record_setting, which differ in how they treat a closed
 * app. No gizmo state is kept here: the Python object leads to its app, and the client owns what
 * is recorded.
 */
#include "render_app/gizmos.hpp"

#include <utility>

#include "binding_kit/borrow_flag.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_support.hpp"
#include "render_app/basic.hpp"
#include "render_app/gizmo_arguments.hpp"
#include "render_app/optional_property.hpp"
#include "render_app/render_app.hpp"
#include "render_app/unit_rotation.hpp"
#include "render_app/value_arguments.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

using tarven_render::gizmos::GizmosCommands;
// Vectors and quaternions: any sequence of numbers (vector3_of, quaternion_of).
using Numbers = binding_kit::ArrayLikeArg;
using ColorArg = binding_kit::TypedArgument<"Color">;

/// Records through the open client's gizmo state: `record(commands)` runs with the app
/// borrowed exclusively; a closed app raises RenderClosedError first.
template <class Record>
void record_draw(const PyRenderGizmos& gizmos, Record&& record) {
  PyRenderApp& app = gizmos.app.cast<PyRenderApp&>();
  // The borrow lasts until the recording lambda has finished. If the lambda throws, for example
  // over a colour out of range, the destructor still gives the borrow back.
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  // client() is what raises for a closed app, so the lambda does not run in that case and the
  // checks inside it are not reached.
  std::forward<Record>(record)(app.client().states().require_mut<GizmosCommands>());
}

/// The same for a setting, which a closed app drops without a word.
template <class Record>
void record_setting(const PyRenderGizmos& gizmos, Record&& record) {
  PyRenderApp& app = gizmos.app.cast<PyRenderApp&>();
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  // The value has already been converted by the caller, so an argument of the wrong kind raises
  // even when the app is closed; only the lambda is skipped.
  if (auto* client = app.client_if_open()) std::forward<Record>(record)(client->states().require_mut<GizmosCommands>());
}

// Each call converts its scalars, counts and colour first (errors naming them), then
// its sequences in the order given below, before it looks at the app; with the app
// open it normalises the rotation before it checks the colour.

void draw_ray(const PyRenderGizmos& self, Numbers start, Numbers vector, py::handle color) {
  // `vector` is relative to the start: a ray from (0, 0, 1) along (0, 0, 2) ends at (0, 0, 3).
  // draw_line and draw_arrow take an absolute end point instead.
  const PyColor c = color_of(color, "color");
  // Declarators are initialised from left to right, so a bad start is reported before a bad
  // vector. Reading a sequence can run Python code, such as an item's __float__, which is why it
  // happens before the app is borrowed: that code may use the same app.
  const Eigen::Vector3f from = vector3_of(start), along = vector3_of(vector);
  // The lambda runs before this function returns, so capturing the locals by reference is enough.
  // With the app closed, a colour out of range gives RenderClosedError and not ValueError.
  record_draw(self, [&](GizmosCommands& g) { g.draw_ray(from, along, checked_color(c)); });
}

void draw_line(const PyRenderGizmos& self, Numbers start, Numbers end, py::handle color) {
  const PyColor c = color_of(color, "color");
  const Eigen::Vector3f from = vector3_of(start), to = vector3_of(end);
  record_draw(self, [&](GizmosCommands& g) { g.draw_line(from, to, checked_color(c)); });
}

// Handled like draw_line, but the order of the points matters: the head is drawn at `end`, so
// swapping the two turns the arrow round.
void draw_arrow(const PyRenderGizmos& self, Numbers start, Numbers end, py::handle color) {
  const PyColor c = color_of(color, "color");
  const Eigen::Vector3f from = vector3_of(start), to = vector3_of(end);
  record_draw(self, [&](GizmosCommands& g) { g.draw_arrow(from, to, checked_color(c)); });
}

void draw_axes(const PyRenderGizmos& self, Numbers pos, Numbers rot, py::handle length) {
  // The length is the last parameter but is converted first, so a bad length is reported ahead of
  // a bad position or rotation.
  const float size = real_value(length, "length");
  // None is tested before the conversion, since vector3_of would reject it as not being a
  // sequence.
  const Eigen::Vector3f at = pos.is_none() ? Eigen::Vector3f::Zero() : vector3_of(pos);
  // The components run x, y, z, w, so the 1 in last place makes this the identity rotation.
  const std::array<float, 4> q = rot.is_none() ? std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f} : quaternion_of(rot);
  // There is no colour to check here, so the rotation can be normalised directly in the argument
  // list.
  record_draw(self, [&](GizmosCommands& g) { g.draw_axes(at, unit_rotation(q), size); });
}

void draw_grid(const PyRenderGizmos& self, Numbers pos, Numbers rot, py::handle x_count, py::handle y_count,
               py::handle z_count, Numbers spacing, py::handle color) {
  // The three counts are read in the order x, y, z, and each error names its own argument. A count
  // of zero passes the conversion and is handed on as it is.
  const std::uint32_t x = count_of(x_count, "x_count"), y = count_of(y_count, "y_count"),
                      z = count_of(z_count, "z_count");
  const PyColor c = color_of(color, "color");
  // Without a spacing the cells measure 1 along each axis. The spacing is read before pos and rot
  // although it comes after them in the signature, which decides the error raised when several are
  // wrong.
  const Eigen::Vector3f cell = spacing.is_none() ? Eigen::Vector3f::Ones() : vector3_of(spacing);
  const Eigen::Vector3f at = vector3_of(pos);
  const std::array<float, 4> q = quaternion_of(rot);
  record_draw(self, [&](GizmosCommands& g) {
    // Normalised in a statement of its own because C++ leaves the evaluation order of function
    // arguments open. Written inside the call below, either the rotation or the colour could fail
    // first.
    const Eigen::Quaternionf unit = unit_rotation(q);
    g.draw_grid(x, y, z, cell, at, unit, checked_color(c));
  });
}

void draw_rect(const PyRenderGizmos& self, py::handle width, py::handle height, Numbers pos, Numbers rot,
               py::handle color) {
  // Both are full lengths, unlike the half_height of the capsule and the cylinder. Width is
  // converted before height, so it is the one reported when both are wrong.
  const float w = real_value(width, "width"), h = real_value(height, "height");
  const PyColor c = color_of(color, "color");
  const Eigen::Vector3f at = vector3_of(pos);
  const std::array<float, 4> q = quaternion_of(rot);
  record_draw(self, [&](GizmosCommands& g) {
    const Eigen::Quaternionf unit = unit_rotation(q);
    g.draw_rect(w, h, at, unit, checked_color(c));
  });
}

void draw_cuboid(const PyRenderGizmos& self, Numbers size, Numbers pos, Numbers rot, py::handle color) {
  const PyColor c = color_of(color, "color");
  // The size holds full extents: (2, 2, 2) centred on the origin reaches from -1 to 1 along each
  // axis. No sign check is made here, so negative extents are passed on unchanged.
  const Eigen::Vector3f extent = vector3_of(size), at = vector3_of(pos);
  const std::array<float, 4> q = quaternion_of(rot);
  record_draw(self, [&](GizmosCommands& g) {
    // Kept ahead of the colour check, as in draw_grid, so a bad rotation is reported first.
    const Eigen::Quaternionf unit = unit_rotation(q);
    g.draw_cuboid(extent, at, unit, checked_color(c));
  });
}

// A sphere looks the same however it is turned, so this takes no rotation and the colour is the
// only check left for the lambda.
void draw_sphere(const PyRenderGizmos& self, py::handle radius, Numbers pos, py::handle color) {
  const float r = real_value(radius, "radius");
  const PyColor c = color_of(color, "color");
  const Eigen::Vector3f at = vector3_of(pos);
  record_draw(self, [&](GizmosCommands& g) { g.draw_sphere(r, at, checked_color(c)); });
}

void draw_capsule(const PyRenderGizmos& self, py::handle half_height, py::handle radius, Numbers pos,
                  Numbers rot, py::handle color) {
  // half_height covers only the straight part, and the caps add a radius at each end: with 0.5 and
  // 0.2 the capsule is 2 * (0.5 + 0.2) = 1.4 long.
  const float h = real_value(half_height, "half_height"), r = real_value(radius, "radius");
  const PyColor c = color_of(color, "color");
  const Eigen::Vector3f at = vector3_of(pos);
  const std::array<float, 4> q = quaternion_of(rot);
  record_draw(self, [&](GizmosCommands& g) {
    const Eigen::Quaternionf unit = unit_rotation(q);
    g.draw_capsule(h, r, at, unit, checked_color(c));
  });
}

void draw_cylinder(const PyRenderGizmos& self, py::handle half_height, py::handle radius, Numbers pos,
                   Numbers rot, py::handle color) {
  // Here half_height is half of the whole length, so 0.5 gives a cylinder 1.0 long whatever its
  // radius. The same numbers passed to draw_capsule give a longer shape.
  const float h = real_value(half_height, "half_height"), r = real_value(radius, "radius");
  const PyColor c = color_of(color, "color");
  const Eigen::Vector3f at = vector3_of(pos);
  const std::array<float, 4> q = quaternion_of(rot);
  record_draw(self, [&](GizmosCommands& g) {
    const Eigen::Quaternionf unit = unit_rotation(q);
    g.draw_cylinder(h, r, at, unit, checked_color(c));
  });
}

/// A write-only switch recorded by `GizmosCommands::*set`.
void def_switch(py::handle cls, const char* name, void (GizmosCommands::*set)(bool), const char* doc) {
  // The None in the getter's place is what makes the property write-only.
  def_property(cls, name, py::none(),
               binding_kit::function([set](const PyRenderGizmos& self, binding_kit::BoolArg value) {
                 const bool flag = strict_bool(value, "flag");
                 // The pointer to member picks the setting, so one body serves each switch passed
                 // to def_switch.
                 record_setting(self, [&](GizmosCommands& g) { (g.*set)(flag); });
               }),
               doc);
}

/// A write-only size recorded by `GizmosCommands::*set`.
void def_size(py::handle cls, const char* name, const char* argument, void (GizmosCommands::*set)(float),
              const char* doc) {
  // `argument` is captured as a bare pointer and read on later assignments, so it must point to
  // text that lives as long as the class. The string literals passed by def_properties do.
  def_property(cls, name, py::none(),
               binding_kit::function([set, argument](const PyRenderGizmos& self, binding_kit::FloatArg value) {
                 // Errors use the argument's name, not the property's: a bad line_width is
                 // reported as "width".
                 const float size = real_value(value, argument);
                 record_setting(self, [&](GizmosCommands& g) { (g.*set)(size); });
               }),
               doc);
}

// Attaches the settings to the class. The on/off and size settings share the helpers above, while
// the two colours are written out because their setters take different numbers of components.
void def_properties(py::handle cls) {
  def_switch(cls, "draw_site", &GizmosCommands::set_draw_site, "Enable or disable site gizmos.");
  def_switch(cls, "draw_joint", &GizmosCommands::set_draw_joint, "Enable or disable joint gizmos.");
  def_switch(cls, "draw_collider", &GizmosCommands::set_draw_collider, "Enable or disable collider gizmos.");
  def_switch(cls, "draw_convex_collider", &GizmosCommands::set_draw_convex_collider,
             "Enable or disable drawing mesh collider gizmos from runtime convex hulls.");
  def_size(cls, "joint_size", "size", &GizmosCommands::set_joint_size, "Set the size of joint gizmos.");
  def_size(cls, "line_width", "width", &GizmosCommands::set_line_width, "Set the line width of all gizmos.");
  def_property(cls, "joint_color", py::none(), binding_kit::function([](const PyRenderGizmos& self, ColorArg value) {
                 const PyColor c = color_of(value, "color");
                 // The range check sits inside the lambda, so a closed app drops a colour out of
                 // range silently, while an open one raises ValueError. A value that is not a
                 // Color raises in both cases.
                 record_setting(self, [&](GizmosCommands& g) {
                   const auto rgba = checked_color(c);
                   g.set_joint_color({rgba.r, rgba.g, rgba.b, rgba.a});
                 });
               }),
               "Set the color of joint gizmos.");
  def_property(cls, "collider_color", py::none(), binding_kit::function([](const PyRenderGizmos& self, ColorArg value) {
                 const PyColor c = color_of(value, "color");
                 record_setting(self, [&](GizmosCommands& g) {
                   const auto rgba = checked_color(c);
                   // The setter takes three components. Alpha must still pass the range check, but
                   // then has no effect: alphas of 0.3 and 1.0 record the same colour.
                   g.set_collider_color({rgba.r, rgba.g, rgba.b});
                 });
               }),
               "Set the color of collider gizmos.");
}

}  // namespace

// Registers the class with its drawing methods and then its settings. The defaults given here are
// part of the behaviour: the draw functions receive them as ordinary Python values and convert
// them as they do a caller's own.
void add_gizmos(py::module_& module) {
  binding_kit::class_<PyRenderGizmos> cls(module, "RenderGizmos",
                                          "Gizmos module for rendering simple shapes in immediate mode.",
                                          binding_kit::gc_members<&PyRenderGizmos::app>());
  elements::refuse_construction(cls, "RenderGizmos");
  // A default-constructed colour serves as the default for each shape that takes one. pybind11
  // turns default values into Python objects while def runs, so PyColor must be registered before
  // this function is called.
  const PyColor white;
  cls.def("draw_ray", &draw_ray, py::arg("start"), py::arg("vector"), py::arg("color") = white,
          "draw_ray($self, start, vector, color=...)\nDraw a ray.\n\n"
          "Args:\n    start (list[float] | NDArray): The start of the ray (x, y, z).\n"
          "    vector (list[float] | NDArray): The ray's direction and length (x, y, z).\n"
          "    color (Color): The color of the ray.");
  cls.def("draw_line", &draw_line, py::arg("start"), py::arg("end"), py::arg("color") = white,
          "draw_line($self, start, end, color=...)\nDraw a line.\n\n"
          "Args:\n    start (list[float] | NDArray): The start point (x, y, z).\n"
          "    end (list[float] | NDArray): The end point (x, y, z).\n    color (Color): The color of the line.");
  cls.def("draw_arrow", &draw_arrow, py::arg("start"), py::arg("end"), py::arg("color") = white,
          "draw_arrow($self, start, end, color=...)\nDraw a arrow.\n\n"
          "Args:\n    start (list[float] | NDArray): The tail of the arrow (x, y, z).\n"
          "    end (list[float] | NDArray): The head of the arrow (x, y, z).\n"
          "    color (Color): The color of the arrow.");
  // None stands for "not given" for pos and rot, and draw_axes replaces it with the origin and the
  // identity.
  cls.def("draw_axes", &draw_axes, py::arg("pos") = py::none(), py::arg("rot") = py::none(), py::arg("length") = 1.0,
          "draw_axes($self, pos=None, rot=None, length=1.0)\n"
          "Draw the XYZ axes at the given position and rotation.\n\n"
          "Args:\n    pos (list[float] | NDArray | None): The position (x, y, z). The origin without.\n"
          "    rot (list[float] | NDArray | None): The rotation as a quaternion (x, y, z, w). The identity without.\n"
          "    length (float): The length of each axis.");
  // pos and rot have no default and must be sequences here, unlike in draw_axes; only the spacing
  // may be None.
  cls.def("draw_grid", &draw_grid, py::arg("pos"), py::arg("rot"), py::arg("x_count") = 2, py::arg("y_count") = 2,
          py::arg("z_count") = 2, py::arg("spacing") = py::none(), py::arg("color") = white,
          "draw_grid($self, pos, rot, x_count=2, y_count=2, z_count=2, spacing=None, color=...)\n"
          "Draw a grid.\n\n"
          "Args:\n    pos (list[float] | NDArray): The centre of the grid (x, y, z).\n"
          "    rot (list[float] | NDArray): The rotation as a quaternion (x, y, z, w).\n"
          "    x_count (int): The number of grid cells along the x-axis.\n"
          "    y_count (int): The number of grid cells along the y-axis.\n"
          "    z_count (int): The number of grid cells along the z-axis.\n"
          "    spacing (list[float] | NDArray | None): The spacing(x,y,z) between the grid cells.\n"
          "    color (Color): The color of the grid.");
  cls.def("draw_rect", &draw_rect, py::arg("width"), py::arg("height"), py::arg("pos"), py::arg("rot"),
          py::arg("color") = white,
          "draw_rect($self, width, height, pos, rot, color=...)\nDraw a rectangle.\n\n"
          "Args:\n    width (float): The full width.\n    height (float): The full height.\n"
          "    pos (list[float] | NDArray): The centre (x, y, z).\n"
          "    rot (list[float] | NDArray): The rotation as a quaternion (x, y, z, w).\n"
          "    color (Color): The color of the rectangle.");
  cls.def("draw_cuboid", &draw_cuboid, py::arg("size"), py::arg("pos"), py::arg("rot"), py::arg("color") = white,
          "draw_cuboid($self, size, pos, rot, color=...)\nDraw a cuboid.\n\n"
          "Args:\n    size (list[float] | NDArray): The full extents (x, y, z).\n"
          "    pos (list[float] | NDArray): The centre (x, y, z).\n"
          "    rot (list[float] | NDArray): The rotation as a quaternion (x, y, z, w).\n"
          "    color (Color): The color of the cuboid.");
  cls.def("draw_sphere", &draw_sphere, py::arg("radius"), py::arg("pos"), py::arg("color") = white,
          "draw_sphere($self, radius, pos, color=...)\n"
          "Draw a sphere at the given position with the specified radius and color.\n\n"
          "Args:\n    radius (float): The radius.\n    pos (list[float] | NDArray): The centre (x, y, z).\n"
          "    color (Color): The color of the sphere.");
  // The arguments are positional in the order half_height, radius, the same as in draw_cylinder.
  // Both are floats, so swapping them raises no error and only changes the shape.
  cls.def("draw_capsule", &draw_capsule, py::arg("half_height"), py::arg("radius"), py::arg("pos"), py::arg("rot"),
          py::arg("color") = white,
          "draw_capsule($self, half_height, radius, pos, rot, color=...)\nDraw a capsule.\n\n"
          "Args:\n    half_height (float): Half the length of the straight part, along the local z-axis.\n"
          "    radius (float): The radius.\n    pos (list[float] | NDArray): The centre (x, y, z).\n"
          "    rot (list[float] | NDArray): The rotation as a quaternion (x, y, z, w).\n"
          "    color (Color): The color of the capsule.");
  cls.def("draw_cylinder", &draw_cylinder, py::arg("half_height"), py::arg("radius"), py::arg("pos"), py::arg("rot"),
          py::arg("color") = white,
          "draw_cylinder($self, half_height, radius, pos, rot, color=...)\nDraw a cylinder.\n\n"
          "Args:\n    half_height (float): Half the height, along the local z-axis.\n"
          "    radius (float): The radius.\n    pos (list[float] | NDArray): The centre (x, y, z).\n"
          "    rot (list[float] | NDArray): The rotation as a quaternion (x, y, z, w).\n"
          "    color (Color): The color of the cylinder.");
  def_properties(cls);
}

}  // namespace tarvensim_python::render_app
