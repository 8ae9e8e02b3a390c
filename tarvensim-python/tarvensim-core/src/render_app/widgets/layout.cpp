/*
 * Turns the lengths of a Python `Layout` into the `ui::Val` values that widgets use. A `PyLayout`
 * keeps its six lengths as the Python objects it was given, with None replaced by "auto", and
 * nothing is parsed until `convert_layout` runs while a widget is created or updated. An invalid
 * string is thus accepted by the constructor and the setters and raises only then. `convert_val`
 * tries the value as a number first, then as text.
 */
#include "render_app/widgets/layout.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "render_app/widgets/widgets_state.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app::widgets {

namespace ui = app_framework::ui;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// Whether `t` is decimal floating-point text: digits with an optional fraction (or a
/// fraction alone), then an optional exponent; or one of the words inf, infinity, nan.
/// The sign is taken off already; nothing else is allowed, white space included.
bool is_decimal_text(std::string_view t) {
  // Only lower-case spellings match, which is enough because `convert_val` lower-cases its text
  // first.
  if (t == "inf" || t == "infinity" || t == "nan") return true;
  // `digits` counts digits on both sides of the point, so "5." and ".5" pass with one each while
  // "." has none and fails.
  std::size_t i = 0, digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    // An exponent needs at least one digit: "1e" and "1e+" are refused.
    if (i == exponent_start) return false;
  }
  // Anything left over fails the text, as the "x" in "5x" does.
  return i == t.size();
}

/// The number `text` writes, rounded to 32 bits: a value too large for a float is
/// infinite, one too small zero, each with its sign.
std::optional<float> parse_number(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  std::string_view body = text;
  // The sign comes off by hand because `std::from_chars` accepts no leading plus. Only one is
  // removed: "--5" leaves "-5", which `is_decimal_text` refuses.
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  if (!is_decimal_text(body)) return std::nullopt;
  const float sign = negative ? -1.0f : 1.0f;
  if (body == "inf" || body == "infinity") return sign * std::numeric_limits<float>::infinity();
  // `copysign` sets the sign bit directly, since the sign of a NaN is not dependable after a
  // multiplication.
  if (body == "nan") return std::copysign(std::numeric_limits<float>::quiet_NaN(), sign);
  float value = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Out of range is either side: the value is at least 1 when it overflowed.
    long double wide = 0;
    (void)std::from_chars(body.data(), body.data() + body.size(), wide);
    return sign * (std::fabs(wide) >= 1.0L ? std::numeric_limits<float>::infinity() : 0.0f);
  }
  if (error != std::errc() || end != body.data() + body.size()) return std::nullopt;
  // Applying the sign last keeps negative zero: "-0" is parsed as 0 and returned as -0.
  return sign * value;
}

std::optional<double> as_real_number(py::handle value) {
  const double number = PyFloat_AsDouble(value.ptr());
  // -1.0 is both a valid length and the error marker, so the pending error decides. A str has no
  // `__float__` and ends up here, which is how `convert_val` moves on to parsing text; the error
  // must be dealt with first because more Python calls follow.
  if (number == -1.0 && PyErr_Occurred()) {
    binding_kit::clear_refusal_unless_passing_through();
    return std::nullopt;
  }
  return number;
}

/// The str lower-cased and stripped of white space at both ends, as UTF-8 (a lone
/// surrogate as its escape, which no length reads as a number).
std::string normalised(py::handle text) {
  return binding_kit::message_text(py::str(text).attr("lower")().attr("strip")());
}

// Storing the word rather than None means reading a length back gives "auto", and `convert_val`
// needs no case for None.
py::object auto_if_none(py::handle value) {
  return value.is_none() ? py::str("auto") : py::reinterpret_borrow<py::object>(value);
}

// Makes one Python property over the member that `field` points to. The setter stores any object
// unchecked, to be judged at the next conversion. Widgets hold converted lengths, so assigning to
// a `Layout` has no effect on an existing widget until it is passed to `update`.
void def_length(binding_kit::class_<PyLayout>& cls, const char* name, py::object PyLayout::*field, const char* doc) {
  pybind11::cpp_function getter = binding_kit::function([field](const PyLayout& layout) { return layout.*field; });
  pybind11::cpp_function setter =
      binding_kit::function([field](PyLayout& layout, py::object value) { layout.*field = std::move(value); });
  // Refusing deletion keeps an object in the field at all times, which the conversion relies on.
  pybind11::cpp_function deleter =
      binding_kit::function([](py::handle) { raise_builtin(PyExc_AttributeError, "can't delete attribute"); });
  py::setattr(cls, name, py::module_::import("builtins").attr("property")(getter, setter, deleter, doc));
}

constexpr const char* kInitDoc =
    "Layout(left=None, right=None, top=None, bottom=None, width=None, height=None)\n"
    "Create a new layout configuration.\n\n"
    "Strings take the forms \"50px\" for pixels, \"50%\" for percentage and \"auto\" for automatic; a number "
    "means pixels (50 = 50px).\n\n"
    "All parameters default to \"auto\" if not specified.";

}  // namespace

ui::Val convert_val(py::handle value) {
  // Numbers come first and mean pixels: 50 gives 50px, and so does any object whose `__float__`
  // returns 50. A bool counts as a number too, so True is 1px.
  if (const std::optional<double> number = as_real_number(value)) return ui::Px{static_cast<float>(*number)};
  if (!PyUnicode_Check(value.ptr())) raise_builtin(PyExc_TypeError, "Val must be string, int, or float");
  // The original text is kept for the error messages, while matching uses the normalised form: "
  // 50PX " is read as "50px" and gives 50 pixels.
  const std::string given = binding_kit::message_text(value);
  const std::string t = normalised(value);
  if (t == "auto") return ui::Auto{};
  if (t.ends_with("px")) {
    // Only the two suffix characters are cut off. In "50 px" the inner space stays, so "50 " is
    // refused as a number and the pixel error is raised.
    if (const auto number = parse_number(std::string_view(t).substr(0, t.size() - 2))) return ui::Px{*number};
    raise_builtin(PyExc_ValueError, fmt::format("Invalid pixel value: {}", given));
  }
  if (t.ends_with("%")) {
    // The number is passed on unscaled: "50%" gives `Percent` 50, not 0.5.
    if (const auto number = parse_number(std::string_view(t).substr(0, t.size() - 1))) return ui::Percent{*number};
    raise_builtin(PyExc_ValueError, fmt::format("Invalid percentage value: {}", given));
  }
  // Text without a unit means pixels, like a plain number: "50" and 50 give the same length.
  if (const auto number = parse_number(t)) return ui::Px{*number};
  raise_builtin(PyExc_ValueError,
                fmt::format("Invalid Val value: {}. Expected format: '50','50px', '50%', or 'auto'", given));
}

// The first length that fails to convert raises, so a caller gets all six or none.
tarven_render::widget::WidgetLayout convert_layout(const PyLayout& layout) {
  tarven_render::widget::WidgetLayout lengths;
  lengths.left = convert_val(layout.left);
  lengths.right = convert_val(layout.right);
  lengths.top = convert_val(layout.top);
  lengths.bottom = convert_val(layout.bottom);
  lengths.width = convert_val(layout.width);
  lengths.height = convert_val(layout.height);
  return lengths;
}

tarven_render::widget::WidgetLayout convert_optional_layout(py::handle layout) {
  // None yields the defaults of `WidgetLayout` itself and does not pass through `convert_val`.
  if (layout.is_none()) return {};
  return convert_layout(layout.cast<const PyLayout&>());
}

// Widget calls run this before casting to `PyLayout`, so a wrong type raises an error naming
// `layout` before the app is borrowed. The lengths inside are not looked at.
void check_layout_argument(py::handle layout) {
  if (!layout.is_none()) (void)binding_kit::extract_instance<PyLayout>(layout, "layout");
}

void add_layout(py::module_& module) {
  binding_kit::class_<PyLayout> cls(module, "Layout", "Layout configuration for camera viewport widgets.",
                                    binding_kit::gc_support<PyLayout>());
  // None is "auto".
  using Length = binding_kit::TypedArgument<"Optional[str | int | float]">;
  cls.def(py::init([](Length left, Length right, Length top, Length bottom, Length width, Length height) {
            // The values fill `PyLayout` by position, so their order here must follow its fields;
            // a swap would compile, as all six are Python objects.
            return PyLayout{auto_if_none(left),   auto_if_none(right), auto_if_none(top),
                            auto_if_none(bottom), auto_if_none(width), auto_if_none(height)};
          }),
          py::arg("left") = py::none(), py::arg("right") = py::none(), py::arg("top") = py::none(),
          py::arg("bottom") = py::none(), py::arg("width") = py::none(), py::arg("height") = py::none(), kInitDoc);
  // Each name must go with its own member pointer, because the compiler accepts any of the six
  // with any name.
  def_length(cls, "left", &PyLayout::left, "Union[str, int, float]: The distance from the left edge.");
  def_length(cls, "right", &PyLayout::right, "Union[str, int, float]: The distance from the right edge.");
  def_length(cls, "top", &PyLayout::top, "Union[str, int, float]: The distance from the top edge.");
  def_length(cls, "bottom", &PyLayout::bottom, "Union[str, int, float]: The distance from the bottom edge.");
  def_length(cls, "width", &PyLayout::width, "Union[str, int, float]: The width.");
  def_length(cls, "height", &PyLayout::height, "Union[str, int, float]: The height.");
}

}  // namespace tarvensim_python::render_app::widgets
