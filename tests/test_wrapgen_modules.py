"""The shape of the generator's modules: the model (the loader and what it builds) below the
emitters, each emitter taking the model as an argument. Read from the sources with ast."""

import ast
import sys
import pathlib

import pytest

WRAPGEN = pathlib.Path(__file__).resolve().parent.parent / "tools" / "wrapgen"
MODULES = {p.stem: ast.parse(p.read_text(), str(p)) for p in sorted(WRAPGEN.glob("*.py"))}

# Methods that change a container in place.
_MUTATORS = {"append", "extend", "insert", "remove", "pop", "clear", "update", "setdefault", "add", "discard",
             "popitem", "sort", "reverse"}


def _imported(node):
    if isinstance(node, ast.Import):
        return [a.name.split(".")[0] for a in node.names]
    if isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
        return [node.module.split(".")[0]]
    return []


def imports(tree):
    """The generator's modules a module imports (at its top level)."""
    return sorted({n for node in tree.body for n in _imported(node) if n in MODULES})


def function_imports(tree):
    """(line, module) of every import below the module's top level."""
    top = set(map(id, tree.body))
    return [(node.lineno, ", ".join(_imported(node))) for node in ast.walk(tree)
            if isinstance(node, (ast.Import, ast.ImportFrom)) and id(node) not in top]


def _module_names(tree):
    names = set()
    for node in tree.body:
        targets = node.targets if isinstance(node, ast.Assign) else [getattr(node, "target", None)]
        for target in targets:
            if isinstance(target, ast.Name):
                names.add(target.id)
    return names


def _local_names(fn):
    args = fn.args
    names = {a.arg for a in args.args + args.kwonlyargs + getattr(args, "posonlyargs", [])}
    names |= {a.arg for a in (args.vararg, args.kwarg) if a is not None}
    names |= {n.id for n in ast.walk(fn) if isinstance(n, ast.Name) and isinstance(n.ctx, ast.Store)}
    return names


def state_changes(tree):
    """(line, what) of every change a function makes to the module's own names: a `global`, an
    assignment into a module-level container, or a call that changes one in place."""
    module_names = _module_names(tree)
    found = []
    for fn in ast.walk(tree):
        if not isinstance(fn, (ast.FunctionDef, ast.AsyncFunctionDef, ast.Lambda)):
            continue
        local = _local_names(fn) if not isinstance(fn, ast.Lambda) else set()
        for node in ast.walk(fn):
            if isinstance(node, (ast.Global, ast.Nonlocal)):
                found.append((node.lineno, "global " + ", ".join(node.names)))
            elif isinstance(node, (ast.Assign, ast.AugAssign, ast.Delete)):
                targets = node.targets if isinstance(node, (ast.Assign, ast.Delete)) else [node.target]
                for t in targets:
                    if (isinstance(t, (ast.Subscript, ast.Attribute)) and isinstance(t.value, ast.Name)
                            and t.value.id in module_names and t.value.id not in local):
                        found.append((node.lineno, "assigns into " + t.value.id))
            elif (isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute)
                  and node.func.attr in _MUTATORS and isinstance(node.func.value, ast.Name)
                  and node.func.value.id in module_names and node.func.value.id not in local):
                found.append((node.lineno, "%s.%s()" % (node.func.value.id, node.func.attr)))
    return found


def _cycles(graph):
    """The import cycles of `graph`, each as the path that closes it."""
    cycles, state = [], {}

    def visit(name, path):
        state[name] = "open"
        for dep in graph[name]:
            if state.get(dep) == "open":
                cycles.append(path[path.index(dep):] + [dep])
            elif dep not in state:
                visit(dep, path + [dep])
        state[name] = "done"

    for name in sorted(graph):
        if name not in state:
            visit(name, [name])
    return cycles


def test_the_modules_import_each_other_without_a_circle():
    graph = {name: imports(tree) for name, tree in MODULES.items()}
    assert _cycles(graph) == []
    # The model (the loader and what it builds) imports no emitter; no emitter imports another.
    emitters = {name for name in MODULES if name.startswith("emit_") and name != "emit_support"}
    wrong = {name: sorted(set(deps) & emitters) for name, deps in graph.items()
             if name != "wrapgen" and set(deps) & emitters}
    assert wrong == {}
    assert "description" not in [d for name in emitters for d in graph[name]]


@pytest.mark.parametrize("name", sorted(MODULES))
def test_no_function_local_import_and_no_module_state(name):
    assert function_imports(MODULES[name]) == []
    assert state_changes(MODULES[name]) == []


def test_the_checks_see_what_they_refuse():
    """The checks find a circle, an import in a function and module state when they are there."""
    assert _cycles({"a": ["b"], "b": ["c"], "c": ["a"], "d": ["a"]}) == [["a", "b", "c", "a"]]
    tree = ast.parse("import os\nSEEN = {}\n_current = None\n"
                     "def load(x):\n    global _current\n    import re\n    SEEN.clear()\n    SEEN[x] = 1\n"
                     "def fine(SEEN):\n    SEEN.update({})\n    local = []\n    local.append(1)\n")
    assert function_imports(tree) == [(6, "re")]
    assert state_changes(tree) == [(5, "global _current"), (8, "assigns into SEEN"), (7, "SEEN.clear()")]


# The prefixes of the names the generator makes: only the naming engine spells them.
_NAME_PREFIXES = ("wrpPy_", "wrpPygn_", "rwpPy_", "standin_class_", "kRows_", "kGnTag_", "kGnType_", "PyShGnTag_",
                  "NullBlitt", "kStatics_", "kKw_")


def _text(node):
    """The text of a string literal, else None (before 3.8 the parser makes them ast.Str)."""
    if isinstance(node, ast.Constant):
        return node.value if isinstance(node.value, str) else None
    if sys.version_info < (3, 8) and isinstance(node, ast.Str):
        return node.s
    return None


def _docstrings(tree):
    return {id(node.body[0].value) for node in ast.walk(tree)
            if isinstance(node, (ast.Module, ast.FunctionDef, ast.ClassDef)) and node.body
            and isinstance(node.body[0], ast.Expr) and _text(node.body[0].value) is not None}


def spelled_names(tree):
    """(line, text) of every string outside the docstrings and the generated files' comments that
    spells a generated name's prefix."""
    docs = _docstrings(tree)
    return [(node.lineno, _text(node)) for node in ast.walk(tree)
            if _text(node) is not None and id(node) not in docs
            and not _text(node).startswith("//") and any(p in _text(node) for p in _NAME_PREFIXES)]


def model_probes(tree):
    """(line, what) of every getattr or hasattr call, and every change of a `kind` outside `self`."""
    found = [(node.lineno, node.func.id) for node in ast.walk(tree)
             if isinstance(node, ast.Call) and isinstance(node.func, ast.Name) and node.func.id in ("getattr", "hasattr")]
    for node in ast.walk(tree):
        if isinstance(node, ast.Assign):
            for t in node.targets:
                for e in (t.elts if isinstance(t, ast.Tuple) else [t]):
                    if (isinstance(e, ast.Attribute) and e.attr == "kind"
                            and not (isinstance(e.value, ast.Name) and e.value.id == "self")):
                        found.append((node.lineno, "sets .kind"))
    return found


@pytest.mark.parametrize("name", sorted(set(MODULES) - {"naming"}))
def test_names_come_from_the_naming_engine_and_the_model_is_complete(name):
    assert spelled_names(MODULES[name]) == []
    assert model_probes(MODULES[name]) == []


def test_the_name_and_model_checks_see_what_they_refuse():
    tree = ast.parse('"""A wrpPy_ docstring."""\nX = "wrpPy_tyds_%s" % 1\ndef f(t):\n'
                     '    "kRows_ here too"\n    t.kind = getattr(t, "kind", None)\n    self.kind = "// kRows_"\n')
    assert spelled_names(tree) == [(2, "wrpPy_tyds_%s")]
    assert model_probes(tree) == [(5, "getattr"), (5, "sets .kind")]
