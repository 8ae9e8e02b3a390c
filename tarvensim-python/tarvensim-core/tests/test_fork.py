"""Processes forked after the worker pool ran: os.fork() children and multiprocessing
workers of every start method step a batch as the parent does, each on a fresh pool
(a fork copies none of the pool's threads). Every child is killed after 60 s, so a
hang fails the test. And a pool whose threads cannot start raises."""

import multiprocessing
import multiprocessing.connection
import os
import pickle
import select
import signal
import time
import traceback

import numpy as np
import pytest

import tarvensim
from conftest import PENDULUM_AND_STONE, REPO_ROOT
from sanitizers import sanitizer_runtime

WORLDS = 64
# Under a sanitizer a step takes some 25 (AddressSanitizer) to 40 (ThreadSanitizer) times as
# long (1,000 steps of the 64 humanoids: 2.2 s in the release build, 60.5 s with
# AddressSanitizer, at load 50): four children at once would not end within TIMEOUT, so
# there they take a tenth of the steps.
STEPS = 100 if sanitizer_runtime() else 1000
CHILDREN = 4
TIMEOUT = 60.0


def stepped_state() -> bytes:
    """dof_pos and dof_vel bytes of 64 example humanoids, each started at speeds of
    its own, after STEPS steps."""
    model = tarvensim._load_model_from_mjcf_urdf_file(str(REPO_ROOT / "examples" / "humanoid.xml"))
    data = tarvensim.SceneData(model, [WORLDS])
    data.set_dof_vel(np.linspace(-1, 1, WORLDS * model.num_dof_vel, dtype=np.float32).reshape(WORLDS, -1))
    model.step_n(data, STEPS)
    return data.dof_pos.tobytes() + data.dof_vel.tobytes()


def report() -> tuple[str, object]:
    try:
        return "state", stepped_state()
    except BaseException:
        return "error", traceback.format_exc()


@pytest.fixture(scope="module")
def parent_state() -> bytes:
    """The parent's state: stepping it also starts the parent's pool, before any fork."""
    return stepped_state()


def fork_child(num_threads: int | None = None) -> tuple[int, int]:
    """A child made by os.fork() that writes its pickled report to a pipe and ends,
    after choosing its pool's size when `num_threads` is given; returns its pid and the
    pipe's read end."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(read_end)
            if num_threads is not None:
                tarvensim.init_thread_pool(num_threads=num_threads)
            with os.fdopen(write_end, "wb") as pipe:
                pickle.dump(report(), pipe)
        finally:
            os._exit(0)
    os.close(write_end)
    return pid, read_end


def collect_forked(children: list[tuple[int, int]]) -> list[tuple[str, object]]:
    """The children's reports, killing those still running at the deadline."""
    deadline = time.monotonic() + TIMEOUT
    received = {fd: b"" for _, fd in children}
    open_fds = set(received)
    while open_fds and (left := deadline - time.monotonic()) > 0:
        for fd in select.select(list(open_fds), [], [], left)[0]:
            chunk = os.read(fd, 1 << 16)
            if chunk:
                received[fd] += chunk
            else:
                open_fds.remove(fd)
    reports = []
    for pid, fd in children:
        if fd in open_fds:
            os.kill(pid, signal.SIGKILL)
        os.close(fd)
        os.waitpid(pid, 0)
        reports.append(("error", "timed out") if fd in open_fds else pickle.loads(received[fd]))
    return reports


def test_os_fork_children_step_as_the_parent(parent_state):
    children = [fork_child() for _ in range(CHILDREN)]
    assert collect_forked(children) == [("state", parent_state)] * CHILDREN
    assert stepped_state() == parent_state  # the parent's pool goes on


def test_a_forked_child_may_choose_its_pool_size_first(parent_state):
    assert collect_forked([fork_child(num_threads=3)]) == [("state", parent_state)]


def test_a_forked_child_that_exits_normally_ends(run_python):
    # A normal exit runs the exit handlers of every loaded library; none may wait for a
    # thread of the parent's. The fork happens in a process of its own, whose child
    # then ends as a script does.
    process = run_python(f"""
        import os, sys, time
        import tarvensim
        model = tarvensim.load_mjcf_str({PENDULUM_AND_STONE!r})
        model.step_n(tarvensim.SceneData(model, [{WORLDS}]), 10)
        pid = os.fork()
        if pid == 0:
            model.step_n(tarvensim.SceneData(model, [{WORLDS}]), 10)
            sys.exit(0)
        deadline = time.monotonic() + {TIMEOUT}
        while (ended := os.waitpid(pid, os.WNOHANG)) == (0, 0) and time.monotonic() < deadline:
            time.sleep(0.05)
        if ended == (0, 0):
            os.kill(pid, 9)
            print("the child did not end")
        else:
            print("child exit code", os.waitstatus_to_exitcode(ended[1]))
    """)
    assert process.returncode == 0, process.stderr
    assert "child exit code 0" in process.stdout, process.stdout


def send_report(connection) -> None:
    """A multiprocessing worker's body (importable, for "spawn" and "forkserver")."""
    with connection:
        connection.send(report())


@pytest.mark.parametrize("method", ["fork", "spawn", "forkserver"])
def test_multiprocessing_workers_step_as_the_parent(parent_state, method):
    context = multiprocessing.get_context(method)
    workers = []
    for _ in range(CHILDREN):
        receiver, sender = context.Pipe(duplex=False)
        process = context.Process(target=send_report, args=(sender,))
        process.start()
        sender.close()
        workers.append((process, receiver))
    deadline = time.monotonic() + TIMEOUT
    reports = {}
    pending = [receiver for _, receiver in workers]
    while pending and (left := deadline - time.monotonic()) > 0:
        for receiver in multiprocessing.connection.wait(pending, timeout=left):
            try:
                reports[receiver] = receiver.recv()
            except EOFError:
                reports[receiver] = ("error", "ended without a report")
            pending.remove(receiver)
    for process, receiver in workers:
        if receiver in pending:
            process.kill()
        process.join()
        receiver.close()
    assert [reports.get(receiver, ("error", "timed out")) for _, receiver in workers] == [
        ("state", parent_state)
    ] * CHILDREN


# Under an address-space limit, 300 workers cannot start (in a fresh process: oneTBB's
# with 4 MB of stack each; in a child forked after the pool ran: threads of its own);
# then a pool of two still can.
TOO_MANY_WORKERS = """
import os, resource, numpy as np, tarvensim

def refuse_300_workers():
    try:
        tarvensim.init_thread_pool(num_threads=300)
    except RuntimeError as e:
        return str(e)
    return "no error"

model = tarvensim.load_mjcf_str({mjcf!r})
def step_a_batch():
    data = tarvensim.SceneData(model, [64])
    model.step_n(data, 10)
    return bool(np.isfinite(data.dof_pos).all())

# Only the soft limit moves: an inherited hard limit (a CI container's) cannot be raised.
pages = int(open("/proc/self/statm").read().split()[0])
_, hard = resource.getrlimit(resource.RLIMIT_AS)
soft = pages * os.sysconf("SC_PAGE_SIZE") + (512 << 20)
resource.setrlimit(resource.RLIMIT_AS, (soft if hard == resource.RLIM_INFINITY else min(soft, hard), hard))
print(refuse_300_workers())
tarvensim.init_thread_pool(num_threads=2)
print(step_a_batch(), flush=True)
pid = os.fork()
if pid == 0:
    print("child:", refuse_300_workers())
    print("child:", step_a_batch(), flush=True)
    os._exit(0)
_, status = os.waitpid(pid, 0)
print(os.waitstatus_to_exitcode(status), step_a_batch())
"""


def test_a_pool_whose_threads_cannot_start_raises_and_the_process_goes_on(run_python):
    if runtime := sanitizer_runtime():
        pytest.skip(f"{runtime} maps memory of its own for each new thread (shadow, fake stacks), "
                    "which the address-space limit this test sets refuses")
    result = run_python(TOO_MANY_WORKERS.format(mjcf=PENDULUM_AND_STONE))
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    refused = "failed to initialize shared worker thread pool: could not start 300 worker threads: "
    assert len(lines) == 5, lines
    assert lines[0].startswith(refused) and lines[1] == "True"
    assert lines[2].startswith("child: " + refused) and lines[3:] == ["child: True", "0 True"]
