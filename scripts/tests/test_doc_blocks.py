"""The code blocks of README.md and docs/*.md run as written and print what their comments
claim.

Every fence names its language: `python` and `sh` blocks run, any other (`text`: a message
quoted, say) is only read. An HTML comment on the line before a fence says how its block
runs, in parts separated by "; ":

    follows the one above      the file's previous Python block runs first, in one script
    needs the viewer stack     skipped where the module was built without rendering
    leaves out "LINE" (why)    that command line is not run
    not run (why)              only read: each command must name a program that exists

A comment "# prints TEXT" claims that the block's standard output holds the line TEXT; a
block's claims are met in order. Blocks that name ../shared run only where that folder lies
beside the checkout; shell blocks, which build through the scripts, only where the module
under test is the checkout's build/. Each block runs in a scratch folder whose entries link
to the checkout's, beside a link to ../shared, with a state folder of its own: what a block
writes stays out of the sources, and the viewer's simulation.log never lands in it.
"""

import dataclasses
import importlib.util
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
DOCUMENTS = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
RUNNABLE = {"python", "sh"}
SHARED = ROOT.parent / "shared"
FENCE = re.compile(r"^```(\S*)\n(.*?)^```\n", re.M | re.S)
DIRECTIVE = re.compile(r"<!-- block: (.*) -->\n\Z")
LEAVES_OUT = re.compile(r'leaves out "(.+)" \(.+\)')
NOT_RUN = re.compile(r"not run \(.+\)")
CLAIM = re.compile(r"# prints (.+)$", re.M)
SHELL_BUILTINS = {"export", "cd"}


@dataclasses.dataclass
class Block:
    document: Path
    line: int
    language: str
    text: str
    parts: list[str]
    previous: "Block | None"  # the document's Python block before this one

    @property
    def name(self) -> str:
        return f"{self.document.relative_to(ROOT)}:{self.line}"

    def has(self, part: str) -> bool:
        return part in self.parts

    @property
    def left_out(self) -> list[str]:
        return [m.group(1) for m in map(LEAVES_OUT.fullmatch, self.parts) if m]

    @property
    def runs(self) -> bool:
        return self.language in RUNNABLE and not any(NOT_RUN.fullmatch(p) for p in self.parts)

    def script(self) -> str:
        """The code that runs: the blocks it follows first, without the lines left out."""
        head = self.previous.script() if self.has("follows the one above") and self.previous else ""
        lines = [line for line in self.text.splitlines(keepends=True) if command(line) not in self.left_out]
        return head + "".join(lines)

    def claims(self) -> list[str]:
        head = self.previous.claims() if self.has("follows the one above") and self.previous else []
        return head + [" ".join(claim.split()) for claim in CLAIM.findall(self.text)]


def command(line: str) -> str:
    """A shell line without its comment."""
    return line.split(" #", 1)[0].strip()


def blocks_of(document: Path) -> list[Block]:
    text = document.read_text()
    blocks, previous = [], None
    for fence in FENCE.finditer(text):
        directive = DIRECTIVE.search(text, 0, fence.start())
        parts = directive.group(1).split("; ") if directive else []
        block = Block(document, text.count("\n", 0, fence.start()) + 1, fence.group(1), fence.group(2), parts,
                      previous)
        blocks.append(block)
        if block.language == "python":
            previous = block
    return blocks


ALL_BLOCKS = [block for document in DOCUMENTS for block in blocks_of(document)]


def module_dir() -> Path:
    spec = importlib.util.find_spec("tarvensim")
    assert spec is not None and spec.origin, "tarvensim is not on the path"
    return Path(spec.origin).resolve().parent


def built_with_rendering() -> bool:
    probe = subprocess.run([sys.executable, "-c", "import tarvensim.render"], capture_output=True,
                           env=dict(os.environ, PYTHONPATH=str(module_dir())), timeout=120)
    return probe.returncode == 0


def claims_met(claims: list[str], output: str) -> bool:
    """Whether the output's lines hold every claim, in order (blanks compared as one)."""
    lines = iter(" ".join(line.split()) for line in output.splitlines())
    return all(any(line == claim for line in lines) for claim in claims)


@pytest.fixture
def checkout_mirror(tmp_path) -> Path:
    """A folder whose entries link to the checkout's, with ../shared beside it."""
    mirror = tmp_path / "checkout"
    mirror.mkdir()
    for entry in ROOT.iterdir():
        if entry.name != ".git":
            (mirror / entry.name).symlink_to(entry)
    if SHARED.exists():
        (tmp_path / "shared").symlink_to(SHARED.resolve())
    return mirror


def test_every_fence_names_its_language_and_every_directive_is_known():
    known = re.compile(r'follows the one above|needs the viewer stack|leaves out ".+" \(.+\)|not run \(.+\)')
    for block in ALL_BLOCKS:
        assert block.language, f"{block.name}: a fence without a language"
        for part in block.parts:
            assert known.fullmatch(part), f"{block.name}: unknown directive {part!r}"
        for line in block.left_out:
            assert line in map(command, block.text.splitlines()), f"{block.name}: no line {line!r} to leave out"
        if block.has("follows the one above"):
            assert block.previous is not None, f"{block.name}: no Python block above it"
    runnable = [block for block in ALL_BLOCKS if block.runs]
    assert len(runnable) >= 6, [block.name for block in runnable]


@pytest.mark.parametrize("claims, output, met", [
    (["(64, 20)"], "[0. 1.]\n(64,  20)\n", True),
    (["True", "9.0"], "True\n9.0\n", True),
    (["9.0", "True"], "True\n9.0\n", False),
    (["(64, 20)"], "(64, 21)\n", False),
    (["True"], "Truly\n", False),
], ids=["blanks", "in-order", "out-of-order", "other-text", "part-of-a-line"])
def test_a_claim_is_met_only_by_a_whole_line_in_order(claims, output, met):
    assert claims_met(claims, output) is met


@pytest.mark.parametrize("block", [b for b in ALL_BLOCKS if b.runs], ids=lambda b: b.name)
def test_the_block_runs_and_prints_what_it_claims(block, checkout_mirror, tmp_path):
    if "../shared/" in block.text and not SHARED.exists():
        pytest.skip(f"{SHARED} is not beside the checkout")
    if block.has("needs the viewer stack") and not built_with_rendering():
        pytest.skip("built without rendering (TARVEN_RENDER=OFF)")
    if block.language == "sh" and module_dir() != (ROOT / "build" / "python").resolve():
        pytest.skip("the scripts build and use build/, and the module under test is another build's")
    state = tmp_path / "state"
    env = dict(os.environ, PYTHONPATH=str(module_dir()), XDG_STATE_HOME=str(state))
    env.pop("TARVEN_SIMULATION_LOG", None)
    program = [sys.executable, "-c"] if block.language == "python" else ["bash", "-e", "-o", "pipefail", "-c"]
    result = subprocess.run([*program, block.script()], cwd=checkout_mirror, env=env, capture_output=True,
                            text=True, timeout=600)
    print(result.stdout)
    assert result.returncode == 0, result.stdout[-3000:] + result.stderr[-3000:]
    assert claims_met(block.claims(), result.stdout), (block.claims(), result.stdout)
    assert not (checkout_mirror / "simulation.log").exists(), "the viewer's log went to the working folder"


@pytest.mark.parametrize("block", [b for b in ALL_BLOCKS if b.language == "sh" and not b.runs],
                         ids=lambda b: b.name)
def test_a_shell_block_left_unrun_names_programs_that_exist(block):
    logical_lines = block.text.replace("\\\n", " ").splitlines()
    for line in filter(None, map(command, logical_lines)):
        for step in re.split(r"&&|\|\||;|\|", line):
            words = [w for w in shlex.split(step) if not re.fullmatch(r"[A-Z_]+=.*", w)]
            if words and words[0] not in SHELL_BUILTINS:
                assert shutil.which(words[0]) or (ROOT / words[0]).is_file(), f"{block.name}: {words[0]}"
