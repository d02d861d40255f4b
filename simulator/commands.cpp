#include "simulator/commands.h"

#include "ct_kvs.h"
#include "io/output.h"
#include "io/text.h"
#include "platform/host/host.h"
#include "commands/flow_commands.h"
#include "shell/interrupt.h"
#include "shell/variables.h"
#include "sim_protocol.h"
#include "simulator/simtarn.h"
#include "values/conversions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kTimeoutPrompt = "What timeout (ms)";
constexpr const char* kActionPrompt = "What action [continue/quit]";
constexpr const char* kWaitFailed = "Unable to wait on that channel.";

// Reads the text as a value of the type (a type code of the value
// conversions) into the value; false when it does not read.
template <typename T>
bool ReadValue(const char* text, CTuint32 type, T& value) {
    static_assert(sizeof(T) <= W1T_Variable::kValueSize, "the value fits a value area");
    alignas(8) unsigned char area[W1T_Variable::kValueSize] = {};
    if (text == nullptr || Str2Var(text, type, area) == 0) return false;
    std::memcpy(&value, area, sizeof value);
    return true;
}

bool ReadSymbol(const char* text, CTkey& symbol) { return ReadValue(text, CTkvs_valtypSymbol, symbol); }

// The text without a leading double quote, ended at its next double quote;
// at most maxLength characters of the text are looked at.
std::string Unquoted(const char* text, std::size_t maxLength) {
    std::string copy(text != nullptr ? text : "", text != nullptr ? BoundedLength(text, maxLength) : 0);
    if (!copy.empty() && copy.front() == '"') copy.erase(0, 1);
    const std::size_t quote = copy.find('"');
    if (quote != std::string::npos) copy.erase(quote);
    return copy;
}

// Whether the commands of the channel's state ask for a qualifier when succeeded.
bool TakesQualifier(CTkey command) {
    return command == Sim_cmdPlay || command == Sim_cmdRecord || command == Sim_cmdSendSignals ||
           command == Sim_cmdRetrieveSignals;
}

// ---------------------------------------------------------------------------
// The waits

// Whether a channel's state shows what a wait waits for.
using StateMatch = std::function<bool(const ChannelState&)>;
// Reads a wait's own words into its match test; false, after its message,
// when a word does not read.
using MatchReader = std::function<bool(StateMatch&)>;

// What WaitCmd and WaitRes do once CanExecute has answered 1: the channel's
// state, the action on a time-out, the time-out, the match test; then the
// poll, each state request followed by a sleep, until a poll matches or the
// time-out has passed. Every failure before the poll answers W1T_Quit.
W1T_EndResult_e WaitForState(W1T_Output* output, const char* channel, const char* timeoutText, const char* actionText,
                             std::uint32_t sleepMs, const MatchReader& readMatch) {
    ChannelState state{};
    if (GetState(channel, &state) != 1) {
        ShowSimLine(output, kWaitFailed);
        return W1T_Quit;
    }
    const W1T_EndResult_e onTimeout = WhatAction(actionText);
    CTuint32 timeout = 0;
    if (!ReadValue(timeoutText, CTkvs_valtypUInt, timeout)) {
        ShowSimLine(output, "Bad Timeout argument.");
        return W1T_Quit;
    }
    StateMatch matches;
    if (!readMatch(matches)) return W1T_Quit;

    // The time left is taken down by tick differences, which stay right
    // across a wrap of the 32-bit count, so that any time-out is honoured.
    std::uint32_t remaining = timeout;
    std::uint32_t mark = HostTickCount();
    bool matched = false;
    // A terminate signal ends the wait at once; the shell then unwinds.
    while (remaining > 0 && !matched && !TerminateRequested()) {
        // A failed request leaves the record as it was; the test still looks at it.
        if (GetState(channel, &state) != 1) ShowSimLine(output, kWaitFailed);
        matched = matches(state);
        HostSleep(sleepMs);
        const std::uint32_t now = HostTickCount();
        const std::uint32_t elapsed = now - mark;
        remaining -= std::min(elapsed, remaining);
        mark = now;
    }
    if (matched || TerminateRequested()) return W1T_Continue;
    ShowSimLine(output, "Timed out.");
    return onTimeout;
}

// A resource word of WaitRes and the field of the state it names.
struct ResourceField {
    const char* word;
    ResourceState ChannelState::*field;
};
constexpr ResourceField kResourceFields[] = {
    {"player", &ChannelState::playerState},
    {"recorder", &ChannelState::recorderState},
    {"sigdetector", &ChannelState::sigDetectorState},
    {"siggenerator", &ChannelState::sigGeneratorState},
    {"ccr", &ChannelState::ccrState},
};

struct StateWord {
    const char* word;
    ResourceState state;
};
constexpr StateWord kStateWords[] = {
    {"idle", ResourceIdle},
    {"active", ResourceActive},
    {"paused", ResourcePaused},
};

// A resource word of SetAvailableRes and its resource code.
struct ResourceCode {
    const char* word;
    CTuint32 code;
};
constexpr ResourceCode kResourceCodes[] = {
    {"player", Sim_resPlayer},           {"recorder", Sim_resRecorder}, {"siggenerator", Sim_resSigGenerator},
    {"sigdetector", Sim_resSigDetector}, {"ccr", Sim_resCCR},
};

template <typename Row, std::size_t N>
const Row* FindWord(const Row (&rows)[N], const char* word) {
    for (const Row& row : rows) {
        if (word != nullptr && EqualsIgnoringCase(word, row.word)) return &row;
    }
    return nullptr;
}

}  // namespace

void ShowSimLine(W1T_Output* output, const char* text) {
    if (output != nullptr) output->StdOutAndStandardLog(text, 1);
}

// ---------------------------------------------------------------------------
// SetServer, SetOperatingMode

W1T_EndResult_e W1T_SetServerCmd::ExecuteCommand() {
    // The server name is optional and never asked for.
    const char* server = GetToken(1) != nullptr ? GetToken(1) : kSimTarnDefaultServer;
    if (CanExecute() == 1 && SetServer(server) != 1) ShowSimLine(ShellOut(), "Unable to login to that server.");
    return W1T_Continue;
}

W1T_EndResult_e W1T_SetOperatingMode::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    const char* word = RequireToken(2, "Which operating mode (Automated/Interactive)");
    if (CanExecute() != 1) return W1T_Continue;
    OperatingMode mode = ModeAutomated;
    if (EqualsIgnoringCase(word, "Automated")) {
        mode = ModeAutomated;
    } else if (EqualsIgnoringCase(word, "Interactive")) {
        mode = ModeInteractive;
    } else {
        ShowSimLine(ShellOut(), "Unrecognised operating mode.");
        return W1T_Continue;
    }
    if (SetOperatingMode(channel, mode) != 1) ShowSimLine(ShellOut(), "Unable to set operating mode on that channel.");
    return W1T_Continue;
}

// ---------------------------------------------------------------------------
// Succeed, Fail: the channel's state decides what is asked for, so it is
// asked for first, also while a loop body is recorded.

W1T_EndResult_e W1T_SucceedCmd::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    long position = 2;
    CTkey command = Sim_symNone;
    CTkey qualifier = Sim_symNone;
    CTkey condition = Sim_symNone;
    std::string signals;
    bool signalsGiven = false;

    if (!Abandoned()) {
        ChannelState state{};
        if (GetState(channel, &state) != 1) {
            ShowSimLine(ShellOut(), "Invalid channel name.");
            CanExecute();
            return W1T_Continue;
        }
        if (state.channelActive == 0) {
            ShowSimLine(ShellOut(), "That channel does not have an active command to succeed.");
            CanExecute();
            return W1T_Continue;
        }
        command = state.currentCommand;
    }

    if (TakesQualifier(command)) {
        const char* qualifierText = RequireToken(position, "What qualifier to succeed with");
        if (!Abandoned() && !ReadSymbol(qualifierText, qualifier)) {
            ShowSimLine(ShellOut(), "Invalid qualifier");
            qualifier = Sim_symNone;
        }
        ++position;
        if (!Abandoned()) {
            if (qualifier == Sim_qualCondition) {
                const char* conditionText = RequireToken(position, "What condition to succeed with");
                if (!Abandoned() && !ReadSymbol(conditionText, condition)) {
                    ShowSimLine(ShellOut(), "Invalid condition");
                    CanExecute();
                    return W1T_Continue;
                }
                ++position;
            }
            if (command == Sim_cmdRetrieveSignals) {
                const char* signalText = RequireToken(position, "What signals to succeed with");
                if (signalText != nullptr) {
                    signals = Unquoted(signalText, kSignalTextSize - 1);
                    signalsGiven = true;
                }
            }
        }
    }

    if (CanExecute() == 1 &&
        SucceedCommand(channel, qualifier, condition, signalsGiven ? signals.c_str() : nullptr) != 1) {
        ShowSimLine(ShellOut(), "Failed to succeed that command.");
    }
    return W1T_Continue;
}

W1T_EndResult_e W1T_FailCmd::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    if (!Abandoned()) {
        ChannelState state{};
        if (GetState(channel, &state) != 1) {
            ShowSimLine(ShellOut(), "Invalid device name.");
            CanExecute();
            return W1T_Continue;
        }
        if (state.channelActive == 0) {
            ShowSimLine(ShellOut(), "That channel does not have an active command to fail.");
            CanExecute();
            return W1T_Continue;
        }
    }

    // A value that does not read is dropped and asked for again, without a
    // message, until one reads or the prompt is abandoned.
    auto take = [this](long index, const char* prompt, CTuint32 type, auto& value) {
        while (!Abandoned()) {
            if (ReadValue(RequireToken(index, prompt), type, value)) return;
            if (!Abandoned()) SetToken(index, static_cast<const char*>(nullptr));
        }
    };
    CTuint32 status = 0;
    CTerror error = 0;
    CTint32 subError = 0;
    take(2, "What status to fail with", CTkvs_valtypStatus, status);
    take(3, "What error to fail with", CTkvs_valtypError, error);
    take(4, "What subError to fail with", CTkvs_valtypInt, subError);

    if (CanExecute() == 1 && FailCommand(channel, status, error, subError) != 1) {
        ShowSimLine(ShellOut(), "Unable to fail the command - need error info");
    }
    return W1T_Continue;
}

// ---------------------------------------------------------------------------
// WaitCmd, WaitRes

W1T_EndResult_e W1T_WaitCmd::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    const char* timeout = RequireToken(2, kTimeoutPrompt);
    const char* action = RequireToken(3, kActionPrompt);
    const char* commandText = RequireToken(4, "What resource command");
    if (CanExecute() != 1) return W1T_Continue;
    return WaitForState(ShellOut(), channel, timeout, action, kPollSleepMs, [&](StateMatch& match) {
        CTkey command = 0;
        if (!ReadSymbol(commandText, command)) {
            ShowSimLine(ShellOut(), "Unknown command.");
            return false;
        }
        match = [command](const ChannelState& state) {
            return state.channelActive != 0 && state.currentCommand == command;
        };
        return true;
    });
}

W1T_EndResult_e W1T_WaitRes::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    const char* timeout = RequireToken(2, kTimeoutPrompt);
    const char* action = RequireToken(3, kActionPrompt);
    const char* resourceWord = RequireToken(4, "Which resource");
    const char* stateWord = RequireToken(5, "Which resource state [idle/active/paused]");
    if (CanExecute() != 1) return W1T_Continue;
    return WaitForState(ShellOut(), channel, timeout, action, kPollSleepMs, [&](StateMatch& match) {
        const ResourceField* resource = FindWord(kResourceFields, resourceWord);
        if (resource == nullptr) {
            ShowSimLine(ShellOut(), "Unknown resource.");
            return false;
        }
        const StateWord* wanted = FindWord(kStateWords, stateWord);
        if (wanted == nullptr) {
            ShowSimLine(ShellOut(), "Unknown resource state.");
            return false;
        }
        match = [field = resource->field, value = wanted->state](const ChannelState& state) {
            return state.*field == value;
        };
        return true;
    });
}

// ---------------------------------------------------------------------------
// SetAvailableRes, TriggerRTC, BufferSignals, GenerateInbound,
// GenerateDisconnect, FlushBuffer

W1T_EndResult_e W1T_SetResourcesAvailCmd::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    const char* resources = RequireToken(2, "Which resources to set as available");
    if (CanExecute() != 1) return W1T_Continue;
    // One word beyond the list's room is enough to refuse the list.
    const std::vector<std::string> words = SplitSignalWords(resources, kMaxResourceWords + 1);
    std::vector<CTuint32> codes;
    for (const std::string& word : words) {
        const ResourceCode* resource =
            codes.size() < kMaxResourceWords ? FindWord(kResourceCodes, word.c_str()) : nullptr;
        if (resource == nullptr) {
            char line[kMessageSize];
            std::snprintf(line, sizeof line, "Invalid Resource: %s", word.c_str());
            ShowSimLine(ShellOut(), line);
            return W1T_Continue;
        }
        codes.push_back(resource->code);
    }
    if (SetResourcesAvailable(channel, codes.data(), static_cast<CTuint32>(codes.size())) != 1) {
        ShowSimLine(ShellOut(), "Unable to set resources available.");
    }
    return W1T_Continue;
}

W1T_EndResult_e W1T_TriggerRTC::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    const char* conditionText = RequireToken(2, "What condition to trigger");
    if (CanExecute() != 1) return W1T_Continue;
    CTkey condition = 0;
    if (!ReadSymbol(conditionText, condition)) {
        ShowSimLine(ShellOut(), "Unknown condition.");
    } else if (TriggerRTC(channel, condition) != 1) {
        ShowSimLine(ShellOut(), "Unable to trigger that condition on that device");
    }
    return W1T_Continue;
}

W1T_EndResult_e W1T_BufferSignals::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    const char* signals = RequireToken(2, "What signals to buffer (string)");
    // The signals go as typed, quotes and all: the request splits them.
    if (CanExecute() == 1 && BufferSignals(channel, signals) != 1) {
        ShowSimLine(ShellOut(), "Unable to buffer those signals on that device");
    }
    return W1T_Continue;
}

W1T_EndResult_e W1T_GenerateInboundCmd::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    const char* caller = RequireToken(2, "What caller ID");
    const char* called = RequireToken(3, "What called ID");
    if (CanExecute() != 1) return W1T_Continue;
    const std::string callerID = Unquoted(caller, std::string::npos);
    const std::string calledID = Unquoted(called, std::string::npos);
    if (GenerateInbound(channel, callerID.c_str(), calledID.c_str()) != 1) {
        ShowSimLine(ShellOut(), "Unable to generate an inbound call on that device.");
    }
    return W1T_Continue;
}

W1T_EndResult_e W1T_GenerateDisconnectCmd::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    if (CanExecute() == 1 && GenerateDisconnect(channel) != 1) {
        ShowSimLine(ShellOut(), "Unable to generate a disconnect on that device.");
    }
    return W1T_Continue;
}

W1T_EndResult_e W1T_FlushBufferCmd::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt);
    if (CanExecute() == 1 && FlushBuffer(channel) != 1) {
        ShowSimLine(ShellOut(), "Unable to Flush Buffer on that device.");
    }
    return W1T_Continue;
}
