"""IIndexedVertexElement and IMeshConvertible, the mesh interfaces Python classes implement, in a
fresh interpreter that imports velmor.polyra (a case file, see isolated.py; it runs on every
interpreter the suite runs on): the heap types, Python implementations called from the managed
side through the stand-in's drivers (what the managed side receives, and the NotImplementedError
and conversion failures it gets instead), and instances bound to managed objects."""
import ctypes
import gc
import sys
import weakref

import pytest

import velmor.brenlow as brenlow
from velmor.polyra import Node, entities as e, utilities as u

from protocol_helpers import call_log, standin_assembly
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)

ASSEMBLY = standin_assembly()
for _driver in ("velmor_standin_indices_of", "velmor_standin_mesh_of"):
    getattr(ASSEMBLY, _driver).argtypes = [ctypes.py_object]
    getattr(ASSEMBLY, _driver).restype = ctypes.py_object

IIndexed = e.IIndexedVertexElement
IMesh = e.IMeshConvertible


def indices_seen(obj):
    """What the managed side reads through the reverse call of `indices`."""
    return ASSEMBLY.velmor_standin_indices_of(obj)


def mesh_seen(obj):
    """What the managed side receives through the reverse call of `to_mesh`."""
    return ASSEMBLY.velmor_standin_mesh_of(obj)


def bound(cls, implementation):
    """An instance of exactly the interface over the managed object that the managed side binds
    to a Python implementation of it."""
    implementation._vlmsc2p_handle = cls._vlmsc2p_gettpextrabind()
    result = cls._cast_to(implementation)
    assert result.status == 1
    return result.value


def triangle():
    mesh = e.Mesh()
    mesh.control_points.extend([u.Vector4(0.0, 0.0, 0.0, 1.0)] * 3)
    mesh.create_polygon(0, 1, 2)
    return mesh


# --- the types ---

@pytest.mark.parametrize("cls, member", [(IIndexed, "indices"), (IMesh, "to_mesh")])
def test_the_types(cls, member):
    full = "velmor.polyra.entities." + cls.__name__
    assert cls.__module__ == "velmor.polyra.entities" and cls.__mro__ == (cls, object)
    names = [k for k in vars(cls) if not k.startswith("__") or k == "__dict__"]
    assert member in names and "_vlmsc2p_gettpextrabind" in names and "__dict__" in names
    with pytest.raises(TypeError) as error:
        cls()
    assert str(error.value) == ("Can't directly instantiate the '%s' abstract class. '%s' must be subclassed."
                                % (full, full))
    assert cls._vlmsc2p_asserttp() is True
    assert isinstance(cls._type_of(), brenlow.Type)
    for value in (None, 5):
        with pytest.raises(TypeError) as error:
            cls._reinterpret_obj(value)
        assert str(error.value) == "cannot convert from  '%s' to '%s'" % (type(value).__name__, full)
    assert cls._is_assignable(5) is False and cls._cast_as(None).status == 0
    with pytest.raises(AttributeError, match="^the __dict__ attribute is read-only$"):
        cls.__new__(cls).__dict__ = {}


# --- Python implementations of IIndexedVertexElement ---

class Indexed(IIndexed):
    def __init__(self, value):
        super().__init__()
        self.value = value
        self.reads = 0

    @property
    def indices(self):
        self.reads += 1
        return self.value


class IndexedByAttribute(IIndexed):
    indices = (4, 5)


class NoIndices(IIndexed):
    pass


class FailingIndices(IIndexed):
    @property
    def indices(self):
        raise LookupError("no indices here")


@pytest.mark.parametrize("make, seen", [
    (lambda: Indexed([1, 2, 3]), "list:1,2,3"),     # the very list, read through the list callbacks
    (lambda: Indexed((7, 8)), "sequence:7,8"),
    (lambda: Indexed(range(2)), "sequence:0,1"),
    (lambda: IndexedByAttribute(), "sequence:4,5"),
    (lambda: Indexed(None), "null"),
    (lambda: Indexed(e.VertexElementSmoothingGroup().indices), "managed:"),
])
def test_the_managed_side_reads_python_indices(make, seen):
    obj = make()
    assert indices_seen(obj) == seen
    assert getattr(obj, "reads", 1) == 1


def test_the_managed_side_works_on_a_python_list_itself():
    data = [3, 4]
    obj = Indexed(data)
    assert indices_seen(obj) == "list:3,4"
    assert indices_seen(obj) == "list:3,4" and data == [3, 4]


@pytest.mark.parametrize("obj, error, text", [
    (NoIndices(), NotImplementedError, "'indices' abstract property should be implemented in subclasses"),
    (Indexed(5), TypeError, "can't build IList value from 'int'"),
    (Indexed({1, 2}), TypeError, "can't build IList value from 'set'"),
    (FailingIndices(), LookupError, "no indices here"),
])
def test_a_failed_reverse_call_reaches_the_managed_side_as_its_error(obj, error, text):
    with pytest.raises(error) as caught:
        indices_seen(obj)
    assert str(caught.value) == text


def test_items_that_are_no_int32_fail_while_the_managed_side_reads_them():
    for value, text in [([1, "a"], "integer argument expected, got 'str'"),
                        ([1, True], "integer argument expected, got 'bool'"),
                        ((1 << 31,), "value '2147483648' is out of the INT32 range")]:
        with pytest.raises(RuntimeError, match=r"^Proxy error\(Velmor.Loomix.Interop.PythonException\): .*" + text):
            indices_seen(Indexed(value))


def test_indices_on_python_instances():
    with pytest.raises(NotImplementedError, match="^'indices' abstract property should be implemented in subclasses$"):
        NoIndices().indices
    with pytest.raises(NotImplementedError) as error:
        IIndexed.__new__(IIndexed).indices
    assert str(error.value) == "the property cannot be get/set on an object that is not bound to clr object"
    with pytest.raises(NotImplementedError, match="^get_type method should be implemented in subclasses$"):
        NoIndices().get_type()
    assert NoIndices._vlmsc2p_asserttp() is False
    plain = NoIndices()
    plain.__dict__ = {"x": 1}
    assert plain.x == 1


def test_a_bound_instance_reads_its_managed_indices():
    element = bound(IIndexed, NoIndices())
    assert type(element) is IIndexed
    with call_log(within="IIndexed") as calls:
        first = element.indices
    assert [m for m, _ in calls] == ["get_Indices"]
    assert type(first).__name__ == "_IListWrapper_1C150A13" and list(first) == []
    first.extend([1, 2])
    assert list(element.indices) == [1, 2] and element.indices is not first
    assert isinstance(element.get_type(), brenlow.Type)
    assert repr(element) == "Velmor.Polyra.Entities.IIndexedVertexElement"


def test_managed_vertex_elements_are_indexed_vertex_elements():
    element = e.VertexElementNormal()
    element.set_indices([4, 2])
    assert IIndexed._is_assignable(element) is True and IIndexed._is_assignable(e.Mesh()) is False
    indexed = IIndexed._cast_to(element).value
    assert type(indexed) is IIndexed
    view = indexed.indices
    assert list(view) == [4, 2] and view == element.indices  # one list of the element's
    view.append(1)
    assert list(element.indices) == [4, 2, 1]


# --- Python implementations of IMeshConvertible ---

class Convertible(IMesh):
    def __init__(self, result):
        self.result = result

    def to_mesh(self):
        return self.result() if callable(self.result) else self.result


class NotConvertible(IMesh):
    pass


class FailingConvertible(IMesh):
    def to_mesh(self):
        raise ValueError("no mesh today")


def test_the_managed_side_receives_the_python_mesh():
    assert mesh_seen(Convertible(triangle)) == "mesh points=3 polygons=1"
    assert mesh_seen(Convertible(None)) == "null"
    mesh = triangle()
    obj = Convertible(mesh)
    before = sys.getrefcount(mesh)
    for _ in range(20):
        assert mesh_seen(obj) == "mesh points=3 polygons=1"
    assert sys.getrefcount(mesh) == before


@pytest.mark.parametrize("obj, error, text", [
    (NotConvertible(), NotImplementedError, "'to_mesh' abstract method should be implemented in subclasses"),
    (Convertible(5), TypeError, "can't build Mesh value from 'int'"),
    (Convertible(Node), TypeError, "can't build Mesh value from 'velmor.polyra.Node'"),
    (FailingConvertible(), ValueError, "no mesh today"),
])
def test_a_failed_to_mesh_reaches_the_managed_side_as_its_error(obj, error, text):
    with pytest.raises(error) as caught:
        mesh_seen(obj)
    assert str(caught.value) == text


def test_to_mesh_on_instances():
    with pytest.raises(NotImplementedError, match="^'to_mesh' abstract method should be implemented in subclasses$"):
        NotConvertible().to_mesh()
    with pytest.raises(NotImplementedError) as error:
        IMesh.__new__(IMesh).to_mesh()
    assert str(error.value) == "the method cannot be invoked on an object that is not bound to clr object"
    mesh = triangle()
    assert Convertible(mesh).to_mesh() is mesh  # a Python override runs as Python
    managed = bound(IMesh, NotConvertible())
    with call_log(within="IMeshCon") as calls:
        with pytest.raises(RuntimeError, match="NotSupportedException"):
            managed.to_mesh()
    assert [m for m, _ in calls] == ["call_000_ToMesh"]
    # A managed mesh is a mesh-convertible object that converts to itself.
    assert IMesh._is_assignable(mesh) is True and IMesh._is_assignable(e.PointCloud()) is False
    convertible = IMesh._cast_to(mesh).value
    assert type(convertible) is IMesh
    again = convertible.to_mesh()
    assert type(again) is e.Mesh and again == mesh


class WithBase:
    def __init__(self, tag):
        self.tag = tag

    def __repr__(self):
        return "WithBase(%s)" % self.tag


class AfterBase(IMesh, WithBase):
    def to_mesh(self):
        return None


def test_subclasses_and_the_rightmost_base():
    after = AfterBase("t")  # the interface's __init__ runs the next base's
    assert after.tag == "t" and repr(after) == "WithBase(t)"
    ref = weakref.ref(after)
    after.me = after
    del after
    gc.collect()
    assert ref() is None
