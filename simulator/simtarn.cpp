/*
 * Sends requests to the simulator server and decodes its state reply, all over the single session
 * kept in hSession and loggedIn. A request builds a key-value set and passes through SendMessageA,
 * which opens a session through SetServer when none is open. Only GetState reads the reply:
 * DecodeStateReply copies it entry by entry into the caller's record. BoardChannelNames builds on
 * GetState and caches its answer until SetServer or ShutdownSimTarn forgets it. The session and
 * the cache are plain variables without a lock, so calls must not overlap across threads.
 */
#include "simulator/simtarn.h"

#include "ct_client.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "sim_protocol.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The one session with the simulator server; hSession is valid only while
// loggedIn is 1.
CTses_ct hSession = 0;
// Becomes 1 only in SetServer after a successful create; SetServer and ShutdownSimTarn put it back
// to 0.
CTint32 loggedIn = 0;
// The channels of the board logged in to, once asked; forgotten at every
// new login and at the end.
std::vector<std::string> boardChannels;
// Kept apart from the list because an empty list is a valid answer: a board that names no channels
// is not asked again.
bool boardChannelsKnown = false;
// The board names its channels by this word and their number, from 1.
constexpr const char* kChannelNamePrefix = "Chan";

// The size of a transaction record: thirteen 32-bit fields.
constexpr CTuint32 kTranInfoSize = sizeof(CTtranInfo);
// The size travels inside each record, so a change of the structure's layout has to stop the build
// here.
static_assert(kTranInfoSize == 52, "a transaction record is 52 bytes");

// Where an array of no items points, so that the library is never handed a
// null list for an empty one.
constexpr const char* kNoWords[1] = {nullptr};
constexpr CTuint32 kNoCodes[1] = {0};

// A record for one call: its size, and the set that receives the call's data.
CTtranInfo RecordFor(CTkvs_ct eventData) {
    // The braces zero the fields that are not set below.
    CTtranInfo tran{};
    tran.size = kTranInfoSize;
    tran.eventData = eventData;
    return tran;
}

// The caller owns the new set and must hand it to DestroySet on every path out.
CTkvs_ct NewSet() {
    CTkvs_ct kvs = 0;
    CTerror error = 0;
    CTkvs_Create(&kvs, &error);
    return kvs;
}

void DestroySet(CTkvs_ct kvs) {
    CTerror error = 0;
    CTkvs_Destroy(kvs, &error);
}

// Copies at most the record's bound of the text and terminates it; a null
// text leaves the field empty.
void CopyText(ChannelState::Text& field, const char* text) {
    // The bound is 1023, so a text of 1500 characters gives length 1023 and the terminator lands
    // on index 1023, the last of the field.
    const std::size_t length =
        text != nullptr ? std::min(std::char_traits<char>::length(text), ChannelState::kMaxTextLength) : 0;
    // The empty literal keeps the source pointer valid for a null text, where the length is 0.
    std::copy_n(text != nullptr ? text : "", length, field.begin());
    field[length] = '\0';
}

// Both scanning loops of SplitSignalWords rely on this one test, so a separator added here ends
// words and is skipped between them.
bool IsSignalSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '"'; }

// The one pattern of every request but the state request: the reply set, the
// request set with its entries, the send, then both sets destroyed, the
// reply first.
template <typename PutEntries>
int SendRequest(const char* channel, CTkey request, PutEntries putEntries) {
    // The reply set is needed although its entries are dropped here, because SendMessageA puts it
    // into the transaction record.
    const CTkvs_ct reply = NewSet();
    const CTkvs_ct requestSet = NewSet();
    putEntries(requestSet);
    const int sent = SendMessageA(channel, request, requestSet, reply);
    DestroySet(reply);
    DestroySet(requestSet);
    return sent;
}

// Like the other Read helpers, answers false for any status but CT_statusOK, which is what makes
// DecodeStateReply stop at that entry.
bool ReadSymbol(CTkvs_ct reply, CTkey key, CTkey& value) {
    CTerror error = 0;
    return CTkvs_GetSymbol(reply, key, &value, &error) == CT_statusOK;
}

bool ReadUInt(CTkvs_ct reply, CTkey key, CTuint32& value) {
    CTerror error = 0;
    return CTkvs_GetUInt(reply, key, &value, &error) == CT_statusOK;
}

bool ReadText(CTkvs_ct reply, CTkey key, ChannelState::Text& field) {
    const char* text = nullptr;
    CTerror error = 0;
    if (CTkvs_GetString(reply, key, &text, &error) != CT_statusOK) return false;
    // Copied rather than kept as a pointer, since GetState destroys the reply set while the record
    // lives on.
    CopyText(field, text);
    return true;
}

bool ReadState(CTkvs_ct reply, CTkey key, ResourceState& state) {
    CTkey symbol = 0;
    if (!ReadSymbol(reply, key, symbol)) return false;
    state = SymbolToResourceState(symbol);
    return true;
}

// The codes of a resource array, as many as the record holds.
bool ReadResources(CTkvs_ct reply, CTkey key, std::array<CTuint32, ChannelState::kMaxResources>& codes,
                   CTuint32& count) {
    const CTuint32* items = nullptr;
    CTuint32 itemCount = 0;
    CTerror error = 0;
    if (CTkvs_GetUIntArray(reply, key, &items, &itemCount, &error) != CT_statusOK) return false;
    // The stored count is the clipped one, so it never exceeds the array: a reply with 7 codes
    // gives count 5 and the first 5 codes.
    count = std::min<CTuint32>(itemCount, ChannelState::kMaxResources);
    std::copy_n(items, count, codes.begin());
    return true;
}

// The signal buffer: the elements that are not null, joined by single
// blanks, cut at the record's bound.
bool ReadSignalBuffer(CTkvs_ct reply, ChannelState::Text& buffer) {
    const char* const* items = nullptr;
    CTuint32 count = 0;
    CTerror error = 0;
    if (CTkvs_GetStringArray(reply, Sim_keySignals, &items, &count, &error) != CT_statusOK) return false;
    std::string joined;
    // The items "1", null, "2" become "1 2". The loop stops once the bound is reached; the last
    // item added may run past it, and CopyText then cuts the text.
    for (CTuint32 i = 0; i < count && joined.size() < ChannelState::kMaxTextLength; ++i) {
        if (items[i] == nullptr) continue;
        if (!joined.empty()) joined += ' ';
        joined += items[i];
    }
    CopyText(buffer, joined.c_str());
    return true;
}

// The TVM list: at most the record's entries, a null element left empty.
bool ReadTvmList(CTkvs_ct reply, ChannelState& state) {
    const char* const* items = nullptr;
    CTuint32 count = 0;
    CTerror error = 0;
    if (CTkvs_GetStringArray(reply, Sim_keyTVMList, &items, &count, &error) != CT_statusOK) return false;
    // Clipped before the loop, so a list of 30 entries stores 25 and numTvms says 25; entries of
    // tvmList from numTvms on keep what they held.
    state.numTvms = std::min<CTuint32>(count, ChannelState::kMaxTvms);
    for (CTuint32 i = 0; i < state.numTvms; ++i) CopyText(state.tvmList[i], items[i]);
    return true;
}

// The particulars of the channel's current command.
bool ReadCommandDetails(CTkvs_ct reply, ChannelState& state) {
    // Depends on currentCommand having been read already. Only the fields of that command are
    // written, and a command without particulars counts as read.
    switch (state.currentCommand) {
        case CCR_cmdMakeCall:
        case CCR_cmdMakeConsultationCall:
            return ReadText(reply, Sim_keyDestinationAddress, state.destinationAddress);
        case Sim_cmdRecord:
            return ReadText(reply, Sim_keyTVM, state.tvm);
        case Sim_cmdSendSignals:
            return ReadText(reply, Sim_keySignalsSent, state.signalsSent);
        case Sim_cmdPlay:
            // The list is read first, so it stays stored in the record even when the offset then
            // fails.
            return ReadTvmList(reply, state) && ReadUInt(reply, Sim_keyStartingOffset, state.startingOffset);
        case Sim_cmdRetrieveSignals:
            return ReadUInt(reply, Sim_keyNumToRetrieve, state.numToRetrieve);
        default:
            return true;
    }
}

}  // namespace

int SetServer(const char* serverName) {
    const char* name = serverName != nullptr ? serverName : kSimTarnDefaultServer;
    // Forgotten before anything can fail, so even when the old session stays open the next
    // BoardChannelNames asks the board again.
    boardChannelsKnown = false;
    boardChannels.clear();
    const CTkvs_ct eventData = NewSet();
    const CTkvs_ct options = NewSet();
    // One record serves both the closing and the opening, so its event set must live until both
    // calls are done.
    CTtranInfo tran = RecordFor(eventData);

    if (loggedIn == 1) {
        if (CTses_Destroy(hSession, CT_kvsEmpty, &tran, CT_modeSync) != CT_statusOK) {
            // The old session stays open.
            DestroySet(eventData);
            DestroySet(options);
            return 0;
        }
        // Cleared before the create, so a failed create leaves the module logged out and the next
        // request tries the default server.
        loggedIn = 0;
    }

    CTerror error = 0;
    CTkvs_PutString(options, Sim_keyServerName, name, &error);
    const CTstatus created = CTses_Create(&hSession, "", 0, options, &tran, CT_modeSync);
    // Both sets go before the result is looked at, so success and failure release them alike.
    DestroySet(eventData);
    DestroySet(options);
    if (created != CT_statusOK) return 0;
    loggedIn = 1;
    return 1;
}

void ShutdownSimTarn() {
    boardChannelsKnown = false;
    boardChannels.clear();
    // With no session there is nothing to close, so a second call ends here.
    if (loggedIn != 1) return;
    // Unlike in SetServer, the flag drops before the close and whatever its result: afterwards the
    // module counts as logged out, and a later request would open a new session.
    loggedIn = 0;
    const CTkvs_ct eventData = NewSet();
    CTtranInfo tran = RecordFor(eventData);
    CTses_Destroy(hSession, CT_kvsEmpty, &tran, CT_modeSync);
    DestroySet(eventData);
}

int SendMessageA(const char* target, CTkey request, CTkvs_ct requestSet, CTkvs_ct replySet) {
    // Only a missing session triggers the login; a session opened by SetServer with another name
    // is used as it is.
    if (loggedIn == 0 && SetServer(kSimTarnDefaultServer) != 1) return 0;
    // The reply set goes in as the record's event data, which is how the reply's entries reach the
    // caller.
    CTtranInfo tran = RecordFor(replySet);
    return VXaia_SendRequest(hSession, target, request, requestSet, 0, &tran, 0, 0) == CT_statusOK ? 1 : 0;
}

// The set gets three separate entries, each put with the call for its type: a status, a symbol and
// an integer.
void AddStatus(CTkvs_ct kvs, VX_Status status) {
    CTerror error = 0;
    CTkvs_PutStatus(kvs, Sim_keyStatus, static_cast<CTstatus>(status.status), &error);
    CTkvs_PutSymbol(kvs, Sim_keyError, status.error, &error);
    CTkvs_PutInt(kvs, Sim_keySubError, status.suberror, &error);
}

std::vector<std::string> SplitSignalWords(const char* text, std::size_t maxWords) {
    std::vector<std::string> words;
    // The text 1 "2 3" gives the words 1, 2 and 3. A null text is scanned as an empty one, and the
    // word count is tested before each word, so a bound of 0 gives none.
    for (const char* c = text != nullptr ? text : ""; *c != '\0' && words.size() < maxWords;) {
        while (*c != '\0' && IsSignalSeparator(*c)) ++c;
        const char* start = c;
        while (*c != '\0' && !IsSignalSeparator(*c)) ++c;
        // After trailing separators the scan stands at the end with start equal to c, and no empty
        // word is added.
        if (c != start) words.emplace_back(start, c);
    }
    return words;
}

void PutSignals(CTkvs_ct kvs, CTkey key, const char* signals) {
    // Each word in storage of its own, in order; words past the bound are dropped.
    const std::vector<std::string> words = SplitSignalWords(signals, kMaxSignalWords);
    // These pointers lead into the strings of words, which must stay alive and unchanged until the
    // array has been put.
    std::vector<const char*> items;
    items.reserve(words.size());
    for (const std::string& word : words) items.push_back(word.c_str());
    CTerror error = 0;
    CTkvs_PutStringArray(kvs, key, items.empty() ? kNoWords : items.data(), static_cast<CTuint32>(items.size()),
                         &error);
}

ResourceState SymbolToResourceState(CTkey symbol) {
    switch (symbol) {
        case Sim_stateActive:
            return ResourceActive;
        case Sim_statePaused:
            return ResourcePaused;
        default:
            return ResourceIdle;
    }
}

OperatingMode SymbolToOperatingMode(CTkey symbol) {
    return symbol == Sim_modeInteractive ? ModeInteractive : ModeAutomated;
}

int GenerateInbound(const char* channel, const char* callerID, const char* calledID) {
    // Capturing by reference works because SendRequest runs the function before it returns.
    return SendRequest(channel, Sim_msgGenerateInbound, [&](CTkvs_ct request) {
        CTerror error = 0;
        CTkvs_PutString(request, Sim_keyCallerID, callerID, &error);
        CTkvs_PutString(request, Sim_keyCalledID, calledID, &error);
    });
}

int GenerateDisconnect(const char* channel) {
    // This request has no entries, but an empty set is still created and sent.
    return SendRequest(channel, Sim_msgGenerateDisconnect, [](CTkvs_ct) {});
}

int FlushBuffer(const char* channel) {
    return SendRequest(channel, Sim_msgFlushBuffer, [](CTkvs_ct) {});
}

int SetOperatingMode(const char* channel, OperatingMode mode) {
    // An enum variable can hold a number outside its named values, so both modes are tested;
    // refusing here comes before any set is created.
    if (mode != ModeAutomated && mode != ModeInteractive) return 0;
    return SendRequest(channel, Sim_msgSetOperatingMode, [&](CTkvs_ct request) {
        CTerror error = 0;
        CTkvs_PutSymbol(request, Sim_keyOperatingMode, mode == ModeAutomated ? Sim_modeAutomated : Sim_modeInteractive,
                        &error);
    });
}

int SucceedCommand(const char* channel, CTkey qualifier, CTkey condition, const char* signals) {
    return SendRequest(channel, Sim_msgSucceedCommand, [&](CTkvs_ct request) {
        CTerror error = 0;
        CTkvs_PutSymbol(request, Sim_keyQualifier, qualifier, &error);
        CTkvs_PutSymbol(request, Sim_keyCondition, condition, &error);
        // A null text leaves the key out of the request, while an empty text puts the key with an
        // array of no items.
        if (signals != nullptr) PutSignals(request, Sim_keySignals, signals);
    });
}

int FailCommand(const char* channel, CTuint32 status, CTerror error, CTint32 subError) {
    return SendRequest(channel, Sim_msgFailCommand,
                       [&](CTkvs_ct request) { AddStatus(request, VX_CreateStatus(status, error, subError)); });
}

int TriggerRTC(const char* channel, CTkey condition) {
    return SendRequest(channel, Sim_msgTriggerRTC, [&](CTkvs_ct request) {
        CTerror error = 0;
        CTkvs_PutSymbol(request, Sim_keyCondition, condition, &error);
    });
}

int BufferSignals(const char* channel, const char* signals) {
    // Only null is refused: an empty text is sent, as an array of no items.
    if (signals == nullptr) return 0;
    return SendRequest(channel, Sim_msgBufferSignals,
                       [&](CTkvs_ct request) { PutSignals(request, Sim_keySignals, signals); });
}

int SetResourcesAvailable(const char* channel, const CTuint32* resources, CTuint32 count) {
    // A count without codes is refused before anything is sent.
    if (resources == nullptr && count != 0) return 0;
    return SendRequest(channel, Sim_msgSetResourcesAvailable, [&](CTkvs_ct request) {
        CTerror error = 0;
        // A count of 0 uses the placeholder even when the caller passed a list.
        CTkvs_PutUIntArray(request, Sim_keyResourcesAvailable, count == 0 ? kNoCodes : resources, count, &error);
    });
}

int GetState(const char* channel, ChannelState* state) {
    if (state == nullptr) return 0;
    // SendRequest does not fit here, as it destroys the reply unread; this reply has to last until
    // it is decoded.
    const CTkvs_ct reply = NewSet();
    const CTkvs_ct request = NewSet();
    const int sent = SendMessageA(channel, Sim_msgGetState, request, reply);
    DestroySet(request);
    // When the send fails the record is left untouched, its name included.
    const int decoded = sent == 1 ? DecodeStateReply(reply, channel, *state) : 0;
    DestroySet(reply);
    return decoded;
}

int DecodeStateReply(CTkvs_ct reply, const char* channel, ChannelState& state) {
    CopyText(state.name, channel);

    CTkey mode = 0;
    if (!ReadSymbol(reply, Sim_keyOperatingMode, mode)) return 0;
    state.operatingMode = SymbolToOperatingMode(mode);

    // The first failing read ends the chain, so the entries after it are neither read nor stored.
    if (!ReadResources(reply, Sim_keyResourcesInGroup, state.resourcesInGroup, state.numResourcesInGroup) ||
        !ReadResources(reply, Sim_keyResourcesAvailable, state.resourcesAvailable, state.numResourcesAvailable) ||
        !ReadSignalBuffer(reply, state.signalBuffer)) {
        return 0;
    }

    if (!ReadState(reply, Sim_keyPlayerState, state.playerState) ||
        !ReadState(reply, Sim_keyRecorderState, state.recorderState) ||
        !ReadState(reply, Sim_keySigGeneratorState, state.sigGeneratorState) ||
        !ReadState(reply, Sim_keySigDetectorState, state.sigDetectorState) ||
        !ReadState(reply, Sim_keyCCRState, state.ccrState)) {
        return 0;
    }

    CTerror error = 0;
    if (CTkvs_GetBool(reply, Sim_keyChannelActive, &state.channelActive, &error) != CT_statusOK) return 0;
    // An idle channel is a complete answer: the command fields are not looked for and keep what
    // they held.
    if (state.channelActive == 0) return 1;

    // Must come before ReadCommandDetails, which chooses the entry to read by this symbol.
    if (!ReadSymbol(reply, Sim_keyCurrentCommand, state.currentCommand)) return 0;
    return ReadCommandDetails(reply, state) ? 1 : 0;
}

std::vector<std::string> BoardChannelNames() {
    if (boardChannelsKnown) return boardChannels;
    // Gathered apart from boardChannels, because the first request may log in through SetServer,
    // which clears that list.
    std::vector<std::string> found;
    for (std::size_t number = 1; number <= kMaxBoardChannels; ++number) {
        const std::string name = kChannelNamePrefix + std::to_string(number);
        ChannelState state{};
        // The first name without an answer ends the search: if Chan1 to Chan4 answer and Chan5
        // does not, the result is four names and Chan6 is not tried.
        if (GetState(name.c_str(), &state) != 1) break;
        found.push_back(name);
    }
    // Known only when the server answered: a server not reached is asked again.
    if (loggedIn == 1) {
        boardChannels = found;
        boardChannelsKnown = true;
    }
    return found;
}
