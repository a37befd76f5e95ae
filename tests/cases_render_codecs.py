"""Texture codecs, in a fresh interpreter that imports velmor.polyra (a case file, see isolated.py):
the three interfaces Python implements and the registry of TextureCodec, with the library's own
TGA codec and Python codecs the managed side calls back, and what their results may be."""
import contextlib
import ctypes
import gc
import io
import os
import re
import sys

import pytest

import velmor.polyra as polyra
import velmor.tivorn as tivorn

from protocol_helpers import entries_during, standin_assembly
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from listing_support import BUILT_INS

R = polyra.render
F = R.PixelFormat
TextureCodec, ITextureCodec, ITextureDecoder, ITextureEncoder = (
    R.TextureCodec, R.ITextureCodec, R.ITextureDecoder, R.ITextureEncoder)

UNBOUND_METHOD = "the method cannot be invoked on an object that is not bound to clr object"
UNBOUND_PROPERTY = "the property cannot be get/set on an object that is not bound to clr object"


def texture(fmt=F.B8G8R8A8):
    """2x2 pixels of distinct bytes, rows packed."""
    size = {F.L8: 1, F.B8G8R8: 3, F.B8G8R8A8: 4, F.R8G8B8A8: 4}[fmt]
    return R.TextureData(2, 2, 2 * size, size, fmt, bytes(range(10, 10 + 4 * size)))


def tga(fmt=F.B8G8R8A8):
    out = io.BytesIO()
    TextureCodec.encode(texture(fmt), out, "tga")
    return out.getvalue()


# --- a Python codec: "PYTX", width and height as bytes, then L8 pixels ---

class PytxDecoder(ITextureDecoder):
    def __init__(self):
        self.seen = None  # a list while a test watches the calls (every decode asks this decoder)

    def decode(self, stream, reverse_y):
        data = stream.read()
        if self.seen is not None:
            self.seen.append((type(stream).__name__, reverse_y))
        if not data.startswith(b"PYTX"):
            return None
        w, h = data[4], data[5]
        rows = [data[6 + y * w:6 + (y + 1) * w] for y in range(h)]
        return R.TextureData(w, h, w, 1, F.L8, b"".join(rows[::-1] if reverse_y else rows))


class PytxEncoder(ITextureEncoder):
    file_extension = "PyTx"  # a class attribute: read by attribute lookup

    def encode(self, texture, stream):
        stream.write(b"PYTX" + bytes([texture.width, texture.height]) + bytes(texture.data))


class PytxCodec(ITextureCodec):
    def __init__(self):
        self.decoder, self.encoder = PytxDecoder(), PytxEncoder()

    def get_decoders(self):
        return [self.decoder]     # a list: kind 2

    def get_encoders(self):
        return (self.encoder,)    # a tuple: kind 3


class Harness(ITextureCodec):
    """A registered codec whose results each case sets (none between cases)."""
    decoders = encoders = None

    def get_decoders(self):
        return self.decoders

    def get_encoders(self):
        return self.encoders


PYTX, HARNESS = PytxCodec(), Harness()
TextureCodec.register_codec(PYTX)
TextureCodec.register_codec(HARNESS)


@pytest.fixture(autouse=True)
def harness_gives_nothing():
    yield
    HARNESS.decoders = HARNESS.encoders = None


def test_the_types():
    for T in (ITextureCodec, ITextureDecoder, ITextureEncoder, TextureCodec):
        assert T.__module__ == "velmor.polyra.render" and T.__mro__ == (T, object)
    own = {ITextureCodec: ["get_decoders", "get_encoders"], ITextureDecoder: ["decode"], ITextureEncoder: ["encode"]}
    for T, members in own.items():
        names = [k for k in vars(T) if not k.startswith("__") or k == "__dict__"]
        assert names == members + BUILT_INS + ["__dict__"] + (["file_extension"] if T is ITextureEncoder else [])
        with pytest.raises(TypeError, match="^Can't directly instantiate the 'velmor.polyra.render.%s'" % T.__name__):
            T()
    assert [k for k in vars(TextureCodec) if not k.startswith("__")] == [
        "get_supported_encoder_formats", "register_codec", "encode", "decode", "_type_of", "_cast_to", "_cast_from",
        "_reinterpret_obj", "_cast_as", "_is_assignable", "get_type", "_vlmsc2p_asserttp", "_velmor_clr_host",
        "_vlmsc2p_handle"]
    assert type(TextureCodec()) is TextureCodec
    with pytest.raises(TypeError):
        TextureCodec(1)
    with pytest.raises(TypeError):
        TextureCodec(codec=None)


@pytest.mark.parametrize("fmt, header, pixel_bytes", [
    (F.B8G8R8A8, bytes([0, 0, 2]) + bytes(9) + bytes([2, 0, 2, 0, 32, 0x28]), bytes(range(10, 26))),
    (F.B8G8R8, bytes([0, 0, 2]) + bytes(9) + bytes([2, 0, 2, 0, 24, 0x20]), bytes(range(10, 22))),
    (F.L8, bytes([0, 0, 3]) + bytes(9) + bytes([2, 0, 2, 0, 8, 0x20]), bytes(range(10, 14))),
    # Any other format of 8-bit channels is written as B8G8R8A8.
    (F.R8G8B8A8, bytes([0, 0, 2]) + bytes(9) + bytes([2, 0, 2, 0, 32, 0x28]),
     bytes([12, 11, 10, 13, 16, 15, 14, 17, 20, 19, 18, 21, 24, 23, 22, 25])),
])
def test_the_library_codec_writes_tga(fmt, header, pixel_bytes):
    assert tga(fmt) == header + pixel_bytes
    back = TextureCodec.decode(io.BytesIO(tga(fmt)), False)
    written = fmt if fmt != F.R8G8B8A8 else F.B8G8R8A8
    assert (type(back), back.pixel_format, back.width, back.height) == (R.TextureData, written, 2, 2)
    assert bytes(back.data) == pixel_bytes


# Texture data takes pixels of any size; the codec writes those of the size of their format only,
# whether it writes the format as it is or converts it to B8G8R8A8.
@pytest.mark.parametrize("fmt, size", [(F.B8G8R8A8, 3), (F.B8G8R8A8, 1), (F.B8G8R8A8, 5), (F.B8G8R8A8, 8),
                                       (F.B8G8R8, 4), (F.L8, 2), (F.R8G8B8A8, 3)])
def test_the_library_codec_refuses_pixels_not_the_size_of_their_format(fmt, size):
    data = R.TextureData(4, 4, 4 * size, size, fmt, bytes(range(16 * size)))
    out = io.BytesIO()
    with pytest.raises(RuntimeError) as raised:
        TextureCodec.encode(data, out, "tga")
    assert str(raised.value) == ("Proxy error(System.InvalidOperationException): The pixels are %d bytes each, "
                                 "not the size of their format." % size)
    assert out.getvalue() == b""


@pytest.mark.parametrize("format_text", ["tga", ".tga", "TGA", ".Tga"])
def test_a_format_picks_its_encoder_by_extension(format_text):
    out, made = io.BytesIO(), texture()
    calls, outcome = entries_during(lambda: TextureCodec.encode(made, out, format_text), "WrpNs_Render")
    assert outcome is None and calls == [("call_000_Encode", "")] and out.getvalue() == tga()


def test_decoding_turns_rows_and_reads_every_stream_kind():
    data = tga(F.L8)
    assert bytes(TextureCodec.decode(io.BytesIO(data), True).data) == bytes([12, 13, 10, 11])
    from_bytes = TextureCodec.decode(reverse_y=False, stream=tivorn.BytesAsStream(data))
    assert bytes(from_bytes.data) == bytes([10, 11, 12, 13])
    # A bottom-up image (the format's default) is read top row first.
    bottom_up = data[:17] + bytes([0]) + data[20:22] + data[18:20]
    assert bytes(TextureCodec.decode(io.BufferedReader(io.BytesIO(bottom_up)), False).data) == bytes([10, 11, 12, 13])
    target = bytearray(len(data))
    TextureCodec.encode(texture(F.L8), tivorn.BytesAsStream(target, "w"), "tga")
    assert bytes(target) == data
    with pytest.raises(RuntimeError, match="InvalidDataException.*ends before its last pixel"):
        TextureCodec.decode(io.BytesIO(data[:-1]), False)


def test_texture_data_saves_and_reads_through_the_registry(tmp_path):
    original = texture(F.B8G8R8)
    out = io.BytesIO()
    original.save(out, ".tga")
    assert out.getvalue() == tga(F.B8G8R8)
    assert bytes(R.TextureData.from_stream(io.BytesIO(out.getvalue())).data) == bytes(original.data)
    for args in (("a.TGA",), ("b.bin", "tga")):
        path = tmp_path / args[0]
        original.save(str(path), *args[1:])
        assert path.read_bytes() == tga(F.B8G8R8)
        assert R.TextureData.from_file(str(path)).pixel_format is F.B8G8R8
    original.save(str(tmp_path / "c.pytx"))
    assert (tmp_path / "c.pytx").read_bytes()[:4] == b"PYTX"
    # The encoder is found before the file is made.
    for args, text in (((str(tmp_path / "d.png"),), "NotSupportedException.*'.png'"),
                       ((str(tmp_path / "e"),), "ArgumentException.*no extension"),
                       ((str(tmp_path / "f.tga"), "gif"), "NotSupportedException.*'gif'")):
        with pytest.raises(RuntimeError, match=text):
            original.save(*args)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a.TGA", "b.bin", "c.pytx"]
    with pytest.raises(RuntimeError, match="FileNotFoundException"):
        R.TextureData.from_file(str(tmp_path / "missing.tga"))


ASSEMBLY = standin_assembly()
AS_UNIT = ctypes.PyDLL(polyra.__file__).wrpPy_conv_clr_to_py_C5EBA752_ITextureUnit
AS_UNIT.argtypes, AS_UNIT.restype = [ctypes.c_void_p], ctypes.py_object
ASSEMBLY.velmor_standin_codec_count.argtypes, ASSEMBLY.velmor_standin_codec_count.restype = [], ctypes.c_int32
ASSEMBLY.velmor_standin_codec_forget_after.argtypes = [ctypes.c_int32]
ASSEMBLY.velmor_standin_codec_forget_after.restype = None


@contextlib.contextmanager
def registrations_given_back():
    """The codecs registered inside leave the registry again (the API cannot unregister), so a
    test that registers codecs of its own leaves the registry as it found it."""
    count = ASSEMBLY.velmor_standin_codec_count()
    try:
        yield
    finally:
        ASSEMBLY.velmor_standin_codec_forget_after(count)


@pytest.mark.parametrize("kind, T", [("texture_1d", R.ITexture1D), ("texture_2d", R.ITexture2D)])
def test_textures_save_their_pixels_through_the_registry(kind, T, tmp_path):
    unit = T._cast_as(AS_UNIT(ASSEMBLY.velmor_standin_render_object(kind.encode(), 2, 1))).value
    path = tmp_path / "unit.bin"
    calls, outcome = entries_during(lambda: unit.save(str(path), ".TGA"), "WrpNs_Render")
    assert outcome is None and [m for m, _ in calls] == ["call_000_Save"]
    # R8G8B8A8 pixels, every one zero, written as B8G8R8A8.
    assert path.read_bytes() == bytes([0, 0, 2]) + bytes(9) + bytes([2, 0, 1, 0, 32, 0x28]) + bytes(8)
    with pytest.raises(RuntimeError, match="NotSupportedException.*'gif'"):
        unit.save(str(tmp_path / "unit.gif"), "gif")
    assert [p.name for p in tmp_path.iterdir()] == ["unit.bin"]


def test_a_python_codec_is_called_by_the_managed_side():
    out = io.BytesIO()
    TextureCodec.encode(texture(F.L8), out, ".PYTX")
    assert out.getvalue() == b"PYTX\x02\x02" + bytes(range(10, 14))
    PYTX.decoder.seen = []
    back = TextureCodec.decode(io.BytesIO(out.getvalue()), True)
    assert (back.width, back.pixel_format, bytes(back.data)) == (2, F.L8, bytes([12, 13, 10, 11]))
    # The decoder reads a stream of its own; the TGA data is not its own, so the library's codec reads it.
    assert PYTX.decoder.seen == [("_StreamWrapper", True)]
    assert TextureCodec.decode(io.BytesIO(tga()), False).pixel_format is F.B8G8R8A8
    assert PYTX.decoder.seen[1:] == [("_StreamWrapper", False)]
    PYTX.decoder.seen = None


def test_supported_formats_list_every_encoder_with_an_extension():
    class Named(ITextureEncoder):
        def __init__(self, extension):
            self.extension = extension

        @property
        def file_extension(self):
            return self.extension

    HARNESS.encoders = [Named(b".raw")]
    bytes_refused = "file_extension failed in Python: TypeError: can't build String from 'bytes'"
    with pytest.raises(RuntimeError, match=bytes_refused):
        TextureCodec.get_supported_encoder_formats()
    HARNESS.encoders = [Named(None), Named(""), Named(".Bmp")]
    formats = TextureCodec.get_supported_encoder_formats()
    assert type(formats).__name__ == "_ArrayWrapper_B3A70401"
    # Last registered first: the harness, the PYTX codec, then the library's own.
    assert list(formats) == [".Bmp", "PyTx", ".tga"]
    with pytest.raises(RuntimeError, match="NotSupportedException"):
        TextureCodec.encode(texture(), io.BytesIO(), "")


def test_a_later_codec_overrides_an_earlier_extension():
    class Raw(ITextureEncoder):
        file_extension = ".tga"

        def encode(self, texture, stream):
            stream.write(b"raw")

    HARNESS.encoders = [Raw()]
    out = io.BytesIO()
    TextureCodec.encode(texture(), out, "tga")
    assert out.getvalue() == b"raw"



def test_an_encoder_that_fails_half_way_leaves_the_file_as_it_was(tmp_path):
    class HalfWay(ITextureEncoder):
        file_extension = ".half"

        def encode(self, texture, stream):
            stream.write(b"partial")
            raise ValueError("gave up")

    HARNESS.encoders = [HalfWay()]
    kept = tmp_path / "kept.half"
    kept.write_bytes(b"old")
    for target in (kept, tmp_path / "new.half"):
        with pytest.raises(RuntimeError, match="ValueError: gave up"):
            texture().save(str(target))
    assert [(p.name, p.read_bytes()) for p in tmp_path.iterdir()] == [("kept.half", b"old")]
    HARNESS.encoders = None
    texture().save(str(kept), ".tga")
    assert kept.read_bytes() == tga()
    # Saved through a link, the file it names is replaced and the link stays.
    link = tmp_path / "link.tga"
    link.symlink_to(kept)
    kept.write_bytes(b"old")
    texture().save(str(link))
    assert link.is_symlink() and kept.read_bytes() == tga() and len(list(tmp_path.iterdir())) == 2


def test_a_save_passes_over_a_new_file_left_beside_its_name(tmp_path):
    class Looking(ITextureEncoder):
        file_extension = ".look"
        seen = None

        def encode(self, texture, stream):
            Looking.seen = sorted(os.listdir(str(tmp_path)))
            stream.write(b"new")

    HARNESS.encoders = [Looking()]
    target = tmp_path / "saved.look"
    texture().save(str(target))
    # While the encoder writes, the file it writes lies beside its name (which the save's open
    # made, empty), named after it, marked as the save's own and with a part no other user can
    # tell before.
    [written] = set(Looking.seen) - {"saved.look"}
    assert "saved.look" in Looking.seen and len(Looking.seen) == 2
    assert re.match(r"^\.saved\.look\.velmor-save-[a-z0-9]{16}\.tmp$", written), written
    # Names left beside it (by a killed process) are left alone.
    (tmp_path / written).write_bytes(b"left")
    texture().save(str(target))
    [other] = set(Looking.seen) - {"saved.look", written}
    assert other != written and target.read_bytes() == b"new"
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted([written, "saved.look"])
    assert (tmp_path / written).read_bytes() == b"left"


def test_the_registry_seen_as_a_codec_hands_out_bound_parts():
    view = ITextureCodec._cast_to(TextureCodec()).value
    assert type(view) is ITextureCodec
    decoders, encoders = view.get_decoders(), view.get_encoders()
    assert type(decoders).__name__ == "_ArrayWrapper_269F2716" and type(encoders).__name__ == "_ArrayWrapper_E4E20762"
    # Python parts come back as themselves, the library's as bound instances of the interface.
    assert decoders[0] is PYTX.decoder and encoders[0] is PYTX.encoder
    decoder, encoder = decoders[1], encoders[1]
    assert type(decoder) is ITextureDecoder and type(encoder) is ITextureEncoder
    assert encoder.file_extension == ".tga"
    out = io.BytesIO()
    assert encoder.encode(texture(), out) is None and out.getvalue() == tga()
    back = decoder.decode(io.BytesIO(out.getvalue()), False)
    assert type(back) is R.TextureData and bytes(back.data) == bytes(texture().data)
    assert decoder.decode(io.BytesIO(b"no image"), False) is None
    with pytest.raises(TypeError):
        decoder.decode(io.BytesIO(b""), 1)
    # A managed array of decoders is a result the managed side takes from a Python codec; the
    # harness gives it back at once, since the registry's view would list it in the next one.
    HARNESS.decoders = decoders
    try:
        assert TextureCodec.decode(io.BytesIO(tga()), False).width == 2
    finally:
        HARNESS.decoders = None
    with pytest.raises(RuntimeError, match="ArgumentException.*no codec of its own"):
        TextureCodec.register_codec(TextureCodec())


def test_unbound_members_and_members_left_out():
    Bare = {T: type("Bare", (T,), {}) for T in (ITextureCodec, ITextureDecoder, ITextureEncoder)}
    for T, call, member, kind in ((ITextureCodec, lambda o: o.get_decoders(), "get_decoders", "method"),
                                  (ITextureCodec, lambda o: o.get_encoders(), "get_encoders", "method"),
                                  (ITextureDecoder, lambda o: o.decode(io.BytesIO(), False), "decode", "method"),
                                  (ITextureEncoder, lambda o: o.encode(None, io.BytesIO()), "encode", "method"),
                                  (ITextureEncoder, lambda o: o.file_extension, "file_extension", "property")):
        # An instance bound to no managed object, then a subclass that left the member out.
        with pytest.raises(NotImplementedError) as error:
            call(T.__new__(T))
        assert str(error.value) == (UNBOUND_METHOD if kind == "method" else UNBOUND_PROPERTY)
        with pytest.raises(NotImplementedError) as error:
            call(Bare[T]())
        assert str(error.value) == "'%s' abstract %s should be implemented in subclasses" % (member, kind)
    # Called by the managed side, the member left out fails the call with its error.
    HARNESS.decoders = [Bare[ITextureDecoder]()]
    with pytest.raises(RuntimeError, match="NotImplementedError: 'decode' abstract method should be implemented"):
        TextureCodec.decode(io.BytesIO(tga()), False)
    HARNESS.decoders, HARNESS.encoders = None, [Bare[ITextureEncoder]()]
    with pytest.raises(RuntimeError, match="NotImplementedError: 'file_extension' abstract property"):
        TextureCodec.encode(texture(), io.BytesIO(), "tga")
    HARNESS.encoders = None   # the harness as the test found it, for a repetition


def generator():
    yield PYTX.decoder


@pytest.mark.parametrize("decoders, text", [
    ({}, "can't build Array value from 'dict'"),
    (generator(), "can't build Array value from 'generator'"),
    (5, "can't build Array value from 'int'"),
    ([PYTX.decoder, 5], "can't build ITextureDecoder value from 'int'"),
])
def test_codec_results_that_are_no_arrays_fail_the_call(decoders, text):
    HARNESS.decoders = decoders
    with pytest.raises(RuntimeError, match="ITextureCodec.get_decoders|reading an item") as error:
        TextureCodec.decode(io.BytesIO(tga()), False)
    assert "TypeError: " + text in str(error.value)


class Returns(ITextureDecoder):
    def __init__(self, result):
        self.result = result

    def decode(self, stream, reverse_y):
        return self.result() if callable(self.result) else self.result


class RaisesOnDecode(ITextureDecoder):
    def decode(self, stream, reverse_y):
        raise KeyError("broken")


@pytest.mark.parametrize("decoder, error", [
    (Returns(1), "TypeError: can't build TextureData value from 'int'"),
    (Returns(polyra.Node), "TypeError: can't build TextureData value from 'velmor.polyra.Node'"),
    (RaisesOnDecode(), "KeyError: 'broken'"),
])
def test_decoder_results_that_fail_the_call(decoder, error):
    HARNESS.decoders = (decoder,)
    before = sys.getrefcount(decoder)
    with pytest.raises(RuntimeError) as caught:
        TextureCodec.decode(io.BytesIO(tga()), False)
    assert "ITextureDecoder.decode failed in Python: " in str(caught.value) and error in str(caught.value)
    HARNESS.decoders = None
    gc.collect()
    assert sys.getrefcount(decoder) == before - 1  # only the harness's tuple held it more


def test_a_decoder_result_is_the_texture_it_returned():
    made = R.TextureData(1, 1, F.L8)
    HARNESS.decoders = [Returns(made)]
    back = TextureCodec.decode(io.BytesIO(b"anything"), False)
    assert back is not made and (back.width, back.pixel_format) == (1, F.L8)
    HARNESS.decoders = [Returns(None)]
    with pytest.raises(RuntimeError, match="NotSupportedException.*No texture decoder reads the data"):
        TextureCodec.decode(io.BytesIO(b"not an image"), False)



def tga_of(image_type, pixels):
    """A TGA image 2 pixels wide and 1 high of that image type, its pixel data as given: 8-bit grey
    for 3 and 11, 24-bit colour for 2 and 10, 8-bit indices into a map of two 24-bit colours for 1
    and 9."""
    mapped, bits = image_type in (1, 9), 24 if image_type in (2, 10) else 8
    header = bytes([0, int(mapped), image_type]) + (bytes([0, 0, 2, 0, 24]) if mapped else bytes(5)) + bytes(4)
    return header + bytes([2, 0, 1, 0, bits, 0x20]) + (bytes(range(6)) if mapped else b"") + pixels


# Each run-length encoded image is one run packet of both pixels.
@pytest.mark.parametrize("image_type, pixels", [(9, b"\x81\x01"), (10, b"\x81\x01\x02\x03"), (11, b"\x81\x07")])
def test_a_run_length_encoded_tga_is_refused_as_such(image_type, pixels):
    data = tga_of(image_type, pixels)
    with pytest.raises(RuntimeError, match=r"InvalidDataException\): The TGA image is run-length encoded "
                                           rf"\(image type {image_type}\), which this decoder does not read\."):
        TextureCodec.decode(io.BytesIO(data), False)
    # The library's decoder is asked last: a Python decoder that reads such images still does.
    HARNESS.decoders = [Returns(lambda: R.TextureData(2, 1, F.L8))]
    assert TextureCodec.decode(io.BytesIO(data), False).width == 2


def test_the_uncompressed_tga_images_still_read():
    colour = TextureCodec.decode(io.BytesIO(tga_of(2, bytes(range(1, 7)))), False)
    grey = TextureCodec.decode(io.BytesIO(tga_of(3, b"\x07\x08")), False)
    assert (colour.pixel_format, colour.width, colour.height, bytes(colour.data)) == (F.B8G8R8, 2, 1, bytes(range(1, 7)))
    assert (grey.pixel_format, grey.width, bytes(grey.data)) == (F.L8, 2, b"\x07\x08")
    # A colour-mapped image is read by none, as before.
    with pytest.raises(RuntimeError, match="NotSupportedException.*No texture decoder reads the data"):
        TextureCodec.decode(io.BytesIO(tga_of(1, b"\x00\x01")), False)

@pytest.mark.parametrize("call, error, text", [
    (lambda: TextureCodec.decode(io.BytesIO(), 1), TypeError, None),
    (lambda: TextureCodec.encode(texture(), "out.tga", "tga"), TypeError, "can't build Stream from 'str'"),
    (lambda: TextureCodec.register_codec(object()), TypeError, "can't build ITextureCodec value from 'object'"),
    (lambda: TextureCodec.register_codec(PytxDecoder()), TypeError,
     "can't build ITextureCodec value from 'PytxDecoder'"),
    (lambda: TextureCodec.register_codec(None), RuntimeError, "ArgumentNullException"),
    (lambda: TextureCodec.encode(None, io.BytesIO(), "tga"), RuntimeError, "ArgumentNullException.*'texture'"),
    (lambda: TextureCodec.encode(texture(), None, "tga"), RuntimeError, "ArgumentNullException.*'stream'"),
    (lambda: TextureCodec.encode(texture(), io.BytesIO(), None), RuntimeError, "ArgumentNullException.*'format'"),
    (lambda: TextureCodec.decode(None, False), RuntimeError, "ArgumentNullException.*'stream'"),
    (lambda: TextureCodec.encode(R.TextureData(1, 1, F.FLOAT32_R), io.BytesIO(), "tga"),
     RuntimeError, "NotSupportedException.*not converted"),
])
def test_what_the_registry_refuses(call, error, text):
    with pytest.raises(error) as caught:
        call()
    if text is not None:
        assert caught.match(text)


def test_encoding_in_an_unknown_format_writes_nothing():
    out = io.BytesIO(b"kept")
    with pytest.raises(RuntimeError, match="NotSupportedException.*No texture encoder writes the format 'gif'"):
        TextureCodec.encode(texture(), out, "gif")
    assert out.getvalue() == b"kept" and out.tell() == 0


@registrations_given_back()
def test_registering_keeps_one_reference_and_calls_keep_none():
    codec = PytxCodec()
    before = sys.getrefcount(codec), sys.getrefcount(codec.decoder), sys.getrefcount(codec.encoder)
    TextureCodec.register_codec(codec)
    TextureCodec.register_codec(codec)   # registered once
    assert sys.getrefcount(codec) == before[0] + 1
    for _ in range(10):
        TextureCodec.decode(io.BytesIO(b"PYTX\x01\x01\x05"), False)
        TextureCodec.encode(texture(), io.BytesIO(), "pytx")
        TextureCodec.get_supported_encoder_formats()
    gc.collect()
    after = sys.getrefcount(codec), sys.getrefcount(codec.decoder), sys.getrefcount(codec.encoder)
    assert after == (before[0] + 1,) + before[1:]


@registrations_given_back()
def test_codecs_that_re_enter_the_registry():
    class Nested(ITextureDecoder):
        """Data after a "NEST" line is another image."""

        def decode(self, stream, reverse_y):
            data = stream.read()
            if not data.startswith(b"NEST"):
                return None
            return TextureCodec.decode(io.BytesIO(data[4:]), reverse_y)

    HARNESS.decoders = [Nested()]
    assert TextureCodec.decode(io.BytesIO(b"NEST" * 3 + tga()), False).width == 2
    with pytest.raises(RuntimeError, match="re-entered too deeply"):
        TextureCodec.decode(io.BytesIO(b"NEST" * 40 + tga()), False)

    class Quiet(ITextureCodec):
        def get_decoders(self):
            return None

        get_encoders = get_decoders

    class Registers(ITextureDecoder):
        def decode(self, stream, reverse_y):
            TextureCodec.register_codec(Quiet())  # while the registry asks its codecs
            return None

    HARNESS.decoders = [Registers()]
    assert TextureCodec.decode(io.BytesIO(tga()), False).width == 2
