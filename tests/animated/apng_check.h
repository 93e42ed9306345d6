#pragma once
// Independent checks of written APNG files: a chunk walker of our own and
// ffmpeg's APNG decoder.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace elvarin::testing {

struct ApngChunk {
    std::string type;
    std::vector<std::uint8_t> data;
    bool crc_ok = false;
};

inline std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// The chunks after the signature; empty when the signature is wrong or a chunk is cut.
inline std::vector<ApngChunk> apng_chunks(const std::string& bytes) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<ApngChunk> out;
    if (bytes.size() < 8 || bytes.compare(0, 8, reinterpret_cast<const char*>(sig), 8) != 0) return out;
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t pos = 8;
    while (pos + 12 <= bytes.size()) {
        const std::uint32_t len = be32(b + pos);
        if (pos + 12 + len > bytes.size()) return {};
        ApngChunk c;
        c.type.assign(bytes, pos + 4, 4);
        c.data.assign(b + pos + 8, b + pos + 8 + len);
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), b + pos + 4, len + 4);
        c.crc_ok = crc == be32(b + pos + 8 + len);
        out.push_back(std::move(c));
        pos += 12 + len;
    }
    return pos == bytes.size() ? out : std::vector<ApngChunk>{};
}

inline bool have_ffmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// Every frame as RGBA bytes, concatenated, as ffmpeg's APNG decoder shows them.
inline std::string ffmpeg_decode_rgba(const std::filesystem::path& file) {
    const std::string cmd = "ffmpeg -nostdin -v error -f apng -i '" + file.string() +
                            "' -fps_mode passthrough -f rawvideo -pix_fmt rgba - 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// What an ffprobe command prints.
inline std::string ffprobe_output(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// "WIDTHxHEIGHT", as ffprobe reads the file.
inline std::string ffprobe_size(const std::filesystem::path& file) {
    return ffprobe_output("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 '" +
                          file.string() + "' 2>/dev/null");
}

// "WIDTHxHEIGHT" then one line per packet with its duration in seconds, as ffprobe reads the file.
inline std::string ffprobe_summary(const std::filesystem::path& file) {
    return ffprobe_size(file) +
           ffprobe_output("ffprobe -v error -select_streams v:0 -show_entries packet=duration_time -of csv=p=0 '" +
                          file.string() + "' 2>/dev/null");
}

}  // namespace elvarin::testing
