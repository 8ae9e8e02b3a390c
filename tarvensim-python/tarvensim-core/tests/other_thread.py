"""A call repeated on another Python thread for as long as a test's own work runs, for the
races of two threads over one model or data: what the repetitions ended with."""

import contextlib
import threading


@contextlib.contextmanager
def repeated_on_another_thread(call, done):
    """Runs `call()` over and over on another thread while the block runs. The block gets
    the set of what the calls ended with: `done` for one that returned, the text of each
    RuntimeError raised; it may add its own. The thread stops and is joined as the block
    ends."""
    outcomes = set()
    stop = threading.Event()

    def repeat():
        while not stop.is_set():
            try:
                call()
                outcomes.add(done)
            except RuntimeError as error:
                outcomes.add(str(error))

    thread = threading.Thread(target=repeat)
    thread.start()
    try:
        yield outcomes
    finally:
        stop.set()
        thread.join()
