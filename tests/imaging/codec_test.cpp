/*
 * Exercises the image codec from both ends. Pictures are encoded, decoded again and compared,
 * exactly where the format is lossless, while damaged, oversized or unreadable inputs have to end
 * in an ImageError with a telling message. Small helpers build files byte by byte or damage sound
 * ones, so that a header can claim what its data does not hold. bad_files gathers these samples,
 * and error_of turns the outcome of a decode into text to search. Tests that need files on disk
 * work in their own TempDir.
 */
#include "imaging/codec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/deflate.h"
#include "imaging/imaging_fixtures.h"
#include "imaging/png_filter.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using testing::to_bytes;
using testing::write_bytes;

// Anything other than an ImageError escapes and fails the test. The text for a successful decode
// contains none of the expected fragments, so a bad file that is accepted fails too.
std::string error_of(const std::vector<std::uint8_t>& bytes) {
    try {
        decode_image_bytes(bytes);
    } catch (const ImageError& e) {
        return e.what();
    }
    return "(decoded)";
}

void put_be32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    // Highest byte first: 20000, which is 0x4E20, becomes 00 00 4E 20. s has to be signed for the
    // loop to end below zero.
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
}

// PNG order is length, type, data, checksum. The length counts the data alone, while the checksum
// covers type and data, so start is taken after the length has been written.
void add_chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    put_be32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put_be32(png, static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A PNG whose header claims w × h, with a valid checksum, and no real pixels.
std::vector<std::uint8_t> png_claiming(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put_be32(ihdr, w);
    put_be32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    // Correct checksums let a decoder get as far as the claimed size, so that is what it has to
    // refuse.
    add_chunk(png, "IHDR", ihdr);
    add_chunk(png, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    add_chunk(png, "IEND", {});
    return png;
}

// A PNG in grey or grey-alpha layout made from the red and alpha channels.
std::vector<std::uint8_t> png_with_format(const Image& rgba, png_uint_32 format) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(rgba.width());
    img.height = static_cast<png_uint_32>(rgba.height());
    img.format = format;
    std::vector<std::uint8_t> pixels;
    for (std::size_t i = 0; i < rgba.byte_size(); i += 4) {
        pixels.push_back(rgba.data()[i]);
        if (format == PNG_FORMAT_GA) pixels.push_back(rgba.data()[i + 3]);
    }
    png_alloc_size_t size = 0;
    // A null buffer asks for the size alone; the second call writes, and size then holds the bytes
    // really used.
    EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

TEST(Codec, PngRoundTripIsExactAndDeterministic) {
    const Image img = testing::random_image(45, 31, 9);
    const auto bytes = encode_png(img);
    EXPECT_EQ(decode_png(bytes), img);
    EXPECT_EQ(decode_image_bytes(bytes), img);
    EXPECT_EQ(encode_png(img), bytes);
    // Built from a range because the bytes contain zeros, at which a C string would end.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("tIME"), std::string::npos);
    EXPECT_EQ(text.find("tEXt"), std::string::npos);
}

// Smooth shading deflates far smaller through the adaptive filters than
// unfiltered: the writer must find that, and still decode exactly, for every
// height its sampling of the rows meets (one row, a few, many).
TEST(Codec, PngOfSmoothShadingIsAdaptivelyFilteredAndExact) {
    for (const int height : {1, 3, 128}) {
        Image img(128, height);
        // x * 2 ends at 254 and 255 - x at 128, so no channel wraps round and breaks the smooth
        // shading.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 128; ++x)
                img.set_pixel(x, y, {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 90,
                                     static_cast<std::uint8_t>(255 - x)});
        const auto bytes = encode_png(img);
        EXPECT_EQ(decode_png(bytes), img) << height;
        if (height < 128) continue;
        // The yardstick is the same pixels unfiltered at the strongest compression level. It has
        // no PNG signature or chunk headers, while bytes does, so the filters have to win by more
        // than that overhead.
        const auto rows = filter_image(img.data(), 128 * 4, height, 4, FilterPlan::none);
        EXPECT_LT(bytes.size(), zlib_compress(rows.data(), rows.size(), DEFLATE_LEVEL_MAX).size());
    }
}

TEST(Codec, PngGreyFormatsBecomeRgba) {
    Image src(3, 2);
    src.set_pixel(0, 0, {10, 10, 10, 255});
    src.set_pixel(1, 0, {200, 200, 200, 128});
    const Image grey_alpha = decode_image_bytes(png_with_format(src, PNG_FORMAT_GA));
    EXPECT_EQ(grey_alpha.pixel(1, 0), (Rgba{200, 200, 200, 128}));
    // Plain grey drops the alpha, so pixels come back opaque, even the one at (2, 1) that was not
    // set.
    const Image grey = decode_image_bytes(png_with_format(src, PNG_FORMAT_GRAY));
    EXPECT_EQ(grey.pixel(1, 0), (Rgba{200, 200, 200, 255}));
    EXPECT_EQ(grey.pixel(2, 1), (Rgba{0, 0, 0, 255}));
}

TEST(Codec, WritePngFileReplacesWholeFiles) {
    testing::TempDir dir;
    const Image img = testing::random_image(8, 8, 3);
    write_png_file(img, dir / "out.png");
    // The second write meets an existing file: it has to replace it, and the count of one entry
    // shows that no temporary file stays behind.
    write_png_file(img, dir / "out.png");
    EXPECT_EQ(decode_image_file(dir / "out.png"), img);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    EXPECT_THROW(write_png_file(img, dir / "missing" / "out.png"), std::exception);
    EXPECT_THROW(encode_png(Image()), ImageError);
}

TEST(Codec, JpegAndWebpDecodeByContent) {
    Image src(24, 16, {40, 120, 200, 255});
    const Image jpeg = decode_image_bytes(testing::encode_jpeg_rgb(src));
    ASSERT_EQ(jpeg.width(), 24);
    ASSERT_EQ(jpeg.height(), 16);
    const Rgba p = jpeg.pixel(5, 5);
    EXPECT_NEAR(p.r, 40, 3);
    EXPECT_NEAR(p.g, 120, 3);
    EXPECT_NEAR(p.b, 200, 3);
    EXPECT_EQ(p.a, 255);

    const Image grey = decode_image_bytes(testing::encode_jpeg_rgb(Image(8, 8, {90, 90, 90, 255}), 95, true));
    EXPECT_NEAR(grey.pixel(3, 3).r, 90, 2);
    EXPECT_EQ(grey.pixel(3, 3).r, grey.pixel(3, 3).b);

    const Image rnd = testing::random_image(19, 13, 5);
    const Image webp = decode_image_bytes(testing::encode_webp_lossless(rnd));
    ASSERT_EQ(webp.width(), 19);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 19; ++x) {
            // Lossless WebP may drop the colour of fully transparent pixels.
            if (rnd.pixel(x, y).a == 0) continue;
            ASSERT_EQ(webp.pixel(x, y), rnd.pixel(x, y));
        }

    testing::TempDir dir;
    write_bytes(dir / "really-a-webp.png", testing::encode_webp_lossless(rnd));
    EXPECT_EQ(decode_image_file(dir / "really-a-webp.png").width(), 19);
}

struct BadFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* expected;  // part of the error text
};

// Where the entropy-coded data of the first scan starts (after the SOS segment).
std::size_t scan_start(const std::vector<std::uint8_t>& jpg) {
    // Starts after the two-byte start marker and takes the first FF DA. The segment length is
    // big-endian and counts its own two bytes but not the marker, so a length of 12 puts the scan
    // at i + 14.
    for (std::size_t i = 2; i + 3 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xDA) return i + 2 + (jpg[i + 2] << 8 | jpg[i + 3]);
    return jpg.size();
}

// The scan cut at 20 % and closed with a proper EOI marker, as a download cut
// short and "repaired" by a careless tool looks.
std::vector<std::uint8_t> cut_scan_with_eoi(std::vector<std::uint8_t> jpg) {
    const std::size_t start = scan_start(jpg);
    // The original EOI is left out of the sum: a scan of 1000 bytes before it keeps its first 200.
    jpg.resize(start + (jpg.size() - 2 - start) / 5);
    jpg.push_back(0xFF);
    jpg.push_back(0xD9);
    return jpg;
}

// A run of one bits in the middle of the scan (FF 00 is a stuffed FF data
// byte): the file's structure is intact, but no Huffman code is all ones, so
// the data is corrupt.
std::vector<std::uint8_t> damaged_scan(std::vector<std::uint8_t> jpg) {
    const std::size_t start = scan_start(jpg), end = jpg.size() - 2;
    // Covers the scan from one third to one half: of 600 bytes, those at 200 to 299. Writing in
    // pairs keeps an FF from being left without its 00, which could read as a marker.
    for (std::size_t i = start + (end - start) / 3; i + 1 < start + (end - start) / 2; i += 2) {
        jpg[i] = 0xFF;
        jpg[i + 1] = 0x00;
    }
    return jpg;
}

std::vector<BadFile> bad_files() {
    const Image img = testing::random_image(40, 40, 1, false);
    const auto png = encode_png(img);
    const auto jpg = testing::encode_jpeg_rgb(img);
    const auto webp = testing::encode_webp_lossless(img);
    auto half = [](std::vector<std::uint8_t> v) {
        v.resize(v.size() / 2);
        return v;
    };
    // The first bytes stay as they are, so the format is still recognised and the damage has to be
    // found in the content.
    auto scramble = [](std::vector<std::uint8_t> v, std::size_t from) {
        // v * 31 + 7 differs from v by 30 * v + 7, which is odd, so no byte keeps its value: 0
        // becomes 7.
        for (std::size_t i = from; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(v[i] * 31 + 7);
        return v;
    };
    auto huge_jpeg = jpg;
    // FF C0 opens the baseline frame header: two bytes of length and one of precision follow, then
    // the height at i + 5 and the width at i + 7, high byte first, so 0xEA60 is 60000.
    for (std::size_t i = 2; i + 8 < huge_jpeg.size(); ++i)
        if (huge_jpeg[i] == 0xFF && huge_jpeg[i + 1] == 0xC0) {
            huge_jpeg[i + 5] = huge_jpeg[i + 7] = 0xEA;  // 60000 × 60000
            huge_jpeg[i + 6] = huge_jpeg[i + 8] = 0x60;
            break;
        }
    auto huge_webp = webp;
    // VP8L header after "RIFF" size "WEBP" "VP8L" size and the 0x2f signature:
    // 14 bits width − 1, 14 bits height − 1 → 16384 × 16384.
    const std::uint32_t bits = 16383u | (16383u << 14) | (1u << 28);
    // Offset 21 is 12 bytes of RIFF header, 8 of chunk header and the signature byte; the field is
    // little-endian, so the lowest byte goes first.
    for (int k = 0; k < 4; ++k) huge_webp[21 + k] = static_cast<std::uint8_t>(bits >> (8 * k));
    return {
        {"empty", {}, "vide"},
        {"text", to_bytes("hello, this is not a picture"), "non reconnu"},
        {"png truncated", half(png), "tronqué"},
        {"png signature only", {png.begin(), png.begin() + 8}, "tronqué"},
        {"png corrupt", scramble(png, 40), "corrompu"},
        {"png huge", png_claiming(20000, 20000), "trop grande"},
        {"png wide", png_claiming(2'000'000'000, 1), "trop grande"},
        {"jpeg truncated", half(jpg), "tronqué"},
        {"jpeg corrupt", scramble(jpg, 3), "corrompu"},
        {"jpeg scan cut, then EOI", cut_scan_with_eoi(jpg), "tronqué"},
        {"jpeg scan damaged", damaged_scan(jpg), "corrompu"},
        {"jpeg huge", huge_jpeg, "trop grande"},
        {"webp truncated", half(webp), "tronqué"},
        {"webp corrupt", scramble(webp, 20), "corrompu"},
        {"webp huge", huge_webp, "trop grande"},
    };
}

TEST(Codec, BadFilesGiveClearErrors) {
    for (const auto& bad : bad_files()) {
        const std::string err = error_of(bad.bytes);
        EXPECT_NE(err.find(bad.expected), std::string::npos) << bad.name << ": " << err;
    }
}

TEST(Codec, FileErrorsNameTheFile) {
    testing::TempDir dir;
    // Index 2 is the truncated PNG, so the order of that list matters here.
    write_bytes(dir / "broken.png", bad_files()[2].bytes);
    std::filesystem::create_directory(dir / "folder.png");
    const std::pair<const char*, const char*> cases[] = {
        {"missing.png", "introuvable"}, {"broken.png", "tronqué"}, {"folder.png", "dossier"}};
    for (const auto& [name, why] : cases) {
        try {
            decode_image_file(dir / name);
            ADD_FAILURE() << name << " decoded";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
}

// A FIFO or a device behind a picture name is refused before it is opened:
// nothing waits for a writer or reads an endless stream.
// A large file that is no picture is refused on its first bytes: the rest
// is never read into memory (the process's peak stays where it was).
TEST(Codec, UnknownFormatIsRefusedBeforeTheRestIsRead) {
    testing::TempDir dir;
    constexpr std::uintmax_t SIZE = 100u << 20;
    for (const char* head : {"", "GIF89a", "\x89PNX"}) {
        const std::filesystem::path big = dir / "big.png";
        testing::write_file(big, head);
        std::filesystem::resize_file(big, SIZE);  // sparse: costs the disk nothing
        // ru_maxrss is a high-water mark that does not fall, in kilobytes on Linux, so the
        // difference taken later shows growth even if the memory was freed again.
        auto peak_kb = [] {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            return usage.ru_maxrss;
        };
        const long before = peak_kb();
        try {
            decode_image_file(big);
            ADD_FAILURE() << "decoded";
        } catch (const ImageError& e) {
            EXPECT_EQ(e.fault, ImageFault::unknown_format) << e.what();
            EXPECT_NE(std::string(e.what()).find("big.png : format d'image non reconnu"), std::string::npos) << e.what();
        }
        // The limit is a quarter of the file, 25600 KB; holding all of it would take 102400 KB.
        EXPECT_LT(peak_kb() - before, static_cast<long>(SIZE / 1024 / 4)) << "KB of peak memory";
    }
}

TEST(Codec, OnlyRegularFilesAreReadAsPictures) {
    testing::TempDir dir;
    // Opening a FIFO that has no writer blocks, so a decoder that opened it would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.svg").c_str(), 0600), 0);
    // The check has to follow the link: the name is a link, its target a device whose data does
    // not end.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.png");
    auto refused = [](auto&& read, const std::string& name) {
        try {
            read();
            ADD_FAILURE() << name << " read";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("pas un fichier ordinaire"), std::string::npos) << e.what();
        }
    };
    refused([&] { decode_image_file(dir / "pipe.png"); }, "pipe.png");
    refused([&] { decode_image_file(dir / "zero.png"); }, "zero.png");
    refused([&] { rasterize_svg(dir / "pipe.svg", 64, 64); }, "pipe.svg");
}

TEST(Codec, SvgRasterisedAtTheSizeAsked) {
    ASSERT_TRUE(svg_available());
    testing::TempDir dir;
    testing::write_file(dir / "wide.svg",
                        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' viewBox='0 0 100 50'>"
                        "<rect width='100' height='50' fill='#00ff00'/></svg>");
    // A 100 × 50 drawing fits 256 × 256 at a scale of 2.56, giving 256 × 128 in rows 64 to 191:
    // the centre is green and row 2 stays transparent.
    const Image img = rasterize_svg(dir / "wide.svg", 256, 256);
    EXPECT_EQ(img.width(), 256);
    EXPECT_EQ(img.height(), 256);
    EXPECT_EQ(img.pixel(128, 128), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(img.pixel(128, 2), Rgba{});  // fitted, centred, transparency around

    testing::write_file(dir / "bad.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect");
    testing::write_file(dir / "empty.svg", "");
    for (const char* name : {"bad.svg", "empty.svg", "missing.svg"}) {
        try {
            rasterize_svg(dir / name, 256, 256);
            ADD_FAILURE() << name;
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(rasterize_svg(dir / "wide.svg", 0, 10), ImageError);
}

}  // namespace
}  // namespace elvarin
