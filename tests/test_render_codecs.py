"""The texture-codec types when a host fails to bind, each in a process of its own: each type folds
only its own host, so a failed host fails the uses of its own type with its text and leaves the
others usable (the registry calls a Python codec through the reverse calls, which no host failure
stops); and the native signatures of their entries as the generated listing gives them."""
import pytest

import host_failures
from listing_support import entry_signatures
from listing_support import REN

CODEC = REN + "WrpCs_ITexture_75AC1BD5"
DECODER = REN + "WrpCs_ITexture_4DC0613B"
ENCODER = REN + "WrpCs_ITexture_EFB2BAB9"
REGISTRY = REN + "WrpCs_TextureC_BC429D46"

_USE = r"""
import io
R = p.render


class Decoder(R.ITextureDecoder):
    def decode(self, stream, reverse_y):
        return R.TextureData(1, 1, R.PixelFormat.L8) if stream.read() == b"ONE" else None


class Codec(R.ITextureCodec):
    def get_decoders(self):
        return [Decoder()]

    def get_encoders(self):
        return []


uses = {
    "TextureCodec": lambda: R.TextureCodec(),
    "formats": lambda: R.TextureCodec.get_supported_encoder_formats(),
    "register": lambda: R.TextureCodec.register_codec(Codec()),
    "decode": lambda: R.TextureCodec.decode(io.BytesIO(b"ONE"), False),
    "TextureCodec type": lambda: R.TextureCodec._type_of(),
    "ITextureCodec type": lambda: R.ITextureCodec._type_of(),
    "ITextureCodec bind": lambda: R.ITextureCodec._vlmsc2p_gettpextrabind(),
    "ITextureCodec new": lambda: R.ITextureCodec(),
    "ITextureDecoder type": lambda: R.ITextureDecoder._is_assignable(None),
    "ITextureEncoder type": lambda: R.ITextureEncoder._cast_as(None),
    "a Python codec": lambda: Codec(),
}
"""

ABSTRACT = "Can't directly instantiate the 'velmor.polyra.render.ITextureCodec' abstract class. " \
           "'velmor.polyra.render.ITextureCodec' must be subclassed."
# What the uses give with every host bound.
WORKING = {"ITextureCodec new": [ABSTRACT, None]}
REGISTRY_USES = ["TextureCodec", "formats", "register", "decode", "TextureCodec type"]

# hidden entry -> {use: "own"}: the uses that fail with that host's text; the others work.
SCENARIOS = {
    REGISTRY + ".btp_IsAssignable": {u: "own" for u in REGISTRY_USES},
    REGISTRY + ".call_000_Decode": {u: "own" for u in REGISTRY_USES},
    # The exact type's construction checks the host first; a subclass is made without it, and the
    # converter takes a Python implementation without asking the host.
    CODEC + ".call_000_GetEncoders": {"ITextureCodec type": "own", "ITextureCodec bind": "own",
                                      "ITextureCodec new": "own"},
    DECODER + ".btp_GetTpExtraBind": {"ITextureDecoder type": "own"},
    ENCODER + ".get_FileExtension": {"ITextureEncoder type": "own"},
}


def outcomes(hidden):
    return host_failures.outcomes(_USE, hidden)


def test_every_use_works_with_every_host_bound():
    host_failures.check(outcomes(""), "", {}, WORKING)


@pytest.mark.parametrize("hidden", sorted(SCENARIOS))
def test_binding_failures_stay_with_their_own_type(hidden):
    host_failures.check(outcomes(hidden), hidden, SCENARIOS[hidden], WORKING)


@pytest.mark.parametrize("host, expected", [
    ("PyHost_cs_75AC1BD5_ITextureCodec", {"call_000_GetDecoders": "void*(void*)",
                                          "call_000_GetEncoders": "void*(void*)"}),
    ("PyHost_cs_4DC0613B_ITextureDecoder", {"call_000_Decode": "void*(void*, VariantArg*, bool)"}),
    ("PyHost_cs_EFB2BAB9_ITextureEncoder", {"call_000_Encode": "void(void*, void*, VariantArg*)",
                                            "get_FileExtension": "PyObject*(void*)"}),
    ("PyHost_cs_BC429D46_TextureCodec", {"ctor_000_TextureCodec": "void*()",
                                         "call_000_GetSupportedEncoderFormats": "void*()",
                                         "call_000_RegisterCodec": "void(VariantArg*)",
                                         "call_000_Encode": "void(void*, VariantArg*, PyStringArg*)",
                                         "call_000_Decode": "void*(VariantArg*, bool)",
                                         "btp_ReInterpretObj": "int32_t(void*, void**)"}),
])
def test_codec_entries_take_the_published_signatures(host, expected):
    found = entry_signatures(host)
    assert {name: found.get(name) for name in expected} == expected
