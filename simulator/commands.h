// The board-simulator ("resource") commands: they choose the simulator
// server, set a channel's operating mode and resources, make an inbound call
// or a disconnect appear, buffer or flush signals, trigger a condition, end
// the command a channel's resource is executing, wait for a command or a
// resource state, and print a channel's whole state. Each reaches the server
// through SimTarn and turns a failed request into its one message line.
#pragma once

#include "shell/instruction.h"

#include <cstddef>
#include <cstdint>

class W1T_Output;

// The prompt for the channel, the first argument of every command but SetServer.
inline constexpr const char* kChannelPrompt = "Which channel name";

// Writes one message line of a simulator command to the console and the
// standard log.
void ShowSimLine(W1T_Output* output, const char* text);

class W1T_SetServerCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "SetServer"; }
    const char* Help() override { return "                    - SetServer <server name>."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_SetOperatingMode : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "SetOperatingMode"; }
    const char* Help() override { return "            - SetOperatingMode <deviceName> <mode>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_SucceedCmd : public W1T_Command {
public:
    // The signal string of a signal retrieval holds this many characters,
    // the terminator included; the rest is cut.
    static constexpr std::size_t kSignalTextSize = 1024;

    using W1T_Command::W1T_Command;
    const char* Name() override { return "Succeed"; }
    const char* Help() override { return " - Succeed <chanName> [qualifier [condition [signalBuffer]]]"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_FailCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Fail"; }
    const char* Help() override { return " - Fail <chanName> <status> <error> <subError>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

// WaitCmd and WaitRes poll on the host's ticks and sleep
// (platform/host/host_clock.h), so that a clock put in place there runs them.
class W1T_WaitCmd : public W1T_Command {
public:
    // Each poll of the channel's state is followed by a sleep of this long.
    static constexpr std::uint32_t kPollSleepMs = 500;

    using W1T_Command::W1T_Command;
    const char* Name() override { return "WaitCmd"; }
    const char* Help() override { return "            - WaitCmd <deviceName> <timeout> <action> <command>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_WaitRes : public W1T_Command {
public:
    static constexpr std::uint32_t kPollSleepMs = 100;

    using W1T_Command::W1T_Command;
    const char* Name() override { return "WaitRes"; }
    const char* Help() override { return " - WaitRes <deviceName> <timeout> <action> <resource> <state>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_SetResourcesAvailCmd : public W1T_Command {
public:
    // At most one word per resource kind; a further word is refused.
    static constexpr std::size_t kMaxResourceWords = 5;
    // The refusal's line holds this many characters, the terminator included.
    static constexpr std::size_t kMessageSize = 1024;

    using W1T_Command::W1T_Command;
    const char* Name() override { return "SetAvailableRes"; }
    const char* Help() override { return " - SetAvailableRes <chanName> <resources>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_TriggerRTC : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "TriggerRTC"; }
    const char* Help() override { return "            - TriggerRTC <deviceName> <condition>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_BufferSignals : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "BufferSignals"; }
    const char* Help() override { return "            - BufferSignals <deviceName> <signals to buffer>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_GenerateInboundCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "GenerateInbound"; }
    const char* Help() override { return "                    - GenerateInbound <deviceName> <callerID> <calledID>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_GenerateDisconnectCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "GenerateDisconnect"; }
    const char* Help() override { return "                    - GenerateDisconnect <deviceName>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_FlushBufferCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "FlushBuffer"; }
    const char* Help() override { return "                    - FlushBuffer <deviceName>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

// Prints a channel's whole state in its fixed layout.
class W1T_GetState : public W1T_Command {
public:
    // A report line holds this many characters, the terminator included;
    // a longer line is cut.
    static constexpr std::size_t kLineSize = 1024;

    using W1T_Command::W1T_Command;
    const char* Name() override { return "GetState"; }
    const char* Help() override { return "                    - GetState <channelName>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};
