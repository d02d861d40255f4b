/*
 * Turns the process's arguments into one run and its exit code. A command line that is exactly one
 * help or version flag is answered on standard output and ends there, before the console or the
 * logs are touched. Otherwise the module path and the arguments are joined into one text, which
 * KalderMain runs once the console and the input and output are set up. The exit code is held back
 * until a pending terminate signal has had its chance to end the process.
 */
#include "io/console.h"
#include "platform/host/host.h"
#include "startup/kalder.h"

#include <cstring>
#include <string>

namespace {

// A command line of exactly one of these flags prints its text and ends;
// every other command line runs the shell.
constexpr const char* kHelpFlag = "--help";
constexpr const char* kVersionFlag = "--version";

constexpr const char* kUsageText = R"(usage: kalder [script [quit]]
       kalder --help | --version

Starts the Kalder test shell at its prompt "Kalder> ". A script named first is
run before the prompt: its name is lower-cased, and ".sim" is appended unless
".sim" occurs in it. With "quit" after it the shell ends after the script.

Environment:
  KALDER_REGISTRY_ROOT  the registry's root folder, where SymbolTablePath names
                        the symbol table (default: kalder/registry in the
                        installation's configuration folder)
  KALDER_HISTFILE       the file of the prompt's input history (/dev/null: none)
  KALDER_CT_JOURNAL     a file that every client-library call is appended to
  KALDER_SIM_SERVERS    more simulator servers, names separated by commas
  KALDER_JUNIT          a file that a JUnit XML report of the scripts run is
                        written to at the end

Files:
  KalderOut.log         the standard log in the working folder, new each run
  KalderOut.err         the error log in the working folder, kept across runs
  NAME.sim.log/.err     each script's own logs, beside the script
  history               $KALDER_HISTFILE, else $XDG_STATE_HOME/kalder/history,
                        else ~/.local/state/kalder/history (at a terminal only)

Exit codes:
  0  the shell ended normally
  1  the symbol table could not be read, or a script given with quit failed
  SIGTERM or SIGHUP ends the run in order (the logs complete), and then the
  process ends by that signal. A closed, full or broken standard output (as
  with | head) changes nothing: the run goes on, its console output dropped.

See kalder(1).
)";

// The count is tested first, so argv[1] is read only when it exists. With `kalder --help x` argc
// is 3, so the flag is not honoured and the shell path is taken.
bool IsOnlyArgument(int argc, char** argv, const char* flag) { return argc == 2 && std::strcmp(argv[1], flag) == 0; }

}  // namespace

int main(int argc, char** argv) {
    if (IsOnlyArgument(argc, argv, kHelpFlag)) {
        HostWriteStdout(kUsageText);
        return 0;
    }
    if (IsOnlyArgument(argc, argv, kVersionFlag)) {
        HostWriteStdout((std::string("kalder ") + KALDER_VERSION + "\n").c_str());
        return 0;
    }
    SetupConsoleWindow();
    // The module path takes the place of argv[0]; an empty one means that it could not be found,
    // and the run stops before KalderMain.
    std::string commandLine = HostModulePath();
    if (commandLine.empty()) {
        HostWriteStderr("In KalderMain(), call to GetModuleFileName() failed.  ");
        HostWriteStderr("Now quitting...\n");
        return 1;
    }
    // Starts at 1 because the path already stands in front: the arguments "a" and "quit" append "
    // a quit".
    for (int i = 1; i < argc; ++i) {
        commandLine += ' ';
        commandLine += argv[i];
    }
    ConfigureInputOutput();
    // Kept in a variable because the signal step must come after the run and before the return.
    const int exitCode = KalderMain(commandLine);
    // A run ended by SIGTERM or SIGHUP, its logs closed, ends by that signal.
    HostEndByTerminateSignal();
    return exitCode;
}
