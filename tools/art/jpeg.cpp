/*
 * Converts between cairo image surfaces and JPEG files with libjpeg, one row at a time through a
 * three-byte RGB buffer. The two directions are independent and share no state, but both reach
 * straight into the surface's pixels, so cairo is told before they are read and after they are
 * changed. Writing flattens transparency onto white, while reading yields an opaque surface that
 * the caller must destroy.
 */
#include "tools/art/jpeg.h"

#include <csetjmp>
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
            // In premultiplied pixels no colour exceeds alpha, so adding 255 - a cannot pass 255.
            // Black at alpha 128 gives 0 + 127 = 127, a mid grey.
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
    // fclose stands first so that the file is closed even when ok is already false; it also
    // flushes, which can fail by itself.
    return std::fclose(out) == 0 && ok;
}

namespace {
// mgr must stay the first member: libjpeg hands back a pointer to it, which error_exit casts to
// the whole struct to find jump.
struct ReadError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
} // namespace

cairo_surface_t* readJpeg(const std::string& file) {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return nullptr;
    jpeg_decompress_struct info{};
    ReadError err{};
    info.err = jpeg_std_error(&err.mgr);
    // The standard error_exit ends the process; this one returns to the setjmp below with 1.
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<ReadError*>(c->err)->jump, 1); };
    cairo_surface_t* surface = nullptr;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, in);
        jpeg_read_header(&info, TRUE);
        // Set after the header, since reading it picks a default colour space.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
        while (info.output_scanline < info.output_height) {
            // Taken before the read, which advances output_scanline.
            int y = static_cast<int>(info.output_scanline);
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&info, &r, 1);
            auto* px = reinterpret_cast<uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x)
                px[x] = 0xff000000u | (uint32_t{row[x * 3]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) |
                        row[x * 3 + 2];
        }
        jpeg_finish_decompress(&info);
        cairo_surface_mark_dirty(surface);
    } else if (surface) {
        cairo_surface_destroy(surface);
        surface = nullptr;
    }
    jpeg_destroy_decompress(&info);
    std::fclose(in);
    return surface;
}

} // namespace art
