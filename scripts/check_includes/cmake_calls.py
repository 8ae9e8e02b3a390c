"""The command calls of a CMakeLists.txt: name, arguments and lines, comments removed.

Enough of CMake's grammar for the build's own files: quoted and bracket arguments,
line and bracket comments, nested parentheses. Variables are left unexpanded.
"""

import re
from dataclasses import dataclass
from pathlib import Path

_COMMAND = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)[ \t]*\(")
_BRACKET_OPEN = re.compile(r"\[(=*)\[")


@dataclass
class Call:
    name: str
    args: list
    line: int
    # The line of each argument, in the order of args.
    arg_lines: list


def _strip_comments(text):
    """Blanks out comments (keeping line breaks, so that lines still count)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif c == "#":
            bracket = _BRACKET_OPEN.match(text, i + 1)
            if bracket:
                end = text.find("]" + bracket.group(1) + "]", bracket.end())
                end = n if end < 0 else end + len(bracket.group(1)) + 2
            else:
                end = text.find("\n", i)
                end = n if end < 0 else end
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:end]))
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def _split_args(body, line):
    """The arguments of a call's body and the line each starts on (the body starting on line)."""
    args, lines, current, quoted = [], [], [], False
    for c in body:
        if c == '"':
            quoted = not quoted
        elif not quoted and c in " \t\r\n()":
            if current:
                args.append("".join(current))
                current = []
        else:
            if not current:
                lines.append(line)
            current.append(c)
        if c == "\n":
            line += 1
    if current:
        args.append("".join(current))
    return args, lines


def calls(path: Path):
    text = _strip_comments(path.read_text())
    result = []
    pos = 0
    while True:
        match = _COMMAND.search(text, pos)
        if not match:
            return result
        depth, j = 1, match.end()
        while j < len(text) and depth:
            if text[j] == "(":
                depth += 1
            elif text[j] == ")":
                depth -= 1
            j += 1
        line = text.count("\n", 0, match.start()) + 1
        body_line = line + text.count("\n", match.start(), match.end())
        args, arg_lines = _split_args(text[match.end():j - 1], body_line)
        result.append(Call(match.group(1).lower(), args, line, arg_lines))
        pos = j
