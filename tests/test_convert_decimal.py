"""Decimal, GUID and version values between Python and the managed side."""
import decimal
import sys
import random
import uuid
from decimal import Decimal

import pytest

import velmor_convert_probe as probe

MAX_MANTISSA = 2**96 - 1
SIGN = 1 << 31
TOO_LARGE = "value too large for .Net decimal"


def words(mantissa, scale=0, negative=False):
    return (mantissa & 0xFFFFFFFF, (mantissa >> 32) & 0xFFFFFFFF, mantissa >> 64,
            scale << 16 | (SIGN if negative else 0))


def mantissa_of(w):
    return w[0] | w[1] << 32 | w[2] << 64, (w[3] >> 16) & 255, bool(w[3] & SIGN)


def expected_words(value):
    """The managed decimal nearest to value: at most 28 fractional digits and a
    96-bit mantissa, rounded half to even; None when it does not fit."""
    sign, digits, exponent = value.as_tuple()
    with decimal.localcontext() as ctx:
        ctx.prec = 200
        magnitude = abs(value)
        if exponent >= 0:
            mantissa, scale = int(magnitude), 0
        else:
            whole = len(digits) + exponent
            scale = min(-exponent, 28, 29 - max(whole, 0))
            if scale < 0:
                return None
            while True:
                mantissa = int(magnitude.quantize(Decimal(1).scaleb(-scale), decimal.ROUND_HALF_EVEN).scaleb(scale))
                if mantissa <= MAX_MANTISSA or scale == 0:
                    break
                scale -= 1
    if mantissa > MAX_MANTISSA:
        return None
    if mantissa == 0:
        return (0, 0, 0, 0)
    return words(mantissa, scale, bool(sign))


@pytest.mark.parametrize("text, expected", [
    ("1.5", words(15, 1)),
    ("-1.5", words(15, 1, True)),
    ("-0.00", (0, 0, 0, 0)),
    ("0E-50", (0, 0, 0, 0)),
    ("79228162514264337593543950335", words(MAX_MANTISSA)),
    ("-79228162514264337593543950335", words(MAX_MANTISSA, 0, True)),
    ("1E28", words(10**28)),
    ("12E2", words(1200)),
    ("0.0000000000000000000000000001", words(1, 28)),
    ("0.123456789012345678901234567895", words(1234567890123456789012345679, 28)),
    ("7.9228162514264337593543950336", words(7922816251426433759354395034, 27)),
    ("7.9228162514264337593543950335", words(79228162514264337593543950335, 28)),
    ("9.99999999999999999999999999999", words(10**28, 27)),
    ("0.00000000000000000000000000005", (0, 0, 0, 0)),
    ("0.00000000000000000000000000015", words(2, 28)),
])
def test_decimal_to_words(text, expected):
    assert probe.dec_to_words(Decimal(text)) == expected
    assert probe.dec_to_words(Decimal(text), "read") == expected
    assert probe.dec_to_words(Decimal(text).as_tuple(), "tuple") == expected


@pytest.mark.parametrize("text, expected", [
    # Digits after the rounding digit count: just above a tie rounds up.
    ("0.1234567890123456789012345678501", words(1234567890123456789012345679, 28)),
    ("0.1234567890123456789012345678500", words(1234567890123456789012345678, 28)),
    # Ties right after 9, 18 or 27 kept digits follow the last kept digit like any other.
    ("1234567895E-29", words(123456790, 28)),
    ("1234567885E-29", words(123456788, 28)),
    ("1234567890123456775E-29", words(123456789012345678, 28)),
    ("1234567890123456789012345675E-29", words(123456789012345678901234568, 28)),
    # The 29th digit is dropped from the original digits, not from a rounded value.
    ("7.92281625142643375935439503549", words(7922816251426433759354395035, 27)),
])
def test_rounding_is_half_even_over_every_digit(text, expected):
    assert probe.dec_to_words(Decimal(text)) == expected
    assert expected_words(Decimal(text)) == expected


def test_decimal_against_python_rounding():
    rng = random.Random(20261218)
    for _ in range(3000):
        n = rng.randint(1, 45)
        digits = str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(n - 1))
        if rng.random() < 0.3:
            digits = digits[:-2] + "50"
        value = Decimal("%s%sE%d" % (rng.choice("+-"), digits, rng.randint(-70, 5)))
        expected = expected_words(value)
        if expected is None:
            with pytest.raises(OverflowError, match="^%s$" % TOO_LARGE):
                probe.dec_to_words(value)
        else:
            assert probe.dec_to_words(value) == expected, value


@pytest.mark.parametrize("text", ["79228162514264337593543950336", "1E29", "123456789012345678901234567890",
                                  "-1E40", "1.0E29"])
def test_decimal_too_large(text):
    with pytest.raises(OverflowError, match="^%s$" % TOO_LARGE):
        probe.dec_to_words(Decimal(text))


@pytest.mark.parametrize("text, error, message", [
    ("Infinity", OverflowError, "value too large for .Net 'Decimal'"),
    ("-Infinity", OverflowError, "value too large for .Net 'Decimal'"),
    ("NaN", OverflowError, "value is not a number"),
    ("sNaN", OverflowError, "value is not a number"),
])
def test_decimal_special_values(text, error, message):
    with pytest.raises(error) as caught:
        probe.dec_to_words(Decimal(text))
    assert str(caught.value) == message


class Shaped:
    def __init__(self, sign, digits, exponent):
        self.sign, self.digits, self.exponent = sign, digits, exponent


def test_tuple_conversion_reads_any_object_with_the_attributes():
    assert probe.dec_to_words(Shaped(3, (4, 2), -1), "tuple") == words(42, 1, True)
    assert probe.dec_to_words(decimal.DecimalTuple(0, (7,), 0)) == words(7)
    for exponent, error, message in [
        ("x", TypeError, "can't build 'Decimal' from exponent value 'x'"),
        (1.0, TypeError, "unknown exponent type 'float'"),
        ("F", OverflowError, "value too large for .Net 'Decimal'"),
    ]:
        with pytest.raises(error) as caught:
            probe.dec_to_words(Shaped(0, (1,), exponent), "tuple")
        assert str(caught.value) == message
    with pytest.raises(ValueError):
        probe.dec_to_words(Shaped(0, (1, 12), 0), "tuple")
    with pytest.raises(AttributeError):
        probe.dec_to_words(object(), "tuple")


class Shrinking:
    """A digit whose __index__ empties the list it sits in, dropping the other digits."""
    def __init__(self, digits, value):
        self.digits, self.value = digits, value

    def __index__(self):
        self.digits.clear()
        return self.value


@pytest.mark.skipif(sys.version_info < (3, 8), reason="integers are read through __index__ from 3.8")
def test_digits_list_changed_while_read_converts_the_digits_it_was_given():
    digits = [1, 2, 3]
    digits[0] = Shrinking(digits, 1)
    # The items of a copy are read: the cleared list must not free them under the reader.
    assert probe.dec_to_words(Shaped(0, digits, 0), "tuple") == words(123)
    assert digits == []
    # Any iterable of digits still converts; a non-iterable keeps its own text.
    assert probe.dec_to_words(Shaped(0, iter([4, 2]), 0), "tuple") == words(42)
    with pytest.raises(TypeError, match="^decimal digits must be a sequence$"):
        probe.dec_to_words(Shaped(0, 5, 0), "tuple")


def test_decimal_refusals():
    for value in (1.5, 2, "1.5", (0, (1,), 0)):
        with pytest.raises(TypeError) as caught:
            probe.dec_to_words(value)
        assert str(caught.value) == "can't build Decimal from '%s'" % type(value).__name__


@pytest.mark.parametrize("w, text", [
    (words(15, 1), "1.5"),
    (words(0, 2, True), "-0.00"),
    (words(0), "0"),
    (words(MAX_MANTISSA, 28), "7.9228162514264337593543950335"),
    (words(MAX_MANTISSA, 0, True), "-79228162514264337593543950335"),
    (words(1, 28), "1E-28"),
])
def test_words_to_decimal(w, text):
    for write_entry in (False, True):
        result = probe.words_to_dec(*w, write_entry)
        assert type(result) is Decimal and str(result) == str(Decimal(text))


def test_decimal_round_trip():
    rng = random.Random(7)
    for _ in range(500):
        mantissa = max(1, rng.randint(1, MAX_MANTISSA) >> rng.randint(0, 95))
        w = words(mantissa, rng.randint(0, 28), rng.random() < 0.5)
        assert probe.dec_to_words(probe.words_to_dec(*w)) == w


# --- GUID ---

class MyUUID(uuid.UUID):
    pass


def test_guid_round_trip_uses_bytes_le():
    value = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    guid = probe.uuid_to_guid(value)
    assert guid == value.bytes_le != value.bytes
    assert probe.uuid_to_guid(value, "value") == guid == probe.uuid_to_guid(value, "read")
    assert probe.guid_to_uuid(guid) == value == probe.guid_to_uuid(guid, True)
    assert probe.uuid_to_guid(MyUUID(int=5)) == MyUUID(int=5).bytes_le
    for _ in range(20):
        random_uuid = uuid.uuid4()
        assert probe.guid_to_uuid(probe.uuid_to_guid(random_uuid)) == random_uuid


def test_guid_refusals():
    with pytest.raises(TypeError, match="^can't build Guid from 'str'$"):
        probe.uuid_to_guid(str(uuid.uuid4()))

    class Fake:
        bytes_le = b"short"

    # The untested entries still copy only a 16-byte bytes_le.
    for entry in ("value", "read"):
        with pytest.raises(TypeError, match="^can't build Guid from 'Fake'$"):
            probe.uuid_to_guid(Fake(), entry)
        with pytest.raises(AttributeError):
            probe.uuid_to_guid(object(), entry)


# --- version ---

@pytest.mark.parametrize("value, expected", [
    (None, (-1, -7, -7, -7, -7)),
    ((1, 2), (2, 1, 2, -7, -7)),
    ((1, 2, 3), (3, 1, 2, 3, -7)),
    ((25, 7, 0, 2**31 - 1), (4, 25, 7, 0, 2**31 - 1)),
    ((True, 0), (2, 1, 0, -7, -7)),
])
def test_tuple_to_version(value, expected):
    assert probe.tuple_to_version(value) == expected


@pytest.mark.parametrize("value, error, message", [
    ([1, 2], TypeError, "a tuple or None is required, not 'list'"),
    ((1,), ValueError, "a version number tuple must contains at least 2 and at most 4 elements (1 given)"),
    ((1, 2, 3, 4, 5), ValueError, "a version number tuple must contains at least 2 and at most 4 elements (5 given)"),
    ((1, "2"), ValueError, "an element of a version number tuple must be integer, not str"),
    ((1, 2.0), ValueError, "an element of a version number tuple must be integer, not float"),
    ((1, -1), ValueError, "an element of a version number tuple must be greater or equal zero, not -1"),
    ((1, 2**31), OverflowError, "value '2147483648' is out of the INT32 range"),
    ((1, 2**32 + 1), OverflowError, "value '4294967297' is out of the INT32 range"),
])
def test_tuple_to_version_refusals(value, error, message):
    with pytest.raises(error) as caught:
        probe.tuple_to_version(value)
    assert str(caught.value) == message


def test_version_writer():
    assert probe.write_version(-1) is None
    assert probe.write_version(2, 1, 2) == (1, 2)
    assert probe.write_version(4, 25, 7, 0, 9) == (25, 7, 0, 9)
    with pytest.raises(ValueError):
        probe.write_version(5, 1, 2, 3, 4)
