#pragma once

// The Python class `Layout`: six CSS-like lengths kept exactly as given, converted (and
// refused if unusable) each time a layout is handed to a widget.

#include <pybind11/pybind11.h>

#include "app_framework/ui/node.hpp"
#include "tarven_render/widget/widget_layout.hpp"

namespace tarvensim_python::render_app::widgets {

struct PyLayout {
  pybind11::object left, right, top, bottom, width, height;

  template <class F>
  void for_each_object(F&& f) {
    for (pybind11::object* field : {&left, &right, &top, &bottom, &width, &height}) f(*field);
  }
};

/// One length: a real number (anything with a float conversion) is pixels; a str,
/// lower-cased and trimmed, is "auto", "<number>px", "<number>%" or "<number>" (pixels).
/// TypeError "Val must be string, int, or float" for other objects; ValueError naming
/// the string as given for a string that is none of these.
app_framework::ui::Val convert_val(pybind11::handle value);

/// The six lengths in the order left, right, top, bottom, width, height; the first
/// failure ends the conversion.
tarven_render::widget::WidgetLayout convert_layout(const PyLayout& layout);

/// `layout`, a `Layout` or None, converted; six automatic lengths for None.
tarven_render::widget::WidgetLayout convert_optional_layout(pybind11::handle layout);

/// Checks that `layout` is a `Layout` or None, else TypeError naming the argument.
void check_layout_argument(pybind11::handle layout);

/// Adds `Layout`.
void add_layout(pybind11::module_& module);

}  // namespace tarvensim_python::render_app::widgets
