#include "io/input.h"

#include "io/console.h"
#include "io/log.h"
#include "io/output.h"
#include "io/text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A prompt goes through the sinks like any text: to the standard log, and to
// the console at once or, while lines are edited, by the line editor as it
// reads the answer.
void ShowPrompt(const char* text) {
    const ConsolePromptCapture capture;
    SendToStdOutAndStandardLog(text, 0);
}

}  // namespace

W1T_Input::W1T_Input() {
    lineBuffer[0] = '\0';
    std::snprintf(prompt, sizeof prompt, "%s", "Kalder> ");
}

W1T_Input::~W1T_Input() = default;

char* W1T_Input::GetLine(long promptFlag) {
    if (promptFlag != 0) ShowPrompt(prompt);
    const ConsoleLine_e kind = promptFlag != 0 ? ConsoleLine_Command : ConsoleLine_Answer;
    if (Input(lineBuffer, static_cast<int>(sizeof lineBuffer), kind) == 0) return nullptr;
    return lineBuffer;
}

std::optional<std::string> W1T_Input::PromptForItem(const char* name, const char* label, const char* message) {
    const std::string question = std::string("  ") + name + label + message + " ?";
    ShowPrompt(question.c_str());
    const char* line = GetLine(0);
    if (line == nullptr) return std::nullopt;
    std::string answer(line, BoundedLength(line, kAnswerSize - 1));
    if (answer.empty()) return std::nullopt;
    return answer;
}
