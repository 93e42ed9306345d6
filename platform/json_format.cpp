#include "platform/json_format.h"

#include <algorithm>

#include <unordered_set>
#include <vector>

namespace elvarin {

namespace {

// The binary subtype that marks a number kept as its text. A JSON document
// never holds binary values, so nothing else carries it.
constexpr std::uint8_t NUMBER_TEXT_SUBTYPE = 0x4E;

// Compact one-line form, with invalid UTF-8 replaced instead of throwing.
std::string scalar_text(const ojson& v) { return v.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// Builds the document like nlohmann's own DOM parser, with three checks of
// its own: the depth, duplicate keys, and number texts.
class DocumentBuilder {
public:
    using number_integer_t = ojson::number_integer_t;
    using number_unsigned_t = ojson::number_unsigned_t;
    using number_float_t = ojson::number_float_t;
    using string_t = ojson::string_t;
    using binary_t = ojson::binary_t;

    explicit DocumentBuilder(ojson& root) : root_(root) {}

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(number_integer_t v) { return add(v); }
    bool number_unsigned(number_unsigned_t v) { return add(v); }
    // Whole numbers too big for 64 bits arrive here too. The double is kept only when it dumps to
    // the same text: 1.5 stays a number, while 1.50 would come back as 1.5 and 1e3 as 1000.0, so
    // both are stored as text.
    bool number_float(number_float_t v, const string_t& text) {
        if (scalar_text(ojson(v)) == text) return add(v);
        return add(ojson::binary(std::vector<std::uint8_t>(text.begin(), text.end()), NUMBER_TEXT_SUBTYPE));
    }
    bool string(string_t& v) { return add(std::move(v)); }
    bool binary(binary_t& v) { return add(std::move(v)); }

    bool start_object(std::size_t) { return open(ojson::object()); }
    bool start_array(std::size_t) { return open(ojson::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& k) {
        Level& level = stack_.back();
        if (!level.keys.insert(k).second) {
            error_ = "clé \"" + k + "\" en double";
            return false;
        }
        // The set above already rules out the key: append without the map's
        // own linear search, which makes wide objects quadratic.
        auto& members = static_cast<ojson::object_t::Container&>(level.value->get_ref<ojson::object_t&>());
        // The null is a placeholder that the next place() overwrites through pending_member_. The
        // pointer holds because that value arrives before another member can be appended and move
        // the storage.
        members.emplace_back(std::move(k), nullptr);
        pending_member_ = &members.back().second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }

    const std::string& error() const { return error_; }

private:
    // One open container. value points into the document and stays valid because a parent receives
    // no new element while its child is open.
    struct Level {
        ojson* value;
        std::unordered_set<std::string> keys;  // objects only
    };

    // Places a value where the document is; returns where it went.
    ojson* place(ojson v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        ojson& parent = *stack_.back().value;
        if (parent.is_array()) {
            auto& items = parent.get_ref<ojson::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *pending_member_ = std::move(v);
        return pending_member_;
    }
    bool add(ojson v) {
        place(std::move(v));
        return true;
    }
    // The depth is tested before anything is placed: 512 nested containers pass and the 513th
    // stops the parse. For parsed documents this also bounds the recursion of write_value.
    bool open(ojson container) {
        if (stack_.size() >= MAX_JSON_DEPTH) {
            error_ = "imbrication de plus de " + std::to_string(MAX_JSON_DEPTH) + " niveaux";
            return false;
        }
        // place() runs before the push, so the container lands in its parent; its own level then
        // receives what follows.
        stack_.push_back(Level{place(std::move(container)), {}});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    ojson& root_;
    std::vector<Level> stack_;
    ojson* pending_member_ = nullptr;
    std::string error_;
};

void append_newline_indent(std::string& out, int level) {
    out += "\r\n";
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

// The layout of nlohmann's dump(2) with CR LF line ends, plus number texts.
void write_value(std::string& out, const ojson& v, int level) {
    // Empty objects and arrays skip both container branches and reach scalar_text, which gives {}
    // or [] on one line.
    if (v.is_object() && !v.empty()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : v.items()) {
            if (!first) out += ',';
            first = false;
            append_newline_indent(out, level + 1);
            // Wrapping the key in a JSON value gives it the same quoting and escaping as any
            // string.
            out += scalar_text(ojson(key));
            out += ": ";
            write_value(out, member, level + 1);
        }
        append_newline_indent(out, level);
        out += '}';
    } else if (v.is_array() && !v.empty()) {
        out += '[';
        bool first = true;
        for (const auto& item : v) {
            if (!first) out += ',';
            first = false;
            append_newline_indent(out, level + 1);
            write_value(out, item, level + 1);
        }
        append_newline_indent(out, level);
        out += ']';
    } else if (is_number_text(v)) {
        const auto& bytes = v.get_binary();
        out.append(bytes.begin(), bytes.end());
    } else {
        out += scalar_text(v);
    }
}

}  // namespace

namespace {

// The parser takes a NUL byte for the end of its input and would drop what
// follows; valid JSON holds none anywhere (inside strings it is escaped).
void refuse_nul_bytes(std::string_view text) {
    const std::size_t at = text.find('\0');
    if (at == std::string_view::npos) return;
    const std::string_view before = text.substr(0, at);
    const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const std::size_t line_start = before.rfind('\n');
    const std::size_t column = at - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
    throw JsonError("JSON invalide : octet nul ligne " + std::to_string(line) + ", colonne " + std::to_string(column));
}

}  // namespace

ojson parse_json_text(std::string_view text) {
    refuse_nul_bytes(text);
    ojson doc;
    DocumentBuilder builder(doc);
    const bool ok = ojson::sax_parse(text.begin(), text.end(), &builder, ojson::input_format_t::json, true);
    if (!ok) throw JsonError(builder.error().empty() ? std::string("JSON invalide") : builder.error());
    return doc;
}

bool is_number_text(const ojson& value) {
    // The type test must come first, since get_binary throws on a value that is not binary.
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == NUMBER_TEXT_SUBTYPE;
}

std::string dump_json_crlf(const ojson& value) {
    std::string out;
    write_value(out, value, 0);
    return out;
}

}  // namespace elvarin
