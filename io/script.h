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

class W1T_InputScript : public W1T_Input {
public:
    // A script name holds at most this many characters; a longer one is
    // refused (cutting it would open another file): the script then cannot
    // be opened and its first GetLine answers none.
    static constexpr std::size_t kMaxFileNameLength = 255;

    // Appends ".sim" when the name holds no "." at all, and opens the file.
    explicit W1T_InputScript(const char* fileName);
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
    bool IsOpen() const { return script != nullptr; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    // Reads one file line into the line buffer; answers whether the end of
    // the file was reached while reading it.
    bool ReadFileLine();

    std::unique_ptr<std::FILE, FileCloser> script;
    int lineNumber = 0;
    std::string fileName;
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
