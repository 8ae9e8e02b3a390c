"""RenderUI: buttons and toggles in the render window's Scenes view, their ids, and the
callbacks `sync` runs for them."""

import pytest

import tarvensim
from tarvensim import render

pytestmark = pytest.mark.usefixtures("no_validation_messages")

ONE_BOX = '<mujoco><worldbody><geom type="box" size="0.1 0.1 0.1"/></worldbody></mujoco>'


def test_controls_share_one_id_sequence_from_zero_and_need_an_open_app(render_environment):
    app = render.RenderApp(headless=True)
    ui = app.ui
    assert ui.add_button("Reset", lambda: None) == 0
    assert ui.add_toggle("Grid", True, lambda on: None) == 1
    assert app.ui.add_button("Reset", 5) == 2, "a new RenderUI reaches the same app; a callable is not checked"
    # A headless service has no inspector: the controls go with the frame and show nowhere.
    app.launch(tarvensim.load_mjcf_str(ONE_BOX))
    app.sync(None)
    app.close()
    for add in (lambda: ui.add_button("late", print), lambda: ui.add_toggle("late", False, print)):
        with pytest.raises(render.RenderClosedError, match="^Render app is closed$"):
            add()


@pytest.mark.parametrize(
    "call, argument",
    [
        (lambda ui: ui.add_button(1, print), "label"),
        (lambda ui: ui.add_toggle(b"grid", False, print), "label"),
        (lambda ui: ui.add_toggle("grid", 1, print), "default"),
        (lambda ui: ui.add_toggle("grid", None, print), "default"),
    ],
)
def test_argument_errors_name_the_argument(headless_app, call, argument):
    with pytest.raises(TypeError, match=f"argument '{argument}'"):
        call(headless_app.ui)


def test_the_class_and_its_methods_as_the_stubs_show_them(headless_app):
    assert headless_app.ui is not headless_app.ui
    assert type(headless_app.ui) is render.RenderUI
    assert render.RenderUI.__module__ == "tarvensim.render"
    assert render.RenderUI.__doc__.startswith("The RenderUI object represents the user interface of the render app.")
    signatures = {name: getattr(render.RenderUI, name).__doc__.splitlines()[:2]
                  for name in ("add_button", "add_toggle")}
    assert signatures == {
        "add_button": ["add_button($self, label, on_click)", "Add a button to the user interface."],
        "add_toggle": ["add_toggle($self, label, default, on_changed)", "Add a toggle to the user interface."],
    }
    with pytest.raises(TypeError, match="No constructor defined for RenderUI"):
        render.RenderUI()
