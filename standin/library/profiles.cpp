// The library's 2D profiles: parameterized shapes keep their dimensions (zero until set), measure
// their extent from them and draw their outline, centred on that extent; the fillet, edge and
// rounding radii are kept but do not round the outline. A mirrored profile is its base profile
// mirrored across the y axis. Fonts are read from a file or from bytes and must carry a font
// file's signature; the outline of a text is not computed.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "io_options.h"
#include "library_entries.h"
#include "profile_outline.h"
#include "vector_access.h"

namespace standin {

namespace {

const ClassInfo& kParameterized = standin_class_5DD361A7_ParameterizedProfile;
const ClassInfo& kCircle = standin_class_C098F214_CircleShape;
const ClassInfo& kHollowCircle = standin_class_F725FF19_HollowCircleShape;
const ClassInfo& kEllipse = standin_class_986A8D29_EllipseShape;
const ClassInfo& kRectangle = standin_class_9B4FC470_RectangleShape;
const ClassInfo& kHollowRectangle = standin_class_840E9D2E_HollowRectangleShape;
const ClassInfo& kCShape = standin_class_614CCAEA_CShape;
const ClassInfo& kHShape = standin_class_7AE3DB21_HShape;
const ClassInfo& kLShape = standin_class_FEBA4F78_LShape;
const ClassInfo& kTShape = standin_class_D66DA17F_TShape;
const ClassInfo& kTrapezium = standin_class_833A947A_TrapeziumShape;
const ClassInfo& kUShape = standin_class_57891143_UShape;
const ClassInfo& kZShape = standin_class_A8C3EBDB_ZShape;
const ClassInfo& kMirrored = standin_class_5E051FE7_MirroredProfile;
const ClassInfo& kFontFile = standin_class_08C54547_FontFile;

constexpr double kPi = 3.14159265358979323846;

// The match is on the exact type name, so a derived type does not count as its base: a hollow
// circle is not a kCircle here. That is why the tests below name both forms wherever they share a
// rule.
bool is(const ClassState& object, const ClassInfo& type)
{
    return object.type_name == class_type(type).name;
}

// A dimension that was never set reads as 0, so a new shape measures and draws as a degenerate one
// instead of failing. A key that no property uses also reads as 0 without complaint, so the keys
// here must match the stored names exactly.
double dim(const ClassState& shape, const char* key)
{
    const Stored* value = shape.find(key);
    return value ? value->as_double() : 0.0;
}

// --- extents ---

// The extent (width along x, height along y) of a parameterized shape.
bool shape_extent(const ClassState& s, double* out)
{
    // The wall of a hollow circle lies inside its radius, so it adds nothing to the extent: radius
    // 5 gives 10 by 10 with or without a wall.
    if (is(s, kCircle) || is(s, kHollowCircle)) {
        out[0] = out[1] = 2.0 * dim(s, "radius");
    } else if (is(s, kEllipse)) {
        out[0] = 2.0 * dim(s, "semi_axis1");
        out[1] = 2.0 * dim(s, "semi_axis2");
    } else if (is(s, kRectangle) || is(s, kHollowRectangle)) {
        out[0] = dim(s, "x_dim");
        out[1] = dim(s, "y_dim");
    } else if (is(s, kCShape) || is(s, kLShape)) {
        out[0] = dim(s, "width");
        out[1] = dim(s, "depth");
    } else if (is(s, kHShape)) {
        // Both flanges are centred on the web, so the wider one alone sets the width: flanges of
        // 200 and 150 give 200.
        out[0] = std::fmax(dim(s, "bottom_flange_width"), dim(s, "top_flange_width"));
        out[1] = dim(s, "overall_depth");
    } else if (is(s, kTShape) || is(s, kUShape)) {
        out[0] = dim(s, "flange_width");
        out[1] = dim(s, "depth");
    } else if (is(s, kZShape)) {
        // The flanges point away from each other from either side of the web.
        out[0] = 2.0 * dim(s, "flange_width") - dim(s, "web_thickness");
        out[1] = dim(s, "depth");
    } else if (is(s, kTrapezium)) {
        // With the bottom edge running from 0 to bottom and the top edge from offset to offset +
        // top, the width is the span of both. Bottom 10, top 4 and offset -3 give max(10, 1) -
        // min(0, -3) = 13; an offset of 8 gives max(10, 12) - 0 = 12.
        const double bottom = dim(s, "bottom_x_dim"), offset = dim(s, "top_x_offset");
        out[0] = std::fmax(bottom, offset + dim(s, "top_x_dim")) - std::fmin(0.0, offset);
        out[1] = dim(s, "y_dim");
    } else {
        // The output is left unwritten for a type with no rule here, a mirrored profile among
        // them, so a caller must not read it after false.
        return false;
    }
    return true;
}

// Host only names the class that the entry and its errors report. The measuring goes by the
// object's own type, so the entry of the parameterized base class works for a circle or an L shape
// alike.
template <const ClassInfo& Host>
void* GetExtent(void* handle)
{
    return managed_entry(Host.wrapper_type, "call_000_GetExtent", "", static_cast<void*>(nullptr), [&]() -> void* {
        double extent[2];
        if (!shape_extent(class_object(handle), extent))
            not_supported(Host, "call_000_GetExtent");
        // A null result is turned into an exception, so that it is not handed back as if it were
        // an extent.
        void* made = make_value(kVector2Shape, extent);
        if (made == nullptr)
            throw_managed("System.InvalidOperationException", "The extent could not be made.");
        return made;
    });
}

// --- outlines ---

Loop round_loop(double rx, double ry)
{
    Loop loop;
    // The loop stops before the full turn, so the first point is not repeated at the end and the
    // closing edge is implied. The points lie on the curve itself, which puts the polygon just
    // inside the true circle or ellipse.
    for (int k = 0; k < kRoundSegments; ++k) {
        // The product with kPi comes first and is a double; k / kRoundSegments on its own would be
        // an integer division and give 0 for each k.
        const double a = 2.0 * kPi * k / kRoundSegments;
        loop.push_back({rx * std::cos(a), ry * std::sin(a)});
    }
    return loop;
}

// Starts at the lower left corner and runs counter-clockwise for positive sizes: 4 by 2 gives (-2,
// -1), (2, -1), (2, 1), (-2, 1).
Loop box_loop(double w, double h)
{
    return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
}

// The points stay the same and only the direction turns, which makes a hole out of a
// counter-clockwise loop. The argument is a copy, so the caller's loop is untouched.
Loop reversed(Loop loop)
{
    return Loop(loop.rbegin(), loop.rend());
}

// The outline of a section shape, counter-clockwise from its lower left corner, centred on its
// extent (x from -w/2, y from -d/2).
Loop section_loop(const ClassState& s)
{
    // The result of shape_extent is not tested, because profile_outline passes only types that it
    // measures. A new section type needs its extent there before it is drawn here, or these two
    // values are read unset.
    double extent[2];
    shape_extent(s, extent);
    const double w = extent[0], d = extent[1], x0 = -w / 2, y0 = -d / 2, x1 = w / 2, y1 = d / 2;
    if (is(s, kCShape)) {
        // The section opens to the right. The girth is the height of each lip from the outer face,
        // flange included: with depth 200 and girth 20 the lower lip ends at y = -80.
        const double t = dim(s, "wall_thickness"), g = dim(s, "girth");
        return {{x0, y0}, {x1, y0}, {x1, y0 + g}, {x1 - t, y0 + g}, {x1 - t, y0 + t}, {x0 + t, y0 + t},
                {x0 + t, y1 - t}, {x1 - t, y1 - t}, {x1 - t, y1 - g}, {x1, y1 - g}, {x1, y1}, {x0, y1}};
    }
    if (is(s, kHShape)) {
        // Widths are halved because flanges and web are centred on x = 0, so a narrower flange
        // stays inside the extent. The web fills what the flanges leave: depth 200 with flanges of
        // 10 below and 20 above puts it from -90 to 80.
        const double bw = dim(s, "bottom_flange_width") / 2, tw = dim(s, "top_flange_width") / 2;
        const double bt = dim(s, "bottom_flange_thickness"), tt = dim(s, "top_flange_thickness");
        const double web = dim(s, "web_thickness") / 2;
        return {{-bw, y0}, {bw, y0}, {bw, y0 + bt}, {web, y0 + bt}, {web, y1 - tt}, {tw, y1 - tt},
                {tw, y1}, {-tw, y1}, {-tw, y1 - tt}, {-web, y1 - tt}, {-web, y0 + bt}, {-bw, y0 + bt}};
    }
    if (is(s, kLShape)) {
        // One thickness serves both legs, the upright one along the left edge and the flat one
        // along the bottom.
        const double t = dim(s, "thickness");
        return {{x0, y0}, {x1, y0}, {x1, y0 + t}, {x0 + t, y0 + t}, {x0 + t, y1}, {x0, y1}};
    }
    if (is(s, kTShape)) {
        // The flange lies along the top and the web hangs from its middle down to y0, hence the
        // half thickness on either side of x = 0.
        const double web = dim(s, "web_thickness") / 2, ft = dim(s, "flange_thickness");
        return {{-web, y0}, {web, y0}, {web, y1 - ft}, {x1, y1 - ft}, {x1, y1}, {x0, y1}, {x0, y1 - ft},
                {-web, y1 - ft}};
    }
    if (is(s, kUShape)) {
        // The web thickness is not halved here, unlike in the H, T and Z shapes: the web stands
        // against the left edge and both flanges run from it to the right.
        const double web = dim(s, "web_thickness"), ft = dim(s, "flange_thickness");
        return {{x0, y0}, {x1, y0}, {x1, y0 + ft}, {x0 + web, y0 + ft}, {x0 + web, y1 - ft}, {x1, y1 - ft},
                {x1, y1}, {x0, y1}};
    }
    if (is(s, kZShape)) {
        // The web is centred on x = 0, and each flange includes the web's thickness. With flanges
        // of 100 and a web of 10 the width is 190, so the bottom flange runs from -5 to 95, which
        // is 100 again.
        const double web = dim(s, "web_thickness") / 2, ft = dim(s, "flange_thickness");
        return {{-web, y0}, {x1, y0}, {x1, y0 + ft}, {web, y0 + ft}, {web, y1}, {x0, y1}, {x0, y1 - ft},
                {-web, y1 - ft}};
    }
    // The trapezium: the bottom edge from its lower left corner, the top edge offset from there.
    const double bottom = dim(s, "bottom_x_dim"), top = dim(s, "top_x_dim"), offset = dim(s, "top_x_offset");
    // A negative offset makes the top edge the leftmost, so the bottom edge starts further in.
    // Bottom 10, top 4 and offset -3 give a width of 13: the bottom runs from -3.5 to 6.5 and the
    // top from -6.5 to -2.5.
    const double left = x0 - std::fmin(0.0, offset);
    return {{left, y0}, {left + bottom, y0}, {left + offset + top, y1}, {left + offset, y1}};
}

}  // namespace

// The caller and member serve only the error, and pass unchanged through the recursion, so a
// mirrored text is reported under the member that was first called.
Outline profile_outline(const ClassState& p, const ClassInfo& caller, const char* member)
{
    Outline outline;
    if (is(p, kCircle) || is(p, kHollowCircle)) {
        const double r = dim(p, "radius");
        outline.outer = round_loop(r, r);
        if (is(p, kHollowCircle)) {
            // The wall is measured inwards: radius 5 and wall 1 leave a hole of radius 4.
            const double inner = r - dim(p, "wall_thickness");
            outline.holes.push_back(reversed(round_loop(inner, inner)));
        }
    } else if (is(p, kEllipse)) {
        outline.outer = round_loop(dim(p, "semi_axis1"), dim(p, "semi_axis2"));
    } else if (is(p, kRectangle) || is(p, kHollowRectangle)) {
        const double w = dim(p, "x_dim"), h = dim(p, "y_dim");
        outline.outer = box_loop(w, h);
        if (is(p, kHollowRectangle)) {
            // The wall is taken off both sides, hence doubled: a width of 10 with a wall of 1
            // leaves a hole 8 wide.
            const double t = 2.0 * dim(p, "wall_thickness");
            outline.holes.push_back(reversed(box_loop(w - t, h - t)));
        }
    } else if (is(p, kCShape) || is(p, kHShape) || is(p, kLShape) || is(p, kTShape) || is(p, kUShape)
               || is(p, kZShape) || is(p, kTrapezium)) {
        outline.outer = section_loop(p);
    } else if (is(p, kMirrored)) {
        // The base may itself be a mirrored profile; the recursion then mirrors twice and gives
        // the innermost outline back.
        const Stored* base = p.find("base_profile");
        if (base == nullptr || base->kind() != Stored::Object)
            throw_managed("System.InvalidOperationException", "The mirrored profile has no base profile.");
        // Mirroring turns a loop's direction: each loop is walked backwards to keep it.
        Outline mirrored = profile_outline(*base->object(), caller, member);
        // The points changed are those of the outline just computed, not of the base profile,
        // which keeps its dimensions.
        for (Point2& q : mirrored.outer)
            q[0] = -q[0];
        outline.outer = reversed(mirrored.outer);
        for (Loop& hole : mirrored.holes) {
            for (Point2& q : hole)
                q[0] = -q[0];
            outline.holes.push_back(reversed(hole));
        }
    } else {
        not_supported(caller, member);
    }
    return outline;
}

namespace {

// --- fonts ---

// The signatures a font file starts with: TrueType, OpenType, a collection, the web formats.
bool is_font(const std::string& data)
{
    // The first signature holds zero bytes, so the comparison must run over a fixed four bytes; a
    // string comparison would stop at once.
    static const char* const signatures[] = {"\x00\x01\x00\x00", "true", "typ1", "OTTO", "ttcf", "wOFF", "wOF2"};
    // Guards the comparison below, which reads four bytes whatever the length of the data.
    if (data.size() < 4)
        return false;
    for (const char* s : signatures)
        if (std::memcmp(data.data(), s, 4) == 0)
            return true;
    return false;
}

// Both ways of making a font end here, so they share one check. Only the start of the data is
// examined; the whole of it is then kept, with its length given because fonts contain zero bytes.
void* new_font(const std::string& data)
{
    if (!is_font(data))
        throw_managed("System.IO.InvalidDataException", "The data is not a font file.");
    auto font = std::make_shared<ClassState>(class_type(kFontFile).name);
    font->slot("data") = Stored::of_bits(data.data(), data.size());
    return class_handle(font);
}

void* Parse(const void* bytes)
{
    return managed_entry(kFontFile.wrapper_type, "call_000_Parse", [&] { return gn::BytesCat::describe(bytes); },
                         static_cast<void*>(nullptr), [&]() {
        const gn::BytesCat::Item data = gn::BytesCat::take(bytes);
        // Data that is present but shorter than four bytes passes this test and is turned down by
        // new_font, with InvalidDataException instead.
        if (data.null)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'bytes')");
        return new_font(data.bytes);
    });
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

// The second form takes the dimensions by their own names, which are not the properties'.
void* behaviour::RectangleShape_9B4FC470::ctor_001_RectangleShape(double xdim, double ydim)
{
    // These keys must be the ones that shape_extent and profile_outline read, or the rectangle
    // would measure 0 by 0.
    NamedValue values[] = {{"x_dim", Stored::of(xdim)}, {"y_dim", Stored::of(ydim)}};
    return class_construct(kRectangle, "ctor_001_RectangleShape", values, 2);
}

void* behaviour::ParameterizedProfile_5DD361A7::call_000_GetExtent(void* a0)
{
    return GetExtent<standin_class_5DD361A7_ParameterizedProfile>(a0);
}
void* behaviour::CircleShape_C098F214::call_000_GetExtent(void* a0)
{
    return GetExtent<standin_class_C098F214_CircleShape>(a0);
}
void* behaviour::EllipseShape_986A8D29::call_000_GetExtent(void* a0)
{
    return GetExtent<standin_class_986A8D29_EllipseShape>(a0);
}
void* behaviour::RectangleShape_9B4FC470::call_000_GetExtent(void* a0)
{
    return GetExtent<standin_class_9B4FC470_RectangleShape>(a0);
}
void* behaviour::CShape_614CCAEA::call_000_GetExtent(void* a0) { return GetExtent<standin_class_614CCAEA_CShape>(a0); }
void* behaviour::HShape_7AE3DB21::call_000_GetExtent(void* a0) { return GetExtent<standin_class_7AE3DB21_HShape>(a0); }
void* behaviour::LShape_FEBA4F78::call_000_GetExtent(void* a0) { return GetExtent<standin_class_FEBA4F78_LShape>(a0); }
void* behaviour::TShape_D66DA17F::call_000_GetExtent(void* a0) { return GetExtent<standin_class_D66DA17F_TShape>(a0); }
void* behaviour::TrapeziumShape_833A947A::call_000_GetExtent(void* a0)
{
    return GetExtent<standin_class_833A947A_TrapeziumShape>(a0);
}
void* behaviour::UShape_57891143::call_000_GetExtent(void* a0) { return GetExtent<standin_class_57891143_UShape>(a0); }
void* behaviour::ZShape_A8C3EBDB::call_000_GetExtent(void* a0) { return GetExtent<standin_class_A8C3EBDB_ZShape>(a0); }

void* behaviour::FontFile_08C54547::call_000_FromFile(const StringArg* file_name)
{
    return managed_entry(kFontFile.wrapper_type, "call_000_FromFile", "", static_cast<void*>(nullptr), [&]() {
        const Stored name = Stored::of(file_name);
        // A name that holds no text is reported as a null argument before any file is touched.
        if (name.kind() != Stored::Text)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'fileName')");
        const std::string path = utf16_to_utf8(name.text());
        const std::vector<uint8_t> bytes = read_local_file(path);
        return new_font(std::string(bytes.begin(), bytes.end()));
    });
}

void* behaviour::FontFile_08C54547::call_000_Parse(const BytesArg* a0) { return Parse(a0); }

}  // namespace standin
