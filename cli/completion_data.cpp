/*
 * Builds one sorted description of the registered commands and their options, then writes it out
 * as a bash, zsh or fish script. The three script functions each call completion_commands() afresh
 * and differ only in shell syntax, so a change to what is offered belongs in the helpers before
 * it. The commands must be registered by then, or they are absent from the script. In the scripts,
 * a value's fixed words take precedence over file names, and an option with neither offers
 * nothing. Words are joined with spaces and written unescaped, so they must contain no spaces or
 * shell metacharacters.
 */
#include "cli/completion_data.h"

#include <algorithm>

#include "animated/effect_catalogue.h"
#include "batch/batch_job.h"
#include "catalogue/integration_mode.h"
#include "cli/command.h"
#include "cli/option_table.h"
#include "engine/name_match.h"
#include "engine/overwrite_policy.h"
#include "fixed/frame_catalogue.h"
#include "i18n/lang.h"

namespace elvarin::cli {

namespace {

// Works on any table whose rows have a name. name_key() gives the same form as the slug field of
// the list command.
template <typename Rows>
std::vector<std::string> slugs_of(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(name_key(row.name));
    return out;
}

// name is a callable rather than a function because mode_name() is used with two enum types; the
// callers' lambdas let the argument type pick the right one.
template <typename Enum, typename Name>
std::vector<std::string> words_of(std::initializer_list<Enum> values, Name name) {
    std::vector<std::string> out;
    for (Enum v : values) out.emplace_back(name(v));
    return out;
}

// The words of the options that take one of a few; "mode" depends on the command.
std::vector<std::string> choices_of(const std::string& command, const std::string& option) {
    // An empty result means the option has no fixed words, and the scripts then fall back to files
    // or to no suggestion. Option names come without dashes here.
    if (option == "effect") return slugs_of(EFFECTS);
    if (option == "preset") return slugs_of(PRESETS);
    if (option == "frame") return slugs_of(FRAME_DESIGNS);
    if (option == "lang") return {SUPPORTED_LANGS.begin(), SUPPORTED_LANGS.end()};
    // Offers two of the three policies; cancel is a choice only for on-duplicate below.
    if (option == "existing")
        return words_of({OverwritePolicy::overwrite, OverwritePolicy::skip}, [](auto p) { return policy_name(p); });
    if (option == "on-duplicate")
        return words_of({OverwritePolicy::overwrite, OverwritePolicy::skip, OverwritePolicy::cancel},
                        [](auto p) { return policy_name(p); });
    if (option == "mode" && command == "batch")
        return words_of({BatchMode::anim, BatchMode::fixed}, [](auto m) { return mode_name(m); });
    if (option == "mode" && command == "integrate")
        return words_of({IntegrationMode::user, IntegrationMode::admin}, [](auto m) { return mode_name(m); });
    return {};
}

// Options whose value is a file or folder.
bool names_a_file(const std::string& option) {
    // Matches the long name without dashes. The result counts only for options that take a value,
    // and the scripts consult it after the fixed words.
    static const std::vector<std::string> files{"out", "records", "root", "style", "files-from"};
    return std::find(files.begin(), files.end(), option) != files.end();
}

// Gives the dash and letter of the first match, or an empty string when the option has no short
// form, which the script writers test before using it.
std::string short_of(const std::string& option) {
    for (const ShortOption& s : SHORT_OPTIONS)
        if (s.name == option) return std::string("-") + s.letter;
    return {};
}

// Commands that take pictures (or a project) as positional arguments.
bool takes_files(const std::string& command) {
    // Works by exclusion: a new command completes file names unless it is added to this list.
    return command != "integrate" && command != "messages" && command != "check-update" && command != "list" &&
           command != "effects" && command != "presets" && command != "completion";
}

}  // namespace

std::vector<CompletedCommand> completion_commands() {
    std::vector<CompletedCommand> out;
    for (const Command& c : commands()) {
        CompletedCommand command{c.name, {}, takes_files(c.name)};
        const OptionSet set = command_options(c.name);
        // Runs the same body over the options with a value and over the flags, with the bool
        // telling them apart. Pointers avoid copying the lists, and set is a named local so that
        // they stay valid throughout the loop.
        for (const auto& [names, value] : {std::pair{&set.values, true}, std::pair{&set.flags, false}}) {
            for (const std::string& n : *names) {
                CompletedOption o{"--" + n, short_of(n), value, value ? choices_of(c.name, n) : std::vector<std::string>{},
                                  value && names_a_file(n)};
                command.options.push_back(std::move(o));
            }
        }
        // Added before the sort so that it lands in its alphabetical place among the others.
        command.options.push_back({"--help", "-h", false, {}, false});
        std::sort(command.options.begin(), command.options.end(),
                  [](const CompletedOption& a, const CompletedOption& b) { return a.name < b.name; });
        out.push_back(std::move(command));
    }
    // Commands register from static objects in several source files, whose relative order the
    // language leaves open. Sorting keeps the scripts the same from build to build.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
}

namespace {

// Puts a space between words and none at the ends: "anim" and "fixed" become "anim fixed", and an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

std::string command_names(const std::vector<CompletedCommand>& commands) {
    std::vector<std::string> names;
    for (const auto& c : commands) names.push_back(c.name);
    return joined(names);
}

}  // namespace

// The script sets IFS to a newline locally so that file names with spaces stay whole in COMPREPLY.
// Word lists joined with spaces therefore pass through printf, which puts one word on a line for
// compgen to split. Word 1 is the command; later words go through the case for that command.
std::string bash_completion_script() {
    const auto commands = completion_commands();
    std::string s =
        "# bash completion for elvarin-cli, made from its option table (elvarin-cli completion bash)\n"
        "_elvarin_cli() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local command=${COMP_WORDS[1]} options='' files=0 IFS=$'\\n'\n"
        "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
        "        COMPREPLY=($(compgen -W \"$(printf '%s\\n' " + command_names(commands) +
        " help --help --version)\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    case \"$command\" in\n";
    for (const auto& c : commands) {
        std::vector<std::string> names;
        for (const auto& o : c.options) {
            names.push_back(o.name);
            if (!o.short_name.empty()) names.push_back(o.short_name);
        }
        std::string lines;
        // Joins with a backslash and an n, not a real line break; bash turns the pair into a
        // newline inside the $'...' quotes written below.
        for (const auto& n : names) lines += (lines.empty() ? "" : "\\n") + n;
        s += "        " + c.name + ") options=$'" + lines + "'; files=" + (c.takes_files ? "1" : "0") + "\n";
        s += "            case \"$prev\" in\n";
        for (const auto& o : c.options) {
            // Flags get no branch, so the word after one completes as an ordinary argument.
            if (!o.takes_value) continue;
            // Accepts both spellings in one branch, as in "--out|-o". Each branch returns, so a
            // value is not followed by the general suggestions.
            const std::string pattern = o.name + (o.short_name.empty() ? "" : "|" + o.short_name);
            if (!o.choices.empty())
                s += "                " + pattern + ") COMPREPLY=($(compgen -W \"$(printf '%s\\n' " + joined(o.choices) +
                     ")\" -- \"$cur\")); return ;;\n";
            else if (o.file)
                s += "                " + pattern + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
            else
                s += "                " + pattern + ") COMPREPLY=(); return ;;\n";
        }
        s += "            esac ;;\n";
    }
    // Completes the word after help with command names. What has not returned by then gets options
    // if it starts with a dash, otherwise files where the command takes them.
    s += "        help) COMPREPLY=($(compgen -W \"$(printf '%s\\n' " + command_names(commands) +
         ")\" -- \"$cur\")); return ;;\n"
         "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
         "    elif [ \"$files\" = 1 ]; then\n"
         "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "    fi\n"
         "}\n"
         "complete -o filenames -F _elvarin_cli elvarin-cli\n";
    return s;
}

// Follows the bash script's decisions, but zsh counts words from 1, so the command is word 2 here
// where bash has index 1.
std::string zsh_completion_script() {
    const auto commands = completion_commands();
    std::string s =
        "#compdef elvarin-cli\n"
        "# zsh completion for elvarin-cli, made from its option table (elvarin-cli completion zsh)\n"
        "_elvarin_cli() {\n"
        "    local command=${words[2]} prev=${words[CURRENT-1]}\n"
        "    local -a options\n"
        "    if (( CURRENT == 2 )); then\n"
        "        compadd -- " + command_names(commands) + " help --help --version\n"
        "        return\n"
        "    fi\n"
        "    case $command in\n";
    for (const auto& c : commands) {
        std::vector<std::string> names;
        for (const auto& o : c.options) {
            names.push_back(o.name);
            if (!o.short_name.empty()) names.push_back(o.short_name);
        }
        s += "        " + c.name + ")\n            options=(" + joined(names) + ")\n            case $prev in\n";
        for (const auto& o : c.options) {
            if (!o.takes_value) continue;
            const std::string pattern = o.name + (o.short_name.empty() ? "" : "|" + o.short_name);
            if (!o.choices.empty()) s += "                " + pattern + ") compadd -- " + joined(o.choices) + "; return ;;\n";
            else if (o.file) s += "                " + pattern + ") _files; return ;;\n";
            else s += "                " + pattern + ") return ;;\n";
        }
        s += "            esac\n";
        // For a command with pictures, a word not starting with a dash completes files and
        // returns. Otherwise control reaches the compadd at the end of the function; the colon is
        // a no-op that keeps the branch valid.
        s += std::string("            ") + (c.takes_files ? "[[ $PREFIX == -* ]] || { _files; return }" : ":") + " ;;\n";
    }
    s += "        help) compadd -- " + command_names(commands) + "; return ;;\n"
         "    esac\n"
         "    compadd -- $options\n"
         "}\n"
         "_elvarin_cli \"$@\"\n";
    return s;
}

// fish takes independent declarations instead of a function. The first turns file completion off
// for the whole program, and the lines below turn it back on for commands and options that need
// it.
std::string fish_completion_script() {
    const auto commands = completion_commands();
    std::string s = "# fish completion for elvarin-cli, made from its option table (elvarin-cli completion fish)\n"
                    "complete -c elvarin-cli -f\n"
                    "complete -c elvarin-cli -n __fish_use_subcommand -a '" + command_names(commands) + " help'\n";
    for (const auto& c : commands) {
        const std::string when = "complete -c elvarin-cli -n '__fish_seen_subcommand_from " + c.name + "'";
        if (c.takes_files) s += when + " -F\n";
        for (const auto& o : c.options) {
            // fish wants the bare names, so the two dashes are cut here and the single dash below:
            // "--out" gives "-l out" and "-o" gives "-s o".
            s += when + " -l " + o.name.substr(2);
            if (!o.short_name.empty()) s += " -s " + o.short_name.substr(1);
            // -x requires a value and suppresses files, while -r -F requires one and offers files.
            // The mode of batch becomes "-x -a 'anim fixed'".
            if (o.takes_value) s += o.choices.empty() ? (o.file ? " -r -F" : " -x") : " -x -a '" + joined(o.choices) + "'";
            s += "\n";
        }
    }
    return s;
}

}  // namespace elvarin::cli
