"""The arm64 cross build's pieces (scripts/cross-arm64), checked without the build itself:
its package list parses, its toolchain file configures a small project whose threaded
program links with LLD, as the tree does, and runs under the emulator the file names, and
Eigen built for arm64 with the tree's configuration gives the bits it gives on x86-64."""

import re
import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
PACKAGES = ROOT / "scripts" / "arm64-packages.txt"
INSTALLED = ROOT / "scripts" / "debian-packages.txt"
TOOLCHAIN = ROOT / "cmake" / "toolchains" / "aarch64-linux-gnu.cmake"
# Debian's package names (Policy 5.6.1), with an architecture qualifier.
PACKAGE_NAME = re.compile(r"[a-z0-9][a-z0-9+.-]+(:arm64)?")
KINDS = ("extract", "skip")


def listed() -> dict[str, list[str]]:
    names: dict[str, list[str]] = {kind: [] for kind in KINDS}
    for number, line in enumerate(PACKAGES.read_text().splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        kind, _, rest = line.partition(":")
        assert kind in KINDS, f"line {number}: {line!r} is not 'extract:' or 'skip:' and names"
        names[kind] += rest.split()
    return names


def installed() -> set[str]:
    """The names scripts/install-packages installs."""
    return {name for line in INSTALLED.read_text().splitlines() for name in line.partition("#")[0].split()}


def test_the_package_list_names_debian_packages_of_two_kinds():
    names = listed()
    bad = [name for kind in KINDS for name in names[kind] if not PACKAGE_NAME.fullmatch(name)]
    assert bad == []
    assert {"g++-aarch64-linux-gnu", "qemu-user", "libc6:arm64"} <= installed()
    assert {"python3.11-minimal", "python3-numpy", "libpython3.11-dev"} <= set(names["extract"])


def test_no_package_is_both_unpacked_and_skipped_or_installed():
    names = listed()
    arm64_installed = {name.removesuffix(":arm64") for name in installed() if name.endswith(":arm64")}
    assert set(names["extract"]) & (set(names["skip"]) | arm64_installed) == set()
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


RUN = dict(capture_output=True, text=True, timeout=600)
CROSS_TOOLS = pytest.mark.skipif(
    shutil.which("aarch64-linux-gnu-g++") is None or shutil.which("qemu-aarch64") is None,
    reason="the cross compiler and qemu-user come with scripts/cross-arm64")


def built_probe(folder: Path, main: str, cmake_lines: str, toolchain: Path | None = None) -> Path:
    """Configures and builds a one-file project `probe` in FOLDER, for arm64 where a
    toolchain file is given; returns its build folder."""
    source = folder / "source"
    source.mkdir(parents=True)
    (source / "main.cpp").write_text(main)
    (source / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.25)\nproject(probe CXX)\n" + cmake_lines)
    build = folder / "build"
    cross = [f"-DCMAKE_TOOLCHAIN_FILE={toolchain}"] if toolchain else []
    configured = subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja", *cross], **RUN)
    assert configured.returncode == 0, configured.stdout + configured.stderr
    built = subprocess.run(["cmake", "--build", build], **RUN)
    assert built.returncode == 0, built.stdout + built.stderr
    return build


@CROSS_TOOLS
def test_the_toolchain_file_builds_a_threaded_program_that_runs_under_its_emulator(tmp_path):
    build = built_probe(tmp_path, THREADED,
                        "find_package(Threads REQUIRED)\nadd_link_options(-fuse-ld=lld)\n"
                        "add_executable(probe main.cpp)\ntarget_link_libraries(probe PRIVATE Threads::Threads)\n"
                        "enable_testing()\nadd_test(NAME probe COMMAND probe)\n", TOOLCHAIN)
    machine = subprocess.run(["readelf", "-h", build / "probe"], check=True, **RUN).stdout
    assert "AArch64" in machine
    # CTest runs the test through the toolchain's emulator.
    tested = subprocess.run(["ctest", "--test-dir", build, "--output-on-failure", "--timeout", "120"], **RUN)
    assert tested.returncode == 0, tested.stdout + tested.stderr


# Reads a module other than Core first, as a file of the tree may; prints a blocked product,
# a reduction, a factor and a quaternion product, whose bits show the packet path taken.
EIGEN_BITS = """
#include <Eigen/Geometry>
#include <Eigen/Cholesky>
#include <cstdio>
#if !defined(EIGEN_VECTORIZE_SSE2) || defined(EIGEN_VECTORIZE_NEON)
#error "not Eigen's SSE2 path"
#endif
int main() {
  Eigen::MatrixXf a(40, 40);
  unsigned state = 7;
  for (float& x : a.reshaped()) {
    state = state * 1664525u + 1013904223u;
    x = static_cast<float>(static_cast<int>(state) >> 8) * 0x1p-23f;
  }
  const Eigen::MatrixXf product = a * a.transpose() + Eigen::MatrixXf::Identity(40, 40);
  const Eigen::MatrixXf factor = product.llt().matrixL();
  const Eigen::Quaternionf q(a.col(0).head<4>()), r(a.col(1).head<4>());
  const Eigen::Vector4f turned = (q * r).coeffs();
  for (const float x : {product(3, 5), product.sum(), a.col(2).dot(a.col(3)), factor(39, 20), turned.x()})
    std::printf("%a\\n", x);
}
"""
EIGEN_PROBE = (f"find_package(Eigen3 3.4 REQUIRED NO_MODULE)\n"
               f"if(CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)\n"
               f"  add_link_options(-fuse-ld=lld)\n  include({ROOT}/cmake/TarvenEigenSse2.cmake)\nendif()\n"
               f"add_compile_options(-O2 -ffp-contract=off)\n"
               f"add_executable(probe main.cpp)\ntarget_link_libraries(probe PRIVATE Eigen3::Eigen)\n")


@CROSS_TOOLS
def test_eigen_takes_its_sse2_path_on_arm64_and_gives_x86_64s_bits(tmp_path):
    native = built_probe(tmp_path / "native", EIGEN_BITS, EIGEN_PROBE)
    cross = built_probe(tmp_path / "arm64", EIGEN_BITS, EIGEN_PROBE, TOOLCHAIN)
    expected = subprocess.run([native / "probe"], check=True, **RUN).stdout
    emulated = subprocess.run([ROOT / "scripts" / "qemu-arm64", cross / "probe"], check=True, **RUN).stdout
    assert len(expected.split()) == 5
    assert emulated == expected
