"""A program whose main thread ends while daemon threads loop over calls that let go of
the interpreter lock: the interpreter ends them as they ask for the lock back, and the
program exits with its own status (no abort). Each run is a process of its own."""

import pytest

from daemon_thread_programs import CALLS, program

RUNS = 3


@pytest.mark.parametrize("kind", CALLS)
def test_the_main_thread_ends_while_daemon_threads_loop_over_released_calls(run_python, kind):
    code = program(*CALLS[kind])
    for _ in range(RUNS):
        process = run_python(code)
        # A call that raised would have ended its thread early, proving nothing.
        assert (process.returncode, process.stdout) == (0, "main ends\n"), process.stderr
        assert "Traceback" not in process.stderr, process.stderr
