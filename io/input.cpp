#include "io/input.h"

#include "io/console.h"
#include "io/log.h"
#include "io/text.h"

#include <cstdio>
#include <cstring>
#include <string>

W1T_Input::W1T_Input() {
    lineBuffer[0] = '\0';
    std::snprintf(prompt, sizeof prompt, "%s", "Kalder> ");
}

W1T_Input::~W1T_Input() = default;

char* W1T_Input::GetLine(long promptFlag) {
    if (promptFlag != 0) SendToStdOutAndStandardLog(prompt, 0);
    if (Input(lineBuffer, static_cast<int>(sizeof lineBuffer)) == 0) return nullptr;
    return lineBuffer;
}

std::optional<std::string> W1T_Input::PromptForItem(const char* name, const char* label, const char* message) {
    const std::string question = std::string("  ") + name + label + message + " ?";
    SendToStdOutAndStandardLog(question.c_str(), 0);
    const char* line = GetLine(0);
    if (line == nullptr) return std::nullopt;
    std::string answer(line, BoundedLength(line, kAnswerSize - 1));
    if (answer.empty()) return std::nullopt;
    return answer;
}
