"""A PDF password reaches the managed side and shows in no log line or trace: a child interpreter
runs with the host's trace and the stand-in's call log on, sets the password, opens a scene with
it and extracts with it, and neither output nor the log holds it."""
from isolated import run_python

PASSWORD = "hunter2-not-for-logs"

_SCRIPT = r"""
import io, sys, tempfile, os
import velmor.polyra as p
password = sys.argv[1].encode()
path = os.path.join(tempfile.mkdtemp(), "s.txt")
p.Scene().save(path)
options = p.formats.PdfLoadOptions()
options.password = password
assert options.password == bytearray(password)
p.Scene().open(path, options)
for call in (lambda: p.FileFormat.PDF.extract(path, password),
             lambda: p.FileFormat.PDF.extract_scene(io.BytesIO(b"%PDF"), password)):
    try:
        call()
    except RuntimeError as error:
        assert sys.argv[1] not in str(error), error
print("done", repr(options))
"""


def test_no_trace_or_log_line_shows_the_password(tmp_path):
    log = tmp_path / "calls.log"
    done = run_python(_SCRIPT, PASSWORD, COREHOST_TRACE=1, VELMOR_STANDIN_CALL_LOG=log)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "done" in done.stdout and "CLR host tracing enabled" in done.stdout
    lines = log.read_text()
    assert "call_001_Open options=Velmor.Polyra.Formats.PdfLoadOptions password=set" in lines
    assert "call_000_Extract" in lines and "call_002_ExtractScene" in lines
    for text in (done.stdout, done.stderr, lines):
        assert PASSWORD not in text
