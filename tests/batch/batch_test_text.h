#pragma once
// Text helpers for comparing run logs whose clock and durations vary.
// (Plain loops rather than <regex>, which trips the sanitizer build's warnings.)
#include <cctype>
#include <string>

namespace elvarin::batch_test {

inline bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Every "<digits>.<digit>" becomes "#": durations such as "0.3" or "12.0".
inline std::string mask_seconds(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i;
        while (j < s.size() && digit(s[j])) ++j;
        if (j > i && j + 1 < s.size() && s[j] == '.' && digit(s[j + 1]) && (j + 2 >= s.size() || !digit(s[j + 2]))) {
            out += '#';
            i = j + 2;
        } else if (j > i) {
            out.append(s, i, j - i);
            i = j;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// "HH:MM:SS".
inline bool is_hms(const std::string& s) {
    return s.size() == 8 && digit(s[0]) && digit(s[1]) && s[2] == ':' && digit(s[3]) && digit(s[4]) && s[5] == ':' &&
           digit(s[6]) && digit(s[7]);
}

// Drops every "[HH:MM:SS] " time stamp.
inline std::string strip_stamps(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '[' && i + 10 < s.size() && is_hms(s.substr(i + 1, 8)) && s[i + 9] == ']' && s[i + 10] == ' ') {
            i += 11;
        } else {
            out += s[i++];
        }
    }
    return out;
}

}  // namespace elvarin::batch_test
