// The source and sink of a script shell: W1T_InputScript reads a ".sim" file
// line by line, skipping blank lines but counting them, and cannot answer a
// prompt; W1T_OutputScript shows every executed command on the console and
// keeps the script's own log files, but no history.
#pragma once

#include "io/input.h"
#include "io/output.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class W1T_InputScript : public W1T_Input {
public:
    // A script name holds at most this many characters; a longer one is
    // refused (cutting it would open another file): the script then cannot
    // be opened and its first GetLine answers none.
    static constexpr std::size_t kMaxFileNameLength = 255;

    // How the name given is opened: with ".sim" appended when it holds no
    // "." at all (a script that Run runs), or exactly as given (kalder -f).
    enum NameRule_e { AppendSim = 0, AsGiven = 1 };

    explicit W1T_InputScript(const char* fileName, NameRule_e rule = AppendSim);
    ~W1T_InputScript() override;

    // The next non-blank line, leading white space included, or none at the
    // end of the file. The prompt flag is ignored. A file line longer than
    // 4095 characters yields its first 4095; the rest of it is dropped. A
    // line ends in a line feed, a carriage return and a line feed (counted as
    // one line end), or a lone carriage return; a NUL byte ends the line's
    // text.
    char* GetLine(long promptFlag) override;
    // A script cannot answer: reports the missing argument with the line
    // number and answers none.
    std::optional<std::string> PromptForItem(const char* name, const char* label, const char* message) override;

    // The number of the file line last delivered (1 for the first line),
    // blank lines counted.
    int GetLineNumber() const { return lineNumber; }
    // The name of the file as opened (".sim" appended where due); empty when
    // the name was refused.
    const std::string& GetFileName() const { return fileName; }
    virtual bool IsOpen() const { return script != nullptr; }

protected:
    // A source of script lines that is no file.
    W1T_InputScript() = default;
    // Reads one line of the source into the line buffer (at most 4095
    // characters of it, the rest dropped); answers whether the end of the
    // source was reached while reading it.
    virtual bool ReadSourceLine();

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, FileCloser> script;
    int lineNumber = 0;
    std::string fileName;
};

// A script given as lines (kalder -c): each line of the texts, split at its
// line ends, is a line of the script, numbered from 1.
class W1T_InputLines : public W1T_InputScript {
public:
    explicit W1T_InputLines(const std::vector<std::string>& texts);
    bool IsOpen() const override { return true; }

protected:
    bool ReadSourceLine() override;

private:
    std::vector<std::string> lines;
    std::size_t next = 0;
};

// A script read from standard input (kalder -f -): the console's lines read
// plainly, without a prompt, and with a script's rules, so that a missing
// argument is reported and nothing waits for an answer. An interrupt (Ctrl-C)
// during a read ends the script there; a carriage return before a line feed
// is dropped.
class W1T_InputStandardScript : public W1T_InputScript {
public:
    W1T_InputStandardScript() = default;
    bool IsOpen() const override { return true; }

protected:
    bool ReadSourceLine() override;

private:
    bool ended = false;
};

class W1T_OutputScript : public W1T_Output {
public:
    W1T_OutputScript() = default;
    ~W1T_OutputScript() override = default;

    // Opens base.err for appending and base.log from empty ("KalderScr" when
    // no base is given), without a "New Run" mark.
    int InitLogFiles(const char* baseName) override;
    // The echo of a command: shown on the console and written to this
    // sink's standard log; never kept in a history.
    unsigned StandardLogAndHistoryLog(const char* text) override;
    unsigned StdOutAndStandardLog(const char* text, long newline) override;
    unsigned StdOut(const char* text, long newline) override;
    // A script never waits for the tester.
    void Pause() override {}
    long HelpPause() override { return 1; }
};

// The sink of a script that has no log files of its own (the -c lines,
// standard input): it shows every executed command on the console as a
// script sink does, and writes it, its messages and its errors through the
// caller's sink, into the caller's logs; nothing goes into a history.
class W1T_OutputInlineScript : public W1T_OutputScript {
public:
    // The caller's sink is not owned.
    explicit W1T_OutputInlineScript(W1T_Output* caller) : caller(caller) {}

    unsigned StandardLogAndHistoryLog(const char* text) override;
    unsigned StdOutAndStandardLog(const char* text, long newline) override;
    unsigned StdOut(const char* text, long newline) override;
    unsigned FullErrorLog(const char* text, long line) override;

private:
    W1T_Output* caller;
};
