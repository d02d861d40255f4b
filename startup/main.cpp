#include "io/console.h"
#include "platform/host/host.h"
#include "startup/kalder.h"

#include <string>

int main(int argc, char** argv) {
    SetupConsoleWindow();
    std::string commandLine = HostModulePath();
    if (commandLine.empty()) {
        HostWriteStderr("In KalderMain(), call to GetModuleFileName() failed.  ");
        HostWriteStderr("Now quitting...\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        commandLine += ' ';
        commandLine += argv[i];
    }
    ConfigureInputOutput();
    return KalderMain(commandLine);
}
