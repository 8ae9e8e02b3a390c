"""Scripts that need NumPy run under Debian's interpreter, /usr/bin/python3, whatever
`python3` comes first on PATH (another one, without NumPy, does on these machines): their
shebangs name it, and so do the command lines their usage texts give."""

import os
import re
import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DEBIAN_PYTHON = "#!/usr/bin/python3"
NEEDS_NUMPY = re.compile(r"^\s*(import|from) (numpy|tarvensim)\b", re.M)
BARE_PYTHON = re.compile(r"(?<![/\w])python3 \S+\.py")


def first_line(path: Path) -> str:
    with path.open(errors="replace") as file:
        return file.readline().rstrip("\n")


def python_scripts() -> list[Path]:
    """The Python files of scripts/, bench/ and examples/, and the scripts whose shebang runs Python."""
    return [path for folder in ("scripts", "bench", "examples") for path in sorted((ROOT / folder).iterdir())
            if path.is_file() and (path.suffix == ".py" or first_line(path).startswith("#!") and "python" in
                                   first_line(path))]


def source_with_package(script: Path) -> str:
    """The script's text and that of the package beside it named after it (generate_stubs/)."""
    package = script.with_name(script.stem.replace("-", "_"))
    extra = sorted(package.rglob("*.py")) if package.is_dir() else []
    return "\n".join(path.read_text() for path in [script, *extra])


def test_scripts_that_import_numpy_name_debians_interpreter():
    wrong = [str(script.relative_to(ROOT)) for script in python_scripts()
             if first_line(script).startswith("#!") and NEEDS_NUMPY.search(source_with_package(script))
             and first_line(script) != DEBIAN_PYTHON]
    assert wrong == []


def test_usage_texts_run_debians_interpreter():
    wrong = [f"{script.relative_to(ROOT)}: {match.group(0)}" for script in python_scripts()
             if NEEDS_NUMPY.search(source_with_package(script))
             for match in BARE_PYTHON.finditer(script.read_text())]
    assert wrong == []


def test_generate_stubs_runs_with_a_numpy_less_python3_first_on_path(tmp_path):
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    impostor = bin_dir / "python3"
    impostor.write_text("#!/bin/sh\necho \"ModuleNotFoundError: No module named 'numpy'\" >&2\nexit 1\n")
    impostor.chmod(0o755)
    env = dict(os.environ, PATH=f"{bin_dir}{os.pathsep}{os.environ.get('PATH', '')}")
    out = tmp_path / "stubs"
    result = subprocess.run([str(ROOT / "scripts" / "generate-stubs"), "--out", str(out)], env=env,
                            capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    assert (out / "tarvensim" / "__init__.pyi").is_file()
