/*
 * Gives the fuzz targets a process-wide scratch folder, file writes that replace earlier content,
 * and a muted standard output. Call work_dir before code that reads APPDATA, since its first call
 * sets that variable.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace elvarin::fuzzing {

const fs::path& work_dir() {
    static const fs::path dir = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "elvarin-fuzz-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards.
        if (!::mkdtemp(pattern.data())) std::abort();
        ::setenv("APPDATA", pattern.c_str(), 1);
        ::setenv("ELVARIN_NO_UPDATE_CHECK", "1", 1);
        return fs::path(pattern);
    }();
    return dir;
}

void write_input(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void silence_stdout() {
    // Flushed first so text already buffered still reaches the original output.
    std::fflush(stdout);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
}

}  // namespace elvarin::fuzzing
