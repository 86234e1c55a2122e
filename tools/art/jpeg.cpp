#include "tools/art/jpeg.h"

#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace art {

bool writeJpeg(cairo_surface_t* surface, const std::string& file, int quality) {
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        const auto* px = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // Premultiplied ARGB over white.
            uint32_t p = px[x];
            unsigned a = p >> 24;
            row[x * 3 + 0] = static_cast<unsigned char>(((p >> 16) & 255) + (255 - a));
            row[x * 3 + 1] = static_cast<unsigned char>(((p >> 8) & 255) + (255 - a));
            row[x * 3 + 2] = static_cast<unsigned char>((p & 255) + (255 - a));
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    bool ok = std::ferror(out) == 0;
    return std::fclose(out) == 0 && ok;
}

} // namespace art
