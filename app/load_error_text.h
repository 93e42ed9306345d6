#pragma once
// A picture that could not be loaded, said in the interface language for the
// windows (the exception's own text stays the technical one of the logs).
#include <exception>
#include <string>

namespace elvarin {

std::string load_error_text(const std::exception& e);

}  // namespace elvarin
