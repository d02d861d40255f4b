// The simulated board: its channels, the simulator requests, and the
// commands its channels execute (board.h describes the rules).

#include "platform/mediasim/board.h"

#include "ct_errors.h"
#include "ct_kvs.h"
#include "platform/mediasim/callrouting.h"
#include "platform/mediasim/data_sets.h"
#include "platform/mediasim/groups.h"
#include "sim_protocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The key under which a signal retrieval's completion carries its signals
// (Sd_keySignals of the signal detector).
constexpr CTkey kRetrievedSignalsKey = 0x00E00404;

// ---- Names and values -------------------------------------------------------

// The position of "Chan1" to "Chan8" (ignoring case), or -1.
int ChannelIndex(const char* name) {
    // The name is read one character at a time and the first mismatch ends the search, so nothing
    // past the terminator of a short name is touched. "CHAN3" gives 2; "Chan0" fails on its digit,
    // and "Chan10" fails because a character follows the digit.
    if (name == nullptr) return -1;
    static constexpr char kPrefix[] = "chan";
    // sizeof counts the terminator of the prefix, so i runs from 0 to 3, the four letters.
    for (std::size_t i = 0; i + 1 < sizeof kPrefix; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kPrefix[i]) return -1;  // also at the end of a short name
    }
    const char digit = name[sizeof kPrefix - 1];
    // One character holds the channel number, so this test works as long as kSimBoardChannels is
    // at most 9.
    if (digit < '1' || digit >= static_cast<char>('1' + kSimBoardChannels)) return -1;
    if (name[sizeof kPrefix] != '\0') return -1;
    return digit - '1';
}

bool Listed(const std::vector<CTuint32>& list, CTuint32 code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// Every code names a resource and none is listed twice: 0 or the error.
CTerror CheckResourceList(const std::vector<CTuint32>& resources) {
    // Unknown codes are looked for in a pass of their own, ahead of duplicates: an unknown code
    // listed twice answers CTerr_UnknownResource, not CTerr_BadArgument. An empty list passes
    // both.
    for (const CTuint32 resource : resources) {
        if (SimResourceIndex(resource) < 0) return CTerr_UnknownResource;
    }
    for (const CTuint32 resource : resources) {
        if (std::count(resources.begin(), resources.end(), resource) > 1) return CTerr_BadArgument;
    }
    return 0;
}

// A signal word: 1 to kSimMaxSignalLength characters, none of which would
// split it.
bool IsSignalWord(const std::string& word) {
    if (word.empty() || word.size() > kSimMaxSignalLength) return false;
    // The length 6 is given so that the zero character at the end of the literal is part of the
    // set; without it the set would stop at the quotation mark, and a word with a zero inside
    // would pass.
    return word.find_first_of(std::string(" \t\n\r\"\0", 6)) == std::string::npos;
}

// The number of words is checked before their text, so a list that is too long answers
// CTerr_LimitReached whatever it holds. An empty list is accepted.
CTerror CheckSignalList(const std::vector<std::string>& words) {
    if (words.size() > kSimMaxSignals) return CTerr_LimitReached;
    return std::all_of(words.begin(), words.end(), IsSignalWord) ? 0 : CTerr_BadArgument;
}

bool FitsText(const std::string& text) { return text.size() <= kSimMaxTextLength; }

CTkey StateSymbol(SimResourceState_e state) {
    switch (state) {
        case SimResourceActive:
            return Sim_stateActive;
        case SimResourcePaused:
            return Sim_statePaused;
        case SimResourceIdle:
            break;
    }
    return Sim_stateIdle;
}

// ---- Reading request entries ------------------------------------------------

// A string of at most max characters (longer: CTerr_BadArgument).
CTerror ReadText(const SimSet& set, CTkey key, std::size_t max, std::string& value) {
    // The length is checked after the entry has been read into value, so on CTerr_BadArgument
    // value may hold the overlong text; callers must go by the error.
    const CTerror error = set.GetString(key, value);
    if (error != 0) return error;
    return value.size() <= max ? 0 : CTerr_BadArgument;
}

// A string array of signal words; null items and items longer than a word
// can be are refused (CTerr_BadArgument), more than kSimMaxSignals items
// too (CTerr_LimitReached).
CTerror ReadWords(const SimSet& set, CTkey key, std::vector<std::string>& words) {
    // Optional items keep a null item apart from an empty string. The null is refused here; the
    // empty string passes and is refused later by CheckSignalList, when the board gets the words.
    std::vector<std::optional<std::string>> items;
    const CTerror error = set.GetStringArray(key, items);
    if (error != 0) return error;
    if (items.size() > kSimMaxSignals) return CTerr_LimitReached;
    words.clear();
    for (const std::optional<std::string>& item : items) {
        if (!item || item->size() > kSimMaxSignalLength) return CTerr_BadArgument;
        words.push_back(*item);
    }
    return 0;
}

// Checks the length alone. Unknown codes and duplicates are left to CheckResourceList, which the
// board runs before it stores a list.
CTerror ReadResources(const SimSet& set, CTkey key, std::vector<CTuint32>& resources) {
    const CTerror error = set.GetUIntArray(key, resources);
    if (error != 0) return error;
    // A channel lists each kind at most once.
    return resources.size() > kSimResourceKinds ? CTerr_BadArgument : 0;
}

// ---- The state reply --------------------------------------------------------

// The first count texts (all of them by default).
std::vector<std::string> Items(const std::vector<std::string>& texts, std::size_t count = SIZE_MAX) {
    // The count is cut to the number of texts before the cast, so the default SIZE_MAX means the
    // whole list and cannot become a negative offset.
    return std::vector<std::string>(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(std::min(count, texts.size())));
}

// Puts the channel's state into the set, entry by entry in the order the
// reply has.
void PutState(const SimChannel& channel, SimSet& set) {
    set.PutSymbol(Sim_keyOperatingMode,
                  channel.OperatingMode() == SimModeInteractive ? Sim_modeInteractive : Sim_modeAutomated);
    set.PutUIntArray(Sim_keyResourcesInGroup, channel.ResourcesInGroup());
    set.PutUIntArray(Sim_keyResourcesAvailable, channel.ResourcesAvailable());
    set.PutStringArray(Sim_keySignals, channel.SignalBuffer());
    const struct {
        CTkey key;
        CTuint32 resource;
    } states[] = {{Sim_keyPlayerState, Sim_resPlayer},
                  {Sim_keyRecorderState, Sim_resRecorder},
                  {Sim_keySigGeneratorState, Sim_resSigGenerator},
                  {Sim_keySigDetectorState, Sim_resSigDetector},
                  {Sim_keyCCRState, Sim_resCCR}};
    for (const auto& state : states) set.PutSymbol(state.key, StateSymbol(channel.ResourceState(state.resource)));
    set.PutBool(Sim_keyChannelActive, channel.Active() ? 1 : 0);
    // An inactive channel has no command to describe, so its reply ends with the active flag.
    // Callers must read that flag before they look for the command entries.
    if (!channel.Active()) return;

    const SimChannelCommand& command = channel.Command();
    const SimCommandParticulars& particulars = command.particulars;
    set.PutSymbol(Sim_keyCurrentCommand, command.command);
    // A command without a case here still has its symbol in the reply, but no particulars.
    switch (command.command) {
        case CCR_cmdMakeCall:
        case CCR_cmdMakeConsultationCall:
            set.PutString(Sim_keyDestinationAddress, particulars.destinationAddress);
            break;
        case Sim_cmdRecord:
            set.PutString(Sim_keyTVM, particulars.tvm);
            break;
        case Sim_cmdSendSignals:
            set.PutString(Sim_keySignalsSent, particulars.signalsSent);
            break;
        case Sim_cmdPlay:
            set.PutStringArray(Sim_keyTVMList, particulars.tvmList);
            set.PutUInt(Sim_keyStartingOffset, particulars.startingOffset);
            break;
        case Sim_cmdRetrieveSignals:
            set.PutUInt(Sim_keyNumToRetrieve, particulars.numToRetrieve);
            break;
        default:
            break;
    }
}

// ---- The requests -----------------------------------------------------------

// Each request decodes its entries and applies them to the channel named;
// it answers 0 or the error of the refusal, and changes nothing when refused.
using RequestApply = CTerror (*)(SimBoard& board, SimChannel& channel, const SimSet& entries, SimSet& reply);

CTerror ApplyGetState(SimBoard&, SimChannel& channel, const SimSet&, SimSet& reply) {
    PutState(channel, reply);
    return 0;
}

CTerror ApplySetOperatingMode(SimBoard& board, SimChannel& channel, const SimSet& entries, SimSet&) {
    CTkey mode = 0;
    CTerror error = entries.GetSymbol(Sim_keyOperatingMode, mode);
    // A symbol other than the two modes is refused here, because the conversion below would
    // otherwise turn it into the interactive mode.
    if (error == 0 && mode != Sim_modeAutomated && mode != Sim_modeInteractive) error = CTerr_BadArgument;
    if (error != 0) return error;
    return board.SetOperatingMode(channel, mode == Sim_modeAutomated ? SimModeAutomated : SimModeInteractive);
}

CTerror ApplySetResourcesAvailable(SimBoard& board, SimChannel& channel, const SimSet& entries, SimSet&) {
    std::vector<CTuint32> resources;
    const CTerror error = ReadResources(entries, Sim_keyResourcesAvailable, resources);
    return error != 0 ? error : board.SetResourcesAvailable(channel, resources);
}

CTerror ApplyBufferSignals(SimBoard& board, SimChannel& channel, const SimSet& entries, SimSet&) {
    std::vector<std::string> words;
    const CTerror error = ReadWords(entries, Sim_keySignals, words);
    return error != 0 ? error : board.BufferSignals(channel, words);
}

CTerror ApplyFlushBuffer(SimBoard& board, SimChannel& channel, const SimSet&, SimSet&) {
    return board.FlushBuffer(channel);
}

CTerror ApplyGenerateInbound(SimBoard& board, SimChannel& channel, const SimSet& entries, SimSet&) {
    std::string caller;
    std::string called;
    CTerror error = ReadText(entries, Sim_keyCallerID, kSimMaxCallIdLength, caller);
    // The second entry is read only if the first was good, so the error answered is that of the
    // first bad entry. The board is not called until both are read.
    if (error == 0) error = ReadText(entries, Sim_keyCalledID, kSimMaxCallIdLength, called);
    return error != 0 ? error : board.GenerateInbound(channel, caller, called);
}

CTerror ApplyGenerateDisconnect(SimBoard& board, SimChannel& channel, const SimSet&, SimSet&) {
    return board.GenerateDisconnect(channel);
}

CTerror ApplySucceedCommand(SimBoard& board, SimChannel& channel, const SimSet& entries, SimSet&) {
    CTkey qualifier = 0;
    CTkey condition = 0;
    std::vector<std::string> words;
    // A missing entry and an empty list mean different things. When a retrieval ends without the
    // entry, Complete takes the signals from the channel's buffer; with the entry, even an empty
    // one, exactly those words are reported and the buffer keeps its signals.
    const bool withSignals = entries.Find(Sim_keySignals) != nullptr;
    CTerror error = entries.GetSymbol(Sim_keyQualifier, qualifier);
    if (error == 0) error = entries.GetSymbol(Sim_keyCondition, condition);
    if (error == 0 && withSignals) error = ReadWords(entries, Sim_keySignals, words);
    return error != 0 ? error : board.SucceedCommand(channel, qualifier, condition, withSignals ? &words : nullptr);
}

CTerror ApplyFailCommand(SimBoard& board, SimChannel& channel, const SimSet& entries, SimSet&) {
    CTuint32 status = CT_statusFail;
    CTkey failure = 0;
    CTint32 suberror = 0;
    CTerror error = entries.GetStatus(Sim_keyStatus, status);
    if (error == 0) error = entries.GetSymbol(Sim_keyError, failure);
    if (error == 0) error = entries.GetInt(Sim_keySubError, suberror);
    // The failure arrives as a symbol and is passed on as the error code of the completion event.
    return error != 0 ? error : board.FailCommand(channel, status, failure, suberror);
}

CTerror ApplyTriggerRTC(SimBoard& board, SimChannel& channel, const SimSet& entries, SimSet&) {
    CTkey condition = 0;
    const CTerror error = entries.GetSymbol(Sim_keyCondition, condition);
    return error != 0 ? error : board.TriggerRTC(channel, condition);
}

// The board's requests, each with its decode-and-apply.
constexpr struct {
    CTkey request;
    RequestApply apply;
} kBoardRequests[] = {
    {Sim_msgSucceedCommand, ApplySucceedCommand},
    {Sim_msgFailCommand, ApplyFailCommand},
    {Sim_msgGenerateInbound, ApplyGenerateInbound},
    {Sim_msgGenerateDisconnect, ApplyGenerateDisconnect},
    {Sim_msgTriggerRTC, ApplyTriggerRTC},
    {Sim_msgBufferSignals, ApplyBufferSignals},
    {Sim_msgGetState, ApplyGetState},
    {Sim_msgSetOperatingMode, ApplySetOperatingMode},
    {Sim_msgFlushBuffer, ApplyFlushBuffer},
    {Sim_msgSetResourcesAvailable, ApplySetResourcesAvailable},
};

// A null answer means that the board has no such request; HandleRequest turns it into
// CTerr_NotSupported. A new request needs an entry in the table above to be found.
RequestApply FindRequest(CTkey request) {
    for (const auto& known : kBoardRequests) {
        if (known.request == request) return known.apply;
    }
    return nullptr;
}

}  // namespace

// The position found here is also the resource's index in a channel's states array, so the two
// must keep the same order.
int SimResourceIndex(CTuint32 resource) {
    for (std::size_t i = 0; i < kSimResourceOrder.size(); ++i) {
        if (kSimResourceOrder[i] == resource) return static_cast<int>(i);
    }
    return -1;
}

// ---- Channels ---------------------------------------------------------------

SimChannel::SimChannel(std::string channelName)
    : name(std::move(channelName)), available(kSimResourceOrder.begin(), kSimResourceOrder.end()) {
    // A new channel has all resources available and idle. StartCommand makes the resource of its
    // command active, and EndCommand makes it idle again.
    states.fill(SimResourceIdle);
}

SimChannel::~SimChannel() = default;

SimResourceState_e SimChannel::ResourceState(CTuint32 resource) const {
    const int index = SimResourceIndex(resource);
    // An unknown resource reads as idle; a caller that must tell the two apart has to ask
    // SimResourceIndex.
    return index < 0 ? SimResourceIdle : states[static_cast<std::size_t>(index)];
}

// ---- The board --------------------------------------------------------------

SimBoard::SimBoard(SimServer& owner) : server(owner) {
    // The channels stand in the order of their numbers, Chan1 at index 0. Find relies on this, and
    // so does StartCommand, which works out a channel's index from its address.
    channels.reserve(kSimBoardChannels);
    for (std::size_t i = 0; i < kSimBoardChannels; ++i) channels.emplace_back("Chan" + std::to_string(i + 1));
    // Made last, so that the board handed to the groups already has its channels.
    groups = std::make_unique<SimGroups>(server, *this);
}

SimBoard::~SimBoard() = default;

SimChannel* SimBoard::Find(const char* name) {
    const int index = ChannelIndex(name);
    return index < 0 ? nullptr : &channels[static_cast<std::size_t>(index)];
}

const SimChannel* SimBoard::FindChannel(const char* name) const {
    const int index = ChannelIndex(name);
    return index < 0 ? nullptr : &channels[static_cast<std::size_t>(index)];
}

SimRequestOutcome SimBoard::HandleRequest(SimServer&, const SimRequest& request, SimSet& reply) {
    CTerror error = 0;
    // The request is looked up before the channel, so an unsupported request for an unknown
    // channel answers CTerr_NotSupported.
    const RequestApply apply = FindRequest(request.request);
    SimChannel* channel = apply != nullptr ? Find(request.target.c_str()) : nullptr;
    if (apply == nullptr) {
        error = CTerr_NotSupported;
    } else if (channel == nullptr) {
        error = CTerr_UnknownChannel;
    } else {
        // Built aside and handed over whole, so that a failure replies nothing.
        SimSet answer;
        error = apply(*this, *channel, request.entries, answer);
        if (error == 0) reply = std::move(answer);
    }
    SimRequestOutcome outcome;
    // A refusal carries CT_statusFail with the error and no suberror; a success keeps the default
    // outcome.
    if (error != 0) outcome = SimRequestOutcome{CT_statusFail, error, 0};
    return outcome;
}

// ---- Channel settings -------------------------------------------------------

CTerror SimBoard::SetOperatingMode(const char* name, SimOperatingMode_e mode) {
    // The overloads that take a name look the channel up, answer CTerr_UnknownChannel when there
    // is none, and pass on to the overload that takes the channel, where the rules are checked.
    // Requests have their channel already and go straight to the second kind.
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : SetOperatingMode(*channel, mode);
}

CTerror SimBoard::SetOperatingMode(SimChannel& channel, SimOperatingMode_e mode) {
    // A change of mode concerns commands started afterwards. A completion already scheduled in
    // automated mode still runs after a switch to interactive, since AutoComplete does not look at
    // the mode; a command already running in interactive mode gets none from a switch to
    // automated.
    if (mode != SimModeAutomated && mode != SimModeInteractive) return CTerr_BadArgument;
    channel.mode = mode;
    return 0;
}

CTerror SimBoard::SetResourcesAvailable(const char* name, const std::vector<CTuint32>& resources) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : SetResourcesAvailable(*channel, resources);
}

CTerror SimBoard::SetResourcesAvailable(SimChannel& channel, const std::vector<CTuint32>& resources) {
    const CTerror error = CheckResourceList(resources);
    if (error != 0) return error;
    // Only resources that the new list drops need a check. If player and recorder are available
    // and the new list names the player alone, the recorder must be neither executing a command
    // nor in the group, or the whole change is refused and the old list stays.
    for (const CTuint32 resource : channel.available) {
        if (Listed(resources, resource)) continue;
        const bool executing = channel.active && channel.command.resource == resource;
        if (executing || Listed(channel.inGroup, resource)) return CTerr_ResourceBusy;
    }
    channel.available = resources;
    return 0;
}

CTerror SimBoard::SetResourcesInGroup(const char* name, const std::vector<CTuint32>& resources) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : SetResourcesInGroup(*channel, resources);
}

CTerror SimBoard::SetResourcesInGroup(SimChannel& channel, const std::vector<CTuint32>& resources) {
    const CTerror error = CheckResourceList(resources);
    if (error != 0) return error;
    // Together with the check in SetResourcesAvailable this keeps the group a subset of the
    // available resources: nothing enters the group unless available, and nothing in the group can
    // be made unavailable.
    for (const CTuint32 resource : resources) {
        if (!Listed(channel.available, resource)) return CTerr_ResourceUnavailable;
    }
    channel.inGroup = resources;
    return 0;
}

CTerror SimBoard::BufferSignals(const char* name, const std::vector<std::string>& words) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : BufferSignals(*channel, words);
}

CTerror SimBoard::BufferSignals(SimChannel& channel, const std::vector<std::string>& words) {
    const CTerror error = CheckSignalList(words);
    if (error != 0) return error;
    // The room left is compared, rather than a sum, and it cannot wrap because this same check
    // keeps the buffer within kSimMaxSignals. The words go in all together or not at all: three
    // words with room for two add none.
    if (words.size() > kSimMaxSignals - channel.signals.size()) return CTerr_LimitReached;
    channel.signals.insert(channel.signals.end(), words.begin(), words.end());
    // The new words may be what a running retrieval waits for. Its result is not passed on, since
    // the words are buffered whether or not the retrieval could end.
    EndSatisfiedRetrieval(channel);
    return 0;
}

CTerror SimBoard::FlushBuffer(const char* name) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : FlushBuffer(*channel);
}

CTerror SimBoard::FlushBuffer(SimChannel& channel) {
    // A running retrieval is left running and has to gather its full number again from an empty
    // buffer.
    channel.signals.clear();
    return 0;
}

CTerror SimBoard::TakeSignals(const char* name, std::size_t count, std::vector<std::string>& taken) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : TakeSignals(*channel, count, taken);
}

CTerror SimBoard::TakeSignals(SimChannel& channel, std::size_t count, std::vector<std::string>& taken) {
    // Asking for more signals than are buffered is no error: taken then holds what there was,
    // oldest first, and may be empty. Its former contents are replaced in either case.
    const auto end = channel.signals.begin() + static_cast<std::ptrdiff_t>(std::min(count, channel.signals.size()));
    taken.assign(channel.signals.begin(), end);
    channel.signals.erase(channel.signals.begin(), end);
    return 0;
}

// ---- Calls ------------------------------------------------------------------

CTerror SimBoard::GenerateInbound(const char* name, const std::string& caller, const std::string& called) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : GenerateInbound(*channel, caller, called);
}

CTerror SimBoard::GenerateInbound(SimChannel& channel, const std::string& caller, const std::string& called) {
    if (caller.size() > kSimMaxCallIdLength || called.size() > kSimMaxCallIdLength) return CTerr_BadArgument;
    if (channel.call != SimCallNone) return CTerr_CallPresent;
    channel.call = SimCallOffered;
    // Counted after the checks, so refused calls do not show in the tally.
    ++server.counts.callsOffered;
    channel.callerID = caller;
    channel.calledID = called;
    // The groups and the watcher are given the channel itself, so the state and both identifiers
    // must be in place before they are told.
    CallChanged(channel);
    return 0;
}

CTerror SimBoard::GenerateDisconnect(const char* name) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : GenerateDisconnect(*channel);
}

CTerror SimBoard::GenerateDisconnect(SimChannel& channel) {
    // The state and identifiers are cleared before CallChanged, so those told of the change see a
    // channel without a call. The running command, if there is one, is not ended by this method.
    if (channel.call == SimCallNone) return CTerr_NoCall;
    channel.call = SimCallNone;
    channel.callerID.clear();
    channel.calledID.clear();
    CallChanged(channel);
    return 0;
}

CTerror SimBoard::ConnectCall(const char* name) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : ConnectCall(*channel);
}

CTerror SimBoard::ConnectCall(SimChannel& channel) {
    if (channel.call == SimCallNone) return CTerr_NoCall;
    // A call that is already connected is refused too; the state moves from offered to connected
    // once.
    if (channel.call != SimCallOffered) return CTerr_WrongState;
    channel.call = SimCallConnected;
    CallChanged(channel);
    return 0;
}

CTerror SimBoard::ConnectOutbound(const char* name, const std::string& called) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : ConnectOutbound(*channel, called);
}

CTerror SimBoard::ConnectOutbound(SimChannel& channel, const std::string& called) {
    if (called.size() > kSimMaxCallIdLength) return CTerr_BadArgument;
    // With no call present the new call starts without a caller. With a call present, offered or
    // connected, its caller is kept while the state becomes connected and the called address is
    // replaced.
    if (channel.call == SimCallNone) channel.callerID.clear();
    channel.call = SimCallConnected;
    channel.calledID = called;
    CallChanged(channel);
    return 0;
}

// The groups are told before the watcher. Either can be unset: the groups are while the
// constructor is still making them, and the watcher until one is installed.
void SimBoard::CallChanged(const SimChannel& channel) {
    if (groups) groups->CallChanged(channel);
    if (callWatcher) callWatcher(channel);
}

// ---- Commands ---------------------------------------------------------------

CTerror SimBoard::StartCommand(const char* name, CTkey command, CTuint32 resource, CTses_ct session, CTuint32 tranID,
                               SimCommandParticulars particulars) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : StartCommand(*channel, command, resource, session, tranID, std::move(particulars));
}

// The checks up to Begin leave the channel as it was, so a refused command has no effect on it.
// Once the session has accepted the transaction, the command is recorded, and it may end at once
// if it is a retrieval that the buffer already satisfies.
CTerror SimBoard::StartCommand(SimChannel& channel, CTkey command, CTuint32 resource, CTses_ct session, CTuint32 tranID,
                               SimCommandParticulars particulars) {
    const int resourceIndex = SimResourceIndex(resource);
    if (resourceIndex < 0) return CTerr_UnknownResource;
    if (!Listed(channel.available, resource)) return CTerr_ResourceUnavailable;
    if (channel.active) return CTerr_ResourceBusy;
    SimSession* owner = server.FindSession(session);
    if (owner == nullptr) return CTerr_BadHandle;
    const bool fits = FitsText(particulars.destinationAddress) && FitsText(particulars.tvm) &&
                      FitsText(particulars.signalsSent) && particulars.tvmList.size() <= kSimMaxTvms &&
                      std::all_of(particulars.tvmList.begin(), particulars.tvmList.end(), FitsText);
    // Transaction number 0 and a number still pending in the session are refused, because Complete
    // later finds the transaction by this number.
    if (!fits || tranID == 0 || owner->IsPending(tranID)) return CTerr_BadArgument;
    if (owner->TransactionsFull()) return CTerr_LimitReached;

    // The channel must be an element of this board's own list, since its index comes from its
    // address: Chan3 gives 2. The callbacks below hold this index instead of a reference.
    const std::size_t index = static_cast<std::size_t>(&channel - channels.data());
    // Each start takes a new serial, so a callback that comes late can tell whether its own
    // command is still the one running on the channel.
    const std::uint64_t serial = nextSerial++;
    // The callbacks can outlive the board. This weak pointer expires with it and is tested before
    // they use the board.
    const std::weak_ptr<int> board = alive;
    SimTransaction transaction;
    transaction.tranID = tranID;
    // The object's identity is copied here because particulars is moved into the channel's command
    // further down.
    transaction.objectID = particulars.objectID;
    transaction.objectClass = particulars.objectClass;
    transaction.onStop = [board, this, index, serial] {
        if (!board.expired()) Abandon(index, serial);
    };
    // Begin comes before the channel is marked active: if the session refuses, no command is left
    // on the channel without a transaction to complete.
    if (!owner->Begin(std::move(transaction))) return CTerr_LimitReached;

    channel.active = true;
    channel.command = SimChannelCommand{command, resource, session, tranID, std::move(particulars), serial};
    channel.states[static_cast<std::size_t>(resourceIndex)] = SimResourceActive;
    // The buffer may already hold enough signals. The retrieval is then complete and the channel
    // idle again, so no automatic completion must be scheduled.
    if (EndSatisfiedRetrieval(channel)) return 0;
    if (channel.mode == SimModeAutomated) {
        // The completion goes through the server's schedule at the present tick instead of being
        // made here. If the command ends first, by FailCommand for example, the serial no longer
        // matches and AutoComplete does nothing.
        server.ScheduleAt(server.Now(), [board, this, index, serial] {
            if (!board.expired()) AutoComplete(index, serial);
        });
    }
    return 0;
}

CTerror SimBoard::SucceedCommand(const char* name, CTkey qualifier, CTkey condition,
                                 const std::vector<std::string>* signals) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : SucceedCommand(*channel, qualifier, condition, signals);
}

CTerror SimBoard::SucceedCommand(SimChannel& channel, CTkey qualifier, CTkey condition,
                                 const std::vector<std::string>* signals) {
    if (!channel.active) return CTerr_NoActiveCommand;
    // Signals that are given are checked whatever the command is, though Complete reports them for
    // a retrieval only.
    if (signals != nullptr) {
        const CTerror error = CheckSignalList(*signals);
        if (error != 0) return error;
    }
    SimEvent event;
    event.qualifier = qualifier;
    return Complete(channel, std::move(event), true, condition, signals);
}

CTerror SimBoard::FailCommand(const char* name, CTuint32 status, CTerror error, CTint32 suberror) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : FailCommand(*channel, status, error, suberror);
}

CTerror SimBoard::FailCommand(SimChannel& channel, CTuint32 status, CTerror error, CTint32 suberror) {
    if (!channel.active) return CTerr_NoActiveCommand;
    SimEvent event;
    event.status = status;
    event.error = error;
    // A negative suberror is carried in its unsigned form, so -1 becomes the largest CTuint32
    // value.
    event.suberror = static_cast<CTuint32>(suberror);
    return Complete(channel, std::move(event), false, 0, nullptr);
}

CTerror SimBoard::TriggerRTC(const char* name, CTkey condition) {
    SimChannel* channel = Find(name);
    return channel == nullptr ? CTerr_UnknownChannel : TriggerRTC(*channel, condition);
}

CTerror SimBoard::TriggerRTC(SimChannel& channel, CTkey condition) {
    if (!channel.active) return CTerr_NoActiveCommand;
    const SimCommandParticulars& particulars = channel.command.particulars;
    // Without a list of conditions any condition ends the command. With a list the condition must
    // be in it, so an empty list refuses every one.
    if (particulars.rtcListed && std::find(particulars.rtcConditions.begin(), particulars.rtcConditions.end(),
                                           condition) == particulars.rtcConditions.end()) {
        return CTgrp_errConditionNotSet;
    }
    SimEvent event;
    event.qualifier = Sim_qualCondition;
    return Complete(channel, std::move(event), true, condition, nullptr);
}

// Every ending that sends a completion event comes through here, and the caller must have checked
// that the channel is active. The command, its resource and the buffer are left alone until the
// server has taken the event, so after a refusal the command is still running and can be ended
// again.
CTerror SimBoard::Complete(SimChannel& channel, SimEvent event, bool success, CTkey condition,
                           const std::vector<std::string>* signals) {
    const SimChannelCommand& command = channel.command;
    SimSession* owner = server.FindSession(command.session);
    const SimTransaction* transaction = owner != nullptr ? owner->FindTransaction(command.tranID) : nullptr;
    // The transaction may have gone with its session or been completed already; a second
    // completion event must not be sent for it.
    if (transaction == nullptr || transaction->completed) return CTerr_WrongState;
    if (owner->QueueFull()) return CTerr_LimitReached;

    event.eventID = command.particulars.completionEvent;
    event.objectID = command.particulars.objectID;
    event.objectClass = command.particulars.objectClass;
    // A success tells its qualifier and condition, and a retrieval its signals.
    std::size_t fromBuffer = 0;
    if (success) {
        SimSet data;
        data.PutSymbol(Sim_keyQualifier, event.qualifier);
        data.PutSymbol(Sim_keyCondition, condition);
        if (command.command == Sim_cmdRetrieveSignals) {
            // Signals given by the caller stand in for the buffer, and fromBuffer stays 0 so that
            // nothing is removed from it. Otherwise the oldest signals are reported, up to the
            // number asked for: with 4 wanted and 2 buffered, both are reported.
            if (signals == nullptr) {
                fromBuffer = std::min<std::size_t>(command.particulars.numToRetrieve, channel.signals.size());
            }
            data.PutStringArray(kRetrievedSignalsKey, signals != nullptr ? *signals : Items(channel.signals, fromBuffer));
        }
        event.data = std::move(data);
    }
    // Copied now because the event is moved away in the next step and the listener still needs its
    // qualifier.
    const CTkey qualifier = event.qualifier;
    if (!server.CompleteTransaction(command.session, command.tranID, std::move(event))) return CTerr_LimitReached;

    // The reported signals leave the buffer only after the event was accepted, so a refused
    // completion loses none. Of five buffered signals with three reported, the last two stay for
    // the next retrieval.
    channel.signals.erase(channel.signals.begin(), channel.signals.begin() + static_cast<std::ptrdiff_t>(fromBuffer));
    // Kept for the listener: ending the command clears it.
    const SimChannelCommand ended = channel.command;
    // The channel is made idle before the listener is called, so the listener can start the next
    // command on it.
    EndCommand(channel);
    if (completionListener) completionListener(channel, ended, success, qualifier);
    return 0;
}

void SimBoard::EndCommand(SimChannel& channel) {
    // The resource is looked up before the command is reset below, which would lose it. No event
    // is sent and no listener called here; that is left to Complete.
    const int resourceIndex = SimResourceIndex(channel.command.resource);
    if (resourceIndex >= 0) channel.states[static_cast<std::size_t>(resourceIndex)] = SimResourceIdle;
    channel.active = false;
    channel.command = SimChannelCommand{};
}

// Runs when the session stops the transaction: the channel is freed without a completion event. If
// the command with serial 7 has ended and 8 is running, a stop meant for 7 leaves 8 alone.
void SimBoard::Abandon(std::size_t index, std::uint64_t serial) {
    SimChannel& channel = channels[index];
    if (channel.active && channel.command.serial == serial) EndCommand(channel);
}

// Called when signals are buffered and when a command starts, the two moments at which a retrieval
// can become satisfied. Answers true only if the command was ended. With three signals wanted, two
// buffered leave it running and the third ends it; with none wanted it ends at its start.
bool SimBoard::EndSatisfiedRetrieval(SimChannel& channel) {
    const SimChannelCommand& command = channel.command;
    if (!channel.active || command.command != Sim_cmdRetrieveSignals || !command.particulars.endsWhenBuffered ||
        channel.signals.size() < command.particulars.numToRetrieve) {
        return false;
    }
    SimEvent event;
    event.qualifier = command.particulars.bufferedQualifier;
    // A full queue leaves the retrieval running, for the tester to end.
    return Complete(channel, std::move(event), true, Sim_symNone, nullptr) == 0;
}

void SimBoard::AutoComplete(std::size_t index, std::uint64_t serial) {
    SimChannel& channel = channels[index];
    // The command this was scheduled for may have ended, and another may have begun on the same
    // channel, before the schedule came round.
    if (!channel.active || channel.command.serial != serial) return;
    SimEvent event;
    event.qualifier = Sim_symNone;
    // A full queue leaves the command running, for the tester to end.
    Complete(channel, std::move(event), true, Sim_symNone, nullptr);
}

// ---- Installing ---------------------------------------------------------------

SimBoard& SimInstallBoard(SimServer& server) {
    auto board = std::make_unique<SimBoard>(server);
    // The reference is taken before the pointer is moved; the board itself stays where it is, so
    // the reference holds for as long as the server keeps its request handler.
    SimBoard& installed = *board;
    SimWatchPlacedCalls(installed);
    // The server owns the board from here on and sends its requests to it.
    server.SetRequestHandler(std::move(board));
    return installed;
}

// Null when the server has no request handler or one that is not a board, so callers must check
// before use.
SimBoard* SimBoardOf(SimServer& server) { return dynamic_cast<SimBoard*>(server.RequestHandler()); }
