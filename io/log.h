// The logging route: the input source and output sink of the innermost living
// shell, for code that has no shell at hand (prompts, start-up texts, value
// conversions). Every function does nothing while nothing is registered.
#pragma once

class W1T_Input;
class W1T_Output;

unsigned SetLogging(W1T_Input* input, W1T_Output* output);
void GetLogging(W1T_Input*& input, W1T_Output*& output);
unsigned LogError(const char* text);
unsigned SendToStandardLogAndHistoryLog(const char* text);
unsigned SendToStdOutAndStandardLog(const char* text, long newline);
unsigned WaitEnter();
const char* GetHistoryEntry(int index);
int GetNumHistoryEntries();
