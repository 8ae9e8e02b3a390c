"""Every folder the top CMakeLists.txt adds has a README.md of short lines that names its
layer group as that file spells it, and docs/architecture.md lists the groups in order."""

import sys
from pathlib import Path

import pytest

SCRIPTS = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(SCRIPTS))

from check_includes import build_graph  # noqa: E402

ROOT = SCRIPTS.parent
LINE_LIMIT = 100


def readme_findings(root: Path):
    """One text per fault: a folder without README.md, a line of LINE_LIMIT characters or
    more, a README without the line "Layer: <group>"."""
    findings = []
    for path, folder in build_graph.read(root).folders.items():
        readme = root / path / "README.md"
        if not readme.is_file():
            findings.append(f"{path}: no README.md")
            continue
        lines = readme.read_text().splitlines()
        findings += [f"{path}/README.md:{number}: {len(line)} characters"
                     for number, line in enumerate(lines, 1) if len(line) >= LINE_LIMIT]
        if f"Layer: {folder.layer}" not in lines:
            findings.append(f"{path}/README.md: no line \"Layer: {folder.layer}\"")
    return findings


def layer_groups(root: Path):
    return list(dict.fromkeys(folder.layer for folder in build_graph.read(root).folders.values()))


def test_every_folder_has_a_readme_of_short_lines_naming_its_layer():
    assert readme_findings(ROOT) == []


def test_the_architecture_page_lists_the_layer_groups_in_order():
    text = (ROOT / "docs/architecture.md").read_text()
    places = [text.find(f"**{group}**") for group in layer_groups(ROOT)]
    assert -1 not in places, [group for group, place in zip(layer_groups(ROOT), places) if place < 0]
    assert places == sorted(places)


TOP = "# Runtime support\nadd_subdirectory(base)\n\n# Engine: what steps a world\nadd_subdirectory(engine)\n"
FITS = "# base/\n\nThe base.\n\nLayer: Runtime support\n"


@pytest.mark.parametrize("readme, findings", [
    (FITS + "x" * 99 + "\n", []),
    (None, ["base: no README.md"]),
    (FITS + "x" * 100 + "\n", ["base/README.md:6: 100 characters"]),
    (FITS.replace("Runtime support", "Runtime"), ["base/README.md: no line \"Layer: Runtime support\""]),
    # The group's name ends at the colon of its comment's first line.
    (FITS.replace("Runtime support", "Engine: what steps a world"),
     ["base/README.md: no line \"Layer: Runtime support\""]),
])
def test_a_missing_readme_a_long_line_or_a_wrong_layer_is_named(tmp_path, readme, findings):
    (tmp_path / "CMakeLists.txt").write_text(TOP)
    for folder in ("base", "engine"):
        (tmp_path / folder).mkdir()
        (tmp_path / folder / "CMakeLists.txt").write_text(f"tarven_library({folder})\n")
    (tmp_path / "engine/README.md").write_text(FITS.replace("Runtime support", "Engine"))
    if readme is not None:
        (tmp_path / "base/README.md").write_text(readme)
    assert readme_findings(tmp_path) == findings
