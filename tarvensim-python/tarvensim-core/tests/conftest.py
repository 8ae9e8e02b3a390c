"""Helpers for tests that need a fresh interpreter: the worker pool and process
logging exist once per process, so those tests run their body in a child."""

import importlib.util
import os
import pathlib
import subprocess
import sys
import textwrap

import pytest


def module_dir() -> pathlib.Path:
    spec = importlib.util.find_spec("tarvensim")
    assert spec is not None and spec.origin, "tarvensim is not on the path"
    return pathlib.Path(spec.origin).parent


@pytest.fixture
def run_python():
    """Runs `code` in a new interpreter with the module on its path; returns the
    completed process (stdout and stderr as text)."""

    def run(code: str, env: dict | None = None) -> subprocess.CompletedProcess:
        child_env = dict(os.environ)
        child_env["PYTHONPATH"] = os.pathsep.join(
            [str(module_dir())] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
        )
        child_env.update(env or {})
        return subprocess.run(
            [sys.executable, "-c", textwrap.dedent(code)],
            env=child_env,
            capture_output=True,
            text=True,
            timeout=120,
        )

    return run


@pytest.fixture
def fixture_library() -> pathlib.Path:
    """Directory of the native libraries built for tests."""
    return module_dir().parent / "test-fixtures"
