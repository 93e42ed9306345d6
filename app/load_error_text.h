#pragma once
// A picture that could not be loaded, said in the interface language for the
// windows (the exception's own text stays the technical one of the logs).
#include <exception>
#include <string>

#include "imaging/codec.h"

namespace elvarin {

std::string load_error_text(const std::exception& e);
// The same for a fault kept apart from its exception (a batch's picture
// result); `technical` is said when the fault has no text of its own.
std::string load_error_text(ImageFault fault, const std::string& file, const std::string& technical);

}  // namespace elvarin
