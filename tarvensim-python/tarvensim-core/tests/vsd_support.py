"""The vsd_probe test module as a fixture: native debug texts of drafts and World
drafts of documents read by the native JSON reader."""

import sys

import pytest

import tarvensim  # noqa: F401  (the probe uses the module's classes)


@pytest.fixture
def probe(fixture_library):
    sys.path.insert(0, str(fixture_library))
    try:
        import vsd_probe
    finally:
        sys.path.remove(str(fixture_library))
    return vsd_probe
