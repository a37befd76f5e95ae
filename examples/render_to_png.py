"""Renders three viewports of different colours into a render texture, reads its pixels back as
texture data and writes them as a PNG file (with zlib and struct alone), then runs the renderer's
grayscale effect into a second texture and writes that one too.

Usage: render_to_png.py [folder]   (the files go into the system's temporary folder by default)
"""
import os
import struct
import sys
import tempfile
import zlib

import velmor.polyra as polyra

render, utilities = polyra.render, polyra.utilities
Vector3, RelativeRectangle = utilities.Vector3, utilities.RelativeRectangle
WIDTH, HEIGHT = 64, 32


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, texture_data):
    """Writes RGBA texture data (rows top down) as an 8-bit RGBA PNG."""
    width, height, stride = texture_data.width, texture_data.height, texture_data.stride
    pixels = bytes(texture_data.data)
    # Each row starts with its filter type: 0, none.
    rows = b"".join(b"\x00" + pixels[y * stride:y * stride + width * 4] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(rows))
                  + png_chunk(b"IEND", b""))


def to_bitmap(texture_unit):
    """A render texture's colour target as texture data: narrow the unit to a 2D texture first."""
    return render.ITexture2D._cast_as(texture_unit).value.to_bitmap()


def main(folder):
    renderer = render.Renderer.create_renderer()
    factory = renderer.render_factory
    parameters = render.RenderParameters(False, 32, 24, 8)
    texture = factory.create_render_texture(parameters, WIDTH, HEIGHT)

    # A sky-blue background over the whole texture, a red lower-left quarter and a green square above
    # both (a relative rectangle counts its y from the top).
    texture.create_viewport(None, Vector3(0.4, 0.7, 1.0), RelativeRectangle.from_scale(0.0, 0.0, 1.0, 1.0))
    texture.create_viewport(None, Vector3(0.9, 0.1, 0.1), RelativeRectangle.from_scale(0.0, 0.5, 0.5, 0.5))
    square = texture.create_viewport(None, Vector3(0.1, 0.8, 0.2), RelativeRectangle.from_scale(0.375, 0.25, 0.25, 0.5))
    square.z_order = 1                  # drawn after the others, whatever the order they were made in

    renderer.render(texture)
    colour = os.path.join(folder, "render_to_png.png")
    bitmap = to_bitmap(texture.targets[0])
    write_png(colour, bitmap)
    print("%s: %dx%d" % (colour, bitmap.width, bitmap.height))

    gray_target = factory.create_render_texture(parameters, WIDTH, HEIGHT)
    grayscale = renderer.get_post_processing("grayscale")
    grayscale.input = texture.targets[0]
    renderer.execute(grayscale, gray_target)
    gray = os.path.join(folder, "render_to_png_gray.png")
    write_png(gray, to_bitmap(gray_target.targets[0]))
    print("%s: %dx%d" % (gray, WIDTH, HEIGHT))

    centre = bitmap.data[(HEIGHT // 2 * WIDTH + WIDTH // 2) * 4:][:4]
    print("the centre pixel is RGBA %s" % (tuple(centre),))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else tempfile.gettempdir())
