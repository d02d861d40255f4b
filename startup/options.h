// The program's options, read from the front of its arguments before the
// command line of a run is made from the rest:
//
//   kalder [-q] [script [quit]]      the shell, a script first (as always)
//   kalder [-q] -c LINE ... -f FILE  the lines and files as scripts, then the end
//   kalder -h | --help | -V | --version
//
// Options stand before the first argument that does not begin with "-" (or
// before "--", which ends them); that argument and the ones after it are the
// script name and "quit", read as they always were, so that `kalder
// myscript --help` still runs myscript and prints the usage line for its
// second argument.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A script source given by an option: the lines of one or more -c in a row,
// a file (-f FILE), or standard input (-f -).
struct KalderBatchSource {
    enum Kind_e { Lines = 0, File = 1, StandardInput = 2 };
    Kind_e kind = Lines;
    std::vector<std::string> lines;
    std::string file;
};

struct KalderOptions {
    // The -c lines, counted over all of them, are at most this many.
    static constexpr std::size_t kMaxLines = 4096;

    enum Action_e {
        RunShell = 0,
        ShowHelp = 1,
        ShowVersion = 2,
        UsageError = 3,
    };
    Action_e action = RunShell;
    // -q: no welcome text.
    bool quiet = false;
    // The sources, in the order given; with any, the run ends after them.
    std::vector<KalderBatchSource> sources;
    // The arguments after the options: the script name, "quit", and so on.
    std::vector<std::string> arguments;
    // What is wrong with the command line, for UsageError.
    std::string problem;
};

// Reads the options of argv[1] to argv[argc - 1].
KalderOptions ParseOptions(int argc, const char* const* argv);
