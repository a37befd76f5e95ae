// Scenes to and from files and streams, in the library's own small text format: a header line,
// then one line per node in depth-first order with its depth, visibility and name.
#include <cstdio>
#include <cctype>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "behaviours.h"
#include "boxed_values.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "io_options.h"
#include "local_file_write.h"
#include "library_entries.h"
#include "managed_streams.h"
#include "node_walk.h"

namespace standin {

namespace {

const ClassInfo& kScene = standin_class_2B399D41_Scene;
const ClassInfo& kNode = standin_class_5537FA29_Node;
// A scene file ends with "end <nodes>", so that a file cut short is refused; files of the first
// version carry no such mark and are read as they are.
constexpr const char kHeader[] = "velmor-scene 2";
constexpr const char kFirstHeader[] = "velmor-scene 1";

// The length of the well-formed UTF-8 sequence at `i`, or 0: the shortest form of a scalar value
// (no surrogate, none above U+10FFFF), as the writer makes it from a name.
size_t utf8_sequence(const std::string& text, size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return 1;
    size_t extra = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range; the later ones' is 80..BF
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;  // a continuation byte, an overlong lead (C0, C1) or one beyond F4
    }
    if (text.size() - i <= extra)
        return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[i + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
    }
    return extra + 1;
}

// The escape of a byte in a name: '%' and two hexadecimal digits.
void append_escaped(std::string& out, unsigned char c)
{
    char hex[4];
    std::snprintf(hex, sizeof(hex), "%%%02X", c);
    out += hex;
}

[[noreturn]] void damaged(const std::string& line)
{
    // A byte of no UTF-8 sequence is shown escaped, so that the message is text.
    std::string shown;
    for (size_t i = 0; i < line.size();) {
        const size_t length = utf8_sequence(line, i);
        if (length == 0) {
            append_escaped(shown, static_cast<unsigned char>(line[i]));
            ++i;
        } else {
            shown.append(line, i, length);
            i += length;
        }
    }
    throw_managed("System.IO.InvalidDataException", "The scene file is damaged: '" + shown + "'.");
}

// Names are written with every byte outside printable ASCII, the space and '%' escaped.
std::string escape(const std::string& raw)
{
    std::string out;
    for (unsigned char c : raw) {
        if (c > 0x20 && c < 0x7F && c != '%')
            out.push_back(static_cast<char>(c));
        else
            append_escaped(out, c);
    }
    return out;
}

// A name as the writer escaped it; a damaged escape, or bytes that are no UTF-8 text, damage
// the line.
std::string unescape(const std::string& text, const std::string& line)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                || !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
                damaged(line);
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    for (size_t i = 0; i < out.size();) {
        const size_t length = utf8_sequence(out, i);
        if (length == 0)
            damaged(line);
        i += length;
    }
    return out;
}

std::string name_of(const ClassState& node)
{
    const Stored* name = node.find("name");
    return name && name->kind() == Stored::Text ? "=" + escape(utf16_to_utf8(name->text())) : "-";
}

// Writes the node and the nodes under it, each before its children (a tree of any depth); how
// many it wrote.
size_t write_tree(std::ostringstream& out, const ClassPtr& top)
{
    size_t written = 0;
    walk_tree(top, [&](const ClassPtr& node, size_t depth) -> const std::vector<ClassPtr>* {
        const Stored* visible = node->find("visible");
        out << "node " << depth << " " << (visible && visible->as_int() ? 1 : 0) << " " << name_of(*node) << "\n";
        ++written;
        const Stored* kids = node->find("child_nodes");
        // A null child is no node of the file.
        return kids && kids->kind() == Stored::Many ? &const_cast<Stored*>(kids)->many() : nullptr;
    });
    return written;
}

// A string stream fails only for want of memory (it then stops writing or reading, and throws
// nothing): that is the call's error, never a file cut short or damaged.
void check_room(const std::ios& stream)
{
    if (stream.bad())
        throw std::bad_alloc();
}

std::vector<uint8_t> serialize(void* scene_handle)
{
    ClassState& scene = class_object(scene_handle);
    const Stored* root = scene.find("root_node");
    std::ostringstream out;
    out << kHeader << "\n";
    const size_t nodes = root && root->object() ? write_tree(out, root->object()) : 0;
    out << "end " << nodes << "\n";
    check_room(out);
    const std::string text = out.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

ClassPtr make_node(const std::string& name, bool visible, const std::string& line)
{
    auto node = std::make_shared<ClassState>(class_type(kNode).name);
    if (name != "-") {
        const std::u16string text = utf8_to_utf16(unescape(name.substr(1), line));
        StringArg arg{static_cast<int32_t>(text.size()), 2, text.data()};
        node->slot("name") = Stored::of(&arg);
    }
    node->slot("visible") = Stored::of(visible);
    return node;
}

// Replaces the scene's node tree by the one in `bytes`.
void load(ClassState& scene, const std::vector<uint8_t>& bytes)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    if (!std::getline(in, line))
        check_room(in);
    if (!in || (line != kHeader && line != kFirstHeader))
        throw_managed("System.IO.InvalidDataException", "The data is no scene of this library.");
    const bool marked = line == kHeader;
    bool ended = false;
    size_t nodes = 0;
    std::vector<ClassPtr> path;
    ClassPtr root;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag, name, rest;
        if (ended)
            damaged(line);  // nothing follows the end
        if (marked && line.rfind("end ", 0) == 0) {
            size_t count = 0;
            if (!(fields >> tag >> count) || fields >> rest || count != nodes) {
                check_room(fields);
                damaged(line);
            }
            ended = true;
            continue;
        }
        int depth = -1, visible = 0;
        if (!(fields >> tag >> depth >> visible >> name) || tag != "node" || depth < 0 ||
            static_cast<size_t>(depth) > path.size() || (depth == 0) != path.empty()) {
            check_room(fields);
            damaged(line);
        }
        ++nodes;
        ClassPtr node = make_node(name, visible != 0, line);
        path.resize(static_cast<size_t>(depth));
        if (depth == 0) {
            if (root)
                throw_managed("System.IO.InvalidDataException", "The scene file has two root nodes.");
            root = node;
        } else {
            path.back()->slot("child_nodes").many().push_back(node);
            node->parent = path.back();
        }
        path.push_back(node);
    }
    check_room(in);
    if (marked && !ended)
        throw_managed("System.IO.InvalidDataException", "The scene file is cut short.");
    if (!root)
        throw_managed("System.IO.InvalidDataException", "The scene file has no root node.");
    scene.slot("root_node") = Stored::of_object(root);
}

std::string path_of(const StringArg* file_name)
{
    Stored name = Stored::of(file_name);
    if (name.kind() != Stored::Text)
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'fileName')");
    return utf16_to_utf8(name.text());
}

void save_file(void* scene, const StringArg* file_name)
{
    if (floor_mode())  // the benchmarks' floor: no file is written
        return;
    const std::string path = path_of(file_name);
    const std::vector<uint8_t> bytes = serialize(scene);
    write_local_file(path, bytes);
}

void open_file(void* scene, const StringArg* file_name)
{
    const std::string path = path_of(file_name);
    load(class_object(scene), read_local_file(path));
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void behaviour::Scene_2B399D41::call_000_Open(void* scene, const VariantValue* stream)
{
    managed_entry_void(kScene.wrapper_type, "call_000_Open", "", [&]() {
        // Held while the stream runs Python code, which may release the caller's handle.
        ClassPtr self = class_ptr(scene);
        load(*self, read_stream_parameter(stream));
    });
}

// The options' file system and lookup paths are honoured; the log shows what the options hold.
void behaviour::Scene_2B399D41::call_001_Open(void* scene, const StringArg* file_name, void* options)
{
    managed_entry_void(kScene.wrapper_type, "call_001_Open", [&] { return options_summary(options); }, [&]() {
        load(class_object(scene), read_with_options(options, path_of(file_name)));
    });
}

void behaviour::Scene_2B399D41::call_002_Open(void* scene, const StringArg* file_name)
{
    managed_entry_void(kScene.wrapper_type, "call_002_Open", "", [&]() { open_file(scene, file_name); });
}

void behaviour::Scene_2B399D41::call_Save__Stream__FileFormat(void* scene, const VariantValue* stream, void*)
{
    managed_entry_void(kScene.wrapper_type, "call_000_Save", "",
                       [&]() { write_stream_parameter(stream, serialize(scene)); });
}

void behaviour::Scene_2B399D41::call_Save__Stream__SaveOptions(void* scene, const VariantValue* stream, void* options)
{
    managed_entry_void(kScene.wrapper_type, "call_001_Save", [&] { return options_summary(options); },
                       [&]() { write_stream_parameter(stream, serialize(scene)); });
}

void behaviour::Scene_2B399D41::call_002_Save(void* scene, const StringArg* file_name)
{
    managed_entry_void(kScene.wrapper_type, "call_002_Save", "", [&]() { save_file(scene, file_name); });
}

void behaviour::Scene_2B399D41::call_Save__string__FileFormat(void* scene, const StringArg* file_name, void*)
{
    managed_entry_void(kScene.wrapper_type, "call_003_Save", "", [&]() { save_file(scene, file_name); });
}

void behaviour::Scene_2B399D41::call_Save__string__SaveOptions(void* scene, const StringArg* file_name, void* options)
{
    managed_entry_void(kScene.wrapper_type, "call_004_Save", [&] { return options_summary(options); }, [&]() {
        if (floor_mode())
            return;
        write_with_options(options, path_of(file_name), serialize(scene));
    });
}

void* behaviour::Scene_2B399D41::call_000_FromFile(const StringArg* file_name)
{
    return managed_entry(kScene.wrapper_type, "call_000_FromFile", "", static_cast<void*>(nullptr), [&]() {
        auto scene = std::make_shared<ClassState>(class_type(kScene).name);
        void* handle = class_handle(scene);
        try {
            open_file(handle, file_name);
        } catch (...) {
            services().handle_free(handle);
            throw;
        }
        return handle;
    });
}

}  // namespace standin
