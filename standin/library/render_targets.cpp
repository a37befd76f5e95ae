// Render targets, viewports and texture units of the library's software render model (see
// render_model.h). A target keeps its size and its viewports; a viewport keeps what it was made
// with (its frustum, area and background colour: the whole target and black by default), is
// enabled at z-order 0 with a depth clear of 1, and names the target that made it, which it does
// not keep alive. Texture units keep their properties by name, as every object of the library does,
// and hand their pixels back as texture data.
#include "behaviours.h"
#include "render_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "generated_classes.h"
#include "generic_containers.h"
#include "library_entries.h"
#include "render_variables.h"
#include "texture_pixels.h"
#include "vector_access.h"
#include "vertex_layout.h"

namespace standin {

namespace {

// The wrapper types of these records name the entries reported to managed_entry, and class_type
// turns a record into the managed type name an object is made with.
const ClassInfo& kTarget = standin_class_5F2D2821_IRenderTarget;
const ClassInfo& kRenderTexture = standin_class_01610243_IRenderTexture;
const ClassInfo& kWindow = standin_class_A2DB69EC_IRenderWindow;
const ClassInfo& kUnit = standin_class_C5EBA752_ITextureUnit;
const ClassInfo& kTexture1DInfo = standin_class_96C2F038_ITexture1D;
const ClassInfo& kTexture2DInfo = standin_class_8583C4E8_ITexture2D;
const ClassInfo& kCubemap = standin_class_56088ECA_ITextureCubemap;
const ClassInfo& kViewport = standin_class_E95F693B_Viewport;
const ClassInfo& kRelative = standin_class_98523053_RelativeRectangle;

// Slot names shared by the code that fills a slot and the code that looks it up. Both sides must
// use the same spelling, since an absent slot reads as "keeps none" rather than as an error.
constexpr char kViewports[] = "viewports";
constexpr char kTargets[] = "targets";
constexpr char kPixels[] = "pixels";
// The faces of a cube map lie one after another in a single run of bytes, so face f starts at f
// times the size of one face.
constexpr int32_t kFaces = 6;
constexpr int32_t kLinear = 2;  // TextureFilter.LINEAR
constexpr int32_t kR8G8B8A8 = 16;  // PixelFormat.R8G8B8A8

ClassPtr new_target(const char* name, const ClassInfo& iface, int32_t width, int32_t height)
{
    ClassPtr target = software_object(name, iface);
    const double size[2] = {static_cast<double>(width), static_cast<double>(height)};
    target->slot("size") = stored_value(kVector2Shape, size);
    // Called for its effect alone: the slot holds an empty list from the start, before the first
    // viewport is made.
    target->slot(kViewports).many();
    return target;
}

// Every face of a cube map, or the one plane of the other kinds, with 4 bytes a pixel.
size_t pixel_bytes(int32_t type, int32_t width, int32_t height)
{
    // Negative sizes count as zero, and the factors are widened before they are multiplied, so the
    // product is not formed in 32 bits. A 4 x 2 plane takes 32 bytes, a cube map with such faces
    // 192.
    const size_t plane = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
    return type == kCubeMap ? plane * kFaces : plane;
}

// The whole target: scale (0, 0, 1, 1), no offsets.
Stored whole_area()
{
    // The returned value is built before `made` is destroyed, so the handle is still held while
    // of_handle reads it.
    OwnedHandle made(behaviour::RelativeRectangle_98523053::call_000_FromScale(0.0f, 0.0f, 1.0f, 1.0f));
    return Stored::of_handle(made.handle);
}

// The shared body of the three CreateViewport entries; `member` only says which of them is
// running. A null `color` or `rect` selects the default for that setting.
void* create_viewport(const char* member, void* handle, void* camera, const VariantValue* color,
                      const VariantValue* rect)
{
    return managed_entry(kTarget.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr target = class_ptr(handle);
        auto viewport = std::make_shared<ClassState>(class_type(kViewport).name);
        // The target's list owns the viewport, so the link back has to be a weak one: two owning
        // links would form a cycle that keeps both alive for good.
        viewport->parent = target;
        viewport->slot("frustum") = Stored::of_handle(camera);
        viewport->slot("enabled") = Stored::of(true);
        viewport->slot("area") = rect != nullptr ? Stored::of_value(rect) : whole_area();
        viewport->slot("z_order") = Stored::of(int32_t(0));
        const double black[3] = {0, 0, 0};
        viewport->slot("background_color") = color != nullptr ? Stored::of_value(color)
                                                              : stored_value(kVector3Shape, black);
        viewport->slot("depth_clear") = Stored::of(1.0f);
        // The viewport joins the list only once all its settings are in place, so an error while
        // an argument is read leaves the target's list unchanged.
        target_viewports(*target).push_back(viewport);
        return class_handle(viewport);
    });
}

// A slot that is absent or empty reads as 0, which for a rectangle means no share of that
// dimension.
double stored_double(const ClassState& state, const char* key)
{
    const Stored* value = state.find(key);
    return value != nullptr && value->kind() != Stored::Empty ? value->as_double() : 0.0;
}

uint8_t channel(double c)
{
    // Written as a negation so that NaN, for which every comparison is false, also gives 0. Values
    // from 1 up are caught next, which keeps the rounded result within a byte: 0.5 becomes 127.5
    // and rounds to 128.
    if (!(c > 0))
        return 0;
    return c >= 1 ? 255 : static_cast<uint8_t>(std::lround(c * 255));
}

// The shared body of the ToBitmap entries. The face is passed on unchecked, because
// texture_unit_bitmap tests it against the type the unit has stored.
void* to_bitmap(const ClassInfo& info, const char* member, void* handle, int32_t face)
{
    return managed_entry(info.wrapper_type, member, "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(texture_unit_bitmap(class_object(handle), face)); });
}

// A texture unit of the type; with `colours`, 1D, 2D and cube maps keep their pixels, every one zero.
ClassPtr texture_unit(int32_t type, int32_t width, int32_t height, int32_t depth, bool colours)
{
    // 3D and array textures fall through to the general unit interface. This choice and the one of
    // the name below must stay in step, since software_object declares the named type as
    // implementing this interface.
    const ClassInfo& iface = type == kTexture1D ? kTexture1DInfo : type == kCubeMap ? kCubemap
                           : type == kTexture2D ? kTexture2DInfo : kUnit;
    const char* name = type == kTexture1D ? "Texture1D" : type == kCubeMap ? "Cubemap"
                     : type == kTexture2D ? "Texture2D" : "TextureUnit";
    ClassPtr unit = software_object(name, iface);
    unit->slot("type") = Stored::of(type);
    unit->slot("width") = Stored::of(width);
    // A 1D texture has height 1 whatever was asked for, and the pixel buffer below follows the
    // same rule. Asked for 256 x 10, it stores height 1 and 1024 bytes; if the two differed,
    // reading it back would fail the size check.
    unit->slot("height") = Stored::of(type == kTexture1D ? 1 : height);
    unit->slot("depth") = Stored::of(depth);
    for (const char* wrap : {"u_wrap", "v_wrap", "w_wrap"})
        unit->slot(wrap) = Stored::of(int32_t(0));
    for (const char* filter : {"minification", "magnification", "mipmap"})
        unit->slot(filter) = Stored::of(kLinear);
    const double zero[2] = {0, 0}, one[2] = {1, 1};
    unit->slot("scroll") = stored_value(kVector2Shape, zero);
    unit->slot("scale") = stored_value(kVector2Shape, one);
    // Three outcomes: the kinds listed get zeroed pixels, a unit made without colours gets an
    // empty slot, and a 3D or array texture gets no pixel slot at all. texture_unit_bitmap treats
    // the last two alike.
    if (colours && (type == kTexture1D || type == kTexture2D || type == kCubeMap)) {
        const std::string pixels(pixel_bytes(type, width, type == kTexture1D ? 1 : height), '\0');
        unit->slot(kPixels) = Stored::of_bits(pixels.data(), pixels.size());
    } else if (!colours) {
        unit->slot(kPixels) = Stored();
    }
    return unit;
}

// A render texture keeps the pixels of all its colour targets: one whose colours take more bytes
// than the longest managed array holds is refused before anything is made (its byte count is
// checked without overflowing).
void check_colour_bytes(int32_t width, int32_t height, int32_t targets, bool cube)
{
    constexpr uint64_t kLongestArray = 0x7FFFFFC7;
    // Starts from the bytes of one pixel, 4, or 24 for a cube map, whose six faces all count.
    uint64_t bytes = 4 * (cube ? kFaces : 1);
    for (const int32_t n : {width, height, targets}) {
        const uint64_t count = n > 0 ? static_cast<uint64_t>(n) : 0;
        // Dividing the limit gives the same answer as multiplying first, without forming a product
        // that could wrap. For 20000 x 20000 pixels the count reaches 1,600,000,000: one target
        // passes, but with two the limit divided by 2 is 1,073,741,795 and the texture is refused.
        // A zero or negative factor skips the test and makes the count 0.
        if (count != 0 && bytes > kLongestArray / count)
            throw_managed("System.ArgumentOutOfRangeException",
                          "A render texture of " + std::to_string(width) + " x " + std::to_string(height)
                              + " pixels with " + std::to_string(targets)
                              + (targets == 1 ? " colour target" : " colour targets") + " takes more than "
                              + std::to_string(kLongestArray) + " bytes.");
        bytes *= count;
    }
}

}  // namespace

// Reads one face back as a copy. Missing colours are reported before a bad face, so a depth
// texture gives InvalidOperationException whatever face is asked for.
ClassPtr texture_unit_bitmap(const ClassState& unit, int32_t face)
{
    const int32_t type = stored_int(unit, "type");
    const int32_t width = stored_int(unit, "width"), height = stored_int(unit, "height");
    const Stored* kept = unit.find(kPixels);
    if (kept == nullptr || kept->kind() == Stored::Empty)
        throw_managed("System.InvalidOperationException", "The texture keeps no colours to read back.");
    // Kinds other than cube maps have the single face 0.
    if (face < 0 || face >= (type == kCubeMap ? kFaces : 1))
        throw_managed("System.ArgumentOutOfRangeException", "No such face of the texture. (Parameter 'side')");
    // The 2D type is passed on purpose, to get the size of one face even when the unit is a cube
    // map.
    const size_t plane = pixel_bytes(kTexture2D, width, height);
    // This check keeps the substr below in range and its result a full plane. In a cube map with 2
    // x 2 faces a plane is 16 bytes, so face 3 is bytes 48 to 63 of 96.
    if (kept->bits().size() != pixel_bytes(type, width, height))
        throw_managed("System.InvalidOperationException", "The texture's pixels do not match its size.");
    return new_texture_data(width, height, kR8G8B8A8, kept->bits().substr(plane * static_cast<size_t>(face), plane));
}

ClassPtr software_object(const char* name, const ClassInfo& iface)
{
    const std::string type = std::string("Velmor.Polyra.Render.Software.") + name;
    // Runs for every object made, so the same type is declared again each time; a given name must
    // always come with the same interface.
    declare_managed_type(type, TypeKind::Class, "System.Object", {class_type(iface).name});
    return std::make_shared<ClassState>(type);
}

ClassPtr new_render_texture(int32_t width, int32_t height, int32_t targets, bool cube)
{
    // Has to come first: the loop below allocates the pixels of each colour target.
    check_colour_bytes(width, height, targets, cube);
    ClassPtr texture = new_target("RenderTexture", kRenderTexture, width, height);
    std::vector<ClassPtr>& colours = texture->slot(kTargets).many();
    for (int32_t i = 0; i < targets; ++i)
        colours.push_back(new_texture_unit(cube ? kCubeMap : kTexture2D, width, height, 1));
    // A depth texture keeps no colours.
    texture->slot("depth_texture") = Stored::of_object(texture_unit(kTexture2D, width, height, 1, false));
    return texture;
}

ClassPtr new_render_window(int32_t width, int32_t height)
{
    // No list of colour targets is set, so target_pixels returns nothing for a window, and
    // clearing or committing then has no effect.
    return new_target("RenderWindow", kWindow, width, height);
}

ClassPtr new_texture_unit(int32_t type, int32_t width, int32_t height, int32_t depth)
{
    return texture_unit(type, width, height, depth, true);
}

// Returns the target's own list, not a copy: what create_viewport appends here becomes part of the
// target.
std::vector<ClassPtr>& target_viewports(ClassState& target)
{
    return target.slot(kViewports).many();
}

bool viewport_pixels(const ClassState& viewport, int32_t width, int32_t height, int32_t* x, int32_t* y, int32_t* w,
                     int32_t* h)
{
    const Stored* area = viewport.find("area");
    if (area == nullptr || area->kind() == Stored::Empty)
        return false;
    // `rect` refers to the object behind this handle, so `copy` must stay in scope until the last
    // component is read.
    OwnedHandle copy(area->new_handle());
    const ClassState& rect = class_object(copy.handle);
    // The relative rectangle's rule: a share of the target's size plus a pixel offset.
    const double left = std::trunc(stored_double(rect, "scale_x") * width) + stored_int(rect, "offset_x");
    const double top = std::trunc(stored_double(rect, "scale_y") * height) + stored_int(rect, "offset_y");
    // The right edge is measured from the unclipped left edge, so what is cut off on the left also
    // shortens the width: left -20 with width 100 gives x 0 and w 80. Each share is truncated by
    // itself; on a 101-pixel target, scale_x 0.5 and scale_width 0.5 cover columns 50 to 99 and
    // leave column 100 out.
    const double right = left + std::trunc(stored_double(rect, "scale_width") * width) + stored_int(rect, "offset_width");
    const double bottom = top + std::trunc(stored_double(rect, "scale_height") * height)
                          + stored_int(rect, "offset_height");
    const double x0 = std::max(left, 0.0), y0 = std::max(top, 0.0);
    const double x1 = std::min(right, static_cast<double>(width)), y1 = std::min(bottom, static_cast<double>(height));
    // Also rejects edges that are NaN. Past this point the edges lie within the target, so the
    // conversions to int32_t cannot overflow. On false the outputs are left unset and must not be
    // read.
    if (!(x1 > x0 && y1 > y0))
        return false;
    *x = static_cast<int32_t>(x0);
    *y = static_cast<int32_t>(y0);
    *w = static_cast<int32_t>(x1 - x0);
    *h = static_cast<int32_t>(y1 - y0);
    return true;
}

// First step of a render: copy here, draw into the copies with clear_viewport, then hand them back
// with commit_pixels.
DrawnPixels target_pixels(ClassState& target)
{
    DrawnPixels drawn;
    const Stored* targets = target.find(kTargets);
    if (targets == nullptr || targets->kind() != Stored::Many)
        return drawn;
    for (const ClassPtr& unit : const_cast<Stored*>(targets)->many()) {
        // Cube map targets are passed over, so a render leaves their pixels as they are.
        if (unit == nullptr || stored_int(*unit, "type") != kTexture2D)
            continue;
        const int32_t width = stored_int(*unit, "width"), height = stored_int(*unit, "height");
        const Stored* kept = unit->find(kPixels);
        // Guarantees that each copy holds exactly width x height x 4 bytes, which the indexing in
        // clear_viewport relies on.
        if (kept == nullptr || kept->bits().size() != pixel_bytes(kTexture2D, width, height))
            continue;
        drawn.units.push_back(DrawnPixels::Unit {unit, width, height, kept->bits()});
    }
    return drawn;
}

void clear_viewport(DrawnPixels& drawn, const ClassState& viewport)
{
    const double neutral[3] = {0, 0, 0};
    double color[3];
    stored_components(viewport, "background_color", kVector3Shape, neutral, color);
    // A viewport without a background colour clears to black, through the neutral value above.
    const uint8_t rgba[4] = {channel(color[0]), channel(color[1]), channel(color[2]), 255};
    for (DrawnPixels::Unit& unit : drawn.units) {
        int32_t x, y, w, h;
        // The area is worked out for each unit from that unit's own size; a viewport that misses
        // it leaves the copy unchanged.
        if (!viewport_pixels(viewport, unit.width, unit.height, &x, &y, &w, &h))
            continue;
        // Rows are stored without padding, so in a unit 10 pixels wide, row 2, column 3 starts at
        // byte (2 * 10 + 3) * 4 = 92. The row is widened first to keep the product out of 32 bits.
        for (int32_t row = y; row < y + h; ++row)
            for (int32_t col = x; col < x + w; ++col)
                std::memcpy(&unit.pixels[(static_cast<size_t>(row) * unit.width + col) * 4], rgba, 4);
    }
}

void commit_pixels(DrawnPixels& drawn) noexcept
{
    for (DrawnPixels::Unit& unit : drawn.units) {
        // The slot is looked up again rather than remembered, because it may have been changed or
        // removed since the copy was taken. The pixels are moved out of `drawn`, so one set serves
        // for one commit.
        Stored* kept = unit.unit->find(kPixels);
        if (kept != nullptr && kept->kind() == Stored::Bits && kept->bits().size() == unit.pixels.size())
            *kept = Stored::of_bits(std::move(unit.pixels));
    }
}

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::IRenderTarget_5F2D2821::call_000_CreateViewport(void* h, void* camera, const VariantValue* color,
                                                                 const VariantValue* rect)
{
    return create_viewport("call_000_CreateViewport", h, camera, color, rect);
}

void* behaviour::IRenderTarget_5F2D2821::call_001_CreateViewport(void* h, void* camera, const VariantValue* rect)
{
    // Without a colour argument the background is black; a null `rect` still means the whole
    // target.
    return create_viewport("call_001_CreateViewport", h, camera, nullptr, rect);
}

void* behaviour::IRenderTarget_5F2D2821::call_002_CreateViewport(void* h, void* camera)
{
    return create_viewport("call_002_CreateViewport", h, camera, nullptr, nullptr);
}

// The live lists of a target's viewports and of a render texture's colour targets.
VariantValue behaviour::IRenderTarget_5F2D2821::get_Viewports(void* handle)
{
    return kept_objects_view(kTarget, "get_Viewports", handle, kViewports, "BAC1F9A7");
}

VariantValue behaviour::IRenderTexture_01610243::get_Targets(void* handle)
{
    return kept_interfaces_view(kRenderTexture, "get_Targets", handle, kTargets, "767F7EF2");
}

// The target that made the viewport, while it lives.
void* behaviour::Viewport_E95F693B::get_RenderTarget(void* handle)
{
    // lock() gives an empty pointer once the target is gone; otherwise it shares ownership, so the
    // target cannot vanish while its handle is being made.
    return managed_entry(kViewport.wrapper_type, "get_RenderTarget", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(class_object(handle).parent.lock()); });
}

void* behaviour::ITexture1D_96C2F038::call_000_ToBitmap(void* handle)
{
    return to_bitmap(kTexture1DInfo, "call_000_ToBitmap", handle, 0);
}

void* behaviour::ITexture2D_8583C4E8::call_000_ToBitmap(void* handle)
{
    return to_bitmap(kTexture2DInfo, "call_000_ToBitmap", handle, 0);
}

void* behaviour::ITextureCubemap_56088ECA::call_000_ToBitmap(void* handle, int32_t side)
{
    // The only ToBitmap entry that takes a face from its caller; values outside 0 to 5 are refused
    // in texture_unit_bitmap.
    return to_bitmap(kCubemap, "call_000_ToBitmap", handle, side);
}

}  // namespace standin

// Exported for the tests, which have no render factory of their own: a new ticket for an object of
// the software render model of the kind, as the factory (or the renderer: its variable table, an
// effect named "effect", its own command list and render queue) makes it (ArgumentException for a
// kind it does not know).
extern "C" __attribute__((visibility("default"))) void* velmor_standin_render_object(const char* kind, int32_t width,
                                                                                   int32_t height)
{
    using namespace standin;
    return managed_entry("Velmor.Standin.Fixtures.Render", "New", [&] { return std::string(kind ? kind : "null"); },
                         static_cast<void*>(nullptr), [&]() {
        // A null kind becomes an empty string, which matches no entry and so ends in the
        // ArgumentException.
        const std::string k = kind ? kind : "";
        // The table holds functions rather than objects, so only the matching kind is made. They
        // capture the arguments by reference, so none may outlive this call.
        const struct {
            const char* kind;
            std::function<ClassPtr()> make;
        } kinds[] = {
            {"render_texture", [&] { return new_render_texture(width, height, 1); }},
            {"cube_render_texture", [&] { return new_render_texture(width, height, 1, true); }},
            {"render_window", [&] { return new_render_window(width, height); }},
            {"texture_1d", [&] { return new_texture_unit(kTexture1D, width, height, 1); }},
            {"texture_2d", [&] { return new_texture_unit(kTexture2D, width, height, 1); }},
            {"cubemap", [&] { return new_texture_unit(kCubeMap, width, height, 1); }},
            {"buffer", [&] { return new_buffer(standin_class_E4AD2D12_IBuffer); }},
            {"index_buffer", [&] { return new_buffer(standin_class_82935345_IIndexBuffer); }},
            {"vertex_buffer", [&] { return new_buffer(standin_class_2418E672_IVertexBuffer); }},
            {"descriptor_set", [&] { return new_descriptor_set(); }},
            {"pipeline", [&] { return new_pipeline(); }},
            {"command_list", [&] { return new_command_list(); }},
            {"render_queue", [&] { return new_render_queue(); }},
            {"renderer_variables", [&] { return new_renderer_variables(); }},
            {"post_processing", [&] {
                 const std::u16string name = u"effect";
                 // `arg` points at the characters of `name`, which therefore has to stay alive
                 // until new_post_processing returns.
                 const StringArg arg {static_cast<int32_t>(name.size()), 2, name.data()};
                 return new_post_processing(&arg);
             }},
        };
        for (const auto& entry : kinds)
            if (k == entry.kind)
                return class_handle(entry.make());
        throw_managed("System.ArgumentException", "No render object of the kind " + k + ".");
    });
}
