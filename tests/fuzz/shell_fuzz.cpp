// The whole shell, in-process against the stand-in. An input is a script,
// optionally followed by a line "==== symbol table ====" and a symbol table
// that replaces the shipped one. Each input runs as "kalder fuzz" does: the
// script as fuzz.sim, then its lines once more as console input (so that
// prompts are answered by the lines that follow). Everything happens in a
// work folder of the harness's own: the logs, the call journal, the
// registry, the scripts that Write saves. An input names no folder: its '/'
// are replaced, so no file name can lead out of the work folder.
//
// So that every input ends quickly, time is virtual (Delay, the simulator's
// waits and the stand-in's time-outs pass at once; after a thousand sleeps in
// one input each sleep jumps days ahead, ending any wait), and loops and
// nested scripts draw on a small budget of passes and runs.
//
// Between inputs the state is put back, and checked to be: a new top-level
// shell (variables, On settings), the sessions and sets an input left open
// destroyed, new boards, containers and administration state on every
// server, the connections of the old groups dropped, no handle of the input
// left live, the interrupt flag down. Leaks count: LeakSanitizer sees the
// memory an input did not give back, and the harness the files it left open.

#include "commands/command_tables.h"
#include "ct_adm.h"
#include "ct_client.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "io/console.h"
#include "io/input.h"
#include "io/limits.h"
#include "io/log.h"
#include "io/output.h"
#include "platform/ctapi/handles.h"
#include "platform/ctapi/session_model.h"
#include "platform/host/host_clock.h"
#include "platform/host/registry_store.h"
#include "platform/mediasim/admin.h"
#include "platform/mediasim/board.h"
#include "platform/mediasim/connections.h"
#include "platform/mediasim/containers.h"
#include "platform/mediasim/world.h"
#include "shell/interrupt.h"
#include "shell/run_budget.h"
#include "shell/shell.h"
#include "startup/kalder.h"
#include "fuzz_support.h"
#include "vx_symbols.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kTableSeparator = "\n==== symbol table ====\n";
constexpr const char* kScriptName = "fuzz.sim";
constexpr const char* kTableName = "NXLSsym.tbl";
constexpr const char* kJournalName = "journal.txt";
constexpr const char* kRegistryFolder = "registry";
// Further servers besides the default one, so that SetServer finds some.
constexpr const char* kFurtherServers = "Lab,Bench";
// The work one input may do: loop passes past each loop's first, scripts run.
constexpr W1T_RunBudget kInputBudget = {64, 32};
// Sleeps that pass as asked; past them each sleep jumps this far ahead
// (less than a quarter of the 32-bit tick range, so that tick differences
// stay right and any wait ends within a few).
constexpr std::uint32_t kPlainSleeps = 1000;
constexpr std::uint32_t kSleepJumpMs = 1u << 29;

// Ticks that move only when read (by one) or slept (by the time asked).
class VirtualClock : public HostClockOverride {
public:
    std::uint32_t TickCount() override { return now++; }
    void Sleep(std::uint32_t milliseconds) override { now += ++sleeps > kPlainSleeps ? kSleepJumpMs : milliseconds; }
    void NewInput() { sleeps = 0; }

private:
    std::uint32_t now = 0;
    std::uint32_t sleeps = 0;
};

// The console: the script's lines, as a terminal would give them (cut to the
// line bound, up to a NUL), then the end of input.
class FuzzConsole : public W1T_Input {
public:
    explicit FuzzConsole(std::string_view text) {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            lines.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    char* GetLine(long promptFlag) override {
        if (promptFlag != 0) SendToStdOutAndStandardLog(prompt, 0);
        if (next == lines.size()) return nullptr;
        const std::string& line = lines[next++];
        const std::size_t length = std::min(line.size(), sizeof lineBuffer - 1);
        std::memcpy(lineBuffer, line.data(), length);
        lineBuffer[length] = '\0';
        return lineBuffer;
    }

private:
    std::vector<std::string> lines;
    std::size_t next = 0;
};

struct Harness {
    fuzz::WorkFolder work{"kalder-fuzz-shell"};
    std::string shippedTable;
    VirtualClock clock;
};
Harness* harness = nullptr;

// The files the process has open now.
std::size_t OpenFileCount() {
    std::size_t count = 0;
    std::error_code ignored;
    for (auto entry = std::filesystem::directory_iterator("/proc/self/fd", ignored);
         entry != std::filesystem::directory_iterator(); entry.increment(ignored)) {
        ++count;
    }
    return count;
}

// The next handle the library will issue.
CTuint32 NextHandle() {
    const CTuint32 handle = IssueHandle(CTkvs_valtypKVSet);
    ReleaseHandle(handle);
    return handle;
}

// Destroys the sessions and sets that handles from first on name, gives
// every server new boards (and so new groups), containers and administration
// state, drops the connections of the groups gone, and retires every handle
// of the input still live.
void PutTheWorldBack(CTuint32 first) {
    const CTuint32 last = NextHandle();
    for (CTuint32 handle = first; handle != last; ++handle) {
        if (HandleClass(handle) != CTkvs_valtypSession) continue;
        CTtranInfo tran{sizeof(CTtranInfo), CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        CTses_Destroy(handle, CT_kvsEmpty, &tran, CT_modeSync);
    }
    for (CTuint32 handle = first; handle != last; ++handle) {
        if (HandleClass(handle) != CTkvs_valtypKVSet) continue;
        CTerror error = 0;
        CTkvs_Destroy(handle, &error);
    }
    SimWorld& world = SimWorld::Get();
    for (std::size_t i = 0; i < world.ServerCount(); ++i) {
        SimServer& server = world.ServerAt(i);
        SimInstallBoard(server);
        SimContainersOf(server) = SimContainerStore();
        SimAdmin& admin = SimAdminOf(server, kCTadmInitialRunLevel);
        admin = SimAdmin();
        admin.runLevel = kCTadmInitialRunLevel;
        SimConnectionsOf(server).Prune([](CTuint32) { return false; });
    }
    // A set's handle belongs to the set, which the library keeps: only the
    // objects gone with their stores are retired here.
    for (CTuint32 handle = first; handle != last; ++handle) {
        const CTvaltyp objectClass = HandleClass(handle);
        if (objectClass != kNoHandleClass && objectClass != CTkvs_valtypKVSet) ReleaseHandle(handle);
    }
    // The library forgets the server's numbers of the objects retired.
    ForgetEndedObjects();
}

// What KalderMain does for "kalder fuzz", with the console given.
void RunShell(std::string_view script) {
    CTerror error = 0;
    CT_Initialize(&error);
    if (SetupSymbols() == 1) {
        auto input = std::make_unique<FuzzConsole>(script);
        auto output = std::make_unique<W1T_Output>();
        output->InitLogFiles("KalderOut");
        auto shell = std::make_unique<W1T_Shell>(KalderRegistry(), input.get(), output.get(), "Quit");
        char run[kRunTextSize];
        std::snprintf(run, sizeof run, "run %s", kScriptName);
        shell->ExecuteSingleCommand(run, Exec_Run);
        shell->Run(Exec_Run);
        shell.reset();
        output.reset();
        input.reset();
    }
    VXsym_Shutdown();
    CT_Shutdown(&error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness = new Harness();
    fuzz::Check(harness->work.Valid(), "a work folder is made");
    harness->shippedTable = fuzz::ReadFile(std::string(fuzz::kDataFolder) + "/" + kTableName);
    fuzz::Check(!harness->shippedTable.empty(), "the shipped symbol table is read");
    const std::filesystem::path& work = harness->work.Path();
    ::setenv(kSimServersVariable, kFurtherServers, 1);
    ::setenv(kRegRootVariable, (work / kRegistryFolder).string().c_str(), 1);
    ::setenv("KALDER_CT_JOURNAL", (work / kJournalName).string().c_str(), 1);
    SetHostClockOverride(&harness->clock);
    // The console shows everything, into nothing.
    const int nothing = ::open("/dev/null", O_WRONLY);
    if (nothing >= 0) {
        ::dup2(nothing, STDOUT_FILENO);
        ::close(nothing);
    }
    ConfigureInputOutput();
    std::atexit([] {
        SetHostClockOverride(nullptr);
        delete harness;
        harness = nullptr;
    });
    return 0;
}

// Every '/' of an input becomes this: no name an input gives a file (Write,
// SetLogging, a profile export, Run) then has a folder part, so nothing is
// ever written outside the work folder, whoever runs the fuzzer.
constexpr char kFolderSeparatorStandIn = '_';

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string confined(fuzz::AsText(data, size));
    std::replace(confined.begin(), confined.end(), '/', kFolderSeparatorStandIn);
    const std::string_view text = confined;
    const std::size_t separator = text.find(kTableSeparator);
    const std::string_view script = text.substr(0, separator);
    const std::string_view table =
        separator == std::string_view::npos ? harness->shippedTable : text.substr(separator + kTableSeparator.size());

    const std::filesystem::path& work = harness->work.Path();
    harness->work.Clear();
    std::filesystem::create_directory(work / kRegistryFolder);
    fuzz::Check(fuzz::WriteFile(work / kScriptName, script), "the script is written");
    fuzz::Check(fuzz::WriteFile(work / kTableName, table), "the symbol table is written");

    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work);
    ClearInterrupt();
    harness->clock.NewInput();
    SetRunBudget(&kInputBudget);
    const CTuint32 firstHandle = NextHandle();
    const std::size_t openFiles = OpenFileCount();
    const std::size_t liveHandles = LiveHandleCount();

    RunShell(script);
    fuzz::Check(OpenFileCount() == openFiles, "every file an input opened is closed");

    SetRunBudget(nullptr);
    PutTheWorldBack(firstHandle);
    fuzz::Check(LiveHandleCount() == liveHandles, "the world is put back as it was");
    ClearInterrupt();
    std::filesystem::current_path(before);
    return 0;
}
