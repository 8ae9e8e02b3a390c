"""The scene-descriptor classes that the module does not list are made on first use,
when an attribute first hands out one of their objects, after the module was filled:
they take the steps every other class took then (here the copy protocol's refusal,
which Python words otherwise with the bare class name)."""

import copy
import pickle
import pytest

import tarvensim

# Each unlisted class, by an attribute that holds one of its objects.
MADE_ON_FIRST_USE = {
    "SsgiSettings": lambda: tarvensim.vsd.Visual().ssgi,
    "TendonSet": lambda: tarvensim.vsd.World().tendon_set,
    "ImpedanceDamping": lambda: tarvensim.vsd.Joint().friction_damping,
}


def refusals(value) -> list[str]:
    """The message of every pickle protocol, copy.copy and copy.deepcopy on `value`."""
    calls = [lambda p=p: pickle.dumps(value, p) for p in range(pickle.HIGHEST_PROTOCOL + 1)]
    calls += [lambda: copy.copy(value), lambda: copy.deepcopy(value)]
    out = []
    for call in calls:
        with pytest.raises(TypeError) as caught:
            call()
        out.append(str(caught.value))
    return out


@pytest.mark.parametrize("name, make", MADE_ON_FIRST_USE.items(), ids=MADE_ON_FIRST_USE.keys())
def test_a_class_made_on_first_use_refuses_the_copy_protocol_as_the_listed_ones(name, make):
    value = make()
    cls = type(value)
    assert cls.__name__ == name and not hasattr(tarvensim.vsd, name)
    for method in ("__reduce__", "__reduce_ex__"):
        assert vars(cls)[method].__doc__ == vars(tarvensim.vsd.Visual)[method].__doc__
    assert refusals(value) == [f"cannot pickle 'tarvensim.vsd.{name}' object"] * (pickle.HIGHEST_PROTOCOL + 3)
    assert refusals(tarvensim.vsd.Visual()) == ["cannot pickle 'tarvensim.vsd.Visual' object"] * (
        pickle.HIGHEST_PROTOCOL + 3)


def test_the_classes_are_not_made_before_their_first_use(run_python):
    # In a fresh interpreter, so that no other test has made them yet.
    result = run_python(f"""
        import tarvensim
        base = tarvensim.SceneModel.__mro__[-2]
        pending, made = [base], set()
        while pending:
            for cls in pending.pop().__subclasses__():
                if cls not in made:
                    made.add(cls)
                    pending.append(cls)
        print(sorted(cls.__name__ for cls in made if cls.__name__ in {set(MADE_ON_FIRST_USE)!r}))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "[]"
