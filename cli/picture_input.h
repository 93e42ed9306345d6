#pragma once
// How every command reads its picture: the engines' intake, with the line
// about cleaned white detail on stderr, since stdout carries only JSON.
#include <filesystem>
#include <string>

#include "cli/args.h"
#include "imaging/image.h"
#include "imaging/picture_intake.h"

namespace elvarin::cli {

// The picture options of the option table (its picture_options group) are
// read here, so that every command treats its picture the same way.
PreparedImage load_picture(const Args& args, const std::filesystem::path& input);
// --keep-white: the picture's opaque near-white detail is kept instead of cleaned.
WhiteDetail white_detail_option(const Args& args);
// The picture an INPUT argument names: the file itself, or for "-" the
// picture read from standard input (at most MAX_PICTURE_FILE_BYTES), kept
// until the program ends as "stdin.png" (.jpg, .webp, .svg: the format read
// from its first bytes) in a private temporary folder, so outputs are named
// from "stdin". An unknown format is refused.
std::filesystem::path picture_argument(const std::string& argument);

// The usage lines of the picture options.
std::string picture_options_usage();

}  // namespace elvarin::cli
