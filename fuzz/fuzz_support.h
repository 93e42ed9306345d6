#pragma once
// What the fuzz targets share: a private folder on a memory file system
// (APPDATA points there, so settings and the personal library stay inside)
// and whole-file writes of each input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace elvarin::fuzzing {

// Created once per process, emptied by nobody: each input overwrites the
// files it needs.
const std::filesystem::path& work_dir();

void write_input(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

// Standard output is the product's JSON channel; the fuzzer reports on
// standard error, so the product's output is thrown away.
void silence_stdout();

}  // namespace elvarin::fuzzing
