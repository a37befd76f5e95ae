// The class shapes of the C-API baselines (capi_shapes.h), bound with pybind11: a node's string
// and bool properties, and a scene's single-signature method taking a string (or None) and five
// overloads of save. Built for bench/ only.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>

namespace py = pybind11;

namespace {

struct Stream { };
struct FileFormat { };
struct SaveOptions { };
struct Clip { };

struct Node {
    std::string name = "floor";
    bool visible = true;
};

struct Scene {
    Clip* get_animation_clip(const std::optional<std::string>&) { return nullptr; }
    void save(Stream&, FileFormat&) { }
    void save(Stream&, SaveOptions&) { }
    void save(const std::string&) { }
    void save(const std::string&, FileFormat&) { }
    void save(const std::string&, SaveOptions&) { }
};

}  // namespace

PYBIND11_MODULE(bench_pybind, m)
{
    py::class_<Stream>(m, "Stream").def(py::init<>());
    py::class_<FileFormat>(m, "FileFormat").def(py::init<>());
    py::class_<SaveOptions>(m, "SaveOptions").def(py::init<>());
    py::class_<Clip>(m, "Clip");
    py::class_<Node>(m, "Node")
        .def(py::init<>())
        .def_readwrite("name", &Node::name)
        .def_readwrite("visible", &Node::visible);
    py::class_<Scene>(m, "Scene")
        .def(py::init<>())
        .def("get_animation_clip", &Scene::get_animation_clip, py::arg("name"))
        .def("save", py::overload_cast<Stream&, FileFormat&>(&Scene::save), py::arg("stream"), py::arg("format"))
        .def("save", py::overload_cast<Stream&, SaveOptions&>(&Scene::save), py::arg("stream"), py::arg("options"))
        .def("save", py::overload_cast<const std::string&>(&Scene::save), py::arg("file_name"))
        .def("save", py::overload_cast<const std::string&, FileFormat&>(&Scene::save), py::arg("file_name"),
             py::arg("format"))
        .def("save", py::overload_cast<const std::string&, SaveOptions&>(&Scene::save), py::arg("file_name"),
             py::arg("options"));
}
