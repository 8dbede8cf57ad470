/*
 * Turns lists of arguments into a CommandLine and checks its options or its error text, then the
 * help and version texts. Some lists are written out here; others come from app::optionTable
 * itself, so a row added to that table is checked for parsing and for its help entry with no
 * change here. The tests share no state.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace {

using app::CommandLine;
using app::parseCommandLine;

TEST(CommandLine, EachArgumentSetsItsOptionOrStopsWithAnError) {
    struct Row {
        std::vector<std::string_view> arguments;
        bool help;
        bool version;
        const char* error;
    };
    const Row rows[] = {
        {{}, false, false, ""},
        {{"--help"}, true, false, ""},
        {{"--version"}, false, true, ""},
        {{"--version", "--help"}, true, true, ""},
        {{"--bogus"}, false, false, "unknown option '--bogus'"},
        {{"-h"}, false, false, "unknown option '-h'"},
        {{"--help=all"}, false, false, "unknown option '--help=all'"},
        {{"--HELP"}, false, false, "unknown option '--HELP'"},
        {{"pimlet.log"}, false, false, "unexpected argument 'pimlet.log'"},
        {{"-"}, false, false, "unexpected argument '-'"},
        {{""}, false, false, "unexpected argument ''"},
        // An error wins over the options before it: nothing half-understood is done.
        {{"--help", "--bogus"}, true, false, "unknown option '--bogus'"},
    };
    for (const Row& r : rows) {
        std::string shown;
        for (std::string_view a : r.arguments)
            shown.append(a).append(" ");
        const CommandLine line = parseCommandLine(r.arguments);
        EXPECT_EQ(line.error, r.error) << shown;
        // The options are compared only where no error is expected, so the help and version
        // columns of a failing row carry no check.
        if (!line.error.empty()) continue;
        EXPECT_EQ(line.options.help, r.help) << shown;
        EXPECT_EQ(line.options.version, r.version) << shown;
    }
}

TEST(CommandLine, EveryOptionOfTheTableIsUnderstoodAndNamedInTheHelp) {
    const std::string help = app::helpText();
    for (const app::OptionRow& row : app::optionTable) {
        const CommandLine line = parseCommandLine({row.name});
        EXPECT_EQ(line.error, "") << row.name;
        // row.flag is a pointer to member: the table itself says which field its option must set.
        EXPECT_TRUE(line.options.*(row.flag)) << row.name;
        // The two spaces close the name, so a longer option that merely begins with the same
        // letters does not count as the entry.
        const std::string entry = std::string(row.name) + "  ";
        EXPECT_NE(help.find(entry), std::string::npos) << row.name << " is not in:\n" << help;
        EXPECT_NE(help.find(row.description), std::string::npos) << row.name;
    }
}

// Where the player reads on: the manual page, or on Windows, which has none, the README that
// comes with the program.
TEST(CommandLine, TheHelpEndsWithWhereToReadOn) {
    const std::string help = app::helpText();
#ifdef _WIN32
    EXPECT_NE(help.find("README.txt beside pimlet.exe\n"), std::string::npos) << help;
    EXPECT_EQ(help.find("man 6"), std::string::npos) << help;
#else
    EXPECT_NE(help.find("man 6 pimlet\n"), std::string::npos) << help;
#endif
}

TEST(CommandLine, TheVersionIsTheProgramsNameAndTheProjectsVersion) {
    // PIMLET_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(app::versionText(), "pimlet " PIMLET_VERSION "\n");
}

TEST(CommandLine, TheArgumentsOfMainLeaveOutTheProgramsName) {
    const char* const argv[] = {"/usr/games/pimlet", "--help", "x"};
    EXPECT_EQ(app::argumentsOf(3, argv), (std::vector<std::string_view>{"--help", "x"}));
    // The count decides, not the array: with 1 the list is empty although argv holds three
    // entries.
    EXPECT_TRUE(app::argumentsOf(1, argv).empty());
}

} // namespace
