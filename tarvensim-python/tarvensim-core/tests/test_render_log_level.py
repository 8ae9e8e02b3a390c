"""The log level a render app's `log_level` text names: a level name in any letter
case, or 1 (error) to 5 (trace) with an optional leading "+"; anything else is warn.
Codes as the client keeps them: 0 trace, 1 debug, 2 info, 3 warn, 4 error."""

import pytest

from tarvensim import render
from tarvensim.render import _exper

pytestmark = pytest.mark.usefixtures("no_validation_messages")

TRACE, DEBUG, INFO, WARN, ERROR = range(5)


@pytest.mark.parametrize(
    "text, level",
    [
        ("error", ERROR), ("WARN", WARN), ("Info", INFO), ("debug", DEBUG), ("DEBUG", DEBUG), ("tRaCe", TRACE),
        ("1", ERROR), ("2", WARN), ("3", INFO), ("4", DEBUG), ("+4", DEBUG), ("5", TRACE), ("+1", ERROR),
        # Refused texts: warn, never an error.
        ("0", WARN), ("6", WARN), ("", WARN), ("verbose", WARN), ("warning", WARN), ("+", WARN), ("++4", WARN),
        ("-4", WARN), (" 4", WARN), ("4 ", WARN), ("debug ", WARN), ("4.0", WARN), ("18446744073709551620", WARN),
    ],
)
def test_level_of_a_text(render_probe, text, level):
    assert render_probe.parse_log_level(text) == level


@pytest.mark.parametrize("start", [render.RenderApp, _exper.render_app_with_batch_render], ids=["interactive", "batch"])
def test_both_starts_pass_the_parsed_level_to_their_client(render_environment, render_probe, start):
    app = start(log_level="Trace", headless=True)
    try:
        assert render_probe.client_log_level(app) == TRACE
    finally:
        app.close()
    app = start(headless=True)  # the default "WARN"
    try:
        assert render_probe.client_log_level(app) == WARN
    finally:
        app.close()
