// Test doubles for the shell's input source and output sink: prompts
// answered from a list, and every text recorded by the route it took.
#pragma once

#include "io/input.h"
#include "io/output.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// An input source whose prompts are answered from a list (none once it is
// used up) and whose lines come from another list (none at the end).
class ScriptedInput : public W1T_Input {
public:
    std::optional<std::string> PromptForItem(const char* name, const char* label, const char* message) override {
        asked.push_back(std::string(name) + label + message);
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    char* GetLine(long /*promptFlag*/) override {
        if (lines.empty()) return nullptr;
        current = lines.front();
        lines.pop_front();
        return current.data();
    }

    std::deque<std::optional<std::string>> answers;
    std::deque<std::string> lines;
    std::vector<std::string> asked;

private:
    std::string current;
};

// An output sink that records what it is sent, by route.
class RecordingOutput : public W1T_Output {
public:
    unsigned StandardLogAndHistoryLog(const char* text) override {
        echoes.emplace_back(text);
        return 1;
    }
    unsigned StdOutAndStandardLog(const char* text, long /*newline*/) override {
        messages.emplace_back(text);
        return 1;
    }
    unsigned FullErrorLog(const char* text, long line) override {
        errors.push_back(std::string(text) + "@" + std::to_string(line));
        return 1;
    }

    std::vector<std::string> echoes;
    std::vector<std::string> messages;
    std::vector<std::string> errors;
};

// An output sink that keeps what would have been shown on the console, and
// can act (raise the interrupt, say) when a given text is shown or echoed.
// Its log files and history work as the base sink's.
class CapturingOutput : public W1T_Output {
public:
    unsigned StdOut(const char* text, long newline) override {
        if (text == nullptr) return 0;
        shown += text;
        if (newline != 0) shown += "\n";
        if (onShow) onShow(text);
        return 1;
    }
    unsigned StandardLogAndHistoryLog(const char* text) override {
        if (onEcho && text != nullptr) onEcho(text);
        return W1T_Output::StandardLogAndHistoryLog(text);
    }
    // What was shown since the last Take.
    std::string Take() {
        std::string taken;
        taken.swap(shown);
        return taken;
    }

    std::function<void(const std::string&)> onShow;
    std::function<void(const std::string&)> onEcho;

private:
    std::string shown;
};
