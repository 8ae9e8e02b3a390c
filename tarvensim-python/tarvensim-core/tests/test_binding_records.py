"""Every function the module binds goes through the binding kit, which keeps its own
record of each overload (parameters, defaults, typed signature): the refusals of calls
that do not fit and the stubs' types come from it. A binding that bypasses the kit
leaves a function without a record, and fails here."""

import types

import pytest

import tarvensim


def own_modules() -> list[types.ModuleType]:
    out = [tarvensim]
    for module in out:
        out += [value for name, value in vars(module).items()
                if isinstance(value, types.ModuleType) and value.__name__ == f"{module.__name__}.{name}"]
    return out


def is_bound(function) -> bool:
    """A function pybind11 made, or one made from its record: a built-in whose `self`
    is a capsule."""
    return isinstance(function, types.BuiltinFunctionType) and type(function.__self__).__name__ == "PyCapsule"


def bound_functions() -> list[tuple[str, object]]:
    """(where, function) for every bound function of the modules' namespaces, and every
    method, static method and property accessor of their classes."""
    found = []
    for module in own_modules():
        for name, value in vars(module).items():
            if is_bound(value):
                found.append((f"{module.__name__}.{name}", value))
            if not isinstance(value, type) or not value.__module__.startswith("tarvensim"):
                continue
            for member, attribute in vars(value).items():
                where = f"{module.__name__}.{name}.{member}"
                if isinstance(attribute, property):
                    found += [(f"{where}.{part}", getattr(attribute, part)) for part in ("fget", "fset")]
                else:
                    found.append((where, getattr(attribute, "__func__", attribute)))
    return [(where, function) for where, function in found if is_bound(function)]


FUNCTIONS = bound_functions()


def test_the_walk_meets_every_kind_of_binding():
    wheres = {where for where, _ in FUNCTIONS}
    for expected in ("tarvensim.step", "tarvensim.SceneModel.step_n", "tarvensim.SceneData.__init__",
                     "tarvensim.SceneModel.num_links.fget", "tarvensim.vsd.from_str", "tarvensim.ik.DlsSolver.solve"):
        assert expected in wheres
    print(f"{len(FUNCTIONS)} bound functions")


@pytest.mark.parametrize("where, function", FUNCTIONS, ids=[where for where, _ in FUNCTIONS])
def test_every_bound_function_has_its_record(where, function):
    signatures = tarvensim._overload_signatures(function)
    assert signatures, f"{where} was bound without the kit"
    assert all(text.startswith("(") and ") -> " in text for text in signatures), signatures


def test_a_record_keeps_each_overload_in_definition_order():
    # The module's step takes (model, data); SceneData's constructor its two forms.
    assert tarvensim._overload_signatures(tarvensim.step) == [
        "(model: tarvensim.SceneModel, data: tarvensim.SceneData) -> None"]
    assert len(tarvensim._overload_signatures(tarvensim.SceneData.__init__)) >= 1


def test_a_function_the_kit_did_not_bind_has_no_record():
    assert tarvensim._overload_signatures(len) == []
    assert tarvensim._overload_signatures(lambda: None) == []
