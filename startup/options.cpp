/*
 * Reads the options in one pass from left to right and returns everything in a KalderOptions
 * value. The pass stops at the first argument that is not an option, and the rest is kept as plain
 * arguments without being looked at. A wrong command line leaves through Refused, which marks the
 * result as a usage error and carries the message. Whether sources and plain arguments stand
 * together can only be judged after the pass, so that test comes last.
 */
#include "startup/options.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// The lines of a -c text: one per line end, a last one without it.
std::size_t LineCount(const std::string& text) {
    // Starts at 1, so an empty text counts as one line and "a\n" as two.
    std::size_t count = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A "\r\n" pair counts once, at its "\n"; a "\r" counts only when no "\n" follows. So
        // "a\r\nb" gives 2, and so does "a\rb".
        if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) ++count;
    }
    return count;
}

KalderOptions Refused(KalderOptions options, std::string problem) {
    options.action = KalderOptions::UsageError;
    options.problem = std::move(problem);
    return options;
}

}  // namespace

KalderOptions ParseOptions(int argc, const char* const* argv) {
    KalderOptions options;
    std::size_t lines = 0;
    int index = 1;
    for (; index < argc; ++index) {
        const char* argument = argv[index];
        // An empty argument also ends the options, as its first character is the terminator.
        if (argument[0] != '-' || Is(argument, "-")) break;
        if (Is(argument, "--")) {
            ++index;
            break;
        }
        // Answers at once, so nothing after it is checked, but a mistake before it has already
        // been refused: `-x -h` is a usage error.
        if (Is(argument, "-h") || Is(argument, "--help")) {
            options.action = KalderOptions::ShowHelp;
            return options;
        }
        if (Is(argument, "-V") || Is(argument, "--version")) {
            options.action = KalderOptions::ShowVersion;
            return options;
        }
        if (Is(argument, "-q")) {
            options.quiet = true;
            continue;
        }
        const bool lineOption = Is(argument, "-c");
        if (!lineOption && !Is(argument, "-f")) {
            std::string problem = std::string("unknown option '") + argument + "'";
            return Refused(std::move(options), std::move(problem));
        }
        if (index + 1 >= argc) {
            std::string problem =
                std::string("option ") + argument + (lineOption ? " needs a line" : " needs a file name");
            return Refused(std::move(options), std::move(problem));
        }
        // The value is taken whatever it begins with, so `-c -q` gives the line "-q" and does not
        // set quiet.
        const std::string value = argv[++index];
        if (lineOption) {
            lines += LineCount(value);
            // The total runs over all -c options: 4096 lines pass, 4097 are refused.
            if (lines > KalderOptions::kMaxLines) {
                std::string problem = "more than " + std::to_string(KalderOptions::kMaxLines) + " lines given with -c";
                return Refused(std::move(options), std::move(problem));
            }
            // The lines of several -c in a row make one script.
            if (options.sources.empty() || options.sources.back().kind != KalderBatchSource::Lines) {
                options.sources.emplace_back();
            }
            // The text is stored whole, even when it was counted as several lines.
            options.sources.back().lines.push_back(value);
        } else if (value == "-") {
            options.sources.push_back(KalderBatchSource{KalderBatchSource::StandardInput, {}, {}});
        } else {
            options.sources.push_back(KalderBatchSource{KalderBatchSource::File, {}, value});
        }
    }
    // Here index stands just past "--", at the first plain argument, or at the end.
    for (; index < argc; ++index) options.arguments.emplace_back(argv[index]);
    if (!options.sources.empty() && !options.arguments.empty()) {
        std::string problem = "-c and -f take no script name beside them: '" + options.arguments.front() + "'";
        return Refused(std::move(options), std::move(problem));
    }
    return options;
}
