"""The arm64 cross build's pieces (scripts/cross-arm64), checked without the build itself:
its package list parses, and its toolchain file configures a small
project whose threaded program links with LLD, as the tree does, and runs under the
emulator the file names."""

import re
import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
PACKAGES = ROOT / "scripts" / "arm64-packages.txt"
TOOLCHAIN = ROOT / "cmake" / "toolchains" / "aarch64-linux-gnu.cmake"
# Debian's package names (Policy 5.6.1), with an architecture qualifier.
PACKAGE_NAME = re.compile(r"[a-z0-9][a-z0-9+.-]+(:arm64)?")
KINDS = ("install", "extract", "skip")


def listed() -> dict[str, list[str]]:
    names: dict[str, list[str]] = {kind: [] for kind in KINDS}
    for number, line in enumerate(PACKAGES.read_text().splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        kind, _, rest = line.partition(":")
        assert kind in KINDS, f"line {number}: {line!r} is not 'install:', 'extract:' or 'skip:' and names"
        names[kind] += rest.split()
    return names


def test_the_package_list_names_debian_packages_of_three_kinds():
    names = listed()
    bad = [name for kind in KINDS for name in names[kind] if not PACKAGE_NAME.fullmatch(name)]
    assert bad == []
    assert {"g++-aarch64-linux-gnu", "qemu-user", "libc6:arm64"} <= set(names["install"])
    assert {"python3.11-minimal", "python3-numpy", "libpython3.11-dev"} <= set(names["extract"])


def test_no_package_is_both_unpacked_and_skipped_or_installed():
    names = listed()
    installed = {name.removesuffix(":arm64") for name in names["install"]}
    assert set(names["extract"]) & (set(names["skip"]) | installed) == set()
    # Unpacked packages are always arm64 ones; the script adds the qualifier.
    assert [name for name in names["extract"] + names["skip"] if name.endswith(":arm64")] == []


THREADED = """
#include <thread>
int main() {
  int seen = 0;
  std::thread worker([&] { seen = 42; });
  worker.join();
  return seen == 42 ? 0 : 1;
}
"""


@pytest.mark.skipif(shutil.which("aarch64-linux-gnu-g++") is None or shutil.which("qemu-aarch64") is None,
                    reason="the cross compiler and qemu-user come with scripts/cross-arm64")
def test_the_toolchain_file_builds_a_threaded_program_that_runs_under_its_emulator(tmp_path):
    source = tmp_path / "source"
    source.mkdir()
    (source / "main.cpp").write_text(THREADED)
    (source / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.25)\nproject(probe CXX)\nfind_package(Threads REQUIRED)\n"
        "add_link_options(-fuse-ld=lld)\n"
        "add_executable(probe main.cpp)\ntarget_link_libraries(probe PRIVATE Threads::Threads)\n"
        "enable_testing()\nadd_test(NAME probe COMMAND probe)\n")
    build = tmp_path / "build"
    run = dict(capture_output=True, text=True, timeout=600)
    configured = subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja",
                                 f"-DCMAKE_TOOLCHAIN_FILE={TOOLCHAIN}"], **run)
    assert configured.returncode == 0, configured.stdout + configured.stderr
    built = subprocess.run(["cmake", "--build", build], **run)
    assert built.returncode == 0, built.stdout + built.stderr
    machine = subprocess.run(["readelf", "-h", build / "probe"], check=True, **run).stdout
    assert "AArch64" in machine
    # CTest runs the test through the toolchain's emulator.
    tested = subprocess.run(["ctest", "--test-dir", build, "--output-on-failure", "--timeout", "120"], **run)
    assert tested.returncode == 0, tested.stdout + tested.stderr
