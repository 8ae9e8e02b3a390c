"""Finds macros that a batched .cpp file defines and leaves defined at its end.

A unity batch compiles its files one after the other in one translation unit, so a macro
a file defines and does not `#undef` later in the same file reaches every file after it
in the batch. Comments, string and character literals are not read as directives.
"""

import re
from dataclasses import dataclass
from pathlib import Path

_DIRECTIVE = re.compile(r"^\s*#\s*(define|undef)\s+([A-Za-z_][A-Za-z0-9_]*)")
_RAW_OPEN = re.compile(r'R"([^()\\\s]{0,16})\(')


@dataclass
class MacroFinding:
    path: str
    line: int
    macro: str
    target: str

    def message(self):
        return (f"{self.path}:{self.line}: defines the macro {self.macro} and does not undefine it; "
                f"{self.target} compiles the file in a unity batch, where the macro reaches the files after it")


def code_lines(text):
    """Each line's code, its comments and literals blanked: a block comment or a raw
    string may span lines, other literals end on their line."""
    lines, closing = [], None
    for raw in text.split("\n"):
        code, i = [], 0
        while i < len(raw):
            if closing:
                end = raw.find(closing, i)
                if end < 0:
                    i = len(raw)
                    break
                i, closing = end + len(closing), None
                continue
            c = raw[i]
            raw_string = _RAW_OPEN.match(raw, i) if c == "R" and (i == 0 or not (raw[i - 1].isalnum() or raw[i - 1] == "_")) else None
            if raw.startswith("//", i):
                break
            if raw.startswith("/*", i):
                closing, i = "*/", i + 2
            elif raw_string:
                closing, i = ")" + raw_string.group(1) + '"', raw_string.end()
            elif c == '"' or (c == "'" and not (i > 0 and raw[i - 1].isalnum())):
                # A quote after a letter or digit is a digit separator (1'000) or an encoding prefix.
                j = i + 1
                while j < len(raw) and raw[j] != c:
                    j += 2 if raw[j] == "\\" else 1
                code.append(" ")
                i = j + 1
            else:
                code.append(c)
                i += 1
        lines.append("".join(code))
    return lines


def left_defined(text):
    """(line, name) of each macro the text defines and does not undefine after its last definition."""
    last = {}
    # Most files define nothing: only those that spell a definition somewhere are read closely.
    if not re.search(r"#\s*define", text):
        return []
    for number, line in enumerate(code_lines(text), 1):
        match = _DIRECTIVE.match(line)
        if match:
            last[match.group(2)] = number if match.group(1) == "define" else None
    return sorted((line, name) for name, line in last.items() if line is not None)


def check_macros(root: Path, batched):
    findings = []
    for path, target in sorted(batched.items()):
        for line, name in left_defined((root / path).read_text(errors="replace")):
            findings.append(MacroFinding(path, line, name, target))
    return findings
