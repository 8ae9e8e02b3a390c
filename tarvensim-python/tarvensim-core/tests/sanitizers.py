"""Which sanitizer runtime runs this interpreter: scripts/test-sanitize and
scripts/test-sanitize-thread preload one into Debian's python3, which is not built
with it. Tests skip the few cases a runtime cannot take, naming the runtime's limit."""


def sanitizer_runtime() -> str | None:
    """"libasan" or "libtsan" when that runtime is mapped into this process, else None."""
    with open("/proc/self/maps") as maps:
        for line in maps:
            for runtime in ("libasan", "libtsan"):
                if runtime in line:
                    return runtime
    return None
