#include "io/console.h"

#include "platform/host/host.h"

#include <cstddef>

namespace {
int IOInitialised = 0;
}

void ConfigureInputOutput() { IOInitialised = 1; }

void Output(const char* text) {
    if (text != nullptr && IOInitialised == 1) HostWriteStdout(text);
}

int Input(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 1;
    if (IOInitialised != 1) {
        buffer[0] = '\0';
        return 1;
    }
    return GetALine(buffer, size);
}

int GetALine(char* buffer, int size) {
    const HostReadResult_e result = HostReadLine(buffer, static_cast<std::size_t>(size));
    HostYield();
    // An interrupted read leaves an empty line behind and reading goes on.
    return result == HostRead_EndOfFile ? 0 : 1;
}
