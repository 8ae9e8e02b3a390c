"""The build's jobs: TARVEN_JOBS, else every core; scripts/setup builds with them. The
setup runs in a copy of its scripts whose cmake, dpkg-query and npm are stand-ins that
record their arguments, so nothing is installed or built."""

import os
import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
SCRIPTS = ["setup", "build-jobs", "install-packages", "debian-packages.txt"]


def environment(jobs: str | None, path: str | None = None) -> dict[str, str]:
    env = {k: v for k, v in os.environ.items() if k != "TARVEN_JOBS"}
    if jobs is not None:
        env["TARVEN_JOBS"] = jobs
    if path is not None:
        env["PATH"] = f"{path}:{env['PATH']}"
    return env


def build_jobs(jobs: str | None) -> subprocess.CompletedProcess[str]:
    return subprocess.run([ROOT / "scripts" / "build-jobs"], env=environment(jobs), capture_output=True, text=True)


@pytest.mark.parametrize("jobs", ["1", "3", "64"])
def test_the_jobs_are_tarven_jobs_when_set(jobs):
    result = build_jobs(jobs)
    assert (result.returncode, result.stdout) == (0, f"{jobs}\n"), result.stderr


@pytest.mark.parametrize("jobs", [None, ""])
def test_without_tarven_jobs_the_build_takes_every_core(jobs):
    cores = subprocess.run(["nproc"], capture_output=True, text=True, check=True).stdout
    assert build_jobs(jobs).stdout == cores


@pytest.mark.parametrize("jobs", ["0", "-2", "2.5", "four", "4 "])
def test_other_jobs_are_refused_naming_the_value(jobs):
    result = build_jobs(jobs)
    assert result.returncode == 2
    assert result.stderr == f'TARVEN_JOBS must be a positive whole number of jobs, got "{jobs}"\n'


@pytest.fixture
def setup_copy(tmp_path):
    """A tree holding copies of scripts/setup and what it reads, and a folder of stand-in
    commands, each appending its name and arguments to calls.txt."""
    (tmp_path / "scripts").mkdir()
    for name in SCRIPTS:
        shutil.copy2(ROOT / "scripts" / name, tmp_path / "scripts" / name)
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    for command in ["cmake", "npm"]:
        stand_in = bin_dir / command
        stand_in.write_text(f'#!/bin/sh\necho "{command} $*" >> "{tmp_path}/calls.txt"\n')
        stand_in.chmod(0o755)
    # Every listed package is installed.
    (bin_dir / "dpkg-query").write_text("#!/bin/sh\nprintf 'install ok installed'\n")
    (bin_dir / "dpkg-query").chmod(0o755)
    return tmp_path


def test_setup_builds_with_tarven_jobs(setup_copy):
    result = subprocess.run([setup_copy / "scripts" / "setup", "tarvensim"], cwd=setup_copy,
                            env=environment("3", str(setup_copy / "bin")), capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert "setup: building with 3 jobs" in result.stdout
    builds = [line for line in (setup_copy / "calls.txt").read_text().splitlines() if "--build" in line]
    assert builds == ["cmake --build build --parallel 3 --target tarvensim"]


def test_setup_refuses_bad_jobs_before_installing_or_building(setup_copy):
    result = subprocess.run([setup_copy / "scripts" / "setup"], cwd=setup_copy,
                            env=environment("lots", str(setup_copy / "bin")), capture_output=True, text=True)
    assert result.returncode == 2
    assert 'TARVEN_JOBS must be a positive whole number of jobs, got "lots"' in result.stderr
    assert not (setup_copy / "calls.txt").exists()
