"""Vertex declarations, their fields, vertices, semantic attributes and the I/O extension class in a
fresh interpreter (a case file, see isolated.py). Texts come from the published tables; the ledger
ends where it started."""
import gc
import struct

import pytest

import velmor.brenlow as brenlow
import velmor.polyra as polyra
import velmor_probe as ledger_probe
from protocol_helpers import call_log
from utilities_fixtures import new_vertex

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()
u = polyra.utilities
DT, SEM = u.VertexFieldDataType, u.VertexFieldSemantic
VertexDeclaration, VertexField, Vertex = u.VertexDeclaration, u.VertexField, u.Vertex


def managed_error(kind):
    return r"^Proxy error\(System\.%s\): " % kind


def entries(fn):
    with call_log(fixtures=False) as calls:
        try:
            fn()
        except Exception:  # noqa: BLE001 - only the calls are compared
            pass
    return [m for m, _ in calls if m not in ("FreeInstance", "FreeStruct")]


# data type: size in bytes (components times the component's size)
SIZES = {DT.FLOAT: 4, DT.F_VECTOR2: 8, DT.F_VECTOR3: 12, DT.F_VECTOR4: 16, DT.DOUBLE: 8, DT.VECTOR2: 16,
         DT.VECTOR3: 24, DT.VECTOR4: 32, DT.BYTE_VECTOR4: 4, DT.INT8: 1, DT.INT16: 2, DT.INT32: 4, DT.INT64: 8}


def test_a_new_declaration_is_empty():
    d = VertexDeclaration()
    assert (d.count, d.size, d.sealed) == (0, 0, False)
    assert list(d) == []
    for args, kwargs in [((1,), {}), ((), {"fields": 1})]:
        with pytest.raises(TypeError):
            VertexDeclaration(*args, **kwargs)


def test_fields_are_packed_in_the_order_they_are_added():
    d = VertexDeclaration()
    added = [d.add_field(t, SEM.USER_DATA, i, "f%d" % i) for i, t in enumerate(SIZES)]
    offset = 0
    for i, (field, (data_type, size)) in enumerate(zip(added, SIZES.items())):
        assert type(field) is VertexField
        assert (field.data_type, field.semantic, field.index, field.alias) == (data_type, SEM.USER_DATA, i, "f%d" % i)
        assert type(field.data_type) is DT and type(field.semantic) is SEM
        assert (field.offset, field.size) == (offset, size), data_type.name
        offset += size
    assert (d.count, d.size) == (len(SIZES), offset)
    assert list(d) == added and d[3] == added[3] and d[3] is not added[3]
    assert added[-1] in d
    assert type(iter(d)).__name__ == "_IterWrapper_6011DAA4"    # through the enumerable host


def test_add_field_arguments():
    d = VertexDeclaration()
    field = d.add_field(data_type=DT.VECTOR3, semantic=SEM.POSITION, index=0, alias=None)
    assert field.alias is None
    with pytest.raises(TypeError, match="^can't build VertexFieldDataType value from 'int'$"):
        d.add_field(35, SEM.POSITION, 0, None)
    with pytest.raises(TypeError, match="^can't build VertexFieldSemantic value from 'int'$"):
        d.add_field(DT.VECTOR3, 0, 0, None)
    with pytest.raises(RuntimeError, match=managed_error("ArgumentOutOfRangeException")):
        d.add_field(DT.VECTOR3, SEM.NORMAL, -1, None)
    with pytest.raises(RuntimeError, match=managed_error("ArgumentException")):
        d.add_field(DT.FLOAT, SEM.POSITION, 0, None)       # the same semantic, index and alias again
    d.add_field(DT.VECTOR3, SEM.POSITION, 1, None)          # another index is another field
    d.add_field(DT.VECTOR3, SEM.POSITION, 0, "")            # so is another alias
    assert d.count == 3


def test_indexing_reaches_the_managed_side_as_given():
    d = VertexDeclaration()
    d.add_field(DT.FLOAT, SEM.WEIGHT, 0, None)
    assert entries(lambda: d[2 ** 31]) == []
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        d[2 ** 31]
    assert entries(lambda: d[-1]) == ["btp_SqGetItem"]
    for index in (-1, 1):
        with pytest.raises(IndexError, match="^list index out of range$"):
            d[index]
    with pytest.raises(TypeError):
        len(d)
    with pytest.raises(TypeError):
        d[0] = None


def test_clear_and_compare():
    a, b = VertexDeclaration(), VertexDeclaration()
    for d in (a, b):
        d.add_field(DT.VECTOR3, SEM.POSITION, 0, None)
    assert a.compare_to(b) == 0 and a.compare_to(None) == 1 and a.compare_to(other=a) == 0
    b.add_field(DT.VECTOR3, SEM.NORMAL, 0, None)
    assert a.compare_to(b) == -1 and b.compare_to(a) == 1
    assert a[0].compare_to(b[1]) == -1 and b[1].compare_to(a[0]) == 1 and a[0].compare_to(None) == 1
    b.clear()
    assert (b.count, b.size, list(b)) == (0, 0, [])
    with pytest.raises(TypeError, match="^can't build VertexDeclaration value from 'int'$"):
        a.compare_to(1)
    with pytest.raises(TypeError, match="^can't build VertexField value from 'velmor.polyra.utilities.VertexDeclaration'$"):
        a[0].compare_to(a)


def test_class_surface_of_the_layout_types():
    d = VertexDeclaration()
    field = d.add_field(DT.FLOAT, SEM.UV, 0, None)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        VertexField()
    assert str(d) == repr(d) == "Velmor.Polyra.Utilities.VertexDeclaration"
    assert (d == None) is False and d == d  # noqa: E711 - managed equality with a null handle
    with pytest.raises(TypeError):
        d < d  # noqa: B015
    for cast in (d._cast_from(d), VertexDeclaration._cast_to(5), VertexDeclaration._cast_as(None)):
        assert (cast.status, cast.value) == (0, None)
    assert VertexField._cast_to(field).value == field
    assert VertexDeclaration._is_assignable(5) is False and VertexField._is_assignable(field) is True
    with pytest.raises(TypeError, match="^_reinterpret_obj\\(\\) expects a .Net Object argument, got a "
                                        "velmor.polyra.utilities.VertexDeclaration object$"):
        VertexDeclaration._reinterpret_obj(d)
    assert isinstance(VertexField._type_of(), brenlow.Type)


def test_vertices_read_their_fields():
    d = VertexDeclaration()
    weight = d.add_field(DT.FLOAT, SEM.WEIGHT, 0, None)
    position = d.add_field(DT.VECTOR3, SEM.POSITION, 0, None)
    crease = d.add_field(DT.DOUBLE, SEM.VERTEX_CREASE, 0, None)
    v = new_vertex(d, [0.1, 1.0, 2.0, 3.0, 0.7])
    assert v.read_double(weight) == 0.1 and v.read_double(field=crease) == 0.7
    assert v.read_float(weight) == struct.unpack("f", struct.pack("f", 0.1))[0] != 0.1
    with pytest.raises(RuntimeError, match=managed_error("InvalidOperationException")):
        v.read_double(position)                     # three components are no scalar
    with pytest.raises(RuntimeError, match=managed_error("ArgumentNullException")):
        v.read_float(None)
    other = VertexDeclaration()
    with pytest.raises(RuntimeError, match=managed_error("ArgumentException")):
        v.read_double(other.add_field(DT.FLOAT, SEM.WEIGHT, 0, None))
    with pytest.raises(TypeError, match="^can't build VertexField value from 'velmor.polyra.utilities.Vertex'$"):
        v.read_double(v)
    w = new_vertex(d, [0.1, 1.0, 2.5, 3.0, 0.7])
    assert v.compare_to(w) == -1 and w.compare_to(v) == 1 and v.compare_to(v) == 0 and v.compare_to(None) == 1
    with pytest.raises(TypeError, match="^can't build Vertex value from 'velmor.polyra.utilities.VertexField'$"):
        v.compare_to(weight)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        Vertex()


def test_vertices_read_vector_fields():
    d = VertexDeclaration()
    kinds = [(DT.VECTOR2, "read_vector2", u.Vector2), (DT.VECTOR3, "read_vector3", u.Vector3),
             (DT.VECTOR4, "read_vector4", u.Vector4), (DT.F_VECTOR2, "read_f_vector2", u.FVector2),
             (DT.F_VECTOR3, "read_f_vector3", u.FVector3), (DT.F_VECTOR4, "read_f_vector4", u.FVector4)]
    fields = [d.add_field(t, SEM.USER_DATA, i, None) for i, (t, _, _) in enumerate(kinds)]
    numbers = [0.1 * i for i in range(18)]
    v = new_vertex(d, numbers)
    at = 0
    for field, (data_type, read, cls) in zip(fields, kinds):
        n = (data_type & 0xF)
        got = getattr(v, read)(field)
        assert type(got) is cls and got == cls(*numbers[at:at + n]), read
        assert getattr(v, read)(field=field) is not got
        at += n
    with pytest.raises(RuntimeError, match=managed_error("InvalidOperationException")):
        v.read_vector3(fields[0])                   # two components are no Vector3
    with pytest.raises(RuntimeError, match=managed_error("ArgumentNullException")):
        v.read_vector4(None)


def test_semantic_attribute_constructors():
    for args, entry, alias in [((SEM.NORMAL,), "ctor_000_SemanticAttribute", None),
                               ((SEM.NORMAL, None), "ctor_001_SemanticAttribute", None),
                               ((SEM.UV, "uv2"), "ctor_001_SemanticAttribute", "uv2")]:
        assert [e for e in entries(lambda: u.SemanticAttribute(*args)) if e.startswith("ctor_")] == [entry]
        made = u.SemanticAttribute(*args)
        assert (made.semantic, made.alias) == (args[0], alias) and type(made.semantic) is SEM
    assert entries(lambda: u.SemanticAttribute(3)) == []
    with pytest.raises(TypeError) as error:
        u.SemanticAttribute(3)
    assert error.value.args[0] == ["can't build VertexFieldSemantic value from 'int'"] * 2


def test_static_classes_without_constructors():
    for cls in (u.IOExtension, u.Watermark):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            cls()
    io_ext = u.IOExtension
    assert isinstance(io_ext._type_of(), brenlow.Type)
    d = VertexDeclaration()
    assert entries(lambda: [io_ext._cast_to(x) for x in (None, d, 1)] + [io_ext._cast_as(d), io_ext._is_assignable(d)]) == []
    for cast in (io_ext._cast_to(None), io_ext._cast_to(d), io_ext._cast_as(d), d._cast_from(1)):
        assert (cast.status, cast.value) == (0, None)
    assert io_ext._is_assignable(d) is False
    with pytest.raises(TypeError, match="^cannot convert from  'int' to 'velmor.polyra.utilities.IOExtension'$"):
        io_ext._reinterpret_obj(1)


def test_ledger_is_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
