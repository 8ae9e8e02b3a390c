"""The log level a render app's `log_level` names: a level name in any letter case, or 1
(error) to 5 (trace) as an int or a text with an optional leading "+", as the docstring
offers; anything else is refused. Codes as the client keeps them: 0 trace, 1 debug,
2 info, 3 warn, 4 error."""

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
        # Texts that name no level.
        ("0", None), ("6", None), ("", None), ("verbose", None), ("warning", None), ("+", None), ("++4", None),
        ("-4", None), (" 4", None), ("4 ", None), ("debug ", None), ("4.0", None), ("18446744073709551620", None),
    ],
)
def test_level_of_a_text(render_probe, text, level):
    assert render_probe.parse_log_level(text) == level


LEVEL_CHOICES = r'^log_level must be "error", "warn", "info", "debug" or "trace" \(any letter case\), or 1 to 5, got '


@pytest.mark.parametrize("start", [render.RenderApp, _exper.render_app_with_batch_render], ids=["interactive", "batch"])
@pytest.mark.parametrize("value, error, text", [
    ("bogus", ValueError, LEVEL_CHOICES + "'bogus'$"), ("", ValueError, LEVEL_CHOICES + "''$"),
    (0, ValueError, LEVEL_CHOICES + "0$"), (6, ValueError, LEVEL_CHOICES + "6$"),
    (2**64, ValueError, LEVEL_CHOICES + f"{2**64}$"), (True, TypeError, "^log_level: expected str or int, got bool$"),
    (4.0, TypeError, "^log_level: expected str or int, got float$"),
])
def test_a_level_that_is_not_offered_is_refused_before_the_app_starts(start, value, error, text):
    with pytest.raises(error, match=text):
        start(log_level=value, headless=True)


@pytest.mark.parametrize("start", [render.RenderApp, _exper.render_app_with_batch_render], ids=["interactive", "batch"])
def test_an_int_level_as_the_docstring_offers(render_environment, render_probe, start):
    app = start(log_level=1, headless=True)
    try:
        assert render_probe.client_log_level(app) == ERROR
    finally:
        app.close()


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
