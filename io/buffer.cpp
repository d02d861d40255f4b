#include "io/buffer.h"

char* W1T_InputFromBuffer::GetLine(long /*promptFlag*/) {
    if (readPosition >= lines.size()) return nullptr;
    // The shell may cut a comment off in place: the text is the buffer's own.
    return lines[readPosition++].data();
}

std::optional<std::string> W1T_InputFromBuffer::PromptForItem(const char* /*name*/, const char* /*label*/,
                                                              const char* /*message*/) {
    return std::nullopt;
}

int W1T_InputFromBuffer::SetLine(const char* text) {
    if (text == nullptr || lines.size() >= kMaxLines) return 0;
    lines.emplace_back(text);
    return static_cast<int>(lines.size());
}

unsigned W1T_OutputToBuffer::StandardLogAndHistoryLog(const char* text) {
    if (loaned != nullptr) {
        loaned->SetLine(text);  // a full buffer drops the line
    } else if (wrapped != nullptr) {
        wrapped->StandardLogAndHistoryLog(text);
    }
    return 1;
}

unsigned W1T_OutputToBuffer::FullErrorLog(const char* text, long line) {
    return wrapped != nullptr ? wrapped->FullErrorLog(text, line) : 1;
}

unsigned W1T_OutputToBuffer::StdOutAndStandardLog(const char* text, long newline) {
    return wrapped != nullptr ? wrapped->StdOutAndStandardLog(text, newline) : 1;
}

unsigned W1T_OutputToBuffer::StdOut(const char* text, long newline) {
    return wrapped != nullptr ? wrapped->StdOut(text, newline) : 1;
}
