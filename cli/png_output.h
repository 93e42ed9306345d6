#pragma once
// A command's single PNG output: a file written whole, or standard output
// when it is "-" (then stdout carries the picture and the command's JSON
// line goes to stderr).
#include <string>

#include "platform/json_format.h"
#include "imaging/image.h"

namespace elvarin::cli {

bool is_standard_stream(const std::string& name);

// Writes the picture to `out`.
void write_png_output(const Image& picture, const std::string& out);

// The command's result line: on stdout, or on stderr when stdout carries the picture.
void print_result_line(const ojson& line, const std::string& out);

}  // namespace elvarin::cli
