// GetState: the channel state report, a fixed layout of labelled lines.

#include "ct_kvs.h"
#include "sim_protocol.h"
#include "simulator/commands.h"
#include "simulator/simtarn.h"
#include "values/conversions.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Line = std::array<char, W1T_GetState::kLineSize>;

// Formats into a report line, cutting what does not fit: a line holds at most
// kLineSize - 1 characters.
void FormatLine(Line& line, const char* format, ...) {
    // The arguments must match the format in number and type, since they are read by it alone;
    // vsnprintf terminates the cut line too.
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
}

const char* StateToString(ResourceState state) {
    switch (state) {
        case ResourceIdle:
            return "Idle";
        case ResourceActive:
            return "Active";
        case ResourcePaused:
            return "Paused";
    }
    // Reached only by a value outside the three named states.
    return "Unknown";
}

// The text a resource code adds to a resources line; a code not listed adds nothing.
const char* ResourceText(CTuint32 code) {
    // Each text starts with a blank, so texts can be appended one after another without a
    // separator.
    switch (code) {
        case Sim_resPlayer:
            return " Player";
        case Sim_resRecorder:
            return " Recorder";
        case Sim_resSigDetector:
            return " SigDetector";
        case Sim_resSigGenerator:
            return " SigGenerator";
        case Sim_resCCR:
            return " CCR";
        default:
            return "";
    }
}

// Lays out a decoded state and sends it line by line through ShowSimLine. It keeps only a pointer
// to the output, which it does not own and which must outlive it.
class StateReport {
public:
    explicit StateReport(W1T_Output* output) : output(output) {}

    void Print(const ChannelState& state) {
        Line title{};
        FormatLine(title, "Channel State: %s", state.name.data());
        // The rule is measured on the formatted title: "Channel State: Chan1" has 20 characters
        // and gets 20 dashes, and a title that was cut gets a rule of the cut length.
        const std::string rule(std::strlen(title.data()), '-');
        Send(rule.c_str());
        Send(title.data());
        Send(rule.c_str());

        Labelled("Operating Mode:", state.operatingMode == ModeInteractive ? "Interactive" : "Automated");
        Resources("Resources Available:", state.resourcesAvailable.data(), state.numResourcesAvailable);
        Resources("Resources In Group:", state.resourcesInGroup.data(), state.numResourcesInGroup);
        Send("");
        Quoted("Signal Buffer:", state.signalBuffer.data());
        Send("");
        Pair("Player State:", state.playerState, "Recorder State:", state.recorderState);
        Pair("SigGenerator State:", state.sigGeneratorState, "SigDetector State:", state.sigDetectorState);
        Line line{};
        // Uses the widths of the left half of Pair, so this state lines up under the player and
        // generator states.
        FormatLine(line, "%-20s %-18s", "CCR State:", StateToString(state.ccrState));
        Send(line.data());
        Send("");

        Labelled("Channel Active?", state.channelActive != 0 ? "Yes" : "No");
        // The current command is valid only while the channel is active, so the report of an idle
        // channel ends here.
        if (state.channelActive == 0) return;
        Command(state);
        Send("");
    }

private:
    void Send(const char* text) { ShowSimLine(output, text); }

    void Labelled(const char* label, const char* text) {
        Line line{};
        // The label is padded to 20 characters and a blank follows, so the text starts in column
        // 22; a longer label would push it to the right.
        FormatLine(line, "%-20s %s", label, text);
        Send(line.data());
    }

    void Quoted(const char* label, const char* text) {
        Line line{};
        // The quotes make blanks at either end visible and show an empty text as "".
        FormatLine(line, "%-20s \"%s\"", label, text);
        Send(line.data());
    }

    void Number(const char* label, CTuint32 value) {
        Line line{};
        FormatLine(line, "%-20s %d", label, static_cast<int>(value));
        Send(line.data());
    }

    void Pair(const char* leftLabel, ResourceState left, const char* rightLabel, ResourceState right) {
        Line line{};
        // The left label takes 20 characters, the left state 18, with a blank after each, so the
        // right label starts in column 41.
        FormatLine(line, "%-20s %-18s %-20s %s", leftLabel, StateToString(left), rightLabel,
                      StateToString(right));
        Send(line.data());
    }

    void Resources(const char* label, const CTuint32* codes, CTuint32 count) {
        Line line{};
        // No blank follows the padded label, because the resource texts bring their own: a player
        // and a CCR give "Resources Available: Player CCR".
        FormatLine(line, "%-20s", label);
        std::string text(line.data());
        // The second test keeps the index inside the array whatever the count says.
        for (CTuint32 i = 0; i < count && i < ChannelState::kMaxResources; ++i) text += ResourceText(codes[i]);
        // Applies the bound of FormatLine to the joined text; without the minimum, resize would
        // lengthen a short line with null characters.
        text.resize(std::min(text.size(), line.size() - 1));
        Send(text.c_str());
    }

    // The executing command, by its symbol-table name, and its particulars.
    void Command(const ChannelState& state) {
        Line name{};
        Var2Str(&state.currentCommand, CTkvs_valtypSymbol, name.data(), static_cast<int>(name.size()));
        // Ends the name inside the buffer even if the conversion filled it to the last byte.
        name.back() = '\0';
        Labelled("Current Command:", name.data());

        // Must stay in step with ReadCommandDetails, which fills these fields for the same
        // commands; a command not listed shows its name alone.
        switch (state.currentCommand) {
            case Sim_cmdPlay:
                Number("Starting Offset:", state.startingOffset);
                // An empty label is still padded to 20 characters, which keeps the later entries
                // in the column of the first.
                for (CTuint32 i = 0; i < state.numTvms && i < ChannelState::kMaxTvms; ++i) {
                    // Further entries stand under the first one.
                    Quoted(i == 0 ? "TVM List:" : "", state.tvmList[i].data());
                }
                break;
            case Sim_cmdRecord:
                Quoted("TVM:", state.tvm.data());
                break;
            case Sim_cmdSendSignals:
                Quoted("Signals Sent:", state.signalsSent.data());
                break;
            case Sim_cmdRetrieveSignals:
                Number("Num To Retrieve:", state.numToRetrieve);
                break;
            case CCR_cmdMakeConsultationCall:
            case CCR_cmdMakeCall:
                Quoted("Destination Address:", state.destinationAddress.data());
                break;
            default:
                break;
        }
    }

    // Borrowed from the caller.
    W1T_Output* output;
};

}  // namespace

W1T_EndResult_e W1T_GetState::ExecuteCommand() {
    const char* channel = RequireToken(1, kChannelPrompt, Arg_Channel);
    if (CanExecute() != 1) return W1T_Continue;
    // The braces make every text empty and every count 0 before decoding, which stores nothing in
    // the fields it does not reach. The record holds 30 texts of 1024 bytes, so it takes over 30
    // KB of stack.
    ChannelState state{};
    // A reply decoded only in part also answers 0, so no partial report is printed.
    if (GetState(channel, &state) != 1) {
        ShowSimLine(ShellOut(), "Unable to get state on that device.");
        return W1T_Continue;
    }
    StateReport(ShellOut()).Print(state);
    return W1T_Continue;
}
