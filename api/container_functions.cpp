#include "api/container_functions.h"

#include "io/output.h"

#include <cstdio>

CTuint32 BoundReadAmount(W1T_Output* output, CTuint32 amount) {
    if (amount <= kMaxContentsRead) return amount;
    char line[64];
    std::snprintf(line, sizeof line, "Read size modified.  Maximum size = %d bytes", static_cast<int>(kMaxContentsRead));
    output->StdOutAndStandardLog(line, 1);
    return kMaxContentsRead;
}
