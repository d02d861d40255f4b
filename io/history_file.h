// The line editor's recall list kept across runs: the lines typed at the
// "Kalder> " prompt, one a line in a text file. Each line is appended by
// itself as it is typed, so a crash loses nothing and several Kalders may
// share the file; the file keeps the last kMaxEntries lines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class W1T_HistoryFile {
public:
    static constexpr std::size_t kMaxEntries = 1000;
    // The largest history file read: the last kMaxEntries lines of at most
    // 4095 characters each, with room for what other Kalders appended since
    // the last trim. A longer file is refused, and so is anything that is not
    // a regular file (a FIFO, /dev/zero, a folder).
    static constexpr std::size_t kMaxFileBytes = std::size_t{8} << 20;
    // The name that turns the history file off.
    static constexpr const char* kNoFile = "/dev/null";

    // Looks up an environment variable: its value, or none.
    using Environment = std::function<const char*(const char* name)>;

    // The file the environment names: $KALDER_HISTFILE, else
    // $XDG_STATE_HOME/kalder/history, else $HOME/.local/state/kalder/history
    // (a variable that is empty counts as unset). Empty when none of them is
    // set, or when the file is /dev/null: no history file then.
    static std::string PathFromEnvironment(const Environment& environment);
    // The same from the program's own environment.
    static std::string PathFromEnvironment();

    // An empty path keeps no file: nothing is read or written.
    explicit W1T_HistoryFile(std::string path);

    // Whether a line is worth keeping: one that is not empty or all blank.
    static bool Keeps(const std::string& line);

    bool IsOn() const { return !path.empty() && problem.empty(); }
    const std::string& Path() const { return path; }

    // The file's entries, oldest first, at most the last kMaxEntries. The
    // folders above the file are made when missing, and a file that holds
    // more entries is cut down to its last kMaxEntries (replaced whole;
    // through a symbolic link, the file it names, and the link stays). A file
    // that cannot be read, or is refused, gives no entries and turns the
    // history file off for the life of the object (Problem says why).
    std::vector<std::string> Load();
    // Why Load could not read the file ("not a regular file", "larger than
    // 8388608 bytes", ...); empty when it could.
    const std::string& Problem() const { return problem; }
    // Appends a line typed at the prompt. A line not worth keeping is not
    // kept, nor one that repeats the entry before it. Answers whether
    // the line was written.
    bool Append(const std::string& line);

private:
    std::string path;
    std::string problem;
    // The newest entry, for the repeat check.
    std::string last;
};
