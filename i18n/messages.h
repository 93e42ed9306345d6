#pragma once
// The message lookup `t`: a catalogue text by key in the current language,
// falling back to French and then to the key itself.
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace elvarin {

// A value for a {name} placeholder: a whole number, a real or a text.
class MessageValue {
public:
    MessageValue(int v) : v_(static_cast<long long>(v)) {}
    MessageValue(long v) : v_(static_cast<long long>(v)) {}
    MessageValue(long long v) : v_(v) {}
    MessageValue(unsigned v) : v_(static_cast<long long>(v)) {}
    MessageValue(unsigned long v) : v_(static_cast<long long>(v)) {}
    MessageValue(unsigned long long v) : v_(static_cast<long long>(v)) {}
    MessageValue(double v) : v_(v) {}
    MessageValue(const char* v) : v_(std::string(v)) {}
    MessageValue(std::string v) : v_(std::move(v)) {}
    MessageValue(std::string_view v) : v_(std::string(v)) {}
    const std::variant<long long, double, std::string>& value() const { return v_; }

private:
    std::variant<long long, double, std::string> v_;
};

using MessageValues = std::vector<std::pair<std::string, MessageValue>>;

// Without values the text comes back unchanged (braces not interpreted).
std::string t(std::string_view key);
// With values: {name}, {name:.1f}, {{ and }}; a missing value or a bad
// format gives the unformatted text.
std::string t(std::string_view key, const MessageValues& values);

// The French text of a key, as logs and the command line's messages say it,
// whatever the interface language (which this does not settle).
std::string french_text(std::string_view key, const MessageValues& values);
// The signature of t and french_text, for code that says a text either way.
using MessageLookup = std::string (*)(std::string_view key, const MessageValues& values);

// The substitution itself, for callers that fetched a text with t(key).
std::string format_message(const std::string& text, const MessageValues& values);

}  // namespace elvarin
