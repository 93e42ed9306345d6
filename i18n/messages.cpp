/*
 * Turns a message key and named values into finished text. The key is looked up in the current
 * language, then in the default one, and stands for itself when neither has it. substitute then
 * walks the text and replaces each {name} or {name:format} field through formatted. A fault in the
 * text, or a value that does not fit, throws FormatFailure; format_message catches it and returns
 * the text untouched, so a faulty translation shows its braces instead of a half-filled sentence.
 */
#include "i18n/messages.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "i18n/lang.h"
#include "i18n/translations.h"

namespace elvarin {

namespace {

// Thrown inside the substitution only; the caller then keeps the raw text.
struct FormatFailure {};

// The result points into `values` and is valid only as long as they are; null means the name was
// not given.
const MessageValue* find_value(const MessageValues& values, std::string_view name) {
    for (const auto& [n, v] : values)
        if (n == name) return &v;
    return nullptr;
}

// The shortest digits that read back as the same double, laid out as a
// decimal number in the everyday range and in exponent form beyond it.
std::string real_text(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    const double mag = std::fabs(v);
    // 0.5 gives "0.5", 1e16 gives "1e+16" and 0.00001 gives "1e-05". These bounds also keep the
    // fixed form short enough for the buffer.
    const bool plain = mag == 0.0 || (mag >= 1e-4 && mag < 1e16);
    auto res = std::to_chars(buf, buf + sizeof buf, v, plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string s(buf, res.ptr);
    // A whole real keeps its decimal point, so 3.0 reads "3.0" where the integer 3 reads "3".
    if (plain && s.find('.') == std::string::npos) s += ".0";
    return s;
}

std::string plain_text(const MessageValue& value) {
    const auto& v = value.value();
    if (const auto* i = std::get_if<long long>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return real_text(*d);
    return std::get<std::string>(v);
}

// A format after the colon: [width][.precision][type] with type d, f, F or s.
// Anything else, or a type that does not suit the value, fails.
std::string formatted(const MessageValue& value, std::string_view format_spec) {
    if (format_spec.empty()) return plain_text(value);
    std::size_t pos = 0;
    auto read_number = [&]() -> std::optional<int> {
        std::size_t start = pos;
        while (pos < format_spec.size() && format_spec[pos] >= '0' && format_spec[pos] <= '9') ++pos;
        // Finding no digits is not yet a failure: a missing width counts as 0, while a dot without
        // digits is refused below.
        if (pos == start) return std::nullopt;
        int n = 0;
        auto r = std::from_chars(format_spec.data() + start, format_spec.data() + pos, n);
        // A number too long for an int fails through r.ec; the limit of 1000 stops a mistyped
        // width from filling the text with spaces.
        if (r.ec != std::errc() || n > 1000) throw FormatFailure{};
        return n;
    };
    const int width = read_number().value_or(0);
    std::optional<int> precision;
    if (pos < format_spec.size() && format_spec[pos] == '.') {
        ++pos;
        precision = read_number();
        if (!precision) throw FormatFailure{};
    }
    char type = 0;
    if (pos < format_spec.size()) type = format_spec[pos++];
    // One type letter may end the format and nothing may follow it. "8.2f" reads as width 8,
    // precision 2 and type f, so 3.14159 becomes "3.14" with four spaces before it.
    if (pos != format_spec.size()) throw FormatFailure{};

    const auto& v = value.value();
    const bool is_text = std::holds_alternative<std::string>(v);
    std::string body;
    switch (type) {
        case 0:
            if (precision) throw FormatFailure{};
            body = plain_text(value);
            break;
        case 'd':
            if (precision || !std::holds_alternative<long long>(v)) throw FormatFailure{};
            body = plain_text(value);
            break;
        case 's':
            if (!is_text) throw FormatFailure{};
            body = std::get<std::string>(v);
            if (precision && body.size() > static_cast<std::size_t>(*precision)) body.resize(static_cast<std::size_t>(*precision));
            break;
        case 'f':
        case 'F': {
            if (is_text) throw FormatFailure{};
            // Whole numbers are accepted too: 3 with ".1f" gives "3.0".
            const double d = std::holds_alternative<double>(v) ? std::get<double>(v) : static_cast<double>(std::get<long long>(v));
            // printf rounds the exact binary value half to even, as the texts expect.
            const char fmt[] = {'%', '.', '*', type, '\0'};
            const int prec = precision.value_or(6);
            // The first call only measures. Its count leaves out the closing zero byte, so the
            // buffer gets one more byte and loses it again after the second call.
            const int n = std::snprintf(nullptr, 0, fmt, prec, d);
            if (n < 0) throw FormatFailure{};
            body.resize(static_cast<std::size_t>(n) + 1);
            std::snprintf(body.data(), body.size(), fmt, prec, d);
            body.resize(static_cast<std::size_t>(n));
            break;
        }
        default:
            throw FormatFailure{};
    }
    // Text is filled up on the right and numbers on the left, so columns line up; a body longer
    // than the width is left whole.
    if (static_cast<std::size_t>(width) > body.size()) {
        const std::string pad(static_cast<std::size_t>(width) - body.size(), ' ');
        body = is_text ? body + pad : pad + body;
    }
    return body;
}

std::string substitute(std::string_view text, const MessageValues& values) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Doubled braces stand for single ones: "{{x}}" gives "{x}" and x is never looked up. A
        // lone closing brace has no field to end, since fields are consumed whole below.
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            throw FormatFailure{};
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // Looking for either brace catches a field opened inside another: in "{a{b}" the search
        // stops at the second "{" and fails.
        const std::size_t close = text.find_first_of("{}", i + 1);
        if (close == std::string_view::npos || text[close] != '}') throw FormatFailure{};
        const std::string_view field = text.substr(i + 1, close - i - 1);
        const std::size_t colon = field.find(':');
        const std::string_view name = field.substr(0, colon);
        const std::string_view format_spec = colon == std::string_view::npos ? std::string_view{} : field.substr(colon + 1);
        // Positional fields, attribute access and conversions have no named value to take.
        if (name.empty() || name.find_first_of(".[!") != std::string_view::npos ||
            name.find_first_not_of("0123456789") == std::string_view::npos)
            throw FormatFailure{};
        const MessageValue* value = find_value(values, name);
        if (!value) throw FormatFailure{};
        // The value goes straight to the output and is not scanned again, so braces in a file name
        // stay as they are.
        out += formatted(*value, format_spec);
        i = close;
    }
    return out;
}

std::string raw_text(std::string_view key) {
    if (auto text = translation_text(get_current_lang(), key)) return std::string(*text);
    if (auto text = translation_text(DEFAULT_LANG, key)) return std::string(*text);
    return std::string(key);
}

}  // namespace

std::string format_message(const std::string& text, const MessageValues& values) {
    // Nothing is substituted here, so doubled braces also stay doubled when a text is asked for
    // without values.
    if (values.empty()) return text;
    try {
        return substitute(text, values);
    } catch (const FormatFailure&) {
        return text;
    }
}

std::string t(std::string_view key) { return raw_text(key); }

std::string t(std::string_view key, const MessageValues& values) { return format_message(raw_text(key), values); }

std::string french_text(std::string_view key, const MessageValues& values) {
    // Reads the French text whatever the current language is; an unknown key serves as the text
    // itself.
    return format_message(std::string(translation_text("fr", key).value_or(key)), values);
}

}  // namespace elvarin
