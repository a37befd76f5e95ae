"""Stand-in fixtures of the utilities cases: managed objects that no described member makes yet
(a mesh's vertices, an I/O configuration), bound by name through the 3D module's host and
wrapped in their Python types."""
import ctypes

import velmor.polyra as polyra
import velmor_support_probe as support

FIXTURES = b"Velmor.Standin.Fixtures.Utilities"
_LIB = ctypes.PyDLL(polyra.__file__)
_started = _LIB._ZN15HostEnvironment7startedEv
_started.restype = ctypes.c_void_p
_bind = _LIB._ZNK15HostEnvironment19try_create_delegateEPKcS1_S1_PPv
_bind.restype = ctypes.c_int
_bind.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]


def fixture(member, restype, *argtypes):
    """The fixture entry, called with the interpreter lock held (its errors are Python errors)."""
    slot = ctypes.c_void_p()
    status = _bind(_started(), b"Haldex.Velmor.Polyra", FIXTURES, member.encode(), ctypes.byref(slot))
    assert status == 0, "fixture %s not bound (%d)" % (member, status)
    return ctypes.PYFUNCTYPE(restype, *argtypes)(slot.value)


def handle_of(wrapper):
    return support.first_field_handle(wrapper)


def new_vertex(declaration, values):
    make = fixture("NewVertex", ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_double), ctypes.c_int32)
    array = (ctypes.c_double * len(values))(*values)
    return support.new_with_handle(polyra.utilities.Vertex, make(handle_of(declaration), array, len(values)))


def new_io_config():
    return support.new_with_handle(polyra.formats.IOConfig, fixture("NewIOConfig", ctypes.c_void_p)())
