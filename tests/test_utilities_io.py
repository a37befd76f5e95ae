"""Vertex layouts, vertices, semantic attributes, file systems and the I/O extension class: their
behaviour in fresh interpreters (cases_vertex_layouts.py, cases_file_systems.py), and the binding
failures that reach them, each in a process of its own."""
import json

import pytest

from isolated import run_python


_USE = r"""
import json
import velmor.polyra as p
u = p.utilities
out = []
for make in (lambda: u.FileSystem.create_local_file_system(5), lambda: u.FileSystem._type_of(),
             lambda: u.VertexDeclaration(), lambda: u.IOExtension._cast_to(None)):
    try:
        make()
        out.append(None)
    except TypeError as e:
        cause = e.__cause__
        out.append([str(e), None if cause is None else str(cause), cause is e.__context__])
print("OUT " + json.dumps(out))
"""


def missing(wrapper, entry):
    return ("While initializing the host for the '" + wrapper + " (Assembly=Haldex.Velmor.Polyra)' "
            "type, an error occurred - Method '" + entry + "' not found (error=-5)")


@pytest.mark.parametrize("hidden, file_system, declaration, io_extension", [
    # The disposable protocol host: every user of FileSystem's state fails through it, before
    # the factory parses its argument.
    ("Velmor.Loomix.Interop.SiApiDisposable.btp_TypeOf", "referenced", None, None),
    ("WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities.WrpCs_FileSyst_667417FC.btp_IsAssignable", "own", None, None),
    ("WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities.WrpCs_VertexDe_9DC16B45.btp_SqGetItem", None, "own", None),
    # The enumerable host over its fields: only the declaration fails, through it.
    ("Velmor.Loomix.Generic.SiApiEnumerable_6011DAA4.GetEnumerator", None, "referenced", None),
    # The static class's casts never reach its host, so a failed host does not stop them.
    ("WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities.WrpCs_IOExtens_FA01C99D.btp_TypeOf", None, None, None),
])
def test_binding_failures_and_their_chaining(hidden, file_system, declaration, io_extension):
    done = run_python(_USE, VELMOR_STANDIN_HIDE=hidden)
    lines = [l for l in done.stdout.splitlines() if l.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    out = json.loads(lines[0][4:])
    text = missing(*hidden.rsplit(".", 1))
    # A usable FileSystem gets as far as parsing the factory's argument.
    parsed = ["can't build String from 'int'", None, True]
    for got, how in [(out[0], file_system), (out[1], file_system), (out[2], declaration), (out[3], io_extension)]:
        if how is None:
            assert got is None or (got is out[0] and got == parsed)
        elif how == "own":
            assert got == [text, None, True]
        else:
            assert got == ["one or more refereced type is not initialized", text, True]


def test_io_extension_type_of_reports_its_failed_host():
    done = run_python("import velmor.polyra as p\ntry:\n    p.utilities.IOExtension._type_of()\n"
                      "except TypeError as e:\n    print('OUT', e)\n",
                      VELMOR_STANDIN_HIDE="WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities.WrpCs_IOExtens_FA01C99D.btp_TypeOf")
    assert "OUT " + missing("WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities.WrpCs_IOExtens_FA01C99D", "btp_TypeOf") \
        in done.stdout, done.stdout + done.stderr
