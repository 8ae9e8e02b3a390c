"""Import of the module: start-up once per process, process logging, faults."""



def test_import_runs_once_and_exposes_fault():
    import tarvensim
    import importlib

    assert importlib.import_module("tarvensim") is tarvensim
    assert issubclass(tarvensim.Fault, BaseException)
    assert not issubclass(tarvensim.Fault, Exception)


def test_import_is_quiet_when_logging_starts(run_python):
    result = run_python("import tarvensim")
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""


HOST_CLAIMS_LOGGING = """
    import ctypes, sys, warnings
    ctypes.CDLL({lib!r}, mode=ctypes.RTLD_GLOBAL).claim_process_logging()
"""


def test_host_owned_logging_warns_once(run_python, fixture_library):
    lib = str(fixture_library / "libhost_logging.so")
    result = run_python(
        HOST_CLAIMS_LOGGING.format(lib=lib)
        + """
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        import tarvensim
    for w in caught:
        print(w.category.__name__, w.message)
    """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        "RuntimeWarning Tarven logging is externally owned by the process logger; "
        "output and filtering follow the host"
    ]


def test_host_owned_logging_with_warnings_as_errors_still_imports(run_python, fixture_library):
    lib = str(fixture_library / "libhost_logging.so")
    result = run_python(
        HOST_CLAIMS_LOGGING.format(lib=lib)
        + """
    warnings.simplefilter("error")
    import tarvensim
    print(tarvensim.__name__)
    """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "tarvensim"
