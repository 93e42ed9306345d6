#pragma once
// Sets the locale variables for one test and puts the old values back after.
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <map>
#include <optional>
#include <string>

namespace elvarin::testing {

class ScopedLocaleEnv {
public:
    // Every locale variable not named in `values` is unset for the test.
    ScopedLocaleEnv(std::initializer_list<std::pair<std::string, std::string>> values) {
        for (const char* name : NAMES) {
            if (const char* v = std::getenv(name)) saved_[name] = v;
            else saved_[name] = std::nullopt;
            ::unsetenv(name);
        }
        for (const auto& [name, value] : values) ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedLocaleEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    ScopedLocaleEnv(const ScopedLocaleEnv&) = delete;
    ScopedLocaleEnv& operator=(const ScopedLocaleEnv&) = delete;

private:
    static constexpr const char* NAMES[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"};
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace elvarin::testing
