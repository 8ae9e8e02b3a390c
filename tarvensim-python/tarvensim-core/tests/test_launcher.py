"""The launcher: a script run on a second thread while the main thread waits to serve
a render window, through `_run_with_render_main_thread` and scripts/tvpython. Every
run is a child interpreter of its own, as the main-thread dispatcher a run installs
stays for the rest of its process."""

import json
import os
import pathlib
import subprocess
import sys

import pytest

import tarvensim

REPO_ROOT = pathlib.Path(__file__).resolve().parents[3]
TVPYTHON = REPO_ROOT / "scripts" / "tvpython"
DISPATCH_NOTICE = "Using main thread dispatcher for render service (macOS EventLoop requirement)"

# Reports how it was run; `helper` is the module beside it. On Linux the main thread's
# native id is the process id.
REPORTING_SCRIPT = """
import json, os, sys, threading
import helper
print(json.dumps({"argv": sys.argv, "name": __name__, "file": __file__, "path0": sys.path[0],
                  "helper": helper.VALUE, "main_thread": threading.get_native_id() == os.getpid()}))
"""


@pytest.fixture
def job(tmp_path) -> pathlib.Path:
    """A folder `job/` under the test's folder holding `helper.py`; scripts go beside it."""
    folder = tmp_path / "job"
    folder.mkdir()
    (folder / "helper.py").write_text("VALUE = 'found beside the script'\n")
    return folder


def child_environment() -> dict:
    """This environment with the module's folder first on the path."""
    paths = [str(pathlib.Path(tarvensim.__file__).parent)] + os.environ.get("PYTHONPATH", "").split(os.pathsep)
    return dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in paths if p))


def run_launcher(script: pathlib.Path, args: list) -> subprocess.CompletedProcess:
    """Runs `script` through the launcher function in a child whose working folder is the
    script folder's parent, the script named relative to it; the child prints what the
    function returned."""
    relative = f"{script.parent.name}/{script.name}"
    code = f"import tarvensim\nprint('returned', tarvensim._run_with_render_main_thread({relative!r}, {args!r}))\n"
    return subprocess.run([sys.executable, "-c", code], cwd=script.parent.parent, env=child_environment(),
                          capture_output=True, text=True, timeout=120)


def test_a_script_runs_as_main_on_a_worker_thread_and_imports_beside_itself(job):
    script = job / "main.py"
    script.write_text(REPORTING_SCRIPT)
    # The call returns once the script has ended, with no window to wait for (the time
    # limit would end a wait that never returns).
    process = run_launcher(script, ["job/main.py", "a b", "--flag"])
    assert process.returncode == 0, process.stderr
    report, returned = process.stdout.splitlines()
    assert json.loads(report) == {"argv": ["job/main.py", "a b", "--flag"], "name": "__main__", "file": "job/main.py",
                                  "path0": str(job), "helper": "found beside the script", "main_thread": False}
    assert returned == "returned None"


@pytest.mark.parametrize(
    "body, returncode, stdout, stderr_tail",
    [("raise ValueError('script broke')", 0, "returned None\n", "ValueError: script broke\n"),
     # The interpreter's printing of a SystemExit ends the process with its code.
     ("import sys; sys.exit(3)", 3, "", "")],
    ids=["raises", "exits"],
)
def test_an_exception_of_the_script_is_printed_not_raised(job, body, returncode, stdout, stderr_tail):
    script = job / "main.py"
    script.write_text(body + "\n")
    process = run_launcher(script, ["job/main.py"])
    assert (process.returncode, process.stdout) == (returncode, stdout), process.stderr
    assert process.stderr.endswith(stderr_tail)
    if stderr_tail:
        assert process.stderr.startswith("Traceback (most recent call last):\n")
        assert 'File "job/main.py", line 1, in <module>' in process.stderr


def test_a_headless_app_of_the_script_keeps_its_service_on_its_own_thread(job, render_environment):
    script = job / "main.py"
    script.write_text("from tarvensim import render\n"
                      "app = render.RenderApp(headless=True, log_level='info')\n"
                      "app.close()\n"
                      "print('closed', app.is_closed)\n")
    process = run_launcher(script, ["job/main.py"])
    assert process.returncode == 0, process.stderr
    assert process.stdout.splitlines() == ["closed True", "returned None"]
    assert "Render app stopped." in process.stderr and DISPATCH_NOTICE not in process.stderr


@pytest.mark.parametrize(
    "arguments, error, message",
    [(("main.py", "main.py"), TypeError, r"^args: expected list\[str\], got str$"),
     (("main.py", ["main.py", 3]), TypeError, r"^args\[1\]: expected str, got int$"),
     ((3, ["main.py"]), TypeError, "^script_path: expected str or os.PathLike, got int$"),
     ((pathlib.Path("main\0.py"), ["main.py"]), ValueError, "^embedded null byte$")],
    ids=["args-str", "args-int-item", "int-path", "nul-byte"],
)
def test_arguments_are_checked_before_anything_runs(arguments, error, message):
    # Refused before the main thread is handed over: safe in this process.
    with pytest.raises(error, match=message):
        tarvensim._run_with_render_main_thread(*arguments)


def test_the_docstring_follows_the_text_signature():
    lines = tarvensim._run_with_render_main_thread.__doc__.splitlines()
    assert lines[:2] == ["_run_with_render_main_thread(script_path, args)",
                         "Run a Python script with the main thread reserved for rendering."]


def test_tvpython_runs_the_script_with_its_arguments(job):
    script = job / "main.py"
    script.write_text(REPORTING_SCRIPT)
    env = child_environment()
    process = subprocess.run([sys.executable, str(TVPYTHON), "job/main.py", "x"], cwd=job.parent, env=env,
                             capture_output=True, text=True, timeout=120)
    assert process.returncode == 0, process.stderr
    assert json.loads(process.stdout)["argv"] == ["job/main.py", "x"]
    usage = subprocess.run([sys.executable, str(TVPYTHON)], env=env, capture_output=True, text=True, timeout=120)
    assert (usage.returncode, usage.stderr) == (2, "usage: tvpython SCRIPT [ARGS...]\n")


def test_a_window_the_script_opens_is_served_from_the_main_thread(run_in_window, tmp_path):
    script = tmp_path / "windowed.py"
    script.write_text("""
import os, threading
import tarvensim
from tarvensim import render
from render_support import REPO_ROOT
import window_support as ws

model = tarvensim.load_mjcf_str((REPO_ROOT / "testdata/render/box_on_plane.xml").read_text())
data = tarvensim.SceneData(model)
app = render.RenderApp(headless=False, log_level="info")
app.launch(model)
ws.wait_for_window("TarvenRender")
for _ in range(10):
    app.sync(data)
# The service on the main thread ends, and the call returns once this script has.
app.close()
print("closed", app.is_closed, "script on the main thread", threading.get_native_id() == os.getpid())
""")
    process = run_in_window(f"""
        import tarvensim
        print("returned", tarvensim._run_with_render_main_thread({str(script)!r}, [{str(script)!r}]))
    """)
    assert process.stdout.splitlines()[-2:] == ["closed True script on the main thread False", "returned None"]
    assert DISPATCH_NOTICE in process.stderr
