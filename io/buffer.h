// The loop buffer: a For loop records its body through W1T_OutputToBuffer,
// which diverts the echo of every command line into a W1T_InputFromBuffer and
// passes everything else on; the buffer is then replayed as the input of
// another shell, once per pass.
#pragma once

#include "io/input.h"
#include "io/output.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class W1T_InputFromBuffer : public W1T_Input {
public:
    // A loop body holds at most this many lines; further lines are refused.
    static constexpr std::size_t kMaxLines = 4096;

    W1T_InputFromBuffer() = default;
    ~W1T_InputFromBuffer() override = default;

    // The line at the read position, advancing it; none after the last. The
    // line stays owned by the buffer. The prompt flag is ignored.
    char* GetLine(long promptFlag) override;
    // A replayed body cannot be asked: none, without a message.
    std::optional<std::string> PromptForItem(const char* name, const char* label, const char* message) override;

    // Rewinds, so the stored lines can be delivered again.
    void Reset() { readPosition = 0; }
    // Stores a copy of the text as the next line and answers the new line
    // count; 0 (nothing stored) when the buffer is full or there is no text.
    int SetLine(const char* text);
    int GetLineCount() const { return static_cast<int>(lines.size()); }
    // The stored lines, in order.
    const std::vector<std::string>& Lines() const { return lines; }

private:
    std::size_t readPosition = 0;
    std::vector<std::string> lines;
};

class W1T_OutputToBuffer : public W1T_Output {
public:
    // The wrapped sink receives everything but the echoes; it is not owned.
    explicit W1T_OutputToBuffer(W1T_Output* wrapped) : wrapped(wrapped) {}
    ~W1T_OutputToBuffer() override = default;

    // The buffer that receives the echoes; the lender keeps ownership.
    void loanBuffer(W1T_InputFromBuffer* buffer) { loaned = buffer; }
    W1T_InputFromBuffer* grabBuffer() const { return loaned; }

    // Into the loaned buffer; without one, to the wrapped sink.
    unsigned StandardLogAndHistoryLog(const char* text) override;
    // Forwarded to the wrapped sink (1 when there is none).
    unsigned FullErrorLog(const char* text, long line) override;
    unsigned StdOutAndStandardLog(const char* text, long newline) override;
    unsigned StdOut(const char* text, long newline) override;
    // Recording a loop never waits for the tester.
    void Pause() override {}
    long HelpPause() override { return 1; }

private:
    W1T_Output* wrapped;
    W1T_InputFromBuffer* loaned = nullptr;
};
