// The simulated board of one media server: eight channels, Chan1 to Chan8
// (names compared ignoring letter case), each with its operating mode, its
// resources (those available, those in a group, the state of each), its
// signal buffer, the command it is executing with that command's
// particulars and owner, and its call. The board is the server's request
// handler: it answers the ten simulator requests (Sim_msg..., sim_protocol.h)
// and offers the same operations, and the starting of commands, to the rest
// of the model.
//
// How the board behaves where the protocol leaves it open:
// - A request is all or nothing: a request the board does not know
//   (CTerr_NotSupported), a channel it does not have (CTerr_UnknownChannel),
//   an entry that is missing (CTerr_KeyNotFound) or of another type
//   (CTerr_WrongType), a value it refuses, or a state that does not allow the
//   request fails with the error and changes nothing; a failed Sim_msgGetState
//   puts nothing into the reply. Entries a request does not use are ignored.
// - Bounds: a signal word holds 1 to kSimMaxSignalLength characters and no
//   blank, tab, newline, return or double quote; a buffer, and a list of
//   signals given with a completion, hold at most kSimMaxSignals words; a
//   caller or called ID at most kSimMaxCallIdLength characters; a TVM list at
//   most kSimMaxTvms names; a TVM name, a destination address and the signals
//   sent at most kSimMaxTextLength characters. Whatever goes beyond is
//   refused whole (CTerr_BadArgument; a buffer that would overflow:
//   CTerr_LimitReached), never cut.
// - Resources: a channel lists each of the five resource codes at most once;
//   Sim_msgSetResourcesAvailable refuses a code that is not one of them
//   (CTerr_UnknownResource), a code given twice or more than five codes
//   (CTerr_BadArgument), and the
//   removal of a resource that is in a group or executing a command
//   (CTerr_ResourceBusy).
// - Commands: a channel executes one command at a time, on one of its
//   available resources; starting one while another runs fails with
//   CTerr_ResourceBusy. The command's transaction is begun in the owning
//   session by StartCommand; stopping that transaction (CTses_Stop) or closing
//   the session ends the command with no event. A completion ends the command,
//   idles its resource and puts the completion event on the owner's queue
//   under the command's tranID, with the qualifier in the record and the
//   entries Sim_keyQualifier and Sim_keyCondition in its data (a failure
//   carries the status, error and sub-error given, and no data). A signal
//   retrieval's completion also carries Sd_keySignals, a string array: the
//   signals given with Sim_msgSucceedCommand, or else (no Sim_keySignals, a
//   TriggerRTC, an automated completion) up to the number to retrieve taken
//   from the front of the channel's signal buffer. A completion whose owner's
//   queue is full fails with CTerr_LimitReached and changes nothing.
// - Run-time controls and the buffer: a command may list the RTC conditions
//   that end it (a group's commands do); TriggerRTC of another condition then
//   fails with CTgrp_errConditionNotSet and the command runs on. A retrieval
//   may be marked to end by itself, with a qualifier of its own, as soon as
//   the signal buffer holds its number of signals: at its start, or when
//   Sim_msgBufferSignals brings them.
// - Groups: the board keeps the groups made on its channels (groups.h) and
//   tells them of every change of a channel's call before the watcher.
// - Operating mode: a command started while the channel is Automated is
//   completed successfully (qualifier and condition Sim_symNone) by due work
//   at the server's present tick, so as soon as the client library is next
//   entered. Switching to Automated leaves a command already running alone.
// - Calls: Sim_msgGenerateInbound offers a call with the two IDs and fails
//   with CTerr_CallPresent while the channel has one; Sim_msgGenerateDisconnect
//   ends the call and fails with CTerr_NoCall without one. A watcher, when
//   set, hears of every change of a channel's call.
// - Completions: a listener, when set, hears of every command that ends with
//   its completion event (succeeded or failed, not a command abandoned), once
//   the channel is idle again, with the command that ended.
#pragma once

#include "ct_types.h"
#include "platform/mediasim/server.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::size_t kSimBoardChannels = 8;
// The resource kinds of a channel (player, recorder, signal detector, signal
// generator, CCR).
inline constexpr std::size_t kSimResourceKinds = 5;
inline constexpr std::size_t kSimMaxSignalLength = 255;
inline constexpr std::size_t kSimMaxSignals = 1000;
inline constexpr std::size_t kSimMaxCallIdLength = 255;
inline constexpr std::size_t kSimMaxTvms = 1000;
inline constexpr std::size_t kSimMaxTextLength = 1023;

enum SimResourceState_e { SimResourceIdle = 0, SimResourceActive = 1, SimResourcePaused = 2 };
enum SimOperatingMode_e { SimModeAutomated = 0, SimModeInteractive = 1 };
enum SimCallState_e { SimCallNone = 0, SimCallOffered = 1, SimCallConnected = 2 };

// The resource codes in the order a new channel lists them.
inline constexpr std::array<CTuint32, kSimResourceKinds> kSimResourceOrder = {10, 11, 14, 15, 18};
// The position of a resource code in kSimResourceOrder, or -1 when the code
// names no resource.
int SimResourceIndex(CTuint32 resource);

// What a command carries: the particulars that the channel's state reports
// (which of them, depends on the command), and what its completion event
// names as the object concerned.
struct SimCommandParticulars {
    std::string destinationAddress;    // the call-control commands CCR_cmdMakeCall, CCR_cmdMakeConsultationCall
    std::string tvm;                   // Sim_cmdRecord
    std::vector<std::string> tvmList;  // Sim_cmdPlay
    CTuint32 startingOffset = 0;       // Sim_cmdPlay
    std::string signalsSent;           // Sim_cmdSendSignals
    CTuint32 numToRetrieve = 0;        // Sim_cmdRetrieveSignals
    // The completion event's eventID, objectID and objectClass.
    CTkey completionEvent = 0;
    CTuint32 objectID = 0;
    CTuint32 objectClass = 0;
    // When rtcListed, only the conditions listed end the command by TriggerRTC.
    bool rtcListed = false;
    std::vector<CTkey> rtcConditions;
    // A retrieval that ends by itself once the buffer holds numToRetrieve
    // signals, its completion carrying bufferedQualifier.
    bool endsWhenBuffered = false;
    CTkey bufferedQualifier = 0;
};

// The command a channel is executing.
struct SimChannelCommand {
    CTkey command = 0;
    CTuint32 resource = 0;
    CTses_ct session = 0;  // the owner
    CTuint32 tranID = 0;
    SimCommandParticulars particulars;
    std::uint64_t serial = 0;  // tells this command from a later one
};

class SimChannel {
public:
    explicit SimChannel(std::string channelName);
    virtual ~SimChannel();

    const std::string& Name() const { return name; }
    SimOperatingMode_e OperatingMode() const { return mode; }
    const std::vector<CTuint32>& ResourcesAvailable() const { return available; }
    const std::vector<CTuint32>& ResourcesInGroup() const { return inGroup; }
    const std::vector<std::string>& SignalBuffer() const { return signals; }
    // The state of a resource; idle for a code that names none.
    SimResourceState_e ResourceState(CTuint32 resource) const;
    bool Active() const { return active; }
    // The executing command; meaningful while Active.
    const SimChannelCommand& Command() const { return command; }
    SimCallState_e CallState() const { return call; }
    const std::string& CallerID() const { return callerID; }
    const std::string& CalledID() const { return calledID; }

private:
    friend class SimBoard;

    std::string name;
    SimOperatingMode_e mode = SimModeInteractive;
    std::vector<CTuint32> available;
    std::vector<CTuint32> inGroup;
    std::vector<std::string> signals;
    std::array<SimResourceState_e, kSimResourceKinds> states{};
    bool active = false;
    SimChannelCommand command;
    SimCallState_e call = SimCallNone;
    std::string callerID;
    std::string calledID;
};

class SimGroups;

class SimBoard : public SimRequestHandler {
public:
    // The board of the server, which owns it.
    explicit SimBoard(SimServer& owner);
    ~SimBoard() override;
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    // The ten simulator requests, addressed to a channel by name: the
    // request's entries are decoded and applied to the channel found, and a
    // state request's reply put into the reply.
    SimRequestOutcome HandleRequest(SimServer& server, const SimRequest& request, SimSet& reply) override;

    std::size_t ChannelCount() const { return channels.size(); }
    const SimChannel& ChannelAt(std::size_t index) const { return channels[index]; }
    // The channel of that name ("Chan1" to "Chan8", ignoring case), or null.
    const SimChannel* FindChannel(const char* name) const;

    // The operations behind the requests (and for the rest of the model).
    // Each answers 0 or the error symbol of the refusal, and changes nothing
    // when refused.
    CTerror SetOperatingMode(const char* channel, SimOperatingMode_e mode);
    CTerror SetResourcesAvailable(const char* channel, const std::vector<CTuint32>& resources);
    // Puts the resources into the channel's group list (replacing it); each
    // must be available, and listed once.
    CTerror SetResourcesInGroup(const char* channel, const std::vector<CTuint32>& resources);
    CTerror BufferSignals(const char* channel, const std::vector<std::string>& words);
    CTerror FlushBuffer(const char* channel);
    // Takes up to count signals from the front of the buffer (fewer when it
    // holds fewer).
    CTerror TakeSignals(const char* channel, std::size_t count, std::vector<std::string>& taken);

    CTerror GenerateInbound(const char* channel, const std::string& caller, const std::string& called);
    CTerror GenerateDisconnect(const char* channel);
    // An offered call is answered: it becomes connected (CTerr_NoCall without
    // an offered call).
    CTerror ConnectCall(const char* channel);
    // Heard after every change of a channel's call.
    void SetCallWatcher(std::function<void(const SimChannel&)> watcher) { callWatcher = std::move(watcher); }
    // A call placed from the channel is answered: the channel holds a
    // connected call to the called ID (a call there already keeps its caller
    // ID).
    CTerror ConnectOutbound(const char* channel, const std::string& called);

    // Heard after a command's completion event is queued and the channel is
    // idle: the channel, the command that ended (its symbol, particulars and
    // owner), whether it succeeded and, for a success, its qualifier.
    using CompletionListener = std::function<void(const SimChannel&, const SimChannelCommand&, bool, CTkey)>;
    void SetCompletionListener(CompletionListener listener) { completionListener = std::move(listener); }

    // The groups on the board's channels.
    SimGroups& Groups() { return *groups; }

    // Starts a command on a resource of the channel for the owner's
    // transaction tranID, which is begun here (the session must be of this
    // server; tranID not 0 and not pending). Refused for an unknown channel,
    // a code naming no resource (CTerr_UnknownResource), a resource not
    // available (CTerr_ResourceUnavailable), a channel executing a command
    // (CTerr_ResourceBusy), an unknown session (CTerr_BadHandle), a tranID in
    // use or particulars over their bounds (CTerr_BadArgument), a full
    // transaction table (CTerr_LimitReached).
    CTerror StartCommand(const char* channel, CTkey command, CTuint32 resource, CTses_ct session, CTuint32 tranID,
                         SimCommandParticulars particulars);
    // Complete the channel's command (CTerr_NoActiveCommand without one).
    // signals: those a retrieval hands back; null takes them from the buffer.
    CTerror SucceedCommand(const char* channel, CTkey qualifier, CTkey condition,
                           const std::vector<std::string>* signals);
    CTerror FailCommand(const char* channel, CTuint32 status, CTerror error, CTint32 suberror);
    CTerror TriggerRTC(const char* channel, CTkey condition);

    // The same operations on a channel already found (the request table's,
    // and the model's where it holds the channel).
    CTerror SetOperatingMode(SimChannel& channel, SimOperatingMode_e mode);
    CTerror SetResourcesAvailable(SimChannel& channel, const std::vector<CTuint32>& resources);
    CTerror SetResourcesInGroup(SimChannel& channel, const std::vector<CTuint32>& resources);
    CTerror BufferSignals(SimChannel& channel, const std::vector<std::string>& words);
    CTerror FlushBuffer(SimChannel& channel);
    CTerror TakeSignals(SimChannel& channel, std::size_t count, std::vector<std::string>& taken);
    CTerror GenerateInbound(SimChannel& channel, const std::string& caller, const std::string& called);
    CTerror GenerateDisconnect(SimChannel& channel);
    CTerror ConnectCall(SimChannel& channel);
    CTerror ConnectOutbound(SimChannel& channel, const std::string& called);
    CTerror StartCommand(SimChannel& channel, CTkey command, CTuint32 resource, CTses_ct session, CTuint32 tranID,
                               SimCommandParticulars particulars);
    CTerror SucceedCommand(SimChannel& channel, CTkey qualifier, CTkey condition,
                                 const std::vector<std::string>* signals);
    CTerror FailCommand(SimChannel& channel, CTuint32 status, CTerror error, CTint32 suberror);
    CTerror TriggerRTC(SimChannel& channel, CTkey condition);

private:
    SimChannel* Find(const char* name);
    // Ends the channel's command with the event (its tranID, object and, for
    // a success, data set here); signals taken from the buffer leave it once
    // the event is queued.
    CTerror Complete(SimChannel& channel, SimEvent event, bool success, CTkey condition,
                     const std::vector<std::string>* signals);
    // The resource idles and the channel has no command.
    void EndCommand(SimChannel& channel);
    // The command ends with no event: its transaction was stopped.
    void Abandon(std::size_t index, std::uint64_t serial);
    void AutoComplete(std::size_t index, std::uint64_t serial);
    // Ends a retrieval marked to end on a full enough buffer, if it is one;
    // true when it ended.
    bool EndSatisfiedRetrieval(SimChannel& channel);
    void CallChanged(const SimChannel& channel);

    SimServer& server;
    std::vector<SimChannel> channels;
    std::uint64_t nextSerial = 1;
    std::function<void(const SimChannel&)> callWatcher;
    CompletionListener completionListener;
    std::unique_ptr<SimGroups> groups;
    // Work left with the server and the sessions holds a weak reference to
    // this token, so that it does nothing once the board is gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// Puts a new board on the server as its request handler (in place of any
// handler it had), finishing the calls placed from its channels
// (SimWatchPlacedCalls, callrouting.h), and answers it.
SimBoard& SimInstallBoard(SimServer& server);
// The server's board, or null when its handler is none or something else.
SimBoard* SimBoardOf(SimServer& server);
