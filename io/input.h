// The input source of a shell. The base source reads the console and shows
// the prompt "Kalder> "; script and loop-buffer sources derive from it.
#pragma once

#include "io/limits.h"

#include <optional>
#include <string>

class W1T_Input {
public:
    W1T_Input();
    virtual ~W1T_Input();
    W1T_Input(const W1T_Input&) = delete;
    W1T_Input& operator=(const W1T_Input&) = delete;

    // The next line, valid until the next GetLine; none when the input has
    // ended. A non-zero flag shows the prompt first (console and standard log).
    virtual char* GetLine(long promptFlag);
    // Asks for one missing argument. None means the argument is abandoned.
    virtual std::optional<std::string> PromptForItem(const char* name, const char* label, const char* message);

protected:
    char lineBuffer[kLineSize];
    char prompt[kPromptSize];
};
