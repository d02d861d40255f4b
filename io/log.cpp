/*
 * Free functions forward to one registered input and output pair, held as plain pointers that are
 * not owned here; until SetLogging supplies both, the forwarding calls answer 0 or null.
 */
#include "io/log.h"

#include "io/input.h"
#include "io/output.h"

namespace {
int initialised = 0;
W1T_Input* pInput = nullptr;
W1T_Output* pOutput = nullptr;
}  // namespace

// A null for either one stops forwarding and answers 0, yet GetLogging still hands back the other.
unsigned SetLogging(W1T_Input* input, W1T_Output* output) {
    pInput = input;
    pOutput = output;
    initialised = (input != nullptr && output != nullptr) ? 1 : 0;
    return static_cast<unsigned>(initialised);
}

void GetLogging(W1T_Input*& input, W1T_Output*& output) {
    input = pInput;
    output = pOutput;
}

unsigned LogError(const char* text) { return initialised ? pOutput->FullErrorLog(text, 0) : 0; }

unsigned SendToStandardLogAndHistoryLog(const char* text) {
    return initialised ? pOutput->StandardLogAndHistoryLog(text) : 0;
}

unsigned SendToStdOutAndStandardLog(const char* text, long newline) {
    return initialised ? pOutput->StdOutAndStandardLog(text, newline) : 0;
}

// Answers 1 even when GetLine returns null at the end of input.
unsigned WaitEnter() {
    if (!initialised) return 0;
    pInput->GetLine(0);
    return 1;
}

const char* GetHistoryEntry(int index) { return initialised ? pOutput->GetHistoryEntry(index) : nullptr; }

int GetNumHistoryEntries() { return initialised ? pOutput->GetNumHistoryEntries() : 0; }
