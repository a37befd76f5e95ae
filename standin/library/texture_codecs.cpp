// The library's texture codecs: the registry behind the static members of TextureCodec, the
// library's own codec (uncompressed TGA) and the codecs Python registers, which are called back
// through their reverse calls as the managed proxies of Python implementations are.
//
// The registry holds the library's codec first and every registered codec after it; a codec
// registered twice is held once. Decoding and encoding ask the codecs last-registered first:
// - encoding takes the first encoder whose file extension is the format (letter case and a
//   leading dot aside); encoders without an extension are skipped, and the encoder is found
//   before anything is written;
// - decoding reads the stream once and hands each decoder a stream of its own over those bytes;
//   a decoder that returns null does not know the data and the next one is tried, one that fails
//   fails the call.
// A TextureCodec object is the registry seen as a codec: its decoders and encoders are the
// registry's, in the order they are asked.
//
// Texture data saves and reads its files and streams through the registry, and so do 1D and 2D
// textures save their pixels as files.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "behaviours.h"
#include "thread_state.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "interop_registrations.h"
#include "io_options.h"
#include "local_file_write.h"
#include "library_entries.h"
#include "managed_streams.h"
#include "render_model.h"
#include "reverse_calls.h"
#include "texture_pixels.h"
#include "vertex_layout.h"

namespace standin {

namespace {

const ClassInfo& kTexture = standin_class_22B12904_TextureData;
const ClassInfo& kRegistry = standin_class_BC429D46_TextureCodec;
const ClassInfo& kCodec = standin_class_75AC1BD5_ITextureCodec;
const ClassInfo& kDecoder = standin_class_4DC0613B_ITextureDecoder;
const ClassInfo& kEncoder = standin_class_EFB2BAB9_ITextureEncoder;
const ClassInfo& kUnit1D = standin_class_96C2F038_ITexture1D;
const ClassInfo& kUnit2D = standin_class_8583C4E8_ITexture2D;

// The library's TGA codec and its decoder and encoder: classes of the library that no
// description names.
const ClassInfo* const kCodecInterfaces[] = {&kCodec, nullptr};
const ClassInfo* const kDecoderInterfaces[] = {&kDecoder, nullptr};
const ClassInfo* const kEncoderInterfaces[] = {&kEncoder, nullptr};
const ClassInfo kTgaCodec = {"Velmor.Polyra.Render.TgaCodec", nullptr, "Velmor.Polyra.Render.TgaCodec", false, false,
                             kCodecInterfaces};
const ClassInfo kTgaDecoder = {"Velmor.Polyra.Render.TgaDecoder", nullptr, "Velmor.Polyra.Render.TgaDecoder", false,
                               false, kDecoderInterfaces};
const ClassInfo kTgaEncoder = {"Velmor.Polyra.Render.TgaEncoder", nullptr, "Velmor.Polyra.Render.TgaEncoder", false,
                               false, kEncoderInterfaces};
constexpr const char kTgaExtension[] = ".tga";

// Element tags of the arrays the codecs hand out.
constexpr const char kDecoderTag[] = "269F2716";
constexpr const char kEncoderTag[] = "E4E20762";
constexpr const char kStringTag[] = "B3A70401";

// Pixel formats of the TGA codec.
constexpr int32_t kL8 = 1;
constexpr int32_t kB8G8R8 = 12;
constexpr int32_t kB8G8R8A8 = 15;

// A decoder, an encoder or a codec: a managed object or a Python implementation (one reference).
typedef gn::DerivableCat::Item Part;

bool is_a(const ClassPtr& object, const ClassInfo& info)
{
    return object != nullptr && object->type_name == class_type(info).name;
}

// --- TGA: uncompressed true-colour (24 and 32 bits, B, G, R[, A]) and grey (8 bits) images ---

void put16(std::vector<uint8_t>& out, int32_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

std::vector<uint8_t> tga_encode(const ClassState& texture)
{
    const int32_t width = stored_int(texture, "width"), height = stored_int(texture, "height");
    if (width > 0xFFFF || height > 0xFFFF)
        throw_managed("System.ArgumentException", "A TGA image is at most 65535 pixels wide and high.");
    // The formats the codec writes are written as they are, and any other is converted to
    // B8G8R8A8; either way the pixels must be the size of their format, as a conversion needs.
    int32_t format = stored_int(texture, "pixel_format");
    const int32_t size = stored_int(texture, "bytes_per_pixel");
    if (format != kL8 && format != kB8G8R8 && format != kB8G8R8A8)
        format = kB8G8R8A8;
    else if (size != pixel_size(format))
        refuse_pixel_size(size);
    // The texture's rows, packed, in the format written.
    const std::string pixels = texture_pixels_in(texture, format);
    const int32_t bits = format == kL8 ? 8 : format == kB8G8R8 ? 24 : 32;
    std::vector<uint8_t> out = {0, 0, static_cast<uint8_t>(format == kL8 ? 3 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(out, width);
    put16(out, height);
    out.push_back(static_cast<uint8_t>(bits));
    out.push_back(static_cast<uint8_t>(0x20 | (bits == 32 ? 8 : 0)));  // rows top to bottom; alpha bits
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The texture data of a TGA image, its rows top to bottom (bottom to top with `reverse_y`);
// null when the bytes are no image of the kinds the codec reads. A run-length encoded image is
// refused: its header is a TGA's, so no other decoder is left to read it (this one is asked last).
ClassPtr tga_decode(const std::vector<uint8_t>& data, bool reverse_y)
{
    if (data.size() < 18)
        return nullptr;
    const uint8_t id_length = data[0], map_type = data[1], image_type = data[2], bits = data[16], descriptor = data[17];
    if ((image_type == 10 || image_type == 11 || (image_type == 9 && map_type == 1)) && map_type <= 1 &&
        (descriptor & 0xC0) == 0 && (bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32))
        throw_managed("System.IO.InvalidDataException", "The TGA image is run-length encoded (image type " +
                                                            std::to_string(image_type) +
                                                            "), which this decoder does not read.");
    const int32_t width = data[12] | (data[13] << 8), height = data[14] | (data[15] << 8);
    const int32_t alpha = descriptor & 0x0F;
    const bool grey = image_type == 3 && bits == 8 && alpha == 0;
    const bool colour = image_type == 2 && ((bits == 24 && alpha == 0) || (bits == 32 && (alpha == 0 || alpha == 8)));
    if (map_type != 0 || (descriptor & 0xC0) != 0 || !(grey || colour))
        return nullptr;
    const size_t size = bits / 8;
    const size_t row = static_cast<size_t>(width) * size;
    const size_t start = 18 + static_cast<size_t>(id_length);
    if (data.size() < start + row * static_cast<size_t>(height))
        throw_managed("System.IO.InvalidDataException", "The TGA image ends before its last pixel.");
    // Rows as stored: bottom to top unless the descriptor says otherwise; pixels left to right
    // unless it says otherwise.
    const bool top_down = (descriptor & 0x20) != 0, right_to_left = (descriptor & 0x10) != 0;
    std::string pixels(row * static_cast<size_t>(height), '\0');
    for (int32_t y = 0; y < height; ++y) {
        int32_t stored = top_down ? y : height - 1 - y;
        if (reverse_y)
            stored = height - 1 - stored;
        const uint8_t* source = data.data() + start + row * static_cast<size_t>(stored);
        char* target = &pixels[row * static_cast<size_t>(y)];
        for (int32_t x = 0; x < width; ++x) {
            const int32_t from = right_to_left ? width - 1 - x : x;
            std::memcpy(target + static_cast<size_t>(x) * size, source + static_cast<size_t>(from) * size, size);
        }
    }
    return new_texture_data(width, height, grey ? kL8 : bits == 24 ? kB8G8R8 : kB8G8R8A8, pixels);
}

// --- calls into Python implementations ---

const gn::TagInfo& tag(const char* hash)
{
    const gn::TagInfo* found = gn::find_tag(hash);
    if (found == nullptr)
        throw_managed("System.NotSupportedException", std::string("no collections of the tag ") + hash);
    return *found;
}

// The parts of an array a codec handed back: a managed array of the tag, or a Python list or
// sequence read item by item (null: none).
std::vector<Part> parts_of(const VariantValue& array, const char* hash)
{
    if (array.kind == 2 || array.kind == 3)
        return gn::python_items<gn::DerivableCat>(tag(hash), &array);
    if (array.value == nullptr)
        return {};
    return gn::typed<gn::DerivableCat>(array.value, tag(hash)).items();
}

[[noreturn]] void unknown(const char* what)
{
    throw_managed("System.NotSupportedException", std::string("The ") + what + " is none the library can call.");
}

// Registry operations a codec may start again from inside a call (on the thread of the call);
// deeper than this they fail.
constexpr int kMaxDepth = 16;

// The depth is in the thread's state (thread_state.h): a codec runs inside a managed call, which
// made it.
struct Depth {
    Depth()
    {
        if (own_thread_state().codec_depth >= kMaxDepth)
            throw_managed("System.InvalidOperationException", "The texture codecs are re-entered too deeply.");
        ++own_thread_state().codec_depth;
    }
    ~Depth() { --own_thread_state().codec_depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

// The registry, the library's codec first. Never destroyed: it holds Python references, which
// must not be dropped after the interpreter has gone.
std::vector<Part>& codecs()
{
    static std::vector<Part>* held = [] {
        auto* made = new std::vector<Part>(1);
        made->front().object = std::make_shared<ClassState>(class_type(kTgaCodec).name);
        return made;
    }();
    return *held;
}

std::vector<Part> parts_of_codec(const Part& codec, bool decoders)
{
    if (codec.py != nullptr) {
        typedef int (*Get)(PyObjectOpaque*, VariantValue*, PyObjectOpaque**);
        ReverseSlots slots;
        VariantValue array {0, nullptr};  // borrowed from the result in the slot
        const Get get = reinterpret_cast<Get>(reverse_call(decoders ? kGetDecoders : kGetEncoders));
        check_reverse_call(get(codec.py, &array, slots.items),
                           decoders ? "ITextureCodec.get_decoders" : "ITextureCodec.get_encoders");
        return parts_of(array, decoders ? kDecoderTag : kEncoderTag);
    }
    if (!is_a(codec.object, kTgaCodec))
        unknown("codec");
    std::vector<Part> parts(1);
    parts.front().object = std::make_shared<ClassState>(class_type(decoders ? kTgaDecoder : kTgaEncoder).name);
    return parts;
}

// Every decoder or encoder of the registry, in the order they are asked.
std::vector<Part> registry_parts(bool decoders)
{
    const std::vector<Part> held = codecs();  // a codec may register another meanwhile
    std::vector<Part> parts;
    for (auto codec = held.rbegin(); codec != held.rend(); ++codec) {
        std::vector<Part> more = parts_of_codec(*codec, decoders);
        parts.insert(parts.end(), more.begin(), more.end());
    }
    return parts;
}

// The encoder's file extension (empty for none).
std::u16string extension_of(const Part& encoder)
{
    if (encoder.py == nullptr) {
        if (!is_a(encoder.object, kTgaEncoder))
            unknown("encoder");
        return utf8_to_utf16(kTgaExtension);
    }
    typedef int (*Get)(PyObjectOpaque*, StringArg*, PyObjectOpaque**);
    ReverseSlots slots;
    StringArg text {-1, 0, nullptr};  // a view of the str in the slot
    const Get get = reinterpret_cast<Get>(reverse_call(kFileExtension));
    check_reverse_call(get(encoder.py, &text, slots.items), "ITextureEncoder.file_extension");
    Stored stored = Stored::of(&text);
    return stored.kind() == Stored::Text ? stored.text() : std::u16string();
}

// A format or an extension as the encoders are matched by: without a leading dot, in lower case.
std::u16string format_key(std::u16string text)
{
    if (!text.empty() && text[0] == u'.')
        text.erase(0, 1);
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

Part find_encoder(const std::u16string& format)
{
    const std::u16string wanted = format_key(format);
    for (const Part& encoder : registry_parts(false)) {
        const std::u16string extension = extension_of(encoder);
        if (!extension.empty() && format_key(extension) == wanted)
            return encoder;
    }
    throw_managed("System.NotSupportedException",
                  "No texture encoder writes the format '" + utf16_to_utf8(format) + "'.");
}

// `texture` (a live handle, lent) into the stream parameter `stream` (a managed stream handle,
// lent, or a Python stream object).
void encode_with(const Part& encoder, void* texture, const VariantValue& stream)
{
    if (encoder.py == nullptr) {
        if (!is_a(encoder.object, kTgaEncoder))
            unknown("encoder");
        write_stream_parameter(&stream, tga_encode(class_object(texture)));
        return;
    }
    typedef int (*Encode)(PyObjectOpaque*, void*, VariantValue, PyObjectOpaque**);
    const Encode call = reinterpret_cast<Encode>(reverse_call(kEncode));
    ReverseSlots slots;
    // The reverse call takes over a texture handle and a managed stream handle of its own.
    void* const texture_ticket = share_handle(texture);
    VariantValue given = stream;
    if (stream.kind == 0) {
        try {
            given.value = share_handle(stream.value);
        } catch (...) {
            services().handle_free(texture_ticket);  // no ticket left for the stream
            throw;
        }
    }
    check_reverse_call(call(encoder.py, texture_ticket, given, slots.items), "ITextureEncoder.encode");
}

// The texture data the decoder makes of `data` (null when it does not know them).
ClassPtr decode_with(const Part& decoder, const std::vector<uint8_t>& data, bool reverse_y)
{
    if (decoder.py == nullptr) {
        if (!is_a(decoder.object, kTgaDecoder))
            unknown("decoder");
        return tga_decode(data, reverse_y);
    }
    typedef int (*Decode)(PyObjectOpaque*, VariantValue, bool, void**, PyObjectOpaque**);
    const Decode call = reinterpret_cast<Decode>(reverse_call(kDecode));
    ReverseSlots slots;
    void* texture = nullptr;  // borrowed from the result in the slot
    // A stream of the decoder's own, which the reverse call takes over.
    const VariantValue stream {0, new_memory_stream(data, kStreamNotWritable)};
    check_reverse_call(call(decoder.py, stream, reverse_y, &texture, slots.items), "ITextureDecoder.decode");
    return texture != nullptr ? class_ptr(texture) : nullptr;
}

void* decode_stream(const VariantValue* stream, bool reverse_y)
{
    required_argument(stream, "stream");
    Depth nested;
    const std::vector<uint8_t> data = read_stream_parameter(stream);
    for (const Part& decoder : registry_parts(true))
        if (ClassPtr texture = decode_with(decoder, data, reverse_y))
            return class_handle(texture);
    throw_managed("System.NotSupportedException", "No texture decoder reads the data.");
}

void required_texture(void* texture)
{
    required_argument(texture, "texture");
    class_object(texture);  // an object of the library, or InvalidCastException
}

void encode_stream(void* texture, const VariantValue* stream, const std::u16string& format)
{
    required_texture(texture);
    required_argument(stream, "stream");
    Depth nested;
    // Held while the encoders run Python code, which may release the caller's handle.
    ClassPtr held = class_ptr(texture);
    encode_with(find_encoder(format), texture, *stream);
}

// A stream handle reading the file, owned by the caller.
void* open_file(const std::string& path)
{
    return new_file_stream(Descriptor(open_local_file(path)), true, false);
}

void encode_file(void* texture, const StringArg* file_name, const std::u16string* format)
{
    required_texture(texture);
    const std::string path = required_utf8(file_name, "fileName");
    check_path(path);  // before a format is chosen by the name
    std::u16string chosen;
    if (format != nullptr) {
        chosen = *format;
    } else {
        const std::u16string name = utf8_to_utf16(path.substr(path.find_last_of('/') + 1));
        const size_t dot = name.find_last_of(u'.');
        if (dot == std::u16string::npos || dot + 1 == name.size())
            throw_managed("System.ArgumentException",
                          "The file name '" + path + "' has no extension to choose a format by."
                                                     " (Parameter 'fileName')");
        chosen = name.substr(dot);
    }
    Depth nested;
    ClassPtr held = class_ptr(texture);
    const Part encoder = find_encoder(chosen);  // before the file is made
    // An encoder that fails leaves the file as it was.
    LocalFileWrite target(path);
    OwnHandle file {new_file_stream(target.share(), false, true, path)};
    target.begin();  // the stream made: a file written in place is emptied now
    encode_with(encoder, texture, VariantValue {0, file.handle});
    target.commit();
}

// A new array of the parts (tag `hash`), owned by the caller.
void* parts_array(const char* hash, std::vector<Part> parts)
{
    const gn::TagInfo& info = tag(hash);
    void* made = gn::new_container<gn::DerivableCat>(info, true, 0);
    gn::typed<gn::DerivableCat>(made, info).own = std::move(parts);
    return made;
}

void Encode(void* texture, const VariantValue* stream, const StringArg* format)
{
    managed_entry_void(kRegistry.wrapper_type, "call_000_Encode", "",
                       [&]() { encode_stream(texture, stream, required_text(format, "format")); });
}

void* Decode(const VariantValue* stream, bool reverse_y)
{
    return managed_entry(kRegistry.wrapper_type, "call_000_Decode", [&] { return reverse_y ? "reverse_y" : ""; },
                         static_cast<void*>(nullptr), [&]() { return decode_stream(stream, reverse_y); });
}

// The registry's own codec object, and the library's codec, decoder and encoder, through the
// interfaces' entries.
void* CodecParts(void* handle, bool decoders)
{
    return managed_entry(kCodec.wrapper_type, decoders ? "call_000_GetDecoders" : "call_000_GetEncoders", "",
                         static_cast<void*>(nullptr), [&]() {
        Part codec;
        codec.object = class_ptr(handle);
        if (!is_a(codec.object, kRegistry))
            return parts_array(decoders ? kDecoderTag : kEncoderTag, parts_of_codec(codec, decoders));
        Depth nested;
        return parts_array(decoders ? kDecoderTag : kEncoderTag, registry_parts(decoders));
    });
}

// A 1D or 2D texture's pixels saved as a file, through the registry.
void save_texture_unit(const ClassInfo& info, void* handle, const StringArg* path, const StringArg* format)
{
    managed_entry_void(info.wrapper_type, "call_000_Save", "", [&]() {
        const std::u16string chosen = required_text(format, "format");
        OwnHandle bitmap {class_handle(texture_unit_bitmap(class_object(handle), 0))};
        encode_file(bitmap.handle, path, &chosen);
    });
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

// --- the entries ---

void* behaviour::TextureCodec_BC429D46::call_000_GetSupportedEncoderFormats()
{
    return managed_entry(kRegistry.wrapper_type, "call_000_GetSupportedEncoderFormats", "", static_cast<void*>(nullptr),
                         [&]() {
        Depth nested;
        std::vector<Boxed> formats;
        for (const Part& encoder : registry_parts(false)) {
            std::u16string extension = extension_of(encoder);
            if (!extension.empty())
                formats.push_back(Boxed::of_text(std::move(extension)));
        }
        const gn::TagInfo& info = tag(kStringTag);
        void* made = gn::new_container<gn::TextCat>(info, true, 0);
        gn::typed<gn::TextCat>(made, info).own = std::move(formats);
        return made;
    });
}

void behaviour::TextureCodec_BC429D46::call_000_RegisterCodec(const VariantValue* codec)
{
    managed_entry_void(kRegistry.wrapper_type, "call_000_RegisterCodec", "", [&]() {
        required_argument(codec, "codec");
        Part part = gn::DerivableCat::take(codec);
        if (part.py == nullptr && is_a(part.object, kRegistry))
            throw_managed("System.ArgumentException", "The registry is no codec of its own. (Parameter 'codec')");
        if (part.py == nullptr && !is_a(part.object, kTgaCodec))
            unknown("codec");
        std::vector<Part>& held = codecs();
        for (const Part& known : held)
            if (gn::DerivableCat::equal(known, part))
                return;
        held.push_back(std::move(part));
    });
}

void behaviour::TextureCodec_BC429D46::call_000_Encode(void* a0, const VariantValue* a1, const StringArg* a2)
{
    Encode(a0, a1, a2);
}
void* behaviour::TextureCodec_BC429D46::call_000_Decode(const VariantValue* a0, bool a1) { return Decode(a0, a1); }

void* behaviour::ITextureCodec_75AC1BD5::call_000_GetDecoders(void* handle)
{
    return CodecParts(handle, true);
}

void* behaviour::ITextureCodec_75AC1BD5::call_000_GetEncoders(void* handle)
{
    return CodecParts(handle, false);
}

void* behaviour::ITextureDecoder_4DC0613B::call_000_Decode(void* handle, const VariantValue* stream, bool reverse_y)
{
    return managed_entry(kDecoder.wrapper_type, "call_000_Decode", [&] { return reverse_y ? "reverse_y" : ""; },
                         static_cast<void*>(nullptr), [&]() -> void* {
        if (!is_a(class_ptr(handle), kTgaDecoder))
            unknown("decoder");
        required_argument(stream, "stream");
        return class_handle(tga_decode(read_stream_parameter(stream), reverse_y));
    });
}

void behaviour::ITextureEncoder_EFB2BAB9::call_000_Encode(void* handle, void* texture, const VariantValue* stream)
{
    managed_entry_void(kEncoder.wrapper_type, "call_000_Encode", "", [&]() {
        if (!is_a(class_ptr(handle), kTgaEncoder))
            unknown("encoder");
        required_texture(texture);
        required_argument(stream, "stream");
        write_stream_parameter(stream, tga_encode(class_object(texture)));
    });
}

PyObjectOpaque* behaviour::ITextureEncoder_EFB2BAB9::get_FileExtension(void* handle)
{
    return managed_entry(kEncoder.wrapper_type, "get_FileExtension", "", static_cast<PyObjectOpaque*>(nullptr), [&]() {
        if (!is_a(class_ptr(handle), kTgaEncoder))
            unknown("encoder");
        PyObjectOpaque* made = build_py_string(kTgaExtension);
        if (made == nullptr)
            throw_python_error("the file extension");
        return made;
    });
}

// Texture data's own members, through the registry.
void behaviour::TextureData_22B12904::call_000_Save(void* texture, const VariantValue* stream, const StringArg* format)
{
    managed_entry_void(kTexture.wrapper_type, "call_000_Save", "",
                       [&]() { encode_stream(texture, stream, required_text(format, "format")); });
}

void behaviour::TextureData_22B12904::call_001_Save(void* texture, const StringArg* file_name)
{
    managed_entry_void(kTexture.wrapper_type, "call_001_Save", "", [&]() { encode_file(texture, file_name, nullptr); });
}

void behaviour::TextureData_22B12904::call_002_Save(void* texture, const StringArg* file_name, const StringArg* format)
{
    managed_entry_void(kTexture.wrapper_type, "call_002_Save", "", [&]() {
        const std::u16string chosen = required_text(format, "format");
        encode_file(texture, file_name, &chosen);
    });
}

void* behaviour::TextureData_22B12904::call_000_FromStream(const VariantValue* stream)
{
    return managed_entry(kTexture.wrapper_type, "call_000_FromStream", "", static_cast<void*>(nullptr),
                         [&]() { return decode_stream(stream, false); });
}

void behaviour::ITexture1D_96C2F038::call_000_Save(void* handle, const StringArg* path, const StringArg* format)
{
    save_texture_unit(kUnit1D, handle, path, format);
}

void behaviour::ITexture2D_8583C4E8::call_000_Save(void* handle, const StringArg* path, const StringArg* format)
{
    save_texture_unit(kUnit2D, handle, path, format);
}

void* behaviour::TextureData_22B12904::call_000_FromFile(const StringArg* file_name)
{
    return managed_entry(kTexture.wrapper_type, "call_000_FromFile", "", static_cast<void*>(nullptr), [&]() {
        OwnHandle file {open_file(required_utf8(file_name, "fileName"))};
        const VariantValue stream {0, file.handle};
        return decode_stream(&stream, false);
    });
}

}  // namespace standin

// Exported for the tests: how many decoders (`decoders` set) or encoders the Python codec `obj`
// hands the managed side through its reverse call, as a new Python int; null with the error when
// the call failed. The registry is not involved.
extern "C" __attribute__((visibility("default"))) standin::PyObjectOpaque* velmor_standin_codec_parts(
    standin::PyObjectOpaque* obj, int32_t decoders)
{
    using namespace standin;
    return managed_entry("Velmor.Polyra.Render.ITextureCodec", decoders ? "GetDecoders" : "GetEncoders", "",
                         static_cast<PyObjectOpaque*>(nullptr), [&]() {
        Part codec;
        codec.py = obj;
        codec.hold();
        return Boxed::of_int(static_cast<int64_t>(parts_of_codec(codec, decoders != 0).size())).to_python();
    });
}

// Exported for the tests: the number of codecs registered (the library's own included), and the
// registry cut back to its first `count` codecs, so that a test gives back the registrations it
// made (the API itself has no way to unregister).
extern "C" __attribute__((visibility("default"))) int32_t velmor_standin_codec_count()
{
    return static_cast<int32_t>(standin::codecs().size());
}

extern "C" __attribute__((visibility("default"))) void velmor_standin_codec_forget_after(int32_t count)
{
    using namespace standin;
    managed_entry_void(kRegistry.wrapper_type, "ForgetCodecs", "", [&]() {
        std::vector<Part>& held = codecs();
        if (count >= 1 && static_cast<size_t>(count) < held.size())
            held.erase(held.begin() + count, held.end());  // the library's codec stays
    });
}
