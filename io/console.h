// The console module: writes to standard output and reads lines from standard
// input, but only once it has been switched on.
#pragma once

void ConfigureInputOutput();
// Writes the text to standard output unchanged and flushes it.
void Output(const char* text);
// Reads one line into the buffer. Answers 1 when a line (possibly empty) was
// had, 0 when standard input has ended for good (the buffer is then empty).
// Before ConfigureInputOutput the buffer becomes the empty text.
int Input(char* buffer, int size);
// Reads standard input up to a line feed or size - 1 characters, gives up the
// processor once, and turns an interrupted read into an empty line.
int GetALine(char* buffer, int size);
