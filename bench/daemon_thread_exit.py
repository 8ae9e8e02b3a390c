"""Exit codes of programs whose main thread ends while two daemon threads loop over calls
that let go of the interpreter lock (step_n on 64 humanoids, a batch forward_kinematic, a
batch inverse-kinematics solve of 64 arms, plans): RUNS runs of each kind of call, each a
process of its own; every one should exit 0:

    PYTHONPATH=build/python /usr/bin/python3 bench/daemon_thread_exit.py [RUNS]
"""

import collections
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tarvensim-python" / "tarvensim-core" / "tests"))
from daemon_thread_programs import CALLS, program  # noqa: E402


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    for kind, (own, call) in CALLS.items():
        code = program(own, call)
        codes = collections.Counter(
            subprocess.run([sys.executable, "-c", code], capture_output=True, timeout=120).returncode
            for _ in range(runs))
        print(f"{kind}: {runs} runs, exit codes {dict(sorted(codes.items()))}", flush=True)


if __name__ == "__main__":
    main()
