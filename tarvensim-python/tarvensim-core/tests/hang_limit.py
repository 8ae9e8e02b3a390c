"""A limit on a test that could hang in native code: past it the interpreter dumps
every thread's stack and exits, failing the run instead of waiting forever."""

import contextlib
import faulthandler


@contextlib.contextmanager
def hang_limit(seconds: float):
    faulthandler.dump_traceback_later(seconds, exit=True)
    try:
        yield
    finally:
        faulthandler.cancel_dump_traceback_later()
