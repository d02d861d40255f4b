// SimTarn, the client of the board simulator server: one session with the
// server for the whole program, request messages addressed to a channel by
// name, and the decoding of the one reply that carries data (a channel's
// state). Every request is a key-value set sent with VXaia_SendRequest. The
// module prints nothing: each operation answers 1 when the request reached
// the server and the library reported CT_statusOK, else 0, and the simulator
// commands turn a 0 into their own message.
#pragma once

#include "ct_types.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// The state of one of a channel's resources.
enum ResourceState : CTuint32 {
    ResourceIdle = 0,
    ResourceActive = 1,
    ResourcePaused = 2,
};

// Whether the board completes a channel's commands by itself.
enum OperatingMode : CTuint32 {
    ModeAutomated = 0,
    ModeInteractive = 1,
};

// The decoded state of one channel: a plain record owned by the caller. The
// reply fills what it carries; every other field keeps what it held, so a
// caller reads only what the channel's command makes valid.
struct ChannelState {
    // A text field holds this many characters, the terminator included.
    static constexpr std::size_t kTextSize = 1024;
    static constexpr std::size_t kMaxTextLength = kTextSize - 1;
    // Codes in each resource array: one per resource kind.
    static constexpr std::size_t kMaxResources = 5;
    // Entries of the TVM list of a play command.
    static constexpr std::size_t kMaxTvms = 25;

    using Text = std::array<char, kTextSize>;

    Text name;  // the channel the state was asked for
    OperatingMode operatingMode;
    std::array<CTuint32, kMaxResources> resourcesAvailable;
    CTuint32 numResourcesAvailable;
    std::array<CTuint32, kMaxResources> resourcesInGroup;
    CTuint32 numResourcesInGroup;
    Text signalBuffer;  // the buffered signals, joined by single blanks
    ResourceState playerState;
    ResourceState recorderState;
    ResourceState sigGeneratorState;
    ResourceState sigDetectorState;
    ResourceState ccrState;
    CTbool channelActive;                // a command is executing on the channel
    CTkey currentCommand;                // valid only while channelActive
    Text destinationAddress;             // for the two call-control commands that dial
    Text tvm;                            // for a record command
    Text signalsSent;                    // for a send-signals command
    std::array<Text, kMaxTvms> tvmList;  // for a play command
    CTuint32 numTvms;
    CTuint32 startingOffset;  // for a play command
    CTuint32 numToRetrieve;   // for a retrieve-signals command
};

// The server that the first request logs in to by itself.
inline constexpr const char* kSimTarnDefaultServer = "Default_Server";
// A signal string sent holds at most this many words; the rest are dropped.
inline constexpr std::size_t kMaxSignalWords = 1000;

// Opens a session with the named server (a null name: the default server),
// closing the open one first. 1 when a session with that server is open
// afterwards; 0 when the old session could not be closed (it stays open) or
// the new one could not be opened (the module is then logged out).
int SetServer(const char* serverName);
// Closes the session if one is open.
void ShutdownSimTarn();

// The channels of the board of the server logged in to (logging in to the
// default server first, as every request does): the board's names Chan1,
// Chan2, ... as far as it answers a state request for one, at most
// kMaxBoardChannels of them. Asked of the board once per server (the state
// requests then stand in the call journal), and known until SetServer.
inline constexpr std::size_t kMaxBoardChannels = 64;
std::vector<std::string> BoardChannelNames();

// The requests. Each logs in to the default server first when no session is
// open, and answers 1 or 0.
int GenerateInbound(const char* channel, const char* callerID, const char* calledID);
int GenerateDisconnect(const char* channel);
int FlushBuffer(const char* channel);
// 0 without sending for a mode other than ModeAutomated and ModeInteractive.
int SetOperatingMode(const char* channel, OperatingMode mode);
// The signal string (may be null: none sent) is split into words.
int SucceedCommand(const char* channel, CTkey qualifier, CTkey condition, const char* signals);
int FailCommand(const char* channel, CTuint32 status, CTerror error, CTint32 subError);
int TriggerRTC(const char* channel, CTkey condition);
// 0 without sending for a null signal string.
int BufferSignals(const char* channel, const char* signals);
// 1 when the request succeeded and the whole reply decoded into the record;
// 0 without sending for a null record.
int GetState(const char* channel, ChannelState* state);
int SetResourcesAvailable(const char* channel, const CTuint32* resources, CTuint32 count);

// The module's own steps, shared by the requests above.

// Sends the request set to the target; the reply's entries go into the reply
// set. Logs in to the default server first when no session is open.
int SendMessageA(const char* target, CTkey request, CTkvs_ct requestSet, CTkvs_ct replySet);
// Puts the status, error and sub-error of the record into the set.
void AddStatus(CTkvs_ct kvs, VX_Status status);
// The words of the text, at most maxWords of them: every blank, tab, line
// feed and double quote ends a word, and runs of them are skipped, so a text
// in double quotes gives its words without the quotes.
std::vector<std::string> SplitSignalWords(const char* text, std::size_t maxWords);
// Puts the words of the text (at most kMaxSignalWords) as one string array
// under the key.
void PutSignals(CTkvs_ct kvs, CTkey key, const char* signals);
// Sim_stateActive and Sim_statePaused; every other symbol is idle.
ResourceState SymbolToResourceState(CTkey symbol);
// Sim_modeInteractive; every other symbol is automated.
OperatingMode SymbolToOperatingMode(CTkey symbol);
// Decodes a state reply of the channel into the record, entry by entry in
// the reply's order; 0 at the first entry missing or of another type, with
// what was read before it stored.
int DecodeStateReply(CTkvs_ct reply, const char* channel, ChannelState& state);
