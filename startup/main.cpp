#include "io/console.h"
#include "platform/host/host.h"
#include "platform/host/line_editor.h"
#include "startup/kalder.h"
#include "startup/options.h"

#include <string>

namespace {

constexpr const char* kUsageText = R"(usage: kalder [-q] [script [quit]]
       kalder [-q] (-c LINE | -f FILE | -f -)...
       kalder -h | --help | -V | --version

Starts the Kalder test shell at its prompt "Kalder> ". A script named first is
run before the prompt: the name as given, else lower-cased, with ".sim"
appended unless ".sim" occurs in it. With "quit" after it the shell ends after
the script.

Options (before the script name; "--" ends them):
  -c LINE        runs LINE as a line of a script; the lines of -c options in
                 a row make one script
  -f FILE        runs the script FILE, named exactly; -f - reads the script
                 from standard input
  -q             leaves out the welcome text
  -h, --help     prints this and ends
  -V, --version  prints the version and the features built in, and ends
The scripts of -c and -f run in the order given, as script files run: nothing
is asked for (a missing argument is reported with its line number) and no help
pause waits; the shell ends after the last, or at the first that fails.

Environment:
  KALDER_REGISTRY_ROOT  the registry's root folder, where SymbolTablePath names
                        the symbol table (default: kalder/registry in the
                        installation's configuration folder)
  KALDER_HISTFILE       the file of the prompt's input history (/dev/null: none)
  KALDER_CT_JOURNAL     a file that every client-library call is appended to
  KALDER_SIM_SERVERS    more simulator servers, names separated by commas
  KALDER_JUNIT          a file that a JUnit XML report of the scripts run is
                        written to at the end
  KALDER_WAIT_POLL_MS   the milliseconds between the polls of WaitCmd and
                        WaitRes, 1 to 60000, with no sleep after the poll that
                        matched (unset: 500 and 100, a sleep after every poll)

Files:
  KalderOut.log         the standard log in the working folder, new each run
  KalderOut.err         the error log in the working folder, kept across runs
  NAME.sim.log/.err     each script's own logs, beside the script (the scripts
                        of -c and -f - write into KalderOut.log and .err)
  history               $KALDER_HISTFILE, else $XDG_STATE_HOME/kalder/history,
                        else ~/.local/state/kalder/history (at a terminal only)

Exit codes:
  0    the shell ended normally
  1    the symbol table could not be read, or a script given with quit, -c or
       -f failed or could not be opened or seen
  2    the command line was wrong: an unknown option, -c or -f without its
       value, or a script name beside them
  130  a script given with quit, -c or -f was cut short by Ctrl-C
  SIGTERM or SIGHUP ends the run in order (the logs complete), and then the
  process ends by that signal. A closed, full or broken standard output (as
  with | head) changes nothing: the run goes on, its console output dropped.

See kalder(1).
)";

constexpr const char* kShortUsage =
    "usage: kalder [-q] [script [quit]] | [-q] (-c LINE | -f FILE | -f -)... | --help | --version\n";

// The version, then the features the program was built with.
std::string VersionText() {
    return std::string("kalder ") + KALDER_VERSION + "\nfeatures: " + (LineEditorBuiltIn() ? "+" : "-") +
           "line-editing\n";
}

}  // namespace

int main(int argc, char** argv) {
    const KalderOptions options = ParseOptions(argc, argv);
    switch (options.action) {
        case KalderOptions::ShowHelp:
            HostWriteStdout(kUsageText);
            return kExitSuccess;
        case KalderOptions::ShowVersion:
            HostWriteStdout(VersionText().c_str());
            return kExitSuccess;
        case KalderOptions::UsageError:
            HostWriteStderr(("kalder: " + options.problem + "\n" + kShortUsage).c_str());
            return kExitUsage;
        case KalderOptions::RunShell:
            break;
    }
    SetupConsoleWindow();
    std::string commandLine = HostModulePath();
    if (commandLine.empty()) {
        HostWriteStderr("In KalderMain(), call to GetModuleFileName() failed.  ");
        HostWriteStderr("Now quitting...\n");
        return kExitFailure;
    }
    for (const std::string& argument : options.arguments) {
        commandLine += ' ';
        commandLine += argument;
    }
    ConfigureInputOutput();
    const int exitCode = KalderMain(commandLine, options);
    // A run ended by SIGTERM or SIGHUP, its logs closed, ends by that signal.
    HostEndByTerminateSignal();
    return exitCode;
}
