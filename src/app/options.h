#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// What the command line asks for. Each option sets one flag; with none the game starts.
struct Options {
    bool help = false;
    bool version = false;
    bool stats = false;
};

struct OptionRow {
    std::string_view name;
    std::string_view description; // its line in --help
    bool Options::*flag;
};

// Every option the program knows. A new option is a row here and its flag in `Options`.
inline constexpr OptionRow optionTable[] = {
    {"--help", "show this help and exit", &Options::help},
    {"--version", "show the version and exit", &Options::version},
    {"--stats", "show only the statistics of the games played", &Options::stats},
};

struct CommandLine {
    Options options;
    std::string error; // empty when every argument was understood
};

// Reads the arguments after the program's name. Anything not in `optionTable` is an error,
// so that a mistyped option never starts a game.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

std::string helpText();
std::string versionText();

// The command line of `main`, without the program's name.
std::vector<std::string_view> argumentsOf(int argc, const char* const* argv);

} // namespace app
