"""A walk over every bound function, property and special method of the module with an
instance whose value no constructor made (`Class.__new__(Class)`) of each class that
makes one, in each parameter position: every call must be refused with TypeError in the
kit's words before any conversion reads the missing value. Run in a child process (a
conversion that read it could end the process), and by hand under valgrind."""

import operator

import tarvensim
from test_binding_records import bound_functions

# The kit's refusals of an unmade argument: of `self` (as CPython words a descriptor
# applied to an object it does not apply to), of another argument or a property's `self`.
REFUSALS = ("doesn't apply to a", "object is not initialized (no constructor made it)")


def own_classes() -> list[type]:
    """Every class of the module under pybind11's common base, in a fixed order."""
    base = tarvensim.SceneModel.__mro__[1]
    found, pending = set(), [base]
    while pending:
        for cls in pending.pop().__subclasses__():
            if cls not in found:
                found.add(cls)
                pending.append(cls)
    own = [cls for cls in found if cls.__module__.split(".")[0] == "tarvensim"]
    return sorted(own, key=lambda cls: (cls.__module__, cls.__qualname__))


def unmade_instances() -> list:
    """One instance without a value of each class whose `__new__` makes one: pybind11's
    (the scene-descriptor drafts make theirs with a value, the other classes refuse)."""
    out = []
    base = tarvensim.SceneModel.__mro__[1]
    for cls in own_classes():
        try:
            instance = cls.__new__(cls)
        except TypeError:
            continue
        if cls.__new__.__self__ is base:
            out.append(instance)
    return out


def split_parameters(signature: str) -> list[str]:
    """The parameter texts of a typed signature "(a: int, b: List[int] = [1, 2]) -> None"."""
    inner = signature[1:signature.rindex(") -> ")]
    parts, depth, start = [], 0, 0
    for i, c in enumerate(inner):
        depth += c in "([{"
        depth -= c in ")]}"
        if c == "," and depth == 0:
            parts.append(inner[start:i].strip())
            start = i + 1
    if inner.strip():
        parts.append(inner[start:].strip())
    return parts


def call_shapes(function) -> list[tuple[int, list[str]]]:
    """(positional count, keyword-only names) of each overload."""
    shapes = []
    for signature in tarvensim._overload_signatures(function):
        positional, keywords, keyword_only = 0, [], False
        for part in split_parameters(signature):
            name = part.split(":")[0].split("=")[0].strip()
            if name in ("/", "") or name.startswith("**"):
                continue
            if name.startswith("*"):
                keyword_only = True
            elif keyword_only:
                keywords.append(name)
            else:
                positional += 1
        shapes.append((positional, keywords))
    return shapes


def expect_refusal(call, where: str) -> None:
    try:
        call()
    except TypeError as error:
        if not any(text in str(error) for text in REFUSALS):
            raise AssertionError(f"{where}: refused in other words: {error}") from None
    else:
        raise AssertionError(f"{where}: an unmade instance was taken")


def walk_functions(unmade: list) -> int:
    """Every bound function, each position in turn holding each unmade instance (the other
    arguments None); returns the number of calls."""
    calls = 0
    for where, function in bound_functions():
        # A constructor's own `self` is unmade until it succeeds.
        first = 1 if function.__name__ == "__init__" else 0
        for positional, keywords in call_shapes(function):
            for position in range(first, positional + len(keywords)):
                for instance in unmade:
                    args = [None] * positional
                    kwargs = dict.fromkeys(keywords)
                    if position < positional:
                        args[position] = instance
                    else:
                        kwargs[keywords[position - positional]] = instance
                    expect_refusal(lambda: function(*args, **kwargs), f"{where} #{position} {type(instance)}")
                    calls += 1
    return calls


# Special methods reached through the type's slots rather than by name.
SLOTS = {
    "__repr__": repr, "__str__": str, "__len__": len, "__iter__": iter, "__int__": int, "__float__": float,
    "__bool__": bool, "__hash__": hash, "__getitem__": lambda x: x[0], "__contains__": lambda x: 0 in x,
    "__eq__": lambda x: x == 0, "__ne__": lambda x: x != 0, "__lt__": lambda x: x < 0,
    "__enter__": lambda x: x.__enter__(), "__call__": lambda x: x(),
    "__index__": operator.index,
}


def walk_attributes(unmade: list) -> int:
    """Each property read, written and deleted, and each special method the instance's
    class defines through the kit, on each unmade instance; returns the number of calls."""
    calls = 0
    for instance in unmade:
        cls = type(instance)
        for name in dir(cls):
            attribute = getattr(cls, name, None)
            where = f"{cls.__qualname__}.{name}"
            if isinstance(attribute, property):
                for accessor, call in ((attribute.fget, lambda: getattr(instance, name)),
                                       (attribute.fset, lambda: setattr(instance, name, None)),
                                       (attribute.fdel, lambda: delattr(instance, name))):
                    if accessor is not None:
                        expect_refusal(call, where)
                        calls += 1
            elif name in SLOTS and tarvensim._overload_signatures(getattr(attribute, "__func__", attribute)):
                expect_refusal(lambda: SLOTS[name](instance), where)
                calls += 1
    return calls


def walk() -> tuple[int, int, int]:
    """(unmade instances, function calls, attribute and slot calls), all refused."""
    unmade = unmade_instances()
    return len(unmade), walk_functions(unmade), walk_attributes(unmade)


if __name__ == "__main__":
    print(*walk())
