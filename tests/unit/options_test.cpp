// The program's options, as a table of command lines: what each asks for,
// the sources it gives in order, the arguments left for the script and
// "quit", and what a wrong one is refused with.

#include "startup/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<const char*> arguments;
    KalderOptions::Action_e action;
    bool quiet;
    // Each source as its kind's letter (c, f, -) and its lines or file.
    std::vector<std::string> sources;
    std::vector<std::string> rest;
    std::string problem;
};

std::ostream& operator<<(std::ostream& out, const Case& row) {
    for (const char* argument : row.arguments) out << '[' << argument << ']';
    return out;
}

std::vector<std::string> Described(const std::vector<KalderBatchSource>& sources) {
    std::vector<std::string> described;
    for (const KalderBatchSource& source : sources) {
        std::string text;
        switch (source.kind) {
            case KalderBatchSource::Lines:
                text = "c";
                for (const std::string& line : source.lines) text += ":" + line;
                break;
            case KalderBatchSource::File:
                text = "f:" + source.file;
                break;
            case KalderBatchSource::StandardInput:
                text = "-";
                break;
        }
        described.push_back(text);
    }
    return described;
}

class OptionsTable : public ::testing::TestWithParam<Case> {};

TEST_P(OptionsTable, ReadsTheOptionsBeforeTheScriptName) {
    const Case& row = GetParam();
    std::vector<const char*> argv = {"kalder"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    const KalderOptions got = ParseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(got.action, row.action);
    EXPECT_EQ(got.quiet, row.quiet);
    EXPECT_EQ(Described(got.sources), row.sources);
    EXPECT_EQ(got.arguments, row.rest);
    EXPECT_EQ(got.problem, row.problem);
}

constexpr auto Run = KalderOptions::RunShell;
constexpr auto Help = KalderOptions::ShowHelp;
constexpr auto Version = KalderOptions::ShowVersion;
constexpr auto Wrong = KalderOptions::UsageError;

INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionsTable,
    ::testing::Values(
        // The command line of old: a script name and quit, or nothing.
        Case{{}, Run, false, {}, {}, ""}, Case{{"demo", "quit"}, Run, false, {}, {"demo", "quit"}, ""},
        // After the script name nothing is an option: --help is its second argument.
        Case{{"demo", "--help", "-c"}, Run, false, {}, {"demo", "--help", "-c"}, ""},
        Case{{"-q", "demo"}, Run, true, {}, {"demo"}, ""},
        // Help and version, long and short, also beside other arguments.
        Case{{"--help"}, Help, false, {}, {}, ""}, Case{{"-h", "demo", "quit"}, Help, false, {}, {}, ""},
        Case{{"--version", "quit"}, Version, false, {}, {}, ""}, Case{{"-q", "-V"}, Version, true, {}, {}, ""},
        // Lines of -c in a row make one script; -f ends it; - is standard input.
        Case{{"-c", "Rem a", "-c", "Rem b"}, Run, false, {"c:Rem a:Rem b"}, {}, ""},
        Case{{"-c", "Rem a", "-f", "x.sim", "-c", "Rem b", "-f", "-"},
             Run,
             false,
             {"c:Rem a", "f:x.sim", "c:Rem b", "-"},
             {},
             ""},
        // "--" ends the options; a lone "-" is a script name.
        Case{{"--", "-odd", "quit"}, Run, false, {}, {"-odd", "quit"}, ""},
        Case{{"-"}, Run, false, {}, {"-"}, ""},
        // Refused: an unknown option, a value missing, a script name beside a source.
        Case{{"-x"}, Wrong, false, {}, {}, "unknown option '-x'"},
        Case{{"--verbose", "demo"}, Wrong, false, {}, {}, "unknown option '--verbose'"},
        Case{{"-c"}, Wrong, false, {}, {}, "option -c needs a line"},
        Case{{"-q", "-f"}, Wrong, true, {}, {}, "option -f needs a file name"},
        Case{{"-c", "Rem a", "demo", "quit"},
             Wrong,
             false,
             {"c:Rem a"},
             {"demo", "quit"},
             "-c and -f take no script name beside them: 'demo'"}));

TEST(Options, TheLinesOfCAreBounded) {
    // 4096 lines in all are taken, counted at their line ends too.
    const std::string many(KalderOptions::kMaxLines - 2, '\n');
    std::vector<const char*> argv = {"kalder", "-c", many.c_str(), "-c", "Rem last"};
    KalderOptions got = ParseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(got.action, KalderOptions::RunShell);
    argv.push_back("-c");
    argv.push_back("Rem one too many");
    got = ParseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(got.action, KalderOptions::UsageError);
    EXPECT_EQ(got.problem, "more than 4096 lines given with -c");
}

}  // namespace
