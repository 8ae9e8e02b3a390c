"""The programs of examples/, each run as a user runs it (a new interpreter in the
repository's root) with small settings, and the figures they print checked."""

import os
import re
import subprocess
import sys

import pytest

from conftest import REPO_ROOT, module_dir

EXAMPLES = ["arm_reach", "arm_ik", "plan_around_box", "plan_urdf_arm", "build_scene", "usd_stage",
            "batch_training_loop"]
PANDA = REPO_ROOT.parent / "shared/real-robots/example-robot-data/robots/panda_description"


def run_example(name: str, *arguments: str) -> str:
    """The example's standard output; fails the test on a non-zero exit."""
    env = dict(os.environ, PYTHONPATH=str(module_dir()))
    env.pop("TARVEN_LOG", None)
    result = subprocess.run([sys.executable, f"examples/{name}.py", *arguments], cwd=REPO_ROOT, env=env,
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, f"{name} {' '.join(arguments)} failed:\n{result.stdout}\n{result.stderr}"
    return result.stdout


def figure(text: str, pattern: str) -> float:
    """The number the first group of `pattern` matches in `text`."""
    found = re.search(pattern, text)
    assert found, f"no match for {pattern!r} in:\n{text}"
    return float(found.group(1).replace(",", ""))


@pytest.mark.parametrize("name", EXAMPLES)
def test_help_describes_the_example(name):
    text = run_example(name, "--help")
    assert text.startswith("usage: ") and f"{name}.py" in text


def test_arm_reach_servos_settle_on_the_target():
    text = run_example("arm_reach", "--seconds", "1.5")
    assert figure(text, r"\n\s+0\.00 s\s+([\d.]+)") == pytest.approx(1.2)
    assert figure(text, r"final max joint error: ([\d.]+) rad") < 1e-3
    # Without gravity compensation the shoulder pitch settles short of its target.
    sagging = run_example("arm_reach", "--seconds", "1.5", "--no-gravity-compensation")
    assert figure(sagging, r"final max joint error: ([\d.]+) rad") > 0.1


def test_arm_reach_fixes_the_floating_base_of_a_urdf_arm():
    text = run_example("arm_reach", "--model", "testdata/urdf/two_link.urdf", "--target", "0.8", "--seconds", "0.5")
    assert "joints servoed: 1 (shoulder)" in text
    assert figure(text, r"final max joint error: ([\d.]+) rad") < 1e-3


def test_arm_reach_clips_a_target_outside_the_joint_range_and_says_which():
    # two_link.urdf's shoulder turns within ±1.5 rad.
    text = run_example("arm_reach", "--model", "testdata/urdf/two_link.urdf", "--target", "2", "--seconds", "0.5")
    assert "target of shoulder clipped from +2.000 to +1.500: its range is -1.500 to +1.500" in text
    assert "target (rad): +1.500" in text
    assert figure(text, r"final max joint error: ([\d.]+) rad") < 1e-3


def panda_files(name: str) -> str:
    path = PANDA / name
    if not path.exists():
        pytest.skip(f"the real robots are not there: {path} (../shared/real-robots beside the repository)")
    return str(path)


def test_arm_reach_starts_the_panda_in_range_and_names_the_contacts_that_hold_it():
    # panda_joint4 starts at 0, outside [-3.07, -0.07]; its collision shapes overlap
    # where the links meet, and those contacts hold the arm short of the target.
    text = run_example("arm_reach", "--model", panda_files("urdf/panda_collision.urdf"), "--seconds", "1")
    assert "start of panda_joint4 moved from +0.000 into its range -3.072 to -0.070" in text
    error = figure(text, r"final max joint error: ([\d.]+) rad")
    held = re.search(r"contacts between the arm's own links hold it short of the target: (.*) \(", text)
    assert error <= 1e-3 or (held and " touches " in held.group(1)), text
    print(f"final error {error} rad; {held.group(1) if held else 'no contact named'}")


@pytest.mark.parametrize("urdf", ["panda_collision.urdf", "panda.urdf"])
def test_plan_urdf_arm_plans_from_the_panda_start_with_its_collision_ignores(urdf):
    text = run_example("plan_urdf_arm", "--model", panda_files(f"urdf/{urdf}"), "--srdf", panda_files("srdf/panda.srdf"),
                       "--tip", "panda_hand")
    assert "start: the SRDF's default pose" in text
    assert "without collision ignores: start_in_collision: start configuration is in collision: link" in text
    assert "with 35 ignored link pairs (the disable_collisions of panda.srdf): success:" in text
    assert figure(text, r"trajectory ([\d.]+) s") > 0


def test_arm_ik_reaches_every_target():
    text = run_example("arm_ik", "--batch", "64")
    assert "converged: 64 of 64" in text
    # Why the first solves stopped, 64 worlds in all.
    stops = re.search(r"first solve stopped: (.*)", text).group(1)
    counts = dict((name, int(count)) for name, count in (item.split() for item in stops.split(", ")))
    assert set(counts) <= {"converged", "iteration_limit", "stalled", "at_joint_limit"}
    assert sum(counts.values()) == 64 and counts.get("converged", 0) > 0
    assert figure(text, r"position error \(m, by forward kinematics\): mean \S+, max (\S+)") < 2e-3
    assert figure(text, r"orientation error \(rad, by forward kinematics\): mean \S+, max (\S+)") < 2e-3


def test_plan_around_box_is_collision_free():
    text = run_example("plan_around_box")
    assert "plan: success" in text and "collision-free: yes" in text
    samples = figure(text, r"collision check: (\d+) samples")
    assert samples >= 10 and figure(text, r"samples every \S+ s, (\d+) with the arm touching") == 0
    # The straight motion would hit the box; the plan is longer than it.
    assert figure(text, r"touches the box in (\d+) of") > 0
    assert figure(text, r"path length ([\d.]+) rad") >= figure(text, r"straight line's ([\d.]+) rad")
    assert figure(text, r"trajectory: ([\d.]+) s") > 0


def test_build_scene_reads_finite_sensors():
    text = run_example("build_scene", "--seconds", "1")
    assert "all readings finite: yes" in text
    # The crate rests on its touch sensor with its weight; the servo holds the arm up near its target.
    assert figure(text, r"crate_touch \[([\d.]+)\]") == pytest.approx(2.0 * 9.81, rel=0.01)
    assert 0.8 < figure(text, r"shoulder_angle \[([\d.]+)\]") < 1.0


def test_usd_stage_converts_and_drives_the_articulation():
    text = run_example("usd_stage", "--seconds", "0.5")
    assert figure(text, r"joint count: (\d+)") == 2
    assert "unsupported drive:angular:physics:targetPosition=2" in text
    assert "unsupported physics:density=1" in text
    final = re.findall(r"joint positions \[\s*(\S+)\s+(\S+)\s*\]", text)[-1]
    assert [float(v) for v in final] == pytest.approx([0.5236, -0.7854], abs=0.02)


def test_batch_training_loop_reports_its_speed():
    text = run_example("batch_training_loop", "--worlds", "16", "--iterations", "10")
    assert "observations finite: yes, shape (16, 45)" in text
    assert figure(text, r"ran 10 policy steps: (\d+) world steps") == 16 * 10 * 4
    assert figure(text, r"steps per second \(whole loop\): ([\d,]+)") > 0
    assert figure(text, r"steps per second \(step_n alone\): ([\d,]+)") > 0
