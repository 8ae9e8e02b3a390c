"""The viewer stack's names in either build: with rendering they are the submodules and
functions; built with TARVEN_RENDER=OFF, reading or importing one fails with an error
naming the option, and other missing names fail as before."""

import importlib
import re

import pytest

import tarvensim
from conftest import built_with_rendering

SUBMODULES = ["render", "viewer"]
FUNCTIONS = ["_run_gs_ibl_baker", "_bake_ibl_map", "_run_with_render_main_thread"]


def absence(name):
    return re.escape(f"tarvensim was built without rendering (TARVEN_RENDER=OFF): tarvensim.{name} is not available")


@pytest.mark.parametrize("name", SUBMODULES + FUNCTIONS)
def test_a_viewer_stack_name_read_is_there_only_with_rendering(name):
    if built_with_rendering():
        assert hasattr(tarvensim, name)
        return
    assert not hasattr(tarvensim, name)
    with pytest.raises(AttributeError, match=absence(name)):
        getattr(tarvensim, name)


@pytest.mark.parametrize("statement, name", [("import tarvensim.render", "render"),
                                             ("import tarvensim.render.widgets", "render"),
                                             ("from tarvensim import viewer", "viewer"),
                                             ("from tarvensim.viewer import *", "viewer")])
def test_a_viewer_stack_submodule_imports_only_with_rendering(statement, name):
    if built_with_rendering():
        exec(statement, {})
        return
    with pytest.raises(ImportError, match=absence(name)):
        exec(statement, {})


def test_other_missing_names_fail_as_in_any_module():
    with pytest.raises(AttributeError, match=r"^module 'tarvensim' has no attribute 'renderer'$"):
        getattr(tarvensim, "renderer")
    with pytest.raises(ModuleNotFoundError, match=r"^No module named 'tarvensim\.renderer'"):
        importlib.import_module("tarvensim.renderer")
    assert importlib.import_module("tarvensim.vsd") is tarvensim.vsd
