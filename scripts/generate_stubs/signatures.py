"""Parameters from text signatures, docstrings and the signatures pybind11 composed."""

import ast
import dataclasses
import re

from generate_stubs.annotations import Names, untyped


@dataclasses.dataclass
class Param:
    """One parameter as a stub shows it."""
    name: str
    annotation: str | None = None
    default: str | None = None
    star: str = ""  # "*" or "**" for *args and **kwargs

    def text(self) -> str:
        if self.star and not self.name:
            return self.star  # the marker of keyword-only parameters
        out = f"{self.star}{self.name}: {self.annotation}"
        return out + (f" = {self.default}" if self.default is not None else "")


def split_signature(name: str, doc: str | None) -> tuple[str | None, str]:
    """The parameter text of a docstring whose first line is "name(...)", and the rest."""
    if not doc:
        return None, ""
    first, _, rest = doc.partition("\n")
    match = re.fullmatch(re.escape(name) + r"\((.*)\)", first.strip())
    if match is None:
        return None, doc
    return match.group(1).replace("$self", "self"), rest.lstrip("\n")


def section_lines(doc: str, title: str) -> list[str]:
    """The lines of a Google-style section ("Args:", "Returns:"), up to the next section."""
    lines = doc.split("\n")
    for n, line in enumerate(lines):
        if line.strip() == title:
            indent = len(line) - len(line.lstrip())
            out = []
            for following in lines[n + 1:]:
                if following.strip() and len(following) - len(following.lstrip()) <= indent:
                    break
                out.append(following)
            return out
    return []


def documented_parameter_types(doc: str) -> dict[str, str]:
    """"name (type): text" lines under "Args:"."""
    out = {}
    for line in section_lines(doc, "Args:"):
        match = re.match(r"\s*\**(\w+) \((.+?)\):(\s|$)", line)
        if match:
            out[match.group(1)] = match.group(2)
    return out


def documented_return_type(doc: str) -> str | None:
    """The "type: text" head under "Returns:"."""
    lines = [line for line in section_lines(doc, "Returns:") if line.strip()]
    if not lines or ":" not in lines[0]:
        return None
    return lines[0].split(":", 1)[0].strip()


def split_top_level(text: str) -> list[str]:
    """`text` split at the commas outside brackets and quotes."""
    parts, depth, quote, current = [], 0, None, ""
    for c in text:
        if quote:
            quote = None if c == quote else quote
        elif c in "'\"":
            quote = c
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(current.strip())
            current = ""
            continue
        current += c
    if current.strip():
        parts.append(current.strip())
    return parts


def default_text(text: str) -> str:
    """A default as the stub shows it: the literal, or `...` for what is no literal."""
    try:
        ast.literal_eval(text)
    except (ValueError, SyntaxError):
        return "..."
    return text


def text_signature_params(params: str) -> list[Param] | None:
    """The parameters of a text signature such as "self, data, n=1", or None if it is none."""
    try:
        tree = ast.parse(f"def f({params}): ...")
    except SyntaxError:
        return None
    args = tree.body[0].args
    positional = args.posonlyargs + args.args
    defaults = [None] * (len(positional) - len(args.defaults)) + args.defaults
    out = [Param(a.arg, default=None if d is None else default_text(ast.unparse(d)))
           for a, d in zip(positional, defaults)]
    if args.vararg:
        out.append(Param(args.vararg.arg, star="*"))
    elif args.kwonlyargs:
        out.append(Param("", star="*"))
    out += [Param(a.arg, default=None if d is None else default_text(ast.unparse(d)))
            for a, d in zip(args.kwonlyargs, args.kw_defaults)]
    if args.kwarg:
        out.append(Param(args.kwarg.arg, star="**"))
    return out


@dataclasses.dataclass
class Overload:
    """One signature pybind11 composed: parameters with pybind11's type texts, and the return."""
    params: list[Param]
    returns: str


def parse_overload(text: str) -> Overload | None:
    match = re.fullmatch(r"\((.*)\) -> (.+)", text.strip())
    if match is None:
        return None
    params = []
    for part in split_top_level(match.group(1)):
        if part == "/":
            continue
        if part == "*":
            params.append(Param("", star="*"))
            continue
        star = "**" if part.startswith("**") else "*" if part.startswith("*") else ""
        name, _, rest = part.lstrip("*").partition(":")
        annotation, _, default = rest.partition(" = ")
        params.append(Param(name.strip(), annotation.strip() or None, default_text(default) if default else None,
                            star))
    return Overload(params, match.group(2))


def without_self(params: list[Param]) -> list[Param]:
    return params[1:] if params and not params[0].star and params[0].name in ("self", "arg0") else params


def pybind_params(params: list[Param], names: Names) -> list[Param]:
    """pybind11's parameters with its type texts made annotations."""
    return [dataclasses.replace(p, annotation=names.pybind_annotation(p.annotation)) for p in params]


def takes_anything(overload: Overload) -> bool:
    """pybind11's (self, *args, **kwargs): a constructor that refuses construction unless a
    docstring gives its signature, or a function that parses its own arguments."""
    return [p.star for p in without_self(overload.params)] == ["*", "**"]


def argument_form(annotation: str) -> str:
    """What an argument typed as a read of `annotation` takes: a stored array is assigned
    from any array-like."""
    return re.sub(r"numpy\.typing\.NDArray\[numpy\.\w+\]", "numpy.typing.ArrayLike", annotation)


def typed_params(params: list[Param], doc: str, pybind: Overload | None, names: Names,
                 fixed: dict[str, str] | None = None, fields: dict[str, str] | None = None) -> list[Param]:
    """`params` with the types the docstring states (made exact by pybind11's where it
    leaves a part open), else the ones they carry, else the ones pybind11 states for their
    names, else the argument form of the class's field of that name (`fields`: the
    class's `__annotations__`, for a constructor that sets its fields)."""
    documented = documented_parameter_types(doc)
    by_name = {p.name: p.annotation for p in (without_self(pybind.params) if pybind else [])}
    out = []
    for param in params:
        annotation = (fixed or {}).get(param.name) or names.docstring_annotation(documented.get(param.name))
        if untyped(annotation):
            bound = names.pybind_annotation(by_name.get(param.name))
            annotation = names.refined(annotation, bound) or param.annotation or bound
        field = (fields or {}).get(param.name)
        if annotation is None and field:
            annotation = names.annotation(argument_form(field), strict=False)
        annotation = annotation or names.any()
        if param.default == "None" and not re.search(r"\bNone\b|\bOptional\b|^Any$", annotation):
            names.typing.add("Optional")
            annotation = f"Optional[{annotation}]"
        out.append(dataclasses.replace(param, annotation=annotation))
    return out
