"""The stand-in runtime reads its VELMOR_STANDIN_* controls once, at start. A test that changes
them inside a running process does it through `controls`, which has the loaded runtime read them
again on the way in and on the way out."""
import contextlib
import ctypes
import os


_reload_controls = None


def reload():
    """Has the loaded stand-in runtime read its controls again; False when none is loaded yet
    (it reads them when it starts)."""
    global _reload_controls
    if _reload_controls is None:
        # Looked up once: the runtime stays loaded, and each library object ctypes makes keeps
        # memory of its own for good.
        try:
            runtime = ctypes.CDLL("libcoreclr.so", mode=os.RTLD_NOW | os.RTLD_NOLOAD)
        except OSError:
            return False
        _reload_controls = runtime.velmor_standin_reload_controls
    _reload_controls()
    return True


@contextlib.contextmanager
def controls(**values):
    """Sets VELMOR_STANDIN_<NAME> for each NAME=value inside the block (None removes it)."""
    names = {"VELMOR_STANDIN_" + name: value for name, value in values.items()}
    saved = {name: os.environ.get(name) for name in names}
    for name, value in names.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = str(value)
    reload()
    try:
        yield
    finally:
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        reload()
