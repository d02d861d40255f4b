// Groups of media resources on the channels of a board: the objects that the
// group and resource calls of the client library work on. A group holds one
// channel (a channel has at most one group) and some of the channel's
// available resources, which the channel then lists as in a group; it
// belongs to one session of the server at a time and keeps its ACT, its
// run-time controls, the information put into it and its resources'
// parameters. The board owns its groups, so a new board starts without any.
//
// How groups behave where the interface leaves it open:
// - A configuration text names resources by the words player, recorder,
//   sigdetector, siggenerator and ccr (any case; separated by blanks, tabs or
//   commas; a word named twice counts once; none at all makes a group without
//   resources), optionally led by a channel name and a colon ("Chan3: player
//   sigdetector"). Without a channel, the group takes the first channel of
//   the board that has no group and has every resource named available.
// - Commands run on the group's channel through the board (board.h): one at a
//   time per channel, owned by the group's owner at their start. Stopping a
//   group's command (CTgrp_Stop, CTgrp_Destroy, CTgrp_Retrieve) completes it
//   with the qualifier CTgrp_qualStopped (a retrieval hands back what the
//   buffer holds, up to its number); when its owner's queue is full it ends
//   with no event.
// - Calls: a call offered on a channel without a group waits to be answered
//   by a CTgrp_WaitGroup of any session of the server, earliest offered
//   first; answering connects it and makes a group of every resource
//   available on the channel. A call offered on a channel that has a group is
//   not answered that way (the group's information shows its IDs). When the
//   call on a group's channel goes away, a command running there fails with
//   CTgrp_errDisconnected and the owner is sent CTgrp_evtDisconnect.
// - Hand-offs: a group handed off stays with its owner, refusing changes
//   (CTgrp_errHandedOff), until the session it was handed to receives it;
//   that session then owns it and the giver becomes its previous owner (the
//   latest of a stack). Return gives it back to the previous owner (who is
//   sent CTgrp_evtReturned); Retrieve takes it back for the previous owner
//   (the session losing it is sent CTgrp_evtRetrieved, and a command running
//   is stopped), or cancels a hand-off not yet received.
// - A closing session's groups go back to their latest previous owner that
//   is still open (sent CTgrp_evtReturned), or are destroyed; hand-offs to it
//   are cancelled and it leaves every stack of previous owners.
#pragma once

#include "ct_types.h"
#include "platform/mediasim/board.h"
#include "platform/mediasim/data_sets.h"
#include "platform/mediasim/server.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SimWorld;

// The longest configuration text, in characters.
inline constexpr std::size_t kSimMaxConfigurationLength = 1023;

// A parameter of a resource: its key, the resource that has it, its value in
// a new group, and its range.
struct SimParameterInfo {
    CTkey key;
    CTuint32 resource;
    CTint32 initial;
    CTint32 lower;
    CTint32 upper;
};
inline constexpr std::size_t kSimGroupParameterCount = 3;
extern const std::array<SimParameterInfo, kSimGroupParameterCount> kSimGroupParameters;
// The position of the parameter in kSimGroupParameters, or -1.
int SimParameterIndex(CTkey key);

// The word of a resource code in configurations and group information
// ("player", ...), or null for a code that names none.
const char* SimResourceWord(CTuint32 resource);
// The words of the codes, joined by single blanks.
std::string SimResourceWords(const std::vector<CTuint32>& resources);

// What a configuration text says.
struct SimConfiguration {
    bool namesChannel = false;
    std::string channel;              // as written, blanks around it dropped
    std::vector<CTuint32> resources;  // each once, in the order named
};
// Reads a configuration text: 0, or CTerr_BadArgument (null, or longer than
// kSimMaxConfigurationLength), CTgrp_errBadConfiguration (an empty channel
// name, or one holding a separator), CTgrp_errUnknownResourceWord.
CTerror SimParseConfiguration(const char* text, SimConfiguration& configuration);

struct SimGroup {
    CTgrp_ct handle = 0;
    std::size_t channel = 0;  // its position on the board
    std::vector<CTuint32> resources;
    CTuint32 act = 0;
    CTses_ct owner = 0;
    std::vector<CTses_ct> previousOwners;  // the latest last
    CTses_ct handedTo = 0;                 // a hand-off that session has not received yet
    std::uint64_t handOffOrder = 0;        // earlier hand-offs are received first
    std::string asi;                       // of the latest hand-off, with its catch tags
    std::string catchTags;
    SimSet rtc;   // the run-time controls set by the client (possibly empty)
    SimSet info;  // the entries put by the client
    std::array<CTint32, kSimGroupParameterCount> parameters{};

    bool Holds(CTuint32 resource) const;
};

class SimGroups {
public:
    SimGroups(SimServer& owner, SimBoard& channels);
    virtual ~SimGroups();
    SimGroups(const SimGroups&) = delete;
    SimGroups& operator=(const SimGroups&) = delete;

    SimGroup* Find(CTgrp_ct handle);
    std::size_t Count() const { return groups.size(); }
    // The group on the channel at that position, or null.
    SimGroup* OnChannel(std::size_t channel);
    const SimChannel& ChannelOf(const SimGroup& group) const { return board.ChannelAt(group.channel); }

    // Each of these answers 0 or the error of the refusal, and changes
    // nothing when refused.
    // A new group for the owner, named by the handle: CTerr_UnknownChannel,
    // CTgrp_errChannelInUse, CTerr_ResourceUnavailable (the channel named
    // lacks a resource), CTgrp_errNoFreeChannel, CTerr_BadArgument (a handle
    // in use), CTerr_LimitReached.
    CTerror Create(CTgrp_ct handle, CTses_ct owner, const SimConfiguration& configuration, CTuint32 act);
    // New resources and ACT on the same channel: CTerr_UnknownChannel,
    // CTgrp_errBadConfiguration (another channel named), CTgrp_errGroupBusy,
    // CTerr_ResourceUnavailable.
    CTerror Configure(SimGroup& group, const SimConfiguration& configuration, CTuint32 act);
    // Stops the command running on the group's channel, if any.
    void StopCommand(SimGroup& group);
    // Stops the command, frees the channel and forgets the group.
    void Destroy(CTgrp_ct handle);

    // Hands the group to the target session: CTgrp_errHandedOff,
    // CTgrp_errGroupBusy, CTerr_NotFound (no such session here).
    CTerror HandOff(SimGroup& group, CTses_ct target, const std::string& asi, const std::string& catchTags);
    // The earliest group handed to the session, now its own; null when none.
    SimGroup* ReceiveHandOff(CTses_ct session);
    // CTgrp_errHandedOff, CTgrp_errGroupBusy, CTgrp_errNoPreviousOwner.
    CTerror Return(SimGroup& group, const std::string& tag);
    // CTgrp_errNoPreviousOwner.
    CTerror Retrieve(SimGroup& group, CTkey cause);

    // The channel of the earliest call still offered on a channel without a
    // group; false when there is none.
    bool OfferedCall(std::size_t& channel);
    // Answers the call offered on the channel with a new group of the owner:
    // CTerr_NoCall, CTgrp_errChannelInUse, CTerr_BadArgument, CTerr_LimitReached.
    CTerror AnswerCall(std::size_t channel, CTgrp_ct handle, CTses_ct owner, CTuint32 act);

    // From the board: the call of the channel changed.
    void CallChanged(const SimChannel& channel);

private:
    // A new group in the list.
    SimGroup* Add(CTgrp_ct handle, std::size_t channel, std::vector<CTuint32> resources, CTuint32 act, CTses_ct owner);
    std::size_t PositionOf(const SimChannel& channel) const;
    // Sends the session an event about the group (tranID 0).
    void Notify(CTses_ct session, CTkey eventID, CTgrp_ct group, SimSet data);
    // A set holding one entry.
    SimSet OneString(CTkey key, const std::string& value);
    SimSet OneSymbol(CTkey key, CTkey value);
    void SessionClosed(CTses_ct session);

    SimServer& server;
    SimBoard& board;
    std::map<CTgrp_ct, std::unique_ptr<SimGroup>> groups;  // by handle
    std::deque<std::size_t> offered;                       // channels, earliest offered first
    std::uint64_t nextHandOff = 1;
    std::uint64_t listener = 0;
};

// A group found among the servers of the world: its server, board and
// itself, all null when no board has it.
struct SimGroupAt {
    SimServer* server = nullptr;
    SimBoard* board = nullptr;
    SimGroup* group = nullptr;
};
SimGroupAt SimFindGroup(SimWorld& world, CTgrp_ct handle);
