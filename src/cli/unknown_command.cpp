// Naming a command word the tool does not know (see the header).
#include "cli/unknown_command.h"

#include <CLI/CLI.hpp>

std::string UnknownCommand(const CLI::App& app, int argc, const char* const* argv) {
    // The command whose subcommands the next non-option word must name; it descends one level per
    // matched word.
    const CLI::App* at = &app;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") return {};
        if (!word.empty() && word[0] == '-') continue;
        const std::vector<const CLI::App*> commands = at->get_subcommands([](const CLI::App*) { return true; });
        // A command without subcommands takes the remaining words as its own arguments, so no
        // further word can be unknown.
        if (commands.empty()) return {};
        const CLI::App* found = nullptr;
        std::string names;
        for (const CLI::App* c : commands) {
            // No break: every name still goes into the list, and a later match replaces an earlier
            // one.
            if (c->check_name(word)) found = c;
            names += (names.empty() ? "" : ", ") + c->get_name();
        }
        if (!found) {
            const std::string kind = at == &app ? "command" : at->get_name() + " command";
            return "unknown " + kind + " '" + word + "' (" + names + ")";
        }
        at = found;
    }
    return {};
}
