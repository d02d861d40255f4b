#include "api/symbol_functions.h"

#include "io/output.h"

#include <cstdio>

void ShowSymbolLine(W1T_Output* output, const char* format, CTuint32 value) {
    char line[kSymbolLineSize];
    std::snprintf(line, sizeof line, format, static_cast<int>(static_cast<CTint32>(value)));
    output->StdOutAndStandardLog(line, 1);
}
