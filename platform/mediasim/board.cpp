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
#include <cstdint>
#include <utility>

namespace {

// The key under which a signal retrieval's completion carries its signals
// (Sd_keySignals of the signal detector).
constexpr CTkey kRetrievedSignalsKey = 0x00E00404;

// ---- Names and values -------------------------------------------------------

// The position of "Chan1" to "Chan8" (ignoring case), or -1.
int ChannelIndex(const char* name) {
    if (name == nullptr) return -1;
    static constexpr char kPrefix[] = "chan";
    for (std::size_t i = 0; i + 1 < sizeof kPrefix; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kPrefix[i]) return -1;  // also at the end of a short name
    }
    const char digit = name[sizeof kPrefix - 1];
    if (digit < '1' || digit >= static_cast<char>('1' + kSimBoardChannels)) return -1;
    if (name[sizeof kPrefix] != '\0') return -1;
    return digit - '1';
}

bool Listed(const std::vector<CTuint32>& list, CTuint32 code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// Every code names a resource and none is listed twice: 0 or the error.
CTerror CheckResourceList(const std::vector<CTuint32>& resources) {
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
    return word.find_first_of(std::string(" \t\n\r\"\0", 6)) == std::string::npos;
}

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

bool IsBoardRequest(CTkey request) {
    return request >= Sim_msgSucceedCommand && request <= Sim_msgSetResourcesAvailable;
}

// ---- Reading request entries ------------------------------------------------

// A set call that failed: its error, or CTerr_WrongType when it named none.
CTerror Failure(CTerror error) { return error != 0 ? error : CTerr_WrongType; }

CTerror ReadSymbol(CTkvs_ct set, CTkey key, CTkey& value) {
    CTerror error = 0;
    return GetSimSetAccess().GetSymbol(set, key, &value, &error) == CT_statusOK ? 0 : Failure(error);
}

// Copies a text of at most max characters, reading no further; false for a
// null or longer text.
bool CopyBounded(const char* text, std::size_t max, std::string& copy) {
    if (text == nullptr) return false;
    std::size_t length = 0;
    while (length <= max && text[length] != '\0') ++length;
    if (length > max) return false;
    copy.assign(text, length);
    return true;
}

// A string of at most max characters (longer: CTerr_BadArgument).
CTerror ReadText(CTkvs_ct set, CTkey key, std::size_t max, std::string& value) {
    const char* text = nullptr;
    CTerror error = 0;
    if (GetSimSetAccess().GetString(set, key, &text, &error) != CT_statusOK) return Failure(error);
    return CopyBounded(text, max, value) ? 0 : CTerr_BadArgument;
}

// A string array of signal words; null items and items longer than a word
// can be are refused (CTerr_BadArgument), more than kSimMaxSignals items
// too (CTerr_LimitReached).
CTerror ReadWords(CTkvs_ct set, CTkey key, std::vector<std::string>& words) {
    const char* const* items = nullptr;
    CTuint32 count = 0;
    CTerror error = 0;
    if (GetSimSetAccess().GetStringArray(set, key, &items, &count, &error) != CT_statusOK) return Failure(error);
    if (count > kSimMaxSignals) return CTerr_LimitReached;
    words.assign(count, std::string());
    for (CTuint32 i = 0; i < count; ++i) {
        if (!CopyBounded(items[i], kSimMaxSignalLength, words[i])) return CTerr_BadArgument;
    }
    return 0;
}

CTerror ReadResources(CTkvs_ct set, CTkey key, std::vector<CTuint32>& resources) {
    const CTuint32* items = nullptr;
    CTuint32 count = 0;
    CTerror error = 0;
    if (GetSimSetAccess().GetUIntArray(set, key, &items, &count, &error) != CT_statusOK) return Failure(error);
    // A channel lists each kind at most once.
    if (count > kSimResourceKinds) return CTerr_BadArgument;
    resources.assign(items, items + count);
    return 0;
}

// Is the key present at all (of any type)?
bool HasEntry(CTkvs_ct set, CTkey key) {
    CTvaltyp type = 0;
    CTerror error = 0;
    return GetSimSetAccess().GetType(set, key, &type, &error) == CT_statusOK;
}

// ---- The state reply --------------------------------------------------------

// The first count texts (all of them by default) as a string array's items,
// valid while the texts are unchanged.
std::vector<const char*> Items(const std::vector<std::string>& texts, std::size_t count = SIZE_MAX) {
    std::vector<const char*> items;
    count = std::min(count, texts.size());
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) items.push_back(texts[i].c_str());
    return items;
}

// Puts the channel's state into the set, entry by entry in the order the
// reply has; answers 0 or the error of the first put that failed.
CTerror PutState(const SimChannel& channel, CTkvs_ct set) {
    const SimSetAccess& sets = GetSimSetAccess();
    CTerror error = 0;
    const auto failed = [](CTstatus status) { return status != CT_statusOK; };
    const CTkey mode = channel.OperatingMode() == SimModeInteractive ? Sim_modeInteractive : Sim_modeAutomated;
    if (failed(sets.PutSymbol(set, Sim_keyOperatingMode, mode, &error))) return Failure(error);
    const std::vector<CTuint32>& inGroup = channel.ResourcesInGroup();
    const std::vector<CTuint32>& available = channel.ResourcesAvailable();
    if (failed(sets.PutUIntArray(set, Sim_keyResourcesInGroup, inGroup.data(), static_cast<CTuint32>(inGroup.size()),
                                 &error)) ||
        failed(sets.PutUIntArray(set, Sim_keyResourcesAvailable, available.data(),
                                 static_cast<CTuint32>(available.size()), &error))) {
        return Failure(error);
    }
    const std::vector<const char*> buffered = Items(channel.SignalBuffer());
    if (failed(sets.PutStringArray(set, Sim_keySignals, buffered.data(), static_cast<CTuint32>(buffered.size()),
                                   &error))) {
        return Failure(error);
    }
    const struct {
        CTkey key;
        CTuint32 resource;
    } states[] = {{Sim_keyPlayerState, Sim_resPlayer},
                  {Sim_keyRecorderState, Sim_resRecorder},
                  {Sim_keySigGeneratorState, Sim_resSigGenerator},
                  {Sim_keySigDetectorState, Sim_resSigDetector},
                  {Sim_keyCCRState, Sim_resCCR}};
    for (const auto& state : states) {
        if (failed(sets.PutSymbol(set, state.key, StateSymbol(channel.ResourceState(state.resource)), &error))) {
            return Failure(error);
        }
    }
    if (failed(sets.PutBool(set, Sim_keyChannelActive, channel.Active() ? 1 : 0, &error))) return Failure(error);
    if (!channel.Active()) return 0;

    const SimChannelCommand& command = channel.Command();
    const SimCommandParticulars& particulars = command.particulars;
    if (failed(sets.PutSymbol(set, Sim_keyCurrentCommand, command.command, &error))) return Failure(error);
    CTstatus status = CT_statusOK;
    switch (command.command) {
        case CCR_cmdMakeCall:
        case CCR_cmdMakeConsultationCall:
            status = sets.PutString(set, Sim_keyDestinationAddress, particulars.destinationAddress.c_str(), &error);
            break;
        case Sim_cmdRecord:
            status = sets.PutString(set, Sim_keyTVM, particulars.tvm.c_str(), &error);
            break;
        case Sim_cmdSendSignals:
            status = sets.PutString(set, Sim_keySignalsSent, particulars.signalsSent.c_str(), &error);
            break;
        case Sim_cmdPlay: {
            const std::vector<const char*> tvms = Items(particulars.tvmList);
            status = sets.PutStringArray(set, Sim_keyTVMList, tvms.data(), static_cast<CTuint32>(tvms.size()), &error);
            if (status == CT_statusOK) {
                status = sets.PutUInt(set, Sim_keyStartingOffset, particulars.startingOffset, &error);
            }
            break;
        }
        case Sim_cmdRetrieveSignals:
            status = sets.PutUInt(set, Sim_keyNumToRetrieve, particulars.numToRetrieve, &error);
            break;
        default:
            break;
    }
    return failed(status) ? Failure(error) : 0;
}

}  // namespace

int SimResourceIndex(CTuint32 resource) {
    for (std::size_t i = 0; i < kSimResourceOrder.size(); ++i) {
        if (kSimResourceOrder[i] == resource) return static_cast<int>(i);
    }
    return -1;
}

// ---- Channels ---------------------------------------------------------------

SimChannel::SimChannel(std::string channelName)
    : name(std::move(channelName)), available(kSimResourceOrder.begin(), kSimResourceOrder.end()) {
    states.fill(SimResourceIdle);
}

SimChannel::~SimChannel() = default;

SimResourceState_e SimChannel::ResourceState(CTuint32 resource) const {
    const int index = SimResourceIndex(resource);
    return index < 0 ? SimResourceIdle : states[static_cast<std::size_t>(index)];
}

// ---- The board --------------------------------------------------------------

SimBoard::SimBoard(SimServer& owner) : server(owner) {
    channels.reserve(kSimBoardChannels);
    for (std::size_t i = 0; i < kSimBoardChannels; ++i) channels.emplace_back("Chan" + std::to_string(i + 1));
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

SimRequestOutcome SimBoard::HandleRequest(SimServer&, const SimRequest& request) {
    CTerror error = 0;
    const CTkvs_ct entries = request.requestSet;
    if (!IsBoardRequest(request.request)) {
        error = CTerr_NotSupported;
    } else if (Find(request.target) == nullptr) {
        error = CTerr_UnknownChannel;
    } else {
        const char* channel = request.target;
        switch (request.request) {
            case Sim_msgGetState: {
                // Built aside and copied whole, so that a failure puts nothing.
                SimSet reply = SimSet::Create();
                error = reply.Empty() ? CTerr_LimitReached : PutState(*Find(channel), reply.Handle());
                CTerror copied = 0;
                if (error == 0 && GetSimSetAccess().Copy(request.replySet, reply.Handle(), &copied) != CT_statusOK) {
                    error = Failure(copied);
                }
                break;
            }
            case Sim_msgSetOperatingMode: {
                CTkey mode = 0;
                error = ReadSymbol(entries, Sim_keyOperatingMode, mode);
                if (error == 0 && mode != Sim_modeAutomated && mode != Sim_modeInteractive) error = CTerr_BadArgument;
                if (error == 0) {
                    error =
                        SetOperatingMode(channel, mode == Sim_modeAutomated ? SimModeAutomated : SimModeInteractive);
                }
                break;
            }
            case Sim_msgSetResourcesAvailable: {
                std::vector<CTuint32> resources;
                error = ReadResources(entries, Sim_keyResourcesAvailable, resources);
                if (error == 0) error = SetResourcesAvailable(channel, resources);
                break;
            }
            case Sim_msgBufferSignals: {
                std::vector<std::string> words;
                error = ReadWords(entries, Sim_keySignals, words);
                if (error == 0) error = BufferSignals(channel, words);
                break;
            }
            case Sim_msgFlushBuffer:
                error = FlushBuffer(channel);
                break;
            case Sim_msgGenerateInbound: {
                std::string caller;
                std::string called;
                error = ReadText(entries, Sim_keyCallerID, kSimMaxCallIdLength, caller);
                if (error == 0) error = ReadText(entries, Sim_keyCalledID, kSimMaxCallIdLength, called);
                if (error == 0) error = GenerateInbound(channel, caller, called);
                break;
            }
            case Sim_msgGenerateDisconnect:
                error = GenerateDisconnect(channel);
                break;
            case Sim_msgSucceedCommand: {
                CTkey qualifier = 0;
                CTkey condition = 0;
                std::vector<std::string> words;
                const bool withSignals = HasEntry(entries, Sim_keySignals);
                error = ReadSymbol(entries, Sim_keyQualifier, qualifier);
                if (error == 0) error = ReadSymbol(entries, Sim_keyCondition, condition);
                if (error == 0 && withSignals) error = ReadWords(entries, Sim_keySignals, words);
                if (error == 0) error = SucceedCommand(channel, qualifier, condition, withSignals ? &words : nullptr);
                break;
            }
            case Sim_msgFailCommand: {
                CTstatus status = CT_statusFail;
                CTkey failure = 0;
                CTint32 suberror = 0;
                CTerror read = 0;
                if (GetSimSetAccess().GetStatus(entries, Sim_keyStatus, &status, &read) != CT_statusOK) {
                    error = Failure(read);
                }
                if (error == 0) error = ReadSymbol(entries, Sim_keyError, failure);
                if (error == 0 && GetSimSetAccess().GetInt(entries, Sim_keySubError, &suberror, &read) != CT_statusOK) {
                    error = Failure(read);
                }
                if (error == 0) error = FailCommand(channel, status, failure, suberror);
                break;
            }
            case Sim_msgTriggerRTC: {
                CTkey condition = 0;
                error = ReadSymbol(entries, Sim_keyCondition, condition);
                if (error == 0) error = TriggerRTC(channel, condition);
                break;
            }
            default:
                error = CTerr_NotSupported;
                break;
        }
    }
    SimRequestOutcome outcome;
    if (error != 0) outcome = SimRequestOutcome{CT_statusFail, error, 0};
    return outcome;
}

// ---- Channel settings -------------------------------------------------------

CTerror SimBoard::SetOperatingMode(const char* name, SimOperatingMode_e mode) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    if (mode != SimModeAutomated && mode != SimModeInteractive) return CTerr_BadArgument;
    channel->mode = mode;
    return 0;
}

CTerror SimBoard::SetResourcesAvailable(const char* name, const std::vector<CTuint32>& resources) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    const CTerror error = CheckResourceList(resources);
    if (error != 0) return error;
    for (const CTuint32 resource : channel->available) {
        if (Listed(resources, resource)) continue;
        const bool executing = channel->active && channel->command.resource == resource;
        if (executing || Listed(channel->inGroup, resource)) return CTerr_ResourceBusy;
    }
    channel->available = resources;
    return 0;
}

CTerror SimBoard::SetResourcesInGroup(const char* name, const std::vector<CTuint32>& resources) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    const CTerror error = CheckResourceList(resources);
    if (error != 0) return error;
    for (const CTuint32 resource : resources) {
        if (!Listed(channel->available, resource)) return CTerr_ResourceUnavailable;
    }
    channel->inGroup = resources;
    return 0;
}

CTerror SimBoard::BufferSignals(const char* name, const std::vector<std::string>& words) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    const CTerror error = CheckSignalList(words);
    if (error != 0) return error;
    if (words.size() > kSimMaxSignals - channel->signals.size()) return CTerr_LimitReached;
    channel->signals.insert(channel->signals.end(), words.begin(), words.end());
    EndSatisfiedRetrieval(*channel);
    return 0;
}

CTerror SimBoard::FlushBuffer(const char* name) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    channel->signals.clear();
    return 0;
}

CTerror SimBoard::TakeSignals(const char* name, std::size_t count, std::vector<std::string>& taken) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    const auto end = channel->signals.begin() + static_cast<std::ptrdiff_t>(std::min(count, channel->signals.size()));
    taken.assign(channel->signals.begin(), end);
    channel->signals.erase(channel->signals.begin(), end);
    return 0;
}

// ---- Calls ------------------------------------------------------------------

CTerror SimBoard::GenerateInbound(const char* name, const std::string& caller, const std::string& called) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    if (caller.size() > kSimMaxCallIdLength || called.size() > kSimMaxCallIdLength) return CTerr_BadArgument;
    if (channel->call != SimCallNone) return CTerr_CallPresent;
    channel->call = SimCallOffered;
    ++server.counts.callsOffered;
    channel->callerID = caller;
    channel->calledID = called;
    CallChanged(*channel);
    return 0;
}

CTerror SimBoard::GenerateDisconnect(const char* name) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    if (channel->call == SimCallNone) return CTerr_NoCall;
    channel->call = SimCallNone;
    channel->callerID.clear();
    channel->calledID.clear();
    CallChanged(*channel);
    return 0;
}

CTerror SimBoard::ConnectCall(const char* name) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    if (channel->call == SimCallNone) return CTerr_NoCall;
    if (channel->call != SimCallOffered) return CTerr_WrongState;
    channel->call = SimCallConnected;
    CallChanged(*channel);
    return 0;
}

CTerror SimBoard::ConnectOutbound(const char* name, const std::string& called) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    if (called.size() > kSimMaxCallIdLength) return CTerr_BadArgument;
    if (channel->call == SimCallNone) channel->callerID.clear();
    channel->call = SimCallConnected;
    channel->calledID = called;
    CallChanged(*channel);
    return 0;
}

void SimBoard::CallChanged(const SimChannel& channel) {
    if (groups) groups->CallChanged(channel);
    if (callWatcher) callWatcher(channel);
}

// ---- Commands ---------------------------------------------------------------

CTerror SimBoard::StartCommand(const char* name, CTkey command, CTuint32 resource, CTses_ct session, CTuint32 tranID,
                               SimCommandParticulars particulars) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    const int resourceIndex = SimResourceIndex(resource);
    if (resourceIndex < 0) return CTerr_UnknownResource;
    if (!Listed(channel->available, resource)) return CTerr_ResourceUnavailable;
    if (channel->active) return CTerr_ResourceBusy;
    SimSession* owner = server.FindSession(session);
    if (owner == nullptr) return CTerr_BadHandle;
    const bool fits = FitsText(particulars.destinationAddress) && FitsText(particulars.tvm) &&
                      FitsText(particulars.signalsSent) && particulars.tvmList.size() <= kSimMaxTvms &&
                      std::all_of(particulars.tvmList.begin(), particulars.tvmList.end(), FitsText);
    if (!fits || tranID == 0 || owner->IsPending(tranID)) return CTerr_BadArgument;
    if (owner->TransactionsFull()) return CTerr_LimitReached;

    const std::size_t index = static_cast<std::size_t>(channel - channels.data());
    const std::uint64_t serial = nextSerial++;
    const std::weak_ptr<int> board = alive;
    SimTransaction transaction;
    transaction.tranID = tranID;
    transaction.objectID = particulars.objectID;
    transaction.objectClass = particulars.objectClass;
    transaction.onStop = [board, this, index, serial] {
        if (!board.expired()) Abandon(index, serial);
    };
    if (!owner->Begin(std::move(transaction))) return CTerr_LimitReached;

    channel->active = true;
    channel->command = SimChannelCommand{command, resource, session, tranID, std::move(particulars), serial};
    channel->states[static_cast<std::size_t>(resourceIndex)] = SimResourceActive;
    if (EndSatisfiedRetrieval(*channel)) return 0;
    if (channel->mode == SimModeAutomated) {
        server.ScheduleAt(server.Now(), [board, this, index, serial] {
            if (!board.expired()) AutoComplete(index, serial);
        });
    }
    return 0;
}

CTerror SimBoard::SucceedCommand(const char* name, CTkey qualifier, CTkey condition,
                                 const std::vector<std::string>* signals) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    if (!channel->active) return CTerr_NoActiveCommand;
    if (signals != nullptr) {
        const CTerror error = CheckSignalList(*signals);
        if (error != 0) return error;
    }
    SimEvent event;
    event.qualifier = qualifier;
    return Complete(*channel, std::move(event), true, condition, signals);
}

CTerror SimBoard::FailCommand(const char* name, CTuint32 status, CTerror error, CTint32 suberror) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    if (!channel->active) return CTerr_NoActiveCommand;
    SimEvent event;
    event.status = status;
    event.error = error;
    event.suberror = static_cast<CTuint32>(suberror);
    return Complete(*channel, std::move(event), false, 0, nullptr);
}

CTerror SimBoard::TriggerRTC(const char* name, CTkey condition) {
    SimChannel* channel = Find(name);
    if (channel == nullptr) return CTerr_UnknownChannel;
    if (!channel->active) return CTerr_NoActiveCommand;
    const SimCommandParticulars& particulars = channel->command.particulars;
    if (particulars.rtcListed && std::find(particulars.rtcConditions.begin(), particulars.rtcConditions.end(),
                                           condition) == particulars.rtcConditions.end()) {
        return CTgrp_errConditionNotSet;
    }
    SimEvent event;
    event.qualifier = Sim_qualCondition;
    return Complete(*channel, std::move(event), true, condition, nullptr);
}

CTerror SimBoard::Complete(SimChannel& channel, SimEvent event, bool success, CTkey condition,
                           const std::vector<std::string>* signals) {
    const SimChannelCommand& command = channel.command;
    SimSession* owner = server.FindSession(command.session);
    const SimTransaction* transaction = owner != nullptr ? owner->FindTransaction(command.tranID) : nullptr;
    if (transaction == nullptr || transaction->completed) return CTerr_WrongState;
    if (owner->QueueFull()) return CTerr_LimitReached;

    event.eventID = command.particulars.completionEvent;
    event.objectID = command.particulars.objectID;
    event.objectClass = command.particulars.objectClass;
    // A success tells its qualifier and condition, and a retrieval its signals.
    std::size_t fromBuffer = 0;
    if (success) {
        const SimSetAccess& sets = GetSimSetAccess();
        SimSet data = SimSet::Create();
        if (data.Empty()) return CTerr_LimitReached;
        CTerror error = 0;
        bool put = sets.PutSymbol(data.Handle(), Sim_keyQualifier, event.qualifier, &error) == CT_statusOK &&
                   sets.PutSymbol(data.Handle(), Sim_keyCondition, condition, &error) == CT_statusOK;
        if (put && command.command == Sim_cmdRetrieveSignals) {
            if (signals == nullptr) {
                fromBuffer = std::min<std::size_t>(command.particulars.numToRetrieve, channel.signals.size());
            }
            const std::vector<const char*> items =
                signals != nullptr ? Items(*signals) : Items(channel.signals, fromBuffer);
            put = sets.PutStringArray(data.Handle(), kRetrievedSignalsKey, items.data(),
                                      static_cast<CTuint32>(items.size()), &error) == CT_statusOK;
        }
        if (!put) return error != 0 ? error : CTerr_LimitReached;
        event.data = std::move(data);
    }
    const CTkey qualifier = event.qualifier;
    if (!server.CompleteTransaction(command.session, command.tranID, std::move(event))) return CTerr_LimitReached;

    channel.signals.erase(channel.signals.begin(), channel.signals.begin() + static_cast<std::ptrdiff_t>(fromBuffer));
    // Kept for the listener: ending the command clears it.
    const SimChannelCommand ended = channel.command;
    EndCommand(channel);
    if (completionListener) completionListener(channel, ended, success, qualifier);
    return 0;
}

void SimBoard::EndCommand(SimChannel& channel) {
    const int resourceIndex = SimResourceIndex(channel.command.resource);
    if (resourceIndex >= 0) channel.states[static_cast<std::size_t>(resourceIndex)] = SimResourceIdle;
    channel.active = false;
    channel.command = SimChannelCommand{};
}

void SimBoard::Abandon(std::size_t index, std::uint64_t serial) {
    SimChannel& channel = channels[index];
    if (channel.active && channel.command.serial == serial) EndCommand(channel);
}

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
    if (!channel.active || channel.command.serial != serial) return;
    SimEvent event;
    event.qualifier = Sim_symNone;
    // A full queue leaves the command running, for the tester to end.
    Complete(channel, std::move(event), true, Sim_symNone, nullptr);
}

// ---- Installing ---------------------------------------------------------------

SimBoard& SimInstallBoard(SimServer& server) {
    auto board = std::make_unique<SimBoard>(server);
    SimBoard& installed = *board;
    SimWatchPlacedCalls(installed);
    server.SetRequestHandler(std::move(board));
    return installed;
}

SimBoard* SimBoardOf(SimServer& server) { return dynamic_cast<SimBoard*>(server.RequestHandler()); }
