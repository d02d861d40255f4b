// Groups on a board's channels: configurations, channel choice, commands
// stopped, calls answered and lost, hand-offs (groups.h describes the rules).

#include "platform/mediasim/groups.h"

#include "ct_errors.h"
#include "ct_events.h"
#include "ct_group.h"
#include "ct_kvs.h"
#include "platform/mediasim/world.h"
#include "sim_protocol.h"

#include <algorithm>
#include <utility>

// The row order matters: SimParameterIndex returns a row's position and Add fills
// SimGroup::parameters by the same position, so a row added here also needs
// kSimGroupParameterCount raised. Each row gives the starting value before the range:
// Rcdr_keyMaxTime starts at 60000 and runs from 0 to 3600000.
const std::array<SimParameterInfo, kSimGroupParameterCount> kSimGroupParameters = {{
    {Plyr_keyVolume, Sim_resPlayer, 0, -10, 10},
    {Plyr_keySpeed, Sim_resPlayer, 0, -10, 10},
    {Rcdr_keyMaxTime, Sim_resRecorder, 60000, 0, 3600000},
}};

namespace {

constexpr CTuint32 kGroupClass = CTkvs_valtypGroup;

struct ResourceWord {
    const char* word;
    CTuint32 resource;
};
// Read in both directions, from word to code when a configuration is parsed and from code to word
// when resources are listed. A word or code missing here is refused by the first and left out by
// the second.
constexpr ResourceWord kResourceWords[] = {
    {"player", Sim_resPlayer},
    {"recorder", Sim_resRecorder},
    {"sigdetector", Sim_resSigDetector},
    {"siggenerator", Sim_resSigGenerator},
    {"ccr", Sim_resCCR},
};

// Plain-ASCII letter case folding, the same in every locale.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The loop ends at the shorter text, so the last line must check that both have ended; otherwise
// "play" would match "player".
bool SameWord(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return i == a.size() && b[i] == '\0';
}

// These characters part the words of a configuration and are also the ones a channel name may not
// contain.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

// For a text of separators only, first reaches last, the second loop does not run and the result
// is empty.
std::string Trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsSeparator(text[first])) ++first;
    while (last > first && IsSeparator(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool Listed(const std::vector<CTuint32>& list, CTuint32 code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// An empty list is satisfied by every channel, which is how a configuration without resources can
// take the first channel that has no group.
bool AllAvailable(const SimChannel& channel, const std::vector<CTuint32>& resources) {
    return std::all_of(resources.begin(), resources.end(),
                       [&channel](CTuint32 resource) { return Listed(channel.ResourcesAvailable(), resource); });
}

}  // namespace

// ---- Words, parameters, configurations --------------------------------------

int SimParameterIndex(CTkey key) {
    for (std::size_t i = 0; i < kSimGroupParameters.size(); ++i) {
        if (kSimGroupParameters[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

const char* SimResourceWord(CTuint32 resource) {
    for (const ResourceWord& known : kResourceWords) {
        if (known.resource == resource) return known.word;
    }
    return nullptr;
}

std::string SimResourceWords(const std::vector<CTuint32>& resources) {
    std::string words;
    for (const CTuint32 resource : resources) {
        const char* word = SimResourceWord(resource);
        // A code without a word is passed over before the blank is added, so it leaves no double
        // or trailing blank.
        if (word == nullptr) continue;
        if (!words.empty()) words += ' ';
        words += word;
    }
    return words;
}

// The result is built in a local and moved out only at the end, so after any error the caller
// holds an empty configuration, not a half-read one and not its former content. "Chan3:
// Player,recorder player" gives the channel Chan3 and the resources player and recorder.
CTerror SimParseConfiguration(const char* text, SimConfiguration& configuration) {
    configuration = SimConfiguration{};
    if (text == nullptr) return CTerr_BadArgument;
    // The count stops one past the limit, so an overlong or unterminated text is not read further:
    // 1023 characters pass, while the 1024th brings length to 1024 and the text is refused.
    std::size_t length = 0;
    while (length <= kSimMaxConfigurationLength && text[length] != '\0') ++length;
    if (length > kSimMaxConfigurationLength) return CTerr_BadArgument;

    SimConfiguration read;
    std::string words(text, length);
    // Only the first colon divides the text. A second one stays part of a word, so "Chan3:
    // player:" fails with CTgrp_errUnknownResourceWord.
    const std::size_t colon = words.find(':');
    if (colon != std::string::npos) {
        read.namesChannel = true;
        read.channel = Trimmed(words.substr(0, colon));
        // Separators around the name are already gone, so one found here lies inside it: " Chan3
        // :" is accepted, "Chan 3:" is not.
        if (read.channel.empty() || std::any_of(read.channel.begin(), read.channel.end(), IsSeparator)) {
            return CTgrp_errBadConfiguration;
        }
        words.erase(0, colon + 1);
    }
    std::size_t at = 0;
    while (at < words.size()) {
        if (IsSeparator(words[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < words.size() && !IsSeparator(words[end])) ++end;
        const std::string word = words.substr(at, end - at);
        at = end;
        const auto known =
            std::find_if(std::begin(kResourceWords), std::end(kResourceWords),
                         [&word](const ResourceWord& candidate) { return SameWord(word, candidate.word); });
        if (known == std::end(kResourceWords)) return CTgrp_errUnknownResourceWord;
        if (!Listed(read.resources, known->resource)) read.resources.push_back(known->resource);
    }
    configuration = std::move(read);
    return 0;
}

bool SimGroup::Holds(CTuint32 resource) const { return Listed(resources, resource); }

// ---- The groups of a board --------------------------------------------------

SimGroups::SimGroups(SimServer& owner, SimBoard& channels) : server(owner), board(channels) {
    // The listener captures this object, so it must not outlive it; the destructor removes it by
    // the number kept here.
    listener = server.AddCloseListener([this](CTses_ct session) { SessionClosed(session); });
}

SimGroups::~SimGroups() { server.RemoveCloseListener(listener); }

SimGroup* SimGroups::Find(CTgrp_ct handle) {
    const auto found = groups.find(handle);
    return found == groups.end() ? nullptr : found->second.get();
}

// Create and AnswerCall refuse a channel that already has a group, so the first match is the only
// one.
SimGroup* SimGroups::OnChannel(std::size_t channel) {
    for (const auto& [handle, group] : groups) {
        if (group->channel == channel) return group.get();
    }
    return nullptr;
}

// Compares addresses, not names, so the argument must be the board's own channel object; a copy
// would give ChannelCount(), the value for not found.
std::size_t SimGroups::PositionOf(const SimChannel& channel) const {
    for (std::size_t i = 0; i < board.ChannelCount(); ++i) {
        if (&board.ChannelAt(i) == &channel) return i;
    }
    return board.ChannelCount();
}

// The caller must have checked that the handle is free and have set the channel's resources on the
// board. With a handle already in the map, emplace would add nothing and the pointer returned
// would not be that of a listed group.
SimGroup* SimGroups::Add(CTgrp_ct handle, std::size_t channel, std::vector<CTuint32> resources, CTuint32 act,
                         CTses_ct owner) {
    auto group = std::make_unique<SimGroup>();
    group->handle = handle;
    group->channel = channel;
    group->resources = std::move(resources);
    group->act = act;
    group->owner = owner;
    for (std::size_t i = 0; i < kSimGroupParameters.size(); ++i) group->parameters[i] = kSimGroupParameters[i].initial;
    // Taken before the move into the map; the object stays at the same address, so the pointer
    // holds until the group is erased.
    SimGroup* added = group.get();
    groups.emplace(handle, std::move(group));
    ++server.counts.groupsCreated;
    return added;
}

// ChannelCount() stands for no channel chosen yet. With a group on channel 0 and a wanted resource
// lacking on channel 1, an unnamed request goes on to channel 2. The board is asked before the
// group is listed, because it can still refuse.
CTerror SimGroups::Create(CTgrp_ct handle, CTses_ct owner, const SimConfiguration& configuration, CTuint32 act) {
    if (handle == 0 || Find(handle) != nullptr) return CTerr_BadArgument;
    std::size_t chosen = board.ChannelCount();
    if (configuration.namesChannel) {
        const SimChannel* named = board.FindChannel(configuration.channel.c_str());
        if (named == nullptr) return CTerr_UnknownChannel;
        chosen = PositionOf(*named);
        // Tested before the resources, so a channel that is taken and also lacks a resource is
        // reported as in use.
        if (OnChannel(chosen) != nullptr) return CTgrp_errChannelInUse;
        if (!AllAvailable(*named, configuration.resources)) return CTerr_ResourceUnavailable;
    } else {
        for (std::size_t i = 0; i < board.ChannelCount() && chosen == board.ChannelCount(); ++i) {
            if (OnChannel(i) == nullptr && AllAvailable(board.ChannelAt(i), configuration.resources)) chosen = i;
        }
        if (chosen == board.ChannelCount()) return CTgrp_errNoFreeChannel;
    }
    const CTerror error = board.SetResourcesInGroup(board.ChannelAt(chosen).Name().c_str(), configuration.resources);
    if (error != 0) return error;
    if (Add(handle, chosen, configuration.resources, act, owner) == nullptr) {
        board.SetResourcesInGroup(board.ChannelAt(chosen).Name().c_str(), {});
        return CTerr_LimitReached;
    }
    return 0;
}

// Replaces only the resources and the ACT; parameters, run-time controls, information and owners
// stay as they are. A channel may be named, but only the one the group already has.
CTerror SimGroups::Configure(SimGroup& group, const SimConfiguration& configuration, CTuint32 act) {
    const SimChannel& channel = ChannelOf(group);
    if (configuration.namesChannel) {
        const SimChannel* named = board.FindChannel(configuration.channel.c_str());
        if (named == nullptr) return CTerr_UnknownChannel;
        if (named != &channel) return CTgrp_errBadConfiguration;
    }
    if (channel.Active()) return CTgrp_errGroupBusy;
    // The group's own list changes only after the board accepts, so the two stay in step when it
    // refuses.
    const CTerror error = board.SetResourcesInGroup(channel.Name().c_str(), configuration.resources);
    if (error != 0) return error;
    group.resources = configuration.resources;
    group.act = act;
    return 0;
}

void SimGroups::StopCommand(SimGroup& group) {
    const SimChannel& channel = ChannelOf(group);
    if (!channel.Active()) return;
    if (board.SucceedCommand(channel.Name().c_str(), CTgrp_qualStopped, Sim_symNone, nullptr) == 0) return;
    // No room for its event: its transaction is stopped, which ends it quietly.
    const SimChannelCommand running = channel.Command();
    // The session is the one recorded with the command, which need not be the group's present
    // owner; if it is no longer found there is no transaction to stop.
    if (SimSession* owner = server.FindSession(running.session)) owner->Stop(running.tranID);
}

// The order counts: the command is stopped while the group still exists, and the channel is
// released through the group before erase frees it. Pointers to the group are invalid afterwards;
// an unknown handle does nothing.
void SimGroups::Destroy(CTgrp_ct handle) {
    SimGroup* group = Find(handle);
    if (group == nullptr) return;
    StopCommand(*group);
    board.SetResourcesInGroup(ChannelOf(*group).Name().c_str(), {});
    groups.erase(handle);
}

// ---- Hand-offs --------------------------------------------------------------

CTerror SimGroups::HandOff(SimGroup& group, CTses_ct target, const std::string& asi, const std::string& catchTags) {
    // A group has at most one hand-off pending, since handedTo holds a single session.
    if (group.handedTo != 0) return CTgrp_errHandedOff;
    if (ChannelOf(group).Active()) return CTgrp_errGroupBusy;
    if (server.FindSession(target) == nullptr) return CTerr_NotFound;
    group.handedTo = target;
    // The map is sorted by handle, not by time, so this rising number is what lets ReceiveHandOff
    // find the earliest.
    group.handOffOrder = nextHandOff++;
    group.asi = asi;
    group.catchTags = catchTags;
    return 0;
}

// Takes the lowest handOffOrder among the groups waiting for this session: of orders 4 and 2, the
// group with 2 comes first and the other waits for the next call.
SimGroup* SimGroups::ReceiveHandOff(CTses_ct session) {
    SimGroup* earliest = nullptr;
    for (const auto& [handle, group] : groups) {
        if (group->handedTo == session && (earliest == nullptr || group->handOffOrder < earliest->handOffOrder)) {
            earliest = group.get();
        }
    }
    if (earliest == nullptr) return nullptr;
    // The giver must be pushed before owner is overwritten, or Return and Retrieve would have
    // nobody to go back to.
    earliest->previousOwners.push_back(earliest->owner);
    earliest->owner = session;
    earliest->handedTo = 0;
    return earliest;
}

// With owner C and previous owners A, B, the group goes to B and A remains on the stack. The event
// goes to B, the session that regains the group.
CTerror SimGroups::Return(SimGroup& group, const std::string& tag) {
    if (group.handedTo != 0) return CTgrp_errHandedOff;
    if (ChannelOf(group).Active()) return CTgrp_errGroupBusy;
    if (group.previousOwners.empty()) return CTgrp_errNoPreviousOwner;
    group.owner = group.previousOwners.back();
    group.previousOwners.pop_back();
    Notify(group.owner, CTgrp_evtReturned, group.handle, OneString(CTgrp_keyTag, tag));
    return 0;
}

// A pending hand-off is cancelled first, without an event or a change of owner, even if there are
// previous owners. Otherwise the group goes back one step and, unlike Return, does so even while a
// command runs.
CTerror SimGroups::Retrieve(SimGroup& group, CTkey cause) {
    if (group.handedTo != 0) {
        group.handedTo = 0;  // not received yet: the hand-off is simply off
        return 0;
    }
    if (group.previousOwners.empty()) return CTgrp_errNoPreviousOwner;
    // Comes after the check for a previous owner, so a refused retrieval leaves the running
    // command alone.
    StopCommand(group);
    // Kept because the event goes to the session that loses the group, after owner has changed.
    const CTses_ct losing = group.owner;
    group.owner = group.previousOwners.back();
    group.previousOwners.pop_back();
    Notify(losing, CTgrp_evtRetrieved, group.handle, OneSymbol(CTgrp_keyCause, cause));
    return 0;
}

// ---- Calls ------------------------------------------------------------------

bool SimGroups::OfferedCall(std::size_t& channel) {
    // Calls no longer offered leave the line; those on a channel with a group wait.
    std::erase_if(offered, [this](std::size_t at) { return board.ChannelAt(at).CallState() != SimCallOffered; });
    // A channel with a group is skipped but keeps its place. With channels 3 and 1 waiting and a
    // group on 3, the answer is 1; if that group is destroyed while the call is still offered, 3
    // comes first again.
    for (const std::size_t at : offered) {
        if (OnChannel(at) == nullptr) {
            channel = at;
            return true;
        }
    }
    return false;
}

// State, channel and handle are all checked before the board is touched. The new group gets every
// resource available on the channel, as there is no configuration to choose from.
CTerror SimGroups::AnswerCall(std::size_t channel, CTgrp_ct handle, CTses_ct owner, CTuint32 act) {
    if (channel >= board.ChannelCount()) return CTerr_BadArgument;
    const SimChannel& answered = board.ChannelAt(channel);
    if (answered.CallState() != SimCallOffered) return CTerr_NoCall;
    if (OnChannel(channel) != nullptr) return CTgrp_errChannelInUse;
    if (handle == 0 || Find(handle) != nullptr) return CTerr_BadArgument;
    const std::vector<CTuint32> resources = answered.ResourcesAvailable();
    const char* name = answered.Name().c_str();
    CTerror error = board.SetResourcesInGroup(name, resources);
    if (error != 0) return error;
    if (Add(handle, channel, resources, act, owner) == nullptr) {
        board.SetResourcesInGroup(name, {});
        return CTerr_LimitReached;
    }
    std::erase(offered, channel);
    error = board.ConnectCall(name);
    return error;
}

// An offered call joins the waiting line, a call that is gone leaves it and disturbs the channel's
// group, and other states change nothing here.
void SimGroups::CallChanged(const SimChannel& channel) {
    const std::size_t at = PositionOf(channel);
    if (at >= board.ChannelCount()) return;
    if (channel.CallState() == SimCallOffered) {
        // A repeated report of the same offer must not add the channel twice or cost it its place
        // in the line.
        if (std::find(offered.begin(), offered.end(), at) == offered.end()) offered.push_back(at);
        return;
    }
    if (channel.CallState() != SimCallNone) return;
    std::erase(offered, at);
    const SimGroup* group = OnChannel(at);
    if (group == nullptr) return;
    // Copied because FailCommand can lead to the group being destroyed, after which the pointer
    // could not be used even to read the handle.
    const CTgrp_ct handle = group->handle;
    // A nonzero answer means the failure could not be delivered, so the transaction is stopped
    // instead, as in StopCommand.
    if (channel.Active() && board.FailCommand(channel.Name().c_str(), CT_statusFail, CTgrp_errDisconnected, 0) != 0) {
        const SimChannelCommand running = channel.Command();
        if (SimSession* owner = server.FindSession(running.session)) owner->Stop(running.tranID);
    }
    // The failure may have taken the group (a call being placed from it).
    group = Find(handle);
    if (group == nullptr) return;
    Notify(group->owner, CTgrp_evtDisconnect, group->handle, OneString(CTgrp_keyChannel, channel.Name()));
}

// ---- Sessions and events ----------------------------------------------------

void SimGroups::Notify(CTses_ct session, CTkey eventID, CTgrp_ct group, SimSet data) {
    SimEvent event;
    event.eventID = eventID;
    event.objectID = group;
    event.objectClass = kGroupClass;
    event.status = CT_statusOK;
    event.data = std::move(data);
    // A full queue drops the news; the group's state tells it all the same.
    server.PostEvent(session, std::move(event));
}

SimSet SimGroups::OneString(CTkey key, const std::string& value) {
    SimSet set;
    set.PutString(key, value);
    return set;
}

SimSet SimGroups::OneSymbol(CTkey key, CTkey value) {
    SimSet set;
    set.PutSymbol(key, value);
    return set;
}

// Handles of groups left without an owner are collected first, because Destroy erases from the map
// this loop is walking.
void SimGroups::SessionClosed(CTses_ct session) {
    std::vector<CTgrp_ct> orphans;
    for (const auto& [handle, group] : groups) {
        // Removes every occurrence before the stack is used, so the closing session cannot be
        // picked as the next owner: with C closing as owner and A, C, B on the stack, B takes over
        // and A remains.
        std::erase(group->previousOwners, session);
        if (group->handedTo == session) group->handedTo = 0;
        if (group->owner != session) continue;
        if (group->previousOwners.empty()) {
            orphans.push_back(handle);
            continue;
        }
        group->owner = group->previousOwners.back();
        group->previousOwners.pop_back();
        // A hand-off the closing owner had begun ends with its ownership, so the group comes back
        // free of it.
        group->handedTo = 0;
        Notify(group->owner, CTgrp_evtReturned, handle, SimSet());
    }
    for (const CTgrp_ct handle : orphans) Destroy(handle);
}

// Handles are looked up across all servers in order and the first match wins; a server without a
// board is skipped. Callers must check group for null, as an unknown handle gives the empty
// result.
SimGroupAt SimFindGroup(SimWorld& world, CTgrp_ct handle) {
    SimGroupAt found;
    for (std::size_t i = 0; i < world.ServerCount(); ++i) {
        SimServer& server = world.ServerAt(i);
        SimBoard* board = SimBoardOf(server);
        SimGroup* group = board != nullptr ? board->Groups().Find(handle) : nullptr;
        if (group != nullptr) {
            found.server = &server;
            found.board = board;
            found.group = group;
            return found;
        }
    }
    return found;
}
