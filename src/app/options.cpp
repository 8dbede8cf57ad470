/*
 * Turns the program's arguments into option flags or one error message, and builds the help and
 * version texts. Parsing and help both walk optionTable, so a new row there is accepted and listed
 * without a change here.
 */
#include "app/options.h"

#include <algorithm>

namespace app {

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
    CommandLine line;
    for (const std::string_view argument : arguments) {
        const auto row = std::find_if(std::begin(optionTable), std::end(optionTable),
                                      [&](const OptionRow& r) { return r.name == argument; });
        if (row != std::end(optionTable)) {
            line.options.*(row->flag) = true;
            continue;
        }
        // The size test comes first because front() on an empty view is undefined; a lone "-" is
        // reported as an unexpected argument.
        const bool looksLikeOption = argument.size() > 1 && argument.front() == '-';
        line.error = looksLikeOption ? "unknown option '" : "unexpected argument '";
        line.error.append(argument).append("'");
        // The first bad argument ends the parsing, with flags set before it still in place, so
        // callers check error first.
        return line;
    }
    return line;
}

std::string helpText() {
    std::string text = "Usage: pimlet [OPTION]\n"
                       "A typing-practice game: press F1, then type 51 random letters against "
                       "the stopwatch.\n\n";
    std::size_t width = 0;
    for (const OptionRow& row : optionTable)
        width = std::max(width, row.name.size());
    for (const OptionRow& row : optionTable) {
        text += "  ";
        text += row.name;
        // Descriptions line up two spaces past the longest name: "--help" gets 9 - 6 + 2 = 5
        // spaces.
        text.append(width - row.name.size() + 2, ' ');
        text += row.description;
        text += '\n';
    }
#ifdef _WIN32
    // Windows has no manual pages: the README travels with the program.
    text += "\nThe keys, the files the game keeps and where: README.txt beside pimlet.exe\n";
#else
    text += "\nThe keys, the files the game keeps and where: man 6 pimlet\n";
#endif
    return text;
}

std::string versionText() {
    return "pimlet " PIMLET_VERSION "\n";
}

std::vector<std::string_view> argumentsOf(int argc, const char* const* argv) {
    // The views point into argv, which must outlive them.
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

} // namespace app
