// Pixels as the library's texture data keeps them: rows of `stride` bytes, `bytes_per_pixel` bytes
// a pixel. The formats of 8-bit channels are read and written as red, green, blue and alpha, their
// bytes in the order the format's name gives them (R8G8B8A8: red first); the others keep their
// bytes as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "class_entries.h"

namespace standin {

// The size of one pixel of a PixelFormat value; 0 for the block-compressed formats and for a
// value that names no format.
int32_t pixel_size(int32_t format);

// The InvalidOperationException of pixels of `size` bytes that are not the size of their format
// ("The pixels are 3 bytes each, not the size of their format.").
[[noreturn]] void refuse_pixel_size(int32_t size);

// Whether the library converts the format's pixels (its channels are 8-bit).
bool pixel_format_converts(int32_t format);

// The luminance of every pixel of a texture data object, scaled to [0, 1], row by row; false when
// its pixels do not convert.
bool texture_luminance(const ClassState& texture, int32_t* width, int32_t* height, std::vector<double>* out);

// The pixels of the whole texture in the format `format`, rows packed (the texture's own bytes
// when it is its format); NotSupportedException when they do not convert.
std::string texture_pixels_in(const ClassState& texture, int32_t format);

// A new texture data object of `pixels`, rows of `width` pixels of the format's size, packed.
ClassPtr new_texture_data(int32_t width, int32_t height, int32_t format, const std::string& pixels);

}  // namespace standin
