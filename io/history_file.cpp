/*
 * Works out where the command history is kept, reads the kept lines back and adds new ones, one
 * entry per line. Load and Append share the path and the last line kept, so a repeat of the line
 * that ended the previous run is caught only if Load ran first. Load also cuts an overlong file to
 * its newest entries; Append only adds at the end.
 */
#include "io/history_file.h"

#include "platform/host/host_files.h"

#include <cstdlib>
#include <optional>
#include <utility>

namespace {

constexpr const char* kFileVariable = "KALDER_HISTFILE";
constexpr const char* kStateVariable = "XDG_STATE_HOME";
constexpr const char* kHomeVariable = "HOME";
// Below the state folder, and below the home folder when no state folder is set.
constexpr const char* kBelowState = "/kalder/history";
constexpr const char* kBelowHome = "/.local/state/kalder/history";
constexpr char kLineEnd = '\n';

const char* NonEmpty(const char* value) { return value != nullptr && value[0] != '\0' ? value : nullptr; }

// Empty lines are skipped, and a last line without a line feed still counts: "a\n\nb" gives "a"
// and "b".
std::vector<std::string> SplitLines(const std::string& contents) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find(kLineEnd, start);
        if (end == std::string::npos) end = contents.size();
        if (end > start) lines.push_back(contents.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

// The first variable that is set and not empty decides; with none, or with kNoFile as the result,
// the path is empty.
std::string W1T_HistoryFile::PathFromEnvironment(const Environment& environment) {
    std::string path;
    if (const char* file = NonEmpty(environment(kFileVariable))) {
        path = file;
    } else if (const char* state = NonEmpty(environment(kStateVariable))) {
        path = std::string(state) + kBelowState;
    } else if (const char* home = NonEmpty(environment(kHomeVariable))) {
        path = std::string(home) + kBelowHome;
    }
    return path == kNoFile ? std::string() : path;
}

std::string W1T_HistoryFile::PathFromEnvironment() {
    return PathFromEnvironment([](const char* name) -> const char* { return std::getenv(name); });
}

bool W1T_HistoryFile::Keeps(const std::string& line) { return line.find_first_not_of(" \t") != std::string::npos; }

W1T_HistoryFile::W1T_HistoryFile(std::string path) : path(std::move(path)) {}

std::vector<std::string> W1T_HistoryFile::Load() {
    std::vector<std::string> entries;
    if (!IsOn()) return entries;
    const std::size_t slash = path.find_last_of('/');
    // A bare file name, or one directly below the root, has no folder to make.
    if (slash != std::string::npos && slash > 0) HostMakeFolders(path.substr(0, slash));
    HostFileOutcome outcome;
    const bool read = HostRewriteFile(
        path, kMaxFileBytes,
        [&entries](const std::string& contents) -> std::optional<std::string> {
            entries = SplitLines(contents);
            if (entries.size() <= kMaxEntries) return std::nullopt;
            // The oldest entries stand first, so the surplus goes from the front.
            entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
            std::string kept;
            for (const std::string& entry : entries) kept += entry + kLineEnd;
            return kept;
        },
        &outcome);
    // A file that was read but could not be trimmed still serves.
    if (!read && entries.empty()) problem = HostFileProblem(outcome);
    last = entries.empty() ? std::string() : entries.back();
    return entries;
}

bool W1T_HistoryFile::Append(const std::string& line) {
    if (!IsOn() || !Keeps(line) || line == last) return false;
    // Set before the write, so a line whose write failed is not tried again when repeated at once.
    last = line;
    return HostAppendRecord(path, line + kLineEnd);
}
