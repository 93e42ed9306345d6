// WebP through libwebp; an animated file gives its first frame, composed on
// its canvas as a viewer would show it.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "imaging/codec_p.h"

namespace elvarin::detail {

namespace {

Image first_animation_frame(const std::uint8_t* data, std::size_t size) {
    WebPData webp{data, size};
    WebPAnimDecoderOptions opts;
    if (!WebPAnimDecoderOptionsInit(&opts)) throw ImageError("décodeur WebP indisponible");
    opts.color_mode = MODE_RGBA;
    opts.use_threads = 0;
    // The decoder keeps pointing into data instead of copying it, so the file bytes must outlive
    // it.
    std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> dec(WebPAnimDecoderNew(&webp, &opts), WebPAnimDecoderDelete);
    if (!dec) throw ImageError("fichier WebP corrompu ou tronqué", ImageFault::damaged);
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(dec.get(), &info)) throw ImageError("fichier WebP corrompu", ImageFault::damaged);
    check_decode_size(info.canvas_width, info.canvas_height, "WebP");
    std::uint8_t* buf = nullptr;
    int timestamp = 0;
    // buf belongs to the decoder and dies with it, hence the copy into img before returning.
    if (!WebPAnimDecoderGetNext(dec.get(), &buf, &timestamp) || !buf) throw ImageError("fichier WebP corrompu ou tronqué", ImageFault::damaged);
    Image img(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height));
    std::memcpy(img.data(), buf, img.byte_size());
    return img;
}

}  // namespace

// Reads only the header first, so the dimensions are checked before any pixel buffer is allocated.
// Animated files branch off because WebPDecode handles still pictures only.
Image decode_webp_data(const std::uint8_t* data, std::size_t size) {
    WebPBitstreamFeatures features;
    const VP8StatusCode st = WebPGetFeatures(data, size, &features);
    if (st == VP8_STATUS_NOT_ENOUGH_DATA) throw ImageError("fichier WebP tronqué");
    if (st != VP8_STATUS_OK) throw ImageError("fichier WebP corrompu", ImageFault::damaged);
    check_decode_size(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height), "WebP");
    if (features.has_animation) return first_animation_frame(data, size);
    Image img(features.width, features.height);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) throw ImageError("décodeur WebP indisponible");
    config.output.colorspace = MODE_RGBA;
    // libwebp writes straight into img's own memory, sparing a copy; stride and size tell it the
    // layout and where the buffer ends. A picture 10 pixels wide has a stride of 40 bytes.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = img.data();
    config.output.u.RGBA.stride = features.width * 4;
    config.output.u.RGBA.size = img.byte_size();
    const VP8StatusCode dst = WebPDecode(data, size, &config);
    // Released before the status is examined, so neither throw below leaks. External memory is
    // left alone by this call, so img keeps its pixels.
    WebPFreeDecBuffer(&config.output);
    if (dst == VP8_STATUS_NOT_ENOUGH_DATA) throw ImageError("fichier WebP tronqué");
    if (dst != VP8_STATUS_OK) throw ImageError("fichier WebP corrompu", ImageFault::damaged);
    return img;
}

}  // namespace elvarin::detail
