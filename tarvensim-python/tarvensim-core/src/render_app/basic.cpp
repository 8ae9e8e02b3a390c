#include "render_app/basic.hpp"

#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_support.hpp"
#include "elements/rw_property.hpp"
#include "render_app/value_arguments.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

using tarven_render::load_model::RenderSettings;

struct Flag {
  const char* name;
  bool RenderSettings::*field;
  const char* doc;
};

// In field order.
const Flag kFlags[] = {
    {"simplify_render_mesh", &RenderSettings::simplify_render_mesh,
     "Wether to simplify render mesh when loading the model."},
    {"enable_shadow", &RenderSettings::enable_shadow, "Whether to render shadows for lights."},
    {"enable_ssao", &RenderSettings::enable_ssao, "Whether to enable SSAO(Screen Space Ambient Occlusion) effect."},
    {"enable_ssgi", &RenderSettings::enable_ssgi,
     "Whether to enable SSGI(Screen Space Global Illumination) effect."},
    {"enable_oit", &RenderSettings::enable_oit, "Whether to enable OIT(Order Independent Transparency) effect."},
    {"share_lights_between_envs", &RenderSettings::share_lights_between_envs,
     "Whether to share the lights between all simulation worlds of a batch. When false every world gets its own "
     "lights, which costs more rendering resources and, with many worlds or complex scenes, can exhaust memory."},
};

struct Component {
  const char* name;
  float PyColor::*field;
  const char* doc;
};

const Component kComponents[] = {
    {"r", &PyColor::r, "float: The red component of the color."},
    {"g", &PyColor::g, "float: The green component of the color."},
    {"b", &PyColor::b, "float: The blue component of the color."},
    {"a", &PyColor::a, "float: The alpha component of the color, representing transparency."},
};

void add_render_settings(py::module_& module) {
  binding_kit::class_<PyRenderSettings> cls(module, "RenderSettings", "The global render settings for render app.");
  using binding_kit::BoolArg;
  cls.def(py::init([](BoolArg simplify_render_mesh, BoolArg enable_shadow, BoolArg enable_ssao, BoolArg enable_oit,
                      BoolArg share_lights_between_envs, BoolArg enable_ssgi) {
            PyRenderSettings result;
            RenderSettings& s = result.settings;
            s.simplify_render_mesh = strict_bool(simplify_render_mesh, "simplify_render_mesh");
            s.enable_shadow = strict_bool(enable_shadow, "enable_shadow");
            s.enable_ssao = strict_bool(enable_ssao, "enable_ssao");
            s.enable_oit = strict_bool(enable_oit, "enable_oit");
            s.share_lights_between_envs = strict_bool(share_lights_between_envs, "share_lights_between_envs");
            s.enable_ssgi = strict_bool(enable_ssgi, "enable_ssgi");
            return result;
          }),
          py::arg("simplify_render_mesh"), py::arg("enable_shadow"), py::arg("enable_ssao"), py::arg("enable_oit"),
          py::arg("share_lights_between_envs"), py::arg("enable_ssgi") = false,
          "RenderSettings(simplify_render_mesh, enable_shadow, enable_ssao, enable_oit, share_lights_between_envs, "
          "enable_ssgi=False)\nThe global render settings for render app.");
  cls.def_static("quality", &PyRenderSettings::quality, "quality()\nGet a render settings with high quality.");
  cls.def_static("performance", &PyRenderSettings::performance,
                 "performance()\nGet a render settings with high performance.");
  for (const Flag& flag : kFlags) {
    elements::def_rw_property(
        cls, flag.name,
        binding_kit::function([field = flag.field](const PyRenderSettings& s) { return s.settings.*field; }),
        binding_kit::function([field = flag.field, name = flag.name](PyRenderSettings& s, py::handle value) {
          s.settings.*field = strict_bool(value, name);
        }),
        flag.doc);
  }
}

void add_color(py::module_& module) {
  binding_kit::class_<PyColor> cls(module, "Color",
                                   "A color in RGBA format, where each component is a float in the range [0.0, 1.0].");
  elements::refuse_construction(cls, "Color");
  cls.def_static(
      "rgb",
      [](py::handle r, py::handle g, py::handle b) {
        return PyColor{real_value(r, "r"), real_value(g, "g"), real_value(b, "b"), 1.0f};
      },
      py::arg("r"), py::arg("g"), py::arg("b"),
      "rgb(r, g, b)\nCreate a color with red, green, blue. Each value should be in the range [0.0, 1.0].\n\n"
      "Args:\n    r (float): Red component.\n    g (float): Green component.\n    b (float): Blue component.\n\n"
      "Returns:\n    Color: The created color.");
  cls.def_static("white", [] { return PyColor{}; }, "white()\nThe colour white, (1.0, 1.0, 1.0, 1.0).");
  for (const Component& component : kComponents) {
    elements::def_rw_property(
        cls, component.name, binding_kit::function([field = component.field](const PyColor& c) { return c.*field; }),
        binding_kit::function([field = component.field, name = component.name](PyColor& c, py::handle value) {
          c.*field = real_value(value, name);
        }),
        component.doc);
  }
}

}  // namespace

PyRenderSettings PyRenderSettings::quality() {
  return {RenderSettings{.simplify_render_mesh = false,
                         .enable_shadow = true,
                         .enable_ssao = true,
                         .enable_ssgi = true,
                         .enable_oit = true,
                         .share_lights_between_envs = false}};
}

PyRenderSettings PyRenderSettings::performance() {
  return {RenderSettings{.simplify_render_mesh = true,
                         .enable_shadow = false,
                         .enable_ssao = false,
                         .enable_ssgi = false,
                         .enable_oit = false,
                         .share_lights_between_envs = true}};
}

PyRenderSettings PyRenderSettings::launch_default() {
  return {RenderSettings{.simplify_render_mesh = false,
                         .enable_shadow = true,
                         .enable_ssao = true,
                         .enable_ssgi = false,
                         .enable_oit = true,
                         .share_lights_between_envs = true}};
}

void add_basic(py::module_& module) {
  add_color(module);
  add_render_settings(module);
}

}  // namespace tarvensim_python::render_app
