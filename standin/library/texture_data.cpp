// Texture data of the library: real pixels, rows of `stride` bytes, kept with their size and
// pixel format (the generated property entries read those back), converted between the formats
// of 8-bit channels, and mapped: a pixel mapping holds a copy of the pixels of the whole texture
// or of a rectangle of it, in the format asked for. The texture codecs (texture_codecs.cpp) save
// texture data to image files and streams and read it back.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "interop_registrations.h"
#include "library_entries.h"
#include "managed_streams.h"
#include "texture_pixels.h"
#include "vertex_layout.h"

namespace standin {

namespace {

// Pixels live in a ClassState as one byte string beside width, height, stride, bytes per pixel and
// format; store writes those slots as a set, and the readers take them from there. Constructors
// check their arguments in new_texture, while mapping and format changes go through convert_area,
// which reads the old rows and returns packed ones. Between two different formats each pixel
// passes through RGBA by decode and encode, driven by the channel strings of the format table.
// Nothing is stored until the conversion has succeeded, so a refused format or rectangle leaves
// the texture as it was.
const ClassInfo& kTexture = standin_class_22B12904_TextureData;
const ClassInfo& kMapping = standin_class_D904785F_PixelMapping;
const ClassInfo& kRect = standin_class_DDC863BF_Rect;

// A format with a size but null channels can still be created and copied in its own format, but
// not converted. A size of 0 marks an entry without a pixel size, which convert_area refuses as a
// target.
struct Format {
    int32_t size;
    const char* channels;  // the 8-bit channels in byte order (l: luminance, x: unused), or null
};

// The format number is the index into the table, so the order of the entries must not change: 11
// gives "rgb", 16 gives "rgba". Numbers outside 0 to 43 give null. The result points into a static
// table and stays valid; callers must not free it.
const Format* format_of(int32_t format)
{
    static const Format formats[] = {
        {0, nullptr},   {1, "l"},       {2, nullptr},   {1, "a"},       {1, nullptr},   {2, "la"},
        {2, nullptr},   {2, nullptr},   {1, nullptr},   {2, nullptr},   {2, nullptr},   {3, "rgb"},
        {3, "bgr"},     {4, "argb"},    {4, "abgr"},    {4, "bgra"},    {4, "rgba"},    {4, "xrgb"},
        {4, "xbgr"},    {4, nullptr},   {4, nullptr},   {0, nullptr},   {0, nullptr},   {0, nullptr},
        {0, nullptr},   {0, nullptr},   {2, nullptr},   {6, nullptr},   {8, nullptr},   {4, nullptr},
        {12, nullptr},  {16, nullptr},  {4, nullptr},   {8, nullptr},   {4, nullptr},   {8, nullptr},
        {4, nullptr},   {6, nullptr},   {4, nullptr},   {8, nullptr},   {16, nullptr},  {1, "r"},
        {1, "g"},       {1, "b"},
    };
    if (format < 0 || format >= static_cast<int32_t>(sizeof(formats) / sizeof(formats[0])))
        return nullptr;
    return &formats[format];
}

// Integer weights that add up to 1000, with 500 added to round to the nearest value. White gives
// (255000 + 500) / 1000 = 255, so the result always fits a byte; pure red gives 76745 / 1000 = 76.
// Alpha is not used.
uint8_t luminance(const uint8_t* rgba)
{
    return static_cast<uint8_t>((299 * rgba[0] + 587 * rgba[1] + 114 * rgba[2] + 500) / 1000);
}

// Spreads one pixel into four RGBA bytes, reading as many bytes as the string has characters. The
// caller must therefore have checked that the stored pixel size is the format's size.
void decode(const char* channels, const uint8_t* pixel, uint8_t* rgba)
{
    // Channels the format lacks keep these values: black and fully opaque. An "a" pixel of 40 thus
    // becomes 0, 0, 0, 40, and an "l" pixel of 40 becomes 40, 40, 40, 255.
    rgba[0] = rgba[1] = rgba[2] = 0;
    rgba[3] = 255;
    for (int i = 0; channels[i] != '\0'; ++i) {
        switch (channels[i]) {
        case 'r': rgba[0] = pixel[i]; break;
        case 'g': rgba[1] = pixel[i]; break;
        case 'b': rgba[2] = pixel[i]; break;
        case 'a': rgba[3] = pixel[i]; break;
        case 'l': rgba[0] = rgba[1] = rgba[2] = pixel[i]; break;
        default: break;
        }
    }
}

// The reverse of decode, writing one byte per character. Channels the target lacks are dropped,
// and an unused 'x' byte is written as 255, so the output never depends on what the unused byte of
// the source held.
void encode(const char* channels, const uint8_t* rgba, uint8_t* pixel)
{
    for (int i = 0; channels[i] != '\0'; ++i) {
        switch (channels[i]) {
        case 'r': pixel[i] = rgba[0]; break;
        case 'g': pixel[i] = rgba[1]; break;
        case 'b': pixel[i] = rgba[2]; break;
        case 'a': pixel[i] = rgba[3]; break;
        case 'l': pixel[i] = luminance(rgba); break;
        default: pixel[i] = 255; break;
        }
    }
}

// The stride of rows of `width` pixels of `size` bytes, computed in 64 bits: a row longer than
// an int32 stride can say is refused.
int32_t row_stride(int32_t width, int32_t size)
{
    // Widening before the multiplication matters: 600,000,000 pixels of 4 bytes make
    // 2,400,000,000, which does not fit an int32 and is refused here instead of wrapping.
    const int64_t stride = static_cast<int64_t>(width) * size;
    if (stride > INT32_MAX)
        throw_managed("System.ArgumentOutOfRangeException",
                      "A row of " + std::to_string(width) + " pixels of " + std::to_string(size)
                          + " bytes is longer than a stride can be. (Parameter 'width')");
    return static_cast<int32_t>(stride);
}

std::string pixels_of(const ClassState& state)
{
    // A state without the slot yields an empty string, which checked_pixels then accepts only if
    // stride times height is 0.
    const Stored* pixels = state.find("pixels");
    return pixels ? pixels->bits() : std::string();
}

// The pixels a reader walks, refused when they are not the rows the texture's size says.
std::string checked_pixels(const ClassState& texture)
{
    const int64_t width = stored_int(texture, "width"), height = stored_int(texture, "height");
    const int64_t stride = stored_int(texture, "stride"), size = stored_int(texture, "bytes_per_pixel");
    std::string pixels = pixels_of(texture);
    // Rows may carry padding, so the stride may exceed width times size, but the byte count must
    // be exact: 3x2 pixels of 3 bytes with a stride of 12 need 24 bytes. The loops of the readers
    // index without further bounds checks and rely on this test.
    if (width < 0 || height < 0 || size < 0 || stride < width * size
        || static_cast<int64_t>(pixels.size()) != stride * height)
        throw_managed("System.InvalidOperationException", "The texture's pixels do not match its size.");
    return pixels;
}

// Does no checking of its own; callers pass values that already agree. Change all the slots
// together through this function, because checked_pixels refuses a texture whose byte count no
// longer matches its stride and height.
void store(ClassState& state, int32_t width, int32_t height, int32_t stride, int32_t size, int32_t format,
           const std::string& pixels)
{
    state.slot("width") = Stored::of(width);
    state.slot("height") = Stored::of(height);
    state.slot("stride") = Stored::of(stride);
    state.slot("bytes_per_pixel") = Stored::of(size);
    state.slot("pixel_format") = Stored::of(format);
    state.slot("pixels") = Stored::of_bits(pixels.data(), pixels.size());
}

// The pixels of the area (x, y, width, height) in the format `to`, rows packed.
std::string convert_area(const ClassState& texture, int32_t x, int32_t y, int32_t width, int32_t height, int32_t to)
{
    const int32_t from = stored_int(texture, "pixel_format"), stride = stored_int(texture, "stride");
    const int32_t size = stored_int(texture, "bytes_per_pixel");
    const Format* source = format_of(from);
    const Format* target = format_of(to);
    if (target == nullptr || target->size == 0)
        throw_managed("System.ArgumentException", "Unknown pixel format " + std::to_string(to) + ". (Parameter 'format')");
    // Equal formats are copied byte for byte, which also works for formats without channels and
    // for pixels with a size of their own. For different formats both channel strings are needed,
    // and the test below also guarantees that source is not null when its size is read afterwards.
    const bool same = from == to;
    if (!same && (source == nullptr || source->channels == nullptr || target->channels == nullptr))
        throw_managed("System.NotSupportedException", "Pixels of format " + std::to_string(from)
                                                          + " are not converted to format " + std::to_string(to) + ".");
    // Pixels given with a size of their own that is not their format's are kept, not read.
    if (!same && size != source->size)
        refuse_pixel_size(size);
    const std::string pixels = checked_pixels(texture);
    const int32_t out_size = same ? size : target->size;
    std::string out(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(out_size), '\0');
    for (int32_t row = 0; row < height; ++row)
        for (int32_t col = 0; col < width; ++col) {
            // The offset uses the source stride, padding included, while the output row has none.
            // With a stride of 8 and 3-byte pixels, column 1 of row 1 is read at 8 + 3 = 11; in an
            // output 2 pixels wide it lands at (2 + 1) * 3 = 9.
            const size_t at = static_cast<size_t>(y + row) * static_cast<size_t>(stride)
                + static_cast<size_t>(x + col) * static_cast<size_t>(size);
            const uint8_t* pixel = reinterpret_cast<const uint8_t*>(pixels.data()) + at;
            uint8_t* written = reinterpret_cast<uint8_t*>(&out[(static_cast<size_t>(row) * width + col) * out_size]);
            if (same) {
                std::copy(pixel, pixel + size, written);
                continue;
            }
            // Going through RGBA avoids a routine for each pair of formats. A "bgr" pixel 10, 20,
            // 30 becomes 30, 20, 10, 255 and is written as 255, 30, 20, 10 in "argb" or as 22 in
            // "l".
            uint8_t rgba[4];
            decode(source->channels, pixel, rgba);
            encode(target->channels, rgba, written);
        }
    return out;
}

// Shared by the three constructors. The checks run inside managed_entry, under the name of the
// constructor that was called, and a null data argument gives a texture of zero bytes.
void* new_texture(const char* member, int32_t width, int32_t height, int32_t stride, int32_t size, int32_t format,
                  const gn::BytesArgView* data)
{
    return managed_entry(kTexture.wrapper_type, member, [&] {
        return std::to_string(width) + "x" + std::to_string(height) + " format=" + std::to_string(format);
    }, static_cast<void*>(nullptr), [&]() {
        if (width < 0 || height < 0)
            throw_managed("System.ArgumentOutOfRangeException", "The size of a texture cannot be negative.");
        if (size <= 0)
            throw_managed("System.ArgumentOutOfRangeException", "The pixel size must be positive. (Parameter 'bytesPerPixel')");
        // Together with the two checks above this proves the stride is not negative, so the
        // conversions to size_t below keep its value. It also catches the -1 that
        // ctor_001_TextureData passes for a row too long for an int32.
        if (static_cast<int64_t>(stride) < static_cast<int64_t>(width) * size)
            throw_managed("System.ArgumentOutOfRangeException", "The stride is shorter than a row. (Parameter 'stride')");
        const size_t length = static_cast<size_t>(stride) * static_cast<size_t>(height);
        const bool given = data != nullptr && data->data != nullptr;
        if (given && static_cast<size_t>(data->length) < length)
            throw_managed("System.ArgumentException", "The data holds " + std::to_string(data->length)
                                                          + " bytes; the texture needs " + std::to_string(length)
                                                          + ". (Parameter 'data')");
        // Data longer than needed is accepted and cut at stride times height. The bytes are
        // copied, so the texture does not depend on the caller's buffer afterwards.
        std::string pixels = given ? std::string(static_cast<const char*>(data->data), length) : std::string(length, '\0');
        auto texture = std::make_shared<ClassState>(class_type(kTexture).name);
        store(*texture, width, height, stride, size, format, pixels);
        return class_handle(texture);
    });
}

void* Texture0(int32_t width, int32_t height, int32_t stride, int32_t size, int32_t format, const void* data)
{
    return new_texture("ctor_000_TextureData", width, height, stride, size, format,
                       static_cast<const gn::BytesArgView*>(data));
}

// Serves the Data property of both textures and mappings. The bytes are the stored rows as they
// are: a texture's may include padding, a mapping's are packed. The disposed check comes first,
// before the state is read.
PyObjectOpaque* bytes_of(const ClassInfo& info, const char* member, void* handle)
{
    return managed_entry(info.wrapper_type, member, "", static_cast<PyObjectOpaque*>(nullptr), [&]() {
        ManagedObject& object = object_of(handle);
        if (object.disposed)
            throw_managed("System.ObjectDisposedException",
                          "Cannot access a disposed object. Object name: '" + std::string(info.managed_name) + "'.");
        const std::string pixels = pixels_of(class_object(handle));
        PyObjectOpaque* made = registrations().bytes_builder(pixels.data(), static_cast<int32_t>(pixels.size()));
        if (made == nullptr)
            throw_python_error("the pixel data");
        return made;
    });
}

// A mapping of the area in the format `format` (-1: the texture's own).
void* map_pixels(const char* member, void* handle, const VariantValue* rect, int32_t mode, int32_t format)
{
    // A null rect pointer means the whole texture, while a rect whose value is null is an argument
    // the caller did give, and is refused. The mode is only recorded in the mapping; it has no
    // effect on which pixels are copied.
    return managed_entry(kTexture.wrapper_type, member, [&] { return "mode=" + std::to_string(mode); },
                         static_cast<void*>(nullptr), [&]() {
        ClassState& texture = class_object(handle);
        const int32_t width = stored_int(texture, "width"), height = stored_int(texture, "height");
        int32_t x = 0, y = 0, w = width, h = height;
        if (rect != nullptr) {
            if (rect->value == nullptr)
                throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'rect')");
            ClassState& area = class_object(rect->value);
            if (area.type_name != class_type(kRect).name)
                throw_managed("System.InvalidCastException", "The area is no rectangle.");
            x = stored_int(area, "x");
            y = stored_int(area, "y");
            w = stored_int(area, "width");
            h = stored_int(area, "height");
            // The sums are made in 64 bits, since x = 2147483647 with a width of 1 would overflow
            // an int32 and could pass. An empty rectangle is allowed, even at the far edge where x
            // equals the width.
            if (x < 0 || y < 0 || w < 0 || h < 0 || static_cast<int64_t>(x) + w > width
                || static_cast<int64_t>(y) + h > height)
                throw_managed("System.ArgumentOutOfRangeException",
                              "The rectangle is not inside the texture. (Parameter 'rect')");
        }
        const int32_t to = format < 0 ? stored_int(texture, "pixel_format") : format;
        // In its own format the texture's stored pixel size is used, as it may differ from the
        // table's. An unknown format gives size 0 and stride 0, and convert_area then throws
        // before a mapping is made.
        const int32_t size = to == stored_int(texture, "pixel_format") ? stored_int(texture, "bytes_per_pixel")
                                                                        : pixel_size(to);
        // Before any pixel is converted: the mapping's rows must have a stride.
        const int32_t stride = size > 0 ? row_stride(w, size) : 0;
        const std::string pixels = convert_area(texture, x, y, w, h, to);
        auto mapping = std::make_shared<ClassState>(class_type(kMapping).name);
        store(*mapping, w, h, stride, size, to, pixels);
        mapping->slot("map_mode") = Stored::of(mode);
        return class_handle(mapping);
    });
}

}  // namespace

// Throws in every case, so convert_area can go on afterwards as if the sizes agreed.
void refuse_pixel_size(int32_t size)
{
    throw_managed("System.InvalidOperationException",
                  "The pixels are " + std::to_string(size) + " bytes each, not the size of their format.");
}

// Returns 0 both for an unknown number and for a table entry without a size; callers test for 0
// before they build a stride from it or leave the refusal to convert_area.
int32_t pixel_size(int32_t format)
{
    const Format* known = format_of(format);
    return known ? known->size : 0;
}

// Tells only whether the format has channels to read. A texture can still be refused if its own
// pixel size differs from the format's.
bool pixel_format_converts(int32_t format)
{
    const Format* known = format_of(format);
    return known != nullptr && known->channels != nullptr;
}

// Fills out row by row with values from 0 to 1, one per pixel; a pure red pixel gives 76 / 255,
// about 0.298. Pixels that cannot be read as channels give false and leave the outputs untouched,
// whereas rows that do not match the size throw.
bool texture_luminance(const ClassState& texture, int32_t* width, int32_t* height, std::vector<double>* out)
{
    const Format* format = format_of(stored_int(texture, "pixel_format"));
    if (format == nullptr || format->channels == nullptr || stored_int(texture, "bytes_per_pixel") != format->size)
        return false;
    *width = stored_int(texture, "width");
    *height = stored_int(texture, "height");
    const int32_t stride = stored_int(texture, "stride"), size = stored_int(texture, "bytes_per_pixel");
    const std::string pixels = checked_pixels(texture);
    out->clear();
    for (int32_t row = 0; row < *height; ++row)
        for (int32_t col = 0; col < *width; ++col) {
            uint8_t rgba[4];
            decode(format->channels,
                   reinterpret_cast<const uint8_t*>(pixels.data()) + static_cast<size_t>(row) * static_cast<size_t>(stride)
                       + static_cast<size_t>(col) * static_cast<size_t>(size),
                   rgba);
            out->push_back(luminance(rgba) / 255.0);
        }
    return true;
}

// The whole texture with packed rows. It throws as convert_area does, for example when the formats
// differ and one of them has no channels.
std::string texture_pixels_in(const ClassState& texture, int32_t format)
{
    return convert_area(texture, 0, 0, stored_int(texture, "width"), stored_int(texture, "height"), format);
}

// Takes packed rows only: a 2x2 texture of 3-byte pixels needs exactly 12 bytes. Unlike the
// constructors it returns the shared state itself, not a handle, and its exceptions go straight to
// the caller.
ClassPtr new_texture_data(int32_t width, int32_t height, int32_t format, const std::string& pixels)
{
    const int32_t size = pixel_size(format);
    const int32_t stride = row_stride(width, size);
    if (height < 0 || pixels.size() != static_cast<size_t>(stride) * static_cast<size_t>(height))
        throw_managed("System.InvalidOperationException", "The pixels do not match the texture's size.");
    auto texture = std::make_shared<ClassState>(class_type(kTexture).name);
    store(*texture, width, height, stride, size, format, pixels);
    return texture;
}

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).
void* behaviour::TextureData_22B12904::ctor_000_TextureData(int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4, const BytesArg* a5)
{
    return Texture0(a0, a1, a2, a3, a4, a5);
}

void* behaviour::TextureData_22B12904::ctor_001_TextureData(int32_t width, int32_t height, int32_t format)
{
    const Format* known = format_of(format);
    // The refusal is thrown inside managed_entry so that it is reported like the errors of the
    // other constructors. The lambda names its return type because it has no return statement to
    // deduce one from.
    if (known == nullptr || known->size == 0)
        return managed_entry(kTexture.wrapper_type, "ctor_001_TextureData", "", static_cast<void*>(nullptr),
                             [&]() -> void* {
            throw_managed("System.ArgumentException",
                          "The pixel format " + std::to_string(format) + " has no pixel size. (Parameter 'pixelFormat')");
        });
    const int64_t stride = static_cast<int64_t>(width) * known->size;
    // A row too long for an int32 is passed as -1, which new_texture refuses as shorter than a
    // row. Throwing here, as row_stride does, would happen outside managed_entry.
    return new_texture("ctor_001_TextureData", width, height, stride > INT32_MAX ? -1 : static_cast<int32_t>(stride),
                       known->size, format, nullptr);
}

void* behaviour::TextureData_22B12904::ctor_002_TextureData()
{
    // An empty texture still has a real format and a positive pixel size, because new_texture
    // refuses a size of 0 or less.
    return new_texture("ctor_002_TextureData", 0, 0, 0, 4, 16, nullptr);  // R8G8B8A8
}

void* behaviour::TextureData_22B12904::call_000_MapPixels(void* h, int32_t mode)
{
    return map_pixels("call_000_MapPixels", h, nullptr, mode, -1);
}

void* behaviour::TextureData_22B12904::call_001_MapPixels(void* h, int32_t mode, int32_t format)
{
    // A negative format counts as the texture's own here too, since map_pixels tests only for less
    // than 0.
    return map_pixels("call_001_MapPixels", h, nullptr, mode, format);
}

void* behaviour::TextureData_22B12904::call_002_MapPixels(void* h, const VariantValue* rect, int32_t mode,
                                                          int32_t format)
{
    return map_pixels("call_002_MapPixels", h, rect, mode, format);
}

void behaviour::TextureData_22B12904::call_000_TransformPixelFormat(void* handle, int32_t format)
{
    managed_entry_void(kTexture.wrapper_type, "call_000_TransformPixelFormat", [&] { return std::to_string(format); },
                       [&]() {
        ClassState& texture = class_object(handle);
        // Returning early leaves any row padding and any pixel size of the texture's own in place;
        // a real change of format always packs the rows.
        if (format == stored_int(texture, "pixel_format"))
            return;
        const int32_t width = stored_int(texture, "width"), height = stored_int(texture, "height");
        const int32_t size = pixel_size(format);
        const int32_t stride = size > 0 ? row_stride(width, size) : 0;
        // Converts into a separate string first. If this throws, store is not reached and the
        // texture keeps its old format and pixels.
        const std::string pixels = convert_area(texture, 0, 0, width, height, format);
        store(texture, width, height, stride, size, format, pixels);
    });
}

PyObjectOpaque* behaviour::TextureData_22B12904::get_Data(void* handle)
{
    return bytes_of(kTexture, "get_Data", handle);
}

PyObjectOpaque* behaviour::PixelMapping_D904785F::get_Data(void* handle)
{
    return bytes_of(kMapping, "get_Data", handle);
}

}  // namespace standin

// Exported for the tests (no member of the library encodes textures yet): ITextureEncoder.encode of
// `obj` through its reverse call, given a new 2x1 L8 texture data (pixels 7 and 9) and a stream:
// `python_stream` handed through as itself, or with `managed` set a new managed memory stream,
// whose bytes from where the encoder left its position are returned (empty for a Python stream);
// null with the Python error when the call failed.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_encode(
    standin::PyObjectOpaque* obj, standin::PyObjectOpaque* python_stream, int32_t managed)
{
    using namespace standin;
    constexpr int kEncode = 21;
    void** table = registrations().reverse_calls;
    if (table == nullptr || table[kEncode] == nullptr)
        return nullptr;
    typedef int (*Encode)(PyObjectOpaque*, void*, VariantValue, PyObjectOpaque**);
    auto texture = std::make_shared<ClassState>(class_type(kTexture).name);
    store(*texture, 2, 1, 2, 1, 1, std::string("\x07\x09", 2));
    VariantValue stream {2, python_stream};
    // The call takes over the handle in `stream`, so a second share is needed to read the bytes
    // once the call is over.
    void* kept = nullptr;  // the driver's own share of the managed stream
    if (managed) {
        void* made = new_memory_stream({}, 0);
        try {
            kept = share_handle(made);
        } catch (...) {
            services().handle_free(made);  // no ticket left for the driver's share
            throw;
        }
        stream = VariantValue {0, made};  // the stream wrapper made for the call takes it over
    }
    PyObjectOpaque* slots[3] = {nullptr, nullptr, nullptr};
    const int done = reinterpret_cast<Encode>(table[kEncode])(obj, class_handle(texture), stream, slots);
    // The slots are released whether or not the call succeeded; they start as null so that unused
    // ones are skipped.
    for (PyObjectOpaque* slot : slots)
        if (slot != nullptr)
            py_release(slot);
    PyObjectOpaque* result = nullptr;
    if (done)
        result = managed_entry("Velmor.Polyra.Render.ITextureEncoder", "call_000_Encode", "",
                               static_cast<PyObjectOpaque*>(nullptr), [&]() {
            // Reading goes through the kept share. Without a managed stream `kept` is null and the
            // result is an empty bytes object, which differs from the null of a failed call.
            const VariantValue written {0, kept};
            const std::vector<uint8_t> bytes = kept ? read_stream_parameter(&written) : std::vector<uint8_t>();
            PyObjectOpaque* made = registrations().bytes_builder(bytes.data(), static_cast<int32_t>(bytes.size()));
            if (made == nullptr)
                throw_python_error("the encoded bytes");
            return made;
        });
    // Must come after the read above, which still uses this share, and runs for a failed call as
    // well.
    if (kept != nullptr)
        services().handle_free(kept);
    return result;
}
