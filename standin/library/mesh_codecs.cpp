// The PLY and Draco codecs of the library: a geometry's control points and polygons written as
// an ASCII PLY document and read back from one. The stand-in's Draco data is that document after
// a line "DRACO" of its own, its positions quantised when the options give a number of bits.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "geometry_data.h"
#include "geometry_model.h"
#include "io_options.h"
#include "library_entries.h"
#include "managed_streams.h"

namespace standin {

namespace {

const ClassInfo& kPly = standin_class_33C96586_PlyFormat;
const ClassInfo& kDraco = standin_class_0518A88A_DracoFormat;
constexpr const char kDracoLine[] = "DRACO";

// How a geometry is written: the PLY element and property names, whether faces are left out,
// whether Y-up coordinates become Z-up ones, and the quantisation of the positions (0: none).
struct Writing {
    std::string vertex = "vertex", face = "face", face_property = "vertex_indices";
    bool point_cloud = false, flip = false;
    int64_t position_bits = 0;
};

const Stored* option(void* options, const char* key)
{
    return options ? class_object(options).find(key) : nullptr;
}

bool flag(void* options, const char* key)
{
    const Stored* value = option(options, key);
    return value && value->as_int() != 0;
}

// The characters that separate the words of a line, in the header as in the rows: a space and
// the controls from tab to carriage return, as the C locale's isspace has them.
bool blank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A name the header carries: one word as decoding reads it back, so no blank within it.
std::string header_name(void* options, const char* key, const char* fallback)
{
    const Stored* value = option(options, key);
    if (!value || value->kind() != Stored::Text)
        return fallback;
    const std::string name = utf16_to_utf8(value->text());
    if (name.empty() || std::any_of(name.begin(), name.end(), blank))
        throw_managed("System.ArgumentException", "The PLY name '" + name + "' of " + key + " is not one word.");
    return name;
}

Writing ply_writing(void* options)
{
    Writing how;
    how.vertex = header_name(options, "vertex_element", "vertex");
    how.face = header_name(options, "face_element", "face");
    how.face_property = header_name(options, "face_property", "vertex_indices");
    how.point_cloud = flag(options, "point_cloud");
    how.flip = flag(options, "flip_coordinate");
    return how;
}

Writing draco_writing(void* options)
{
    Writing how;
    how.point_cloud = flag(options, "point_cloud");
    const Stored* bits = option(options, "position_bits");
    how.position_bits = bits ? bits->as_int() : 0;
    if (how.position_bits < 0 || how.position_bits > 30)
        throw_managed("System.ArgumentOutOfRangeException",
                      "PositionBits must be between 0 and 30, not " + std::to_string(how.position_bits) + ".");
    return how;
}

// The shortest text of a number that reads back as it, its sign included ("-0" for negative
// zero; "inf", "-inf", "nan" and "-nan" for the others), written at `text` (32 characters);
// returns its end.
char* number_chars(char* text, double value)
{
    return std::to_chars(text, text + 32, value).ptr;
}

// Each coordinate snapped to the nearest of 2^bits steps over its range. The arithmetic is done
// on half the range, which is finite for any finite coordinates, and every product stays within
// it: a finite coordinate stays finite and inside [low, high].
void quantise(std::vector<std::array<double, 4>>& points, int64_t bits)
{
    if (bits == 0 || points.empty())
        return;
    const double steps = static_cast<double>((int64_t(1) << bits) - 1);
    for (int axis = 0; axis < 3; ++axis) {
        double low = points[0][axis], high = low;
        for (const auto& p : points) {
            low = std::fmin(low, p[axis]);
            high = std::fmax(high, p[axis]);
        }
        const double half = high / 2 - low / 2;
        if (!(half > 0.0) || !std::isfinite(half))
            continue;
        for (auto& p : points) {
            if (!std::isfinite(p[axis]))
                continue;
            const double t = std::fmin((p[axis] / 2 - low / 2) / half, 1.0);  // in [0, 1]
            const double snapped = std::round(t * steps) / steps;
            p[axis] = std::clamp(low + snapped * half + snapped * half, low, high);
        }
    }
}

std::vector<uint8_t> encode(void* entity, const Writing& how, bool draco)
{
    if (entity == nullptr)
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'entity')");
    if (!is_geometry(entity))
        throw_managed("System.ArgumentException", "The stand-in encodes geometries only, not "
                                                      + object_of(entity).type_name.str() + ". (Parameter 'entity')");
    MeshView data = mesh_view(entity);
    quantise(data.points, how.position_bits);
    // A polygon put in through the live list was never checked: what it names must exist, and it
    // must be a face decoding reads back (three corners or more; a null one has none).
    size_t widest = 0;
    if (!how.point_cloud) {
        geo::check_point_indices(class_ptr(entity), data.polygons);
        for (size_t i = 0; i < data.polygons.size(); ++i) {
            const size_t corners = data.polygons[i]->size();
            if (corners < 3)
                throw_managed("System.ArgumentException",
                              "The polygon " + std::to_string(i) + " has " + std::to_string(corners)
                                  + " vertices; a polygon needs three or more. (Parameter 'entity')");
            widest = std::max(widest, corners);
        }
    }
    std::ostringstream out;
    if (draco)
        out << kDracoLine << "\n";
    out << "ply\nformat ascii 1.0\ncomment made by the velmor stand-in\n";
    out << "element " << how.vertex << " " << data.points.size() << "\n";
    out << "property double x\nproperty double y\nproperty double z\n";
    if (!how.point_cloud) {
        out << "element " << how.face << " " << data.polygons.size() << "\n";
        out << "property list " << (widest > 255 ? "int" : "uchar") << " int " << how.face_property << "\n";
    }
    out << "end_header\n";
    if (out.bad())  // a string stream fails only for want of memory, and throws nothing
        throw std::bad_alloc();
    // The rows go straight into the bytes, a number at a time, without a stream's formatting: each
    // row is written where room for its longest form was made.
    const std::string header = out.str();
    std::vector<uint8_t> bytes(header.begin(), header.end());
    size_t used = bytes.size();
    auto room = [&](size_t most) {
        if (bytes.size() - used < most)
            bytes.resize(std::max(bytes.size() * 2, used + most));
        return reinterpret_cast<char*>(bytes.data()) + used;
    };
    auto done = [&](char* end) { used = static_cast<size_t>(reinterpret_cast<uint8_t*>(end) - bytes.data()); };
    constexpr size_t kNumber = 32, kIndex = 20;  // the longest text of a double, of a count or an index
    for (const auto& p : data.points) {
        // Y-up to Z-up: (x, y, z) is written as (x, -z, y).
        const double y = how.flip ? -p[2] : p[1], z = how.flip ? p[1] : p[2];
        char* at = room(3 * (kNumber + 1));
        at = number_chars(at, p[0]);
        *at++ = ' ';
        at = number_chars(at, y);
        *at++ = ' ';
        at = number_chars(at, z);
        *at++ = '\n';
        done(at);
    }
    if (!how.point_cloud)
        for (const auto* polygon : data.polygons) {
            char* at = room((polygon->size() + 1) * (kIndex + 1));
            at = std::to_chars(at, at + kIndex, polygon->size()).ptr;
            for (size_t i = 0; i < polygon->size(); ++i) {
                *at++ = ' ';
                at = std::to_chars(at, at + kIndex, (*polygon)[i]).ptr;
            }
            *at++ = '\n';
            done(at);
        }
    bytes.resize(used);
    return bytes;
}

[[noreturn]] void damaged(const std::string& what)
{
    throw_managed("System.IO.InvalidDataException", "The PLY data is damaged: " + what + ".");
}

// A scalar type of the PLY header: an integer type's range, or a real type (float or double).
struct Type {
    const char* name;
    bool real;
    bool single;  // float: a value is the float its text means, not the nearest double
    int64_t low, high;
};

// The types by their names and their sized aliases; null for a name of neither.
const Type* type_named(std::string_view name)
{
    static const struct {
        const char* alias;
        Type type;
    } kTypes[] = {
        {"int8", {"char", false, false, INT8_MIN, INT8_MAX}},
        {"uint8", {"uchar", false, false, 0, UINT8_MAX}},
        {"int16", {"short", false, false, INT16_MIN, INT16_MAX}},
        {"uint16", {"ushort", false, false, 0, UINT16_MAX}},
        {"int32", {"int", false, false, INT32_MIN, INT32_MAX}},
        {"uint32", {"uint", false, false, 0, UINT32_MAX}},
        {"float32", {"float", true, true, 0, 0}},
        {"float64", {"double", true, false, 0, 0}},
    };
    for (const auto& known : kTypes)
        if (name == known.type.name || name == known.alias)
            return &known.type;
    return nullptr;
}

struct Property {
    std::string name;
    bool list;
    const Type* type;   // a list's items
    const Type* count;  // a list's count; null for a scalar
};

struct Element {
    std::string name;
    uint64_t count;
    std::vector<Property> properties;
};

// The lines of a text as views into it, as getline reads them (a '\r' before the '\n' dropped),
// without a stream. The text ends in its NUL, which ends the last word of the last line.
class Lines {
public:
    explicit Lines(const std::string& text) : at_(text.data()), end_(text.data() + text.size()) { }
    bool next(std::string_view& line)
    {
        if (at_ == end_)
            return false;
        const char* stop = static_cast<const char*>(std::memchr(at_, '\n', static_cast<size_t>(end_ - at_)));
        if (stop == nullptr)
            stop = end_;
        line = std::string_view(at_, static_cast<size_t>(stop - at_));
        at_ = stop == end_ ? end_ : stop + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }

private:
    const char* at_;
    const char* end_;
};

// The words of one line, separated by blanks, as a stream's >> reads them in the C locale,
// without a stream (and its locale) per line.
class Words {
public:
    explicit Words(std::string_view line) : line_(line) { }
    // The next word, a view into the line (which ends each word with a blank or its end).
    bool operator>>(std::string_view& word)
    {
        while (at_ < line_.size() && blank(line_[at_]))
            ++at_;
        const size_t start = at_;
        while (at_ < line_.size() && !blank(line_[at_]))
            ++at_;
        word = std::string_view(line_.data() + start, at_ - start);
        return at_ > start;
    }

private:
    std::string_view line_;
    size_t at_ = 0;
};

// A plain decimal of at most 15 digits ("-12.25", "3"), exactly: its digits are an integer below
// 2^53 and the power of ten it is divided by is exact too, so the one division rounds as a full
// conversion does. False for any other form.
__attribute__((always_inline)) inline bool short_decimal(std::string_view token, double& value)
{
    static const double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    i += negative;
    int64_t digits = 0;
    int count = 0, fraction = -1;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            if (++count > 15)
                return false;
            if (fraction >= 0)
                ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    value = static_cast<double>(digits) / kPowers[fraction < 0 ? 0 : fraction];
    if (negative)
        value = -value;
    return true;
}

// The forms short_decimal leaves, apart from the common path of a row.
__attribute__((noinline)) double real_otherwise(std::string_view token)
{
    const char* begin = token.data();
    double value = 0.0;
    // The plain decimal forms without a stream or the locale; strtod for what they leave (a sign
    // of +, hexadecimal, a value beyond the range), as it reads every form.
    auto done = std::from_chars(begin, begin + token.size(), value);
    if (!token.empty() && done.ec == std::errc() && done.ptr == begin + token.size())
        return value;
    char* end = nullptr;
    value = token.empty() ? 0.0 : std::strtod(begin, &end);
    if (token.empty() || end != begin + token.size())
        damaged("'" + std::string(token) + "' is no number");
    return value;
}

// A word of a line (which a blank or the line's end follows, so the conversion stops there).
__attribute__((always_inline)) inline double real(std::string_view token)
{
    double value;
    if (short_decimal(token, value))
        return value;
    return real_otherwise(token);
}

// A word as a float: the float nearest its text (a double rounded again to a float may be
// another one), in the forms `real` reads.
__attribute__((noinline)) double single(std::string_view token)
{
    const char* begin = token.data();
    float value = 0.0f;
    auto done = std::from_chars(begin, begin + token.size(), value);
    if (!token.empty() && done.ec == std::errc() && done.ptr == begin + token.size())
        return value;
    char* end = nullptr;
    value = token.empty() ? 0.0f : std::strtof(begin, &end);
    if (token.empty() || end != begin + token.size())
        damaged("'" + std::string(token) + "' is no number");
    return value;
}

// Plain digits (no more than 18, which never overflow) from `low` to `high`: what nearly every
// integer of a row is (a face row is mostly indices), read in place; false for any other word.
__attribute__((always_inline)) inline bool plain_integer(std::string_view token, int64_t low, int64_t high, int64_t& value)
{
    if (token.empty() || token.size() > 18)
        return false;
    int64_t digits = 0;
    for (const char c : token) {
        if (c < '0' || c > '9')
            return false;
        digits = digits * 10 + (c - '0');
    }
    if (digits < low || digits > high)
        return false;
    value = digits;
    return true;
}

// A word as an integer from `low` to `high` in every form strtol reads (a sign of + or -), for
// what plain_integer leaves; the refusal names such a value by `what`, or as a value of the type
// named `type` (the message made only for a refusal: a row holds many values).
__attribute__((noinline)) int64_t signed_integer(std::string_view token, int64_t low, int64_t high,
                                                 const char* what, const char* type)
{
    // from_chars takes a sign of - only; a + is read, and only before a digit, as strtol reads it.
    std::string_view digits = token;
    if (digits.size() > 1 && digits[0] == '+' && digits[1] >= '0' && digits[1] <= '9')
        digits.remove_prefix(1);
    int64_t value = 0;
    auto done = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (token.empty() || done.ec != std::errc() || done.ptr != digits.data() + digits.size() || value < low || value > high)
        damaged("'" + std::string(token) + "' is no " + (type ? std::string("value of the type ") + type : what));
    return value;
}

__attribute__((always_inline)) inline int64_t integer(std::string_view token, int64_t low, int64_t high, const char* what = "index in range",
                       const char* type = nullptr)
{
    int64_t value;
    if (plain_integer(token, low, high, value))
        return value;
    return signed_integer(token, low, high, what, type);
}

// A word as a value of its property's type.
__attribute__((always_inline)) inline double value_of(std::string_view token, const Type& type)
{
    if (type.real)
        return type.single ? single(token) : real(token);
    return static_cast<double>(integer(token, type.low, type.high, nullptr, type.name));
}

// A list's count or a face's index: a whole number from 0 to INT32_MAX that is a value of its
// type (a real type's value too, when it is whole).
__attribute__((noinline)) int64_t whole_otherwise(std::string_view token, const Type& type, const char* what)
{
    if (type.real) {
        const double value = value_of(token, type);
        if (!(value >= 0.0 && value <= INT32_MAX && value == std::floor(value)))
            damaged("'" + std::string(token) + "' is no " + what);
        return static_cast<int64_t>(value);
    }
    if (type.low <= 0 && type.high >= INT32_MAX)  // the index range is the narrower
        return integer(token, 0, INT32_MAX, what);
    const int64_t value = integer(token, type.low, type.high, nullptr, type.name);
    if (value < 0 || value > INT32_MAX)
        damaged("'" + std::string(token) + "' is no " + what);
    return value;
}

__attribute__((always_inline)) inline int64_t whole(std::string_view token, const Type& type, const char* what)
{
    // Plain digits within the type's range and the index range at once, the common case, in one
    // pass; every other form (a sign, a real type, a refusal) apart.
    int64_t value;
    // (Every integer type's range holds 0.)
    if (!type.real && plain_integer(token, 0, std::min<int64_t>(type.high, INT32_MAX), value))
        return value;
    return whole_otherwise(token, type, what);
}

// The geometry of an ASCII PLY document: the element with x and y gives the points (z is 0 where
// the element has none, as 2D meshes are written), the element with a list property the polygons
// over them; other elements are passed over.
MeshData decode(const std::vector<uint8_t>& bytes, bool flip, bool draco)
{
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Lines in(text);
    std::string_view line;
    if (draco && (!in.next(line) || line != kDracoLine))
        throw_managed("System.IO.InvalidDataException", "The data is no Draco data of the stand-in.");
    if (!in.next(line) || line != "ply")
        throw_managed("System.IO.InvalidDataException", "The data is no PLY document.");
    std::vector<Element> elements;
    bool ascii = false;
    for (;;) {
        if (!in.next(line))
            damaged("the header has no end");
        Words fields(line);
        std::string_view word;
        fields >> word;
        if (word == "end_header")
            break;
        if (word == "comment" || word == "obj_info" || word.empty())
            continue;
        if (word == "format") {
            std::string_view kind;
            fields >> kind;
            if (kind == "binary_little_endian" || kind == "binary_big_endian")
                throw_managed("System.NotSupportedException", "Binary PLY data is not supported by the stand-in.");
            if (kind != "ascii")
                damaged("the format '" + std::string(kind) + "' is unknown");
            ascii = true;
        } else if (word == "element") {
            std::string_view name, count;
            fields >> name;
            fields >> count;
            elements.push_back(Element {std::string(name), static_cast<uint64_t>(integer(count, 0, INT32_MAX)), {}});
        } else if (word == "property") {
            if (elements.empty())
                damaged("a property comes before any element");
            std::string_view type, count, name;
            fields >> type;
            const bool list = type == "list";
            if (list) {  // the count's type, then the items'
                fields >> count;
                fields >> type;
            }
            fields >> name;
            if (name.empty())
                damaged("a property has no name");
            const Type* items = type_named(type);
            const Type* counted = list ? type_named(count) : nullptr;
            if (items == nullptr || (list && counted == nullptr))
                damaged("the property '" + std::string(name) + "' has the unknown type '" +
                        std::string(items == nullptr ? type : count) + "'");
            elements.back().properties.push_back(Property {std::string(name), list, items, counted});
        } else {
            damaged("the header line '" + std::string(line) + "' is unknown");
        }
    }
    if (!ascii)
        damaged("the header names no format");
    MeshData data;
    for (const Element& element : elements) {
        int axes[3] = {-1, -1, -1};
        int faces = -1;
        for (size_t i = 0; i < element.properties.size(); ++i) {
            const Property& p = element.properties[i];
            if (!p.list && (p.name == "x" || p.name == "y" || p.name == "z"))
                axes[p.name[0] - 'x'] = static_cast<int>(i);
            if (p.list && faces < 0)
                faces = static_cast<int>(i);
        }
        const bool points = axes[0] >= 0 && axes[1] >= 0;
        // The axis each property gives (-1 for none), so that a row's value finds its place at once.
        std::vector<int> axis_of(element.properties.size(), -1);
        for (int axis = 0; axis < 3; ++axis)
            if (axes[axis] >= 0)
                axis_of[static_cast<size_t>(axes[axis])] = axis;
        // A row takes two bytes at least: what the data cannot hold is not reserved.
        const size_t rows = static_cast<size_t>(std::min<uint64_t>(element.count, bytes.size() / 2));
        if (points)
            data.points.reserve(data.points.size() + rows);
        else if (faces >= 0)
            data.polygons.reserve(data.polygons.size() + rows);
        for (uint64_t row = 0; row < element.count; ++row) {
            if (!in.next(line))
                damaged("the data ends within the element '" + element.name + "'");
            Words fields(line);
            std::array<double, 4> point {0.0, 0.0, 0.0, 1.0};
            for (size_t i = 0; i < element.properties.size(); ++i) {
                std::string_view token;
                if (!(fields >> token))
                    damaged("a line of the element '" + element.name + "' is short");
                const Property& property = element.properties[i];
                if (!property.list) {
                    const double value = value_of(token, *property.type);
                    if (axis_of[i] >= 0)
                        point[static_cast<size_t>(axis_of[i])] = value;
                    continue;
                }
                const int64_t count = whole(token, *property.count, "count in range");
                // The face list's items are vertex indices; another list's are read and passed over.
                const bool polygon = static_cast<int>(i) == faces && !points;
                std::vector<int32_t> indices;
                if (polygon)
                    indices.reserve(static_cast<size_t>(std::min<int64_t>(count, 64)));
                for (int64_t k = 0; k < count; ++k) {
                    if (!(fields >> token))
                        damaged("a list of the element '" + element.name + "' is short");
                    if (polygon)
                        indices.push_back(static_cast<int32_t>(whole(token, *property.type, "index in range")));
                    else
                        value_of(token, *property.type);
                }
                if (polygon)
                    data.polygons.push_back(std::move(indices));
            }
            if (points) {
                if (flip)  // Z-up to Y-up: (x, y, z) is read as (x, z, -y)
                    point = {point[0], point[2], -point[1], 1.0};
                data.points.push_back(point);
            }
        }
    }
    for (const auto& polygon : data.polygons) {
        if (polygon.size() < 3)
            damaged("a face has fewer than three vertices");
        for (int32_t index : polygon)
            if (static_cast<size_t>(index) >= data.points.size())
                damaged("a face refers to the vertex " + std::to_string(index) + ", which does not exist");
    }
    return data;
}

void* decoded(const std::vector<uint8_t>& bytes, bool flip, bool draco)
{
    return new_mesh(decode(bytes, flip, draco));
}

std::string file(const StringArg* name)
{
    return required_utf8(name, "fileName");
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

// ---- PlyFormat ----

void behaviour::PlyFormat_33C96586::call_000_Encode(void*, void* entity, const VariantValue* stream)
{
    managed_entry_void(kPly.wrapper_type, "call_000_Encode", "",
                       [&]() { write_stream_parameter(stream, encode(entity, ply_writing(nullptr), false)); });
}

void behaviour::PlyFormat_33C96586::call_001_Encode(void*, void* entity, const VariantValue* stream, void* opt)
{
    managed_entry_void(kPly.wrapper_type, "call_001_Encode", [&] { return options_summary(opt); },
                       [&]() { write_stream_parameter(stream, encode(entity, ply_writing(opt), false)); });
}

void behaviour::PlyFormat_33C96586::call_002_Encode(void*, void* entity, const StringArg* file_name)
{
    managed_entry_void(kPly.wrapper_type, "call_002_Encode", "", [&]() {
        write_with_options(nullptr, file(file_name), encode(entity, ply_writing(nullptr), false));
    });
}

void behaviour::PlyFormat_33C96586::call_003_Encode(void*, void* entity, const StringArg* file_name, void* opt)
{
    managed_entry_void(kPly.wrapper_type, "call_003_Encode", [&] { return options_summary(opt); }, [&]() {
        write_with_options(opt, file(file_name), encode(entity, ply_writing(opt), false));
    });
}

void* behaviour::PlyFormat_33C96586::call_000_Decode(void*, const StringArg* file_name)
{
    return managed_entry(kPly.wrapper_type, "call_000_Decode", "", static_cast<void*>(nullptr),
                         [&]() { return decoded(read_with_options(nullptr, file(file_name)), false, false); });
}

void* behaviour::PlyFormat_33C96586::call_001_Decode(void*, const StringArg* file_name, void* opt)
{
    return managed_entry(kPly.wrapper_type, "call_001_Decode", [&] { return options_summary(opt); },
                         static_cast<void*>(nullptr), [&]() {
                             return decoded(read_with_options(opt, file(file_name)), flag(opt, "flip_coordinate_system"),
                                            false);
                         });
}

void* behaviour::PlyFormat_33C96586::call_002_Decode(void*, const VariantValue* stream)
{
    return managed_entry(kPly.wrapper_type, "call_002_Decode", "", static_cast<void*>(nullptr),
                         [&]() { return decoded(read_stream_parameter(stream), false, false); });
}

void* behaviour::PlyFormat_33C96586::call_003_Decode(void*, const VariantValue* stream, void* opt)
{
    return managed_entry(kPly.wrapper_type, "call_003_Decode", [&] { return options_summary(opt); },
                         static_cast<void*>(nullptr), [&]() {
                             return decoded(read_stream_parameter(stream), flag(opt, "flip_coordinate_system"), false);
                         });
}

// ---- DracoFormat ----

void* behaviour::DracoFormat_0518A88A::call_000_Decode(void*, const StringArg* file_name)
{
    return managed_entry(kDraco.wrapper_type, "call_000_Decode", "", static_cast<void*>(nullptr),
                         [&]() { return decoded(read_with_options(nullptr, file(file_name)), false, true); });
}

void* behaviour::DracoFormat_0518A88A::call_001_Decode(void*, const BytesArg* data)
{
    return managed_entry(kDraco.wrapper_type, "call_001_Decode", "", static_cast<void*>(nullptr), [&]() {
        if (data == nullptr || data->data == nullptr)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'data')");
        const auto* begin = static_cast<const uint8_t*>(data->data);
        return decoded(std::vector<uint8_t>(begin, begin + data->length), false, true);
    });
}

void behaviour::DracoFormat_0518A88A::call_000_Encode(void*, void* entity, const VariantValue* stream, void* options)
{
    managed_entry_void(kDraco.wrapper_type, "call_000_Encode", [&] { return options_summary(options); },
                       [&]() { write_stream_parameter(stream, encode(entity, draco_writing(options), true)); });
}

void behaviour::DracoFormat_0518A88A::call_001_Encode(void*, void* entity, const StringArg* file_name, void* options)
{
    managed_entry_void(kDraco.wrapper_type, "call_001_Encode", [&] { return options_summary(options); }, [&]() {
        write_with_options(options, file(file_name), encode(entity, draco_writing(options), true));
    });
}

PyObjectOpaque* behaviour::DracoFormat_0518A88A::call_002_Encode(void*, void* entity, void* options)
{
    return managed_entry(kDraco.wrapper_type, "call_002_Encode", [&] { return options_summary(options); },
                         static_cast<PyObjectOpaque*>(nullptr), [&]() {
                             const std::vector<uint8_t> bytes = encode(entity, draco_writing(options), true);
                             if (registrations().bytes_builder == nullptr)
                                 throw_managed("System.InvalidOperationException", "no bytes builder is registered");
                             PyObjectOpaque* made =
                                 registrations().bytes_builder(bytes.data(), static_cast<int32_t>(bytes.size()));
                             if (made == nullptr)
                                 throw_python_error("building bytes");
                             return made;
                         });
}

}  // namespace standin
