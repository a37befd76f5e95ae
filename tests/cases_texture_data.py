"""Texture data and pixel mappings, in a fresh interpreter that imports velmor.polyra (a case file,
see isolated.py): the three constructors and their messages, real pixels read back, format
conversion and mapping, and the members that go to the texture codecs."""
import ctypes
import io
import pathlib

import pytest

import velmor.polyra as polyra
from velmor.polyra import render as r, utilities as u

from protocol_helpers import entries_during, standin_assembly
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)

F = r.PixelFormat


def entries(fn):
    return entries_during(fn, "WrpNs_Render")


def rgba_texture():
    """2x2 pixels, one row of padding byte each: red, green / blue, white."""
    pixels = bytes([255, 0, 0, 255, 0, 255, 0, 255, 9, 0, 0, 255, 255, 255, 255, 255, 255, 9])
    return r.TextureData(2, 2, 9, 4, F.R8G8B8A8, pixels[:9] + pixels[9:])


def test_the_types():
    assert r.TextureData.__mro__ == (r.TextureData, polyra.QorObject, object)
    assert r.PixelMapping.__mro__ == (r.PixelMapping, object)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        r.PixelMapping()
    assert [k for k in vars(r.TextureData) if not k.startswith("_")] == [
        "save", "map_pixels", "from_stream", "from_file", "transform_pixel_format", "get_type", "data", "width",
        "height", "stride", "bytes_per_pixel", "pixel_format"]
    assert [k for k in vars(r.PixelMapping) if not k.startswith("_") or k in ("__enter__", "__exit__")][:2] == [
        "__enter__", "__exit__"]


@pytest.mark.parametrize("make, entry", [
    (lambda: r.TextureData(), "ctor_002_TextureData"),
    (lambda: r.TextureData(3, 2, F.R8G8B8), "ctor_001_TextureData"),
    (lambda: r.TextureData(width=3, height=2, pixel_format=F.L8), "ctor_001_TextureData"),
    (lambda: r.TextureData(1, 1, 4, 4, F.B8G8R8A8, bytearray(4)), "ctor_000_TextureData"),
    (lambda: r.TextureData(1, 1, 4, 4, F.B8G8R8A8, memoryview(bytes(8))[:4]), "ctor_000_TextureData"),
    (lambda: r.TextureData(1, 1, 4, 4, F.B8G8R8A8, None), "ctor_000_TextureData"),
])
def test_constructors(make, entry):
    calls, texture = entries(make)
    assert [m for m, _ in calls] == [entry] and type(texture) is r.TextureData


def test_constructor_messages():
    strided = memoryview(bytes(8)).cast("B")[::2]
    with pytest.raises(TypeError) as error:
        r.TextureData(1, 1, 4, 4, F.B8G8R8A8, strided)
    assert error.value.args[0] == ["can't get internal buffer", "function takes at most 3 arguments (6 given)",
                                   "function takes at most 0 arguments (6 given)"]
    with pytest.raises(TypeError) as error:
        r.TextureData(2, 2, 1)
    assert error.value.args[0][1] == "can't build PixelFormat value from 'int'"
    calls, error = entries(lambda: r.TextureData(1, 1, 4, 4, F.L8, b"ab"))
    assert [m for m, _ in calls] == ["ctor_000_TextureData"] and "the texture needs 4" in str(error)
    for make in (lambda: r.TextureData(-1, 1, F.L8), lambda: r.TextureData(2, 1, 1, 1, F.L8, None)):
        with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
            make()
    with pytest.raises(RuntimeError, match="ArgumentException.*has no pixel size"):
        r.TextureData(4, 4, F.DXT1)


def test_the_pixels_read_back():
    texture = rgba_texture()
    assert (texture.width, texture.height, texture.stride, texture.bytes_per_pixel) == (2, 2, 9, 4)
    assert texture.pixel_format is F.R8G8B8A8
    first, second = texture.data, texture.data
    assert isinstance(first, bytearray) and first is not second and first == second
    assert bytes(first[9:13]) == bytes([0, 0, 255, 255])
    first[0] = 7  # a copy: the texture keeps its pixels
    assert texture.data[0] == 255
    blank = r.TextureData(2, 1, F.R8G8B8)
    assert (blank.stride, blank.bytes_per_pixel, blank.data) == (6, 3, bytearray(6))
    empty = r.TextureData()
    assert (empty.width, empty.height, empty.data) == (0, 0, bytearray())
    for name in ("width", "data", "pixel_format"):
        with pytest.raises(AttributeError):
            setattr(texture, name, None)


def test_the_pixel_format_converts():
    texture = rgba_texture()
    calls, outcome = entries(lambda: texture.transform_pixel_format(F.B8G8R8))
    assert calls == [("call_000_TransformPixelFormat", str(int(F.B8G8R8)))] and outcome is None
    assert texture.pixel_format is F.B8G8R8 and (texture.stride, texture.bytes_per_pixel) == (6, 3)
    assert texture.data == bytearray([0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255])
    texture.transform_pixel_format(pixel_format=F.L8)
    assert texture.data == bytearray([76, 150, 29, 255])
    with pytest.raises(RuntimeError, match="NotSupportedException.*not converted"):
        texture.transform_pixel_format(F.FLOAT32_RGBA)
    with pytest.raises(TypeError, match="^can't build PixelFormat value from 'int'$"):
        texture.transform_pixel_format(1)
    # Pixels given a size that is not their format's are kept as they are, never read by it.
    odd = r.TextureData(1, 1, 1, 1, F.R8G8B8A8, b"x")
    with pytest.raises(RuntimeError, match="InvalidOperationException.*not the size of their format"):
        odd.transform_pixel_format(F.L8)
    assert odd.map_pixels(r.PixelMapMode.READ_ONLY).data == bytearray(b"x")
    with pytest.raises(RuntimeError, match="NotSupportedException"):
        polyra.entities.Mesh(odd)


# A row of L8 pixels made four bytes each: its stride is the width times four, while that fits an
# int32 (the textures have no rows, so no pixels are made).
@pytest.mark.parametrize("width", [2**29 - 1, 2**29, 2**31 - 1])
@pytest.mark.parametrize("widen", [
    lambda t: t.map_pixels(r.PixelMapMode.READ_ONLY, F.R8G8B8A8).stride,
    lambda t: t.map_pixels(u.Rect(0, 0, t.width, 0), r.PixelMapMode.READ_WRITE, F.A8R8G8B8).stride,
    lambda t: (t.transform_pixel_format(F.R8G8B8A8), t.stride)[1],
], ids=["map_pixels", "map_pixels_rect", "transform_pixel_format"])
def test_a_stride_past_int32_is_refused(widen, width):
    texture = r.TextureData(width, 0, F.L8)
    if width * 4 < 2**31:
        assert widen(texture) == width * 4
        return
    with pytest.raises(RuntimeError, match=r"ArgumentOutOfRangeException.*longer than a stride can be"):
        widen(texture)
    assert (texture.pixel_format, texture.stride, texture.width) == (F.L8, width, width)  # unchanged


@pytest.mark.parametrize("args, entry", [
    ((r.PixelMapMode.READ_ONLY,), "call_000_MapPixels"),
    ((r.PixelMapMode.READ_WRITE, F.A8R8G8B8), "call_001_MapPixels"),
    ((lambda: u.Rect(1, 0, 1, 2), r.PixelMapMode.READ_ONLY, F.R8G8B8A8), "call_002_MapPixels"),
])
def test_map_pixels_overloads(args, entry):
    texture = rgba_texture()
    args = tuple(a() if callable(a) else a for a in args)
    calls, mapping = entries(lambda: texture.map_pixels(*args))
    assert [m for m, _ in calls if m.endswith("MapPixels")] == [entry] and type(mapping) is r.PixelMapping


def test_a_mapping_holds_a_copy_of_its_pixels():
    texture = rgba_texture()
    whole = texture.map_pixels(r.PixelMapMode.READ_ONLY)
    assert (whole.width, whole.height, whole.stride) == (2, 2, 8)  # rows packed
    assert whole.data == bytearray([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255])
    assert whole.data is not whole.data
    with texture.map_pixels(u.Rect(1, 0, 1, 2), r.PixelMapMode.READ_WRITE, F.A8R8G8B8) as column:
        assert (column.width, column.height, column.stride) == (1, 2, 4)
        assert column.data == bytearray([255, 0, 255, 0, 255, 255, 255, 255])
    with pytest.raises(RuntimeError, match="ObjectDisposedException"):
        column.data
    with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
        texture.map_pixels(u.Rect(1, 1, 2, 2), r.PixelMapMode.READ_ONLY, F.L8)
    with pytest.raises(TypeError) as error:
        texture.map_pixels(1)
    assert error.value.args[0] == ["can't build PixelMapMode value from 'int'"] * 2 + [
        "can't build Rect value from 'int'"]
    with pytest.raises(AttributeError):
        whole.width = 3


@pytest.mark.parametrize("args, entry, error", [
    (("picture.png",), "call_001_Save", "NotSupportedException): No texture encoder writes the format '.png'."),
    ((None,), "call_001_Save", "ArgumentNullException): Value cannot be null. (Parameter 'fileName')"),
    (("picture.png", "png"), "call_002_Save", "NotSupportedException): No texture encoder writes the format 'png'."),
    ((io.BytesIO, "png"), "call_000_Save", "NotSupportedException): No texture encoder writes the format 'png'."),
])
def test_save_overloads_go_to_the_texture_codecs(args, entry, error):
    texture = rgba_texture()
    args = tuple(a() if callable(a) else a for a in args)
    calls, outcome = entries(lambda: texture.save(*args))
    assert [m for m, _ in calls] == [entry]
    assert str(outcome) == "Proxy error(System." + error


def test_paths_are_no_file_names():
    with pytest.raises(TypeError) as error:
        rgba_texture().save(pathlib.Path("picture.png"))
    assert len(error.value.args[0]) == 3
    with pytest.raises(TypeError, match="^can't build String from 'PosixPath'$"):
        r.TextureData.from_file(pathlib.Path("picture.png"))


def test_the_static_readers():
    calls, error = entries(lambda: r.TextureData.from_file("no-such-picture.png"))
    assert [m for m, _ in calls] == ["call_000_FromFile"] and "FileNotFoundException" in str(error)
    calls, error = entries(lambda: r.TextureData.from_stream(io.BytesIO(b"x")))
    assert calls == [("call_000_FromStream", "")] and "No texture decoder reads the data" in str(error)
    with pytest.raises(TypeError, match="^can't build Stream from 'bytes'$"):
        r.TextureData.from_stream(b"x")


def test_texture_data_is_what_meshes_take():
    with pytest.raises(TypeError, match="can't build TextureData value from 'velmor.polyra.Node'"):
        polyra.entities.Mesh(polyra.Node(), True, u.Matrix4.identity)


# ITextureEncoder.encode takes texture data: the managed side hands a Python encoder the texture
# and the stream it writes to (a Python file as itself, a managed stream as a stream wrapper).
ASSEMBLY = standin_assembly()
ASSEMBLY.velmor_standin_encode.argtypes = [ctypes.py_object, ctypes.py_object, ctypes.c_int]
ASSEMBLY.velmor_standin_encode.restype = ctypes.py_object


class Encoder(r.ITextureEncoder):
    file_extension = ".raw"

    def __init__(self):
        self.seen = []

    def encode(self, texture, stream):
        self.seen.append((type(texture), texture.width, bytes(texture.data), type(stream).__name__))
        start = stream.tell()
        stream.write(b"RAW" + bytes(texture.data))
        stream.seek(start)


def test_a_python_encoder_receives_the_texture_and_the_stream():
    encoder = Encoder()
    target = io.BytesIO()
    assert ASSEMBLY.velmor_standin_encode(encoder, target, 0) == bytearray()
    assert target.getvalue() == b"RAW\x07\x09"
    assert ASSEMBLY.velmor_standin_encode(encoder, None, 1) == bytearray(b"RAW\x07\x09")
    assert encoder.seen == [(r.TextureData, 2, b"\x07\x09", "BytesIO"), (r.TextureData, 2, b"\x07\x09", "_StreamWrapper")]
    with pytest.raises(NotImplementedError, match="'encode' abstract method should be implemented in subclasses"):
        ASSEMBLY.velmor_standin_encode(type("Bare", (r.ITextureEncoder,), {})(), None, 1)
