// The simulated board through the client library: the state reply with its
// entries, types and order; every request's effect and refusal; channel
// names; a second server's board; commands started on channels through the
// model and ended by the simulator requests, by the automated mode, by a
// stop or by the end of their session; and the bounds of what the board
// keeps.

#include "platform/mediasim/board.h"
#include "ct_errors.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "sim_protocol.h"
#include "test_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The servers of the process are named once, before the model is first
// used, for the whole test program: the session tests name the same ones.
const bool serversNamed = [] {
    // The final 1 overwrites a value already in the environment. The list has stray blanks and
    // empty entries, yet the process ends up with three servers: these two, found by their names
    // without the blanks, and Default_Server. Being the initializer of a namespace-scope constant,
    // this runs before any test body.
    setenv("KALDER_SIM_SERVERS", " Second_Server ,Third_Server,,  ", 1);
    return true;
}();

// Signals handed back in a completion event come under this key, while the requests and the state
// reply carry theirs under Sim_keySignals.
constexpr CTkey kRetrievedSignals = 0x00E00404;  // Sd_keySignals
// Describe reads a destination address for this command and the next one, but not for
// kOtherCallCommand, which shows nothing beyond its code.
constexpr CTkey kMakeCall = 0x00C00409;
constexpr CTkey kMakeConsultationCall = 0x00C00411;
constexpr CTkey kOtherCallCommand = 0x00C00401;
constexpr CTkey kPlayDone = 0x00A00420;
constexpr CTuint32 kGroupClass = CTkvs_valtypGroup;

// A failed count is recorded as a test failure and read as 0, so a caller that expects 0 cannot
// pass unnoticed on a broken set.
CTuint32 CountOf(CTkvs_ct kvs) {
    CTuint32 count = 0;
    EXPECT_EQ(CTkvs_NumElements(kvs, &count, nullptr), CT_statusOK);
    return count;
}

// The keys of the set in their order, each with its value type.
std::vector<std::pair<CTkey, CTvaltyp>> EntriesOf(CTkvs_ct kvs) {
    std::vector<std::pair<CTkey, CTvaltyp>> entries;
    // The key doubles as the cursor: it starts at Kvs_keyStart and each call moves it to the next
    // entry.
    CTkey key = Kvs_keyStart;
    CTvaltyp type = 0;
    // Both a failing call and the end key stop the walk. A walk cut short gives a shorter list,
    // which then differs from the expected one in the comparison.
    while (CTkvs_GetNextKey(kvs, &key, &type, nullptr) == CT_statusOK && key != Kvs_keyEnd) {
        entries.emplace_back(key, type);
    }
    return entries;
}

std::string Hex(CTuint32 value) {
    std::ostringstream text;
    // The padding keeps a fixed width of eight digits, so 0x400 reads "00000400" and can be
    // compared with the literals in the expected texts.
    text << std::uppercase << std::hex << std::setw(8) << std::setfill('0') << value;
    return text.str();
}

// The text of a symbol entry: the protocol's words for its values, else hex;
// "<none>" when the entry is missing or of another type.
std::string SymbolEntry(CTkvs_ct kvs, CTkey key) {
    CTkey value = 0;
    if (CTkvs_GetSymbol(kvs, key, &value, nullptr) != CT_statusOK) return "<none>";
    // The named values are those of the state reply. Codes outside them, such as the qualifiers
    // and conditions of events, fall through to hex, which is how "0070041C 00700402" comes about.
    switch (value) {
        case Sim_modeInteractive:
            return "Interactive";
        case Sim_modeAutomated:
            return "Automated";
        case Sim_stateIdle:
            return "Idle";
        case Sim_stateActive:
            return "Active";
        case Sim_statePaused:
            return "Paused";
        default:
            return Hex(value);
    }
}

std::string UIntsEntry(CTkvs_ct kvs, CTkey key) {
    const CTuint32* items = nullptr;
    CTuint32 count = 0;
    if (CTkvs_GetUIntArray(kvs, key, &items, &count, nullptr) != CT_statusOK) return "<none>";
    std::string text = "[";
    for (CTuint32 i = 0; i < count; ++i) text += (i == 0 ? "" : " ") + std::to_string(items[i]);
    return text + "]";
}

std::string StringsEntry(CTkvs_ct kvs, CTkey key) {
    const char* const* items = nullptr;
    CTuint32 count = 0;
    if (CTkvs_GetStringArray(kvs, key, &items, &count, nullptr) != CT_statusOK) return "<none>";
    std::string text = "[";
    // A null item must be turned into words first, since appending a null char pointer to a
    // std::string is undefined.
    for (CTuint32 i = 0; i < count; ++i) text += std::string(i == 0 ? "" : " ") + (items[i] ? items[i] : "<null>");
    return text + "]";
}

std::string StringEntry(CTkvs_ct kvs, CTkey key) {
    const char* value = nullptr;
    if (CTkvs_GetString(kvs, key, &value, nullptr) != CT_statusOK) return "<none>";
    return std::string("\"") + value + "\"";
}

std::string UIntEntry(CTkvs_ct kvs, CTkey key) {
    CTuint32 value = 0;
    if (CTkvs_GetUInt(kvs, key, &value, nullptr) != CT_statusOK) return "<none>";
    return std::to_string(value);
}

// A state reply as one line, read the way the request client reads it.
std::string Describe(CTkvs_ct reply) {
    // Each part is read by its key, so this line does not show the order of the entries or any
    // extra ones. Tests that care about those compare EntriesOf as well.
    std::string text = "mode " + SymbolEntry(reply, Sim_keyOperatingMode);
    text += "; in group " + UIntsEntry(reply, Sim_keyResourcesInGroup);
    text += "; available " + UIntsEntry(reply, Sim_keyResourcesAvailable);
    text += "; signals " + StringsEntry(reply, Sim_keySignals);
    text += "; player " + SymbolEntry(reply, Sim_keyPlayerState);
    text += ", recorder " + SymbolEntry(reply, Sim_keyRecorderState);
    text += ", generator " + SymbolEntry(reply, Sim_keySigGeneratorState);
    text += ", detector " + SymbolEntry(reply, Sim_keySigDetectorState);
    text += ", CCR " + SymbolEntry(reply, Sim_keyCCRState);
    // The next three checks give different endings: no active entry, a channel at rest, and an
    // active channel without a command. For a channel at rest the text stops here, and command
    // entries would not show.
    CTbool active = 0;
    if (CTkvs_GetBool(reply, Sim_keyChannelActive, &active, nullptr) != CT_statusOK) return text + "; active <none>";
    if (active == 0) return text + "; inactive";
    CTkey command = 0;
    if (CTkvs_GetSymbol(reply, Sim_keyCurrentCommand, &command, nullptr) != CT_statusOK) return text + "; <no command>";
    text += "; command " + Hex(command);
    switch (command) {
        case kMakeCall:
        case kMakeConsultationCall:
            return text + "; destination " + StringEntry(reply, Sim_keyDestinationAddress);
        case Sim_cmdRecord:
            return text + "; tvm " + StringEntry(reply, Sim_keyTVM);
        case Sim_cmdSendSignals:
            return text + "; sent " + StringEntry(reply, Sim_keySignalsSent);
        case Sim_cmdPlay:
            return text + "; tvms " + StringsEntry(reply, Sim_keyTVMList) + "; offset " +
                   UIntEntry(reply, Sim_keyStartingOffset);
        case Sim_cmdRetrieveSignals:
            return text + "; retrieve " + UIntEntry(reply, Sim_keyNumToRetrieve);
        default:
            return text;
    }
}

// The wording must match Describe character by character, since the tests compare whole lines.
// FreshWith and Running also search this text for fragments such as "signals []" and "; inactive",
// so a change here has to be carried into their arguments.
const std::string kFresh =
    "mode Interactive; in group []; available [10 11 14 15 18]; signals []; player Idle, recorder Idle, "
    "generator Idle, detector Idle, CCR Idle; inactive";

// The text with other words in the place given.
std::string With(std::string text, const std::string& from, const std::string& to) {
    // The first occurrence is replaced and no other. Text that is not found is recorded as a
    // failure and the input comes back unchanged, so a mistyped fragment is reported under its own
    // words.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The fresh state with other words in the place given.
std::string FreshWith(const std::string& from, const std::string& to) { return With(kFresh, from, to); }

// What a request answered.
struct Answer {
    // The status and the error are compared together, so a refusal with the right status but
    // another error code still fails a test.
    CTstatus status;
    CTerror error;
    // The defaulted == also supplies !=, which StateOf uses.
    bool operator==(const Answer&) const = default;
};
// The test framework picks this operator up when it prints a failed comparison, so answers appear
// as codes instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << "{status " << answer.status << ", error 0x" << Hex(answer.error) << "}";
}
constexpr Answer kDone{CT_statusOK, 0};
// Refusals of requests are expected as CT_statusFail with the error code. Calls made directly on
// the board return just the code, with 0 for success, and are compared without this helper.
constexpr Answer Refused(CTerror error) { return {CT_statusFail, error}; }

std::string Repeated(char c, std::size_t count) { return std::string(count, c); }

std::vector<std::string> Signals(std::size_t count) {
    std::vector<std::string> words;
    // The words are single digits that cycle: a count of 12 gives 0 to 9 and then 0 and 1. Each is
    // a valid signal, so a refusal of such a list comes from its length.
    for (std::size_t i = 0; i < count; ++i) words.push_back(std::to_string(i % 10));
    return words;
}

// Sessions with the embedded servers, fresh boards on the two servers used,
// and the requests and events of a test.
class BoardTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may use the session and
    // both boards without checking them again.
    void SetUp() override {
        ASSERT_TRUE(serversNamed);
        // The session is opened before the boards are replaced and still reaches the new ones:
        // what it sends shows up on the board that the pointer below refers to.
        session = Open("Default_Server");
        // New boards, so that every test starts from new channels whatever
        // ran before it in this process.
        SimWorld& world = SimWorld::Get();
        // Both lookups are checked before their results are dereferenced below.
        ASSERT_NE(world.FindServer("Default_Server"), nullptr);
        ASSERT_NE(world.FindServer("Second_Server"), nullptr);
        board = &SimInstallBoard(*world.FindServer("Default_Server"));
        secondBoard = &SimInstallBoard(*world.FindServer("Second_Server"));
    }
    void TearDown() override {
        // What is left in the list is whatever the test did not close itself. The results are not
        // checked, so this step cannot fail a test.
        for (const CTses_ct opened : sessions) {
            CTtranInfo tran{52, CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            CTses_Destroy(opened, CT_kvsEmpty, &tran, CT_modeSync);
        }
    }

    CTses_ct Open(const char* server) {
        // The server is chosen by an option of the session, not by its name, which stays empty
        // here.
        TestSet options;
        options.String(Sim_keyServerName, server);
        CTses_ct opened = 0;
        TestSet data;
        CTtranInfo tran{52, data, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // This is EXPECT and not ASSERT because the fatal form returns without a value and does
        // not compile in a function that returns one.
        EXPECT_EQ(CTses_Create(&opened, "", 0, options, &tran, CT_modeSync), CT_statusOK);
        // The list is what TearDown destroys from, so sessions made outside Open would stay open
        // after the test.
        sessions.push_back(opened);
        return opened;
    }
    void Close(CTses_ct opened) {
        CTtranInfo tran{52, CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(CTses_Destroy(opened, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
        // Without this TearDown would destroy the same session a second time.
        std::erase(sessions, opened);
    }

    // A request as the request client sends it, the reply into the set given.
    Answer Ask(const char* channel, CTkey request, CTkvs_ct entries, CTkvs_ct reply, CTses_ct via = 0) {
        // The caller's reply set travels in the transaction information, and the answer's entries
        // are read from that set afterwards.
        CTtranInfo tran{52, reply, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // A via of 0 stands for the test's own session. The channel name is passed as given, so
        // tests can send any spelling.
        const CTstatus status = VXaia_SendRequest(via != 0 ? via : session, channel, request, entries, 0, &tran, 0, 0);
        // The status is reported twice, as the result and in the transaction information, and the
        // two must agree for granted and refused requests alike.
        EXPECT_EQ(tran.status, static_cast<CTuint32>(status));
        return {status, tran.error};
    }
    Answer Send(const char* channel, CTkey request, CTkvs_ct entries, CTses_ct via = 0) {
        TestSet reply;
        const Answer answer = Ask(channel, request, entries, reply, via);
        // Requests sent this way carry no data back, whether granted or refused. Sim_msgGetState
        // does, so it goes through Ask instead.
        EXPECT_EQ(CountOf(reply), 0u) << "a reply to request " << Hex(request);
        return answer;
    }
    Answer Send(const char* channel, CTkey request) {
        TestSet none;
        return Send(channel, request, none);
    }
    // The channel's state through Sim_msgGetState, as a line.
    std::string StateOf(const char* channel, CTses_ct via = 0) {
        TestSet none;
        TestSet reply;
        const Answer answer = Ask(channel, Sim_msgGetState, none, reply, via);
        // A refusal becomes text as well, so a test can compare it directly or see the code in
        // place of the state it expected.
        if (answer != kDone) return "<refused " + Hex(answer.error) + ">";
        return Describe(reply);
    }

    // Starts a command owned by the session (this test's by default) under a
    // new tranID.
    CTerror Start(const char* channel, CTkey command, CTuint32 resource, SimCommandParticulars particulars = {},
                  CTses_ct owner = 0, CTuint32* tranID = nullptr) {
        // The ID is handed out before the start is tried, so the caller has it even when the board
        // refuses.
        const CTuint32 id = SimNextTranID();
        if (tranID != nullptr) *tranID = id;
        // This goes straight to the default server's board and not through the client library.
        // That matters for automated channels, whose commands complete at the next library call.
        // An owner of 0 is turned into the test's session, so a start with no session at all has
        // to call StartCommand itself.
        return board->StartCommand(channel, command, resource, owner != 0 ? owner : session, id,
                                   std::move(particulars));
    }

    // The next event of the session, at once; its data into the set.
    CTstatus TakeEvent(CTtranInfo& tran, CTkvs_ct data, CTses_ct from = 0) {
        // The whole structure is reset for each wait, so no field of an earlier event can be
        // mistaken for one of the next.
        tran = CTtranInfo{52, data, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // A wait of 0 answers CTses_statusTimeout when the queue is empty. It is also a library
        // call, so it gives an automated command the chance to complete.
        return CTses_WaitEvent(from != 0 ? from : session, 0, &tran);
    }
    void ExpectNoEvent(CTses_ct from = 0) {
        TestSet data;
        CTtranInfo tran{};
        // An event that is there after all is taken off the queue by this check, besides failing
        // it.
        EXPECT_EQ(TakeEvent(tran, data, from), CTses_statusTimeout);
    }

    // Requests go through this session and commands belong to it unless a test names another.
    CTses_ct session = 0;
    // A plain pointer to the board installed last. A test that installs another board on the
    // server has to point it there, as the stop test does.
    SimBoard* board = nullptr;
    SimBoard* secondBoard = nullptr;
    // The sessions still to be destroyed: Open adds to the list, and Close and TearDown work from
    // it.
    std::vector<CTses_ct> sessions;
};

// ---- The state reply --------------------------------------------------------

TEST_F(BoardTest, FreshChannelsReplyWithEveryEntryInOrder) {
    // The order counts, since the vectors are compared item by item. Sim_keyChannelActive comes
    // last: a channel at rest has no command entries behind it.
    const std::vector<std::pair<CTkey, CTvaltyp>> expected = {
        {Sim_keyOperatingMode, CTkvs_valtypSymbol},
        {Sim_keyResourcesInGroup, CTkvs_valtypUIntArray},
        {Sim_keyResourcesAvailable, CTkvs_valtypUIntArray},
        {Sim_keySignals, CTkvs_valtypStringArray},
        {Sim_keyPlayerState, CTkvs_valtypSymbol},
        {Sim_keyRecorderState, CTkvs_valtypSymbol},
        {Sim_keySigGeneratorState, CTkvs_valtypSymbol},
        {Sim_keySigDetectorState, CTkvs_valtypSymbol},
        {Sim_keyCCRState, CTkvs_valtypSymbol},
        {Sim_keyChannelActive, CTkvs_valtypBool},
    };
    // The count and the names listed below belong together: the count shows that there is no ninth
    // channel, and the loop that each of the eight answers.
    EXPECT_EQ(board->ChannelCount(), 8u);
    for (const char* channel : {"Chan1", "Chan2", "Chan3", "Chan4", "Chan5", "Chan6", "Chan7", "Chan8"}) {
        SCOPED_TRACE(channel);
        TestSet none;
        TestSet reply;
        ASSERT_EQ(Ask(channel, Sim_msgGetState, none, reply), kDone);
        EXPECT_EQ(EntriesOf(reply), expected);
        EXPECT_EQ(Describe(reply), kFresh);
        // The start value is neither 0 nor 1, so the 0 expected below must have been written by
        // the call.
        CTbool active = 7;
        ASSERT_EQ(CTkvs_GetBool(reply, Sim_keyChannelActive, &active, nullptr), CT_statusOK);
        EXPECT_EQ(active, 0u);
        const SimChannel* state = board->FindChannel(channel);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->Name(), channel);
        // The call state is read from the board because the state reply has no entry for it.
        EXPECT_EQ(state->CallState(), SimCallNone);
    }
}

TEST_F(BoardTest, ChannelNamesIgnoreCaseAndNoOtherNameIsAChannel) {
    TestSet signals;
    signals.Strings(Sim_keySignals, {"7"});
    // Written under one spelling and read under two others, the signal shows that all of them
    // reach the same channel, while Chan4 stays new.
    ASSERT_EQ(Send("cHaN3", Sim_msgBufferSignals, signals), kDone);
    const std::string three = FreshWith("signals []", "signals [7]");
    EXPECT_EQ(StateOf("CHAN3"), three);
    EXPECT_EQ(StateOf("chan3"), three);
    EXPECT_EQ(StateOf("Chan4"), kFresh);

    // The names are near misses of different kinds: numbers just outside 1 to 8, a leading zero, a
    // missing or extra character, blanks at either end, nothing at all, and a name that is valid
    // for a server.
    for (const char* name : {"Chan0", "Chan9", "Chan10", "Chan01", "Chan", "Cha3", "Chan3 ", " Chan3", "Channel3",
                             "Chan3x", "", "Default_Server"}) {
        // The quotes make the blanks at the ends of a name visible in a failure message.
        SCOPED_TRACE(std::string("\"") + name + "\"");
        EXPECT_EQ(StateOf(name), "<refused " + Hex(CTerr_UnknownChannel) + ">");
        EXPECT_EQ(Send(name, Sim_msgBufferSignals, signals), Refused(CTerr_UnknownChannel));
        EXPECT_EQ(Send(name, Sim_msgFlushBuffer), Refused(CTerr_UnknownChannel));
        EXPECT_EQ(board->FindChannel(name), nullptr);
    }
    // None of the refused names was trimmed or cut down to Chan3: its buffer was neither flushed
    // nor given a second 7.
    EXPECT_EQ(StateOf("Chan3"), three);
}

// ---- Requests that set the channel ------------------------------------------

struct Step {
    const char* what;
    CTkey request;
    // The entries are filled in by a function, so each step gets a new set of its own when its
    // turn comes.
    std::function<void(TestSet&)> entries;
    std::string state;  // Chan2's state after it
};

TEST_F(BoardTest, EachRequestShowsInTheState) {
    // The steps run in order on one channel and build on each other, so each expected state
    // includes what earlier steps left behind. The order [18 14 11 10 15], for instance, stays in
    // the text to the end. A step put in or moved changes the states expected after it.
    const Step steps[] = {
        {"automated", Sim_msgSetOperatingMode, [](TestSet& k) { k.Symbol(Sim_keyOperatingMode, Sim_modeAutomated); },
         FreshWith("mode Interactive", "mode Automated")},
        {"interactive again", Sim_msgSetOperatingMode,
         [](TestSet& k) { k.Symbol(Sim_keyOperatingMode, Sim_modeInteractive); }, kFresh},
        {"two resources, in the order given", Sim_msgSetResourcesAvailable,
         [](TestSet& k) {
             // The list replaces the earlier one and keeps its order: [15 10] is not sorted into
             // [10 15].
             k.UInts(Sim_keyResourcesAvailable, {15, 10});
         },
         FreshWith("available [10 11 14 15 18]", "available [15 10]")},
        {"no resources", Sim_msgSetResourcesAvailable, [](TestSet& k) { k.UInts(Sim_keyResourcesAvailable, {}); },
         FreshWith("available [10 11 14 15 18]", "available []")},
        {"all five, another order", Sim_msgSetResourcesAvailable,
         [](TestSet& k) {
             k.UInts(Sim_keyResourcesAvailable, {18, 14, 11, 10, 15});
         },
         FreshWith("available [10 11 14 15 18]", "available [18 14 11 10 15]")},
        {"signals", Sim_msgBufferSignals,
         [](TestSet& k) {
             k.Strings(Sim_keySignals, {"1", "2"});
         },
         FreshWith("available [10 11 14 15 18]; signals []", "available [18 14 11 10 15]; signals [1 2]")},
        {"more signals, appended", Sim_msgBufferSignals,
         [](TestSet& k) {
             // The words go behind those already there, and a repeated one is kept: [1 2] becomes
             // [1 2 # * 1]. Resources are stricter and may not repeat.
             k.Strings(Sim_keySignals, {"#", "*", "1"});
         },
         FreshWith("available [10 11 14 15 18]; signals []", "available [18 14 11 10 15]; signals [1 2 # * 1]")},
        {"no signals", Sim_msgBufferSignals, [](TestSet& k) { k.Strings(Sim_keySignals, {}); },
         FreshWith("available [10 11 14 15 18]; signals []", "available [18 14 11 10 15]; signals [1 2 # * 1]")},
        {"flush", Sim_msgFlushBuffer, [](TestSet&) {},
         FreshWith("available [10 11 14 15 18]", "available [18 14 11 10 15]")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        TestSet entries;
        step.entries(entries);
        EXPECT_EQ(Send("Chan2", step.request, entries), kDone);
        EXPECT_EQ(StateOf("Chan2"), step.state);
    }
    // The steps went to Chan2, and another channel of the same board shows none of them.
    EXPECT_EQ(StateOf("Chan1"), kFresh);
}

struct RefusalCase {
    const char* what;
    CTkey request;
    std::function<void(TestSet&)> entries;
    CTerror error;
};

TEST_F(BoardTest, RefusedRequestsChangeNothing) {
    const auto none = [](TestSet&) {};
    // One character over the bound. The lambda that uses it captures by reference, so it has to
    // live as long as the table.
    const std::string longest(kSimMaxSignalLength + 1, '5');
    // The errors follow a pattern: an absent entry gives CTerr_KeyNotFound, an entry of another
    // type CTerr_WrongType, and a well-typed value that is not allowed CTerr_BadArgument. A
    // resource code that does not exist has an error of its own.
    const RefusalCase cases[] = {
        {"a request of no board", 0x1000082A, none, CTerr_NotSupported},
        {"another", 0x1000081F, none, CTerr_NotSupported},
        {"mode missing", Sim_msgSetOperatingMode, none, CTerr_KeyNotFound},
        {"mode not a symbol", Sim_msgSetOperatingMode, [](TestSet& k) { k.UInt(Sim_keyOperatingMode, Sim_modeAutomated); },
         CTerr_WrongType},
        {"mode of no meaning", Sim_msgSetOperatingMode, [](TestSet& k) { k.Symbol(Sim_keyOperatingMode, Sim_stateIdle); },
         CTerr_BadArgument},
        {"resources missing", Sim_msgSetResourcesAvailable, none, CTerr_KeyNotFound},
        {"resources as signed numbers", Sim_msgSetResourcesAvailable,
         [](TestSet& k) { k.Int(Sim_keyResourcesAvailable, 10); }, CTerr_WrongType},
        {"a code of no resource", Sim_msgSetResourcesAvailable,
         [](TestSet& k) {
             // The valid 10 comes first, so a board that applied the list item by item would show
             // [10] afterwards.
             k.UInts(Sim_keyResourcesAvailable, {10, 12});
         },
         CTerr_UnknownResource},
        {"a resource twice", Sim_msgSetResourcesAvailable,
         [](TestSet& k) {
             // The repeat is not next to its twin, so comparing neighbours would not find it.
             k.UInts(Sim_keyResourcesAvailable, {10, 11, 10});
         },
         CTerr_BadArgument},
        {"six codes", Sim_msgSetResourcesAvailable,
         [](TestSet& k) {
             // With five resources in existence a sixth code has to repeat one, so the list is
             // both too long and has a duplicate. Both give the same error.
             k.UInts(Sim_keyResourcesAvailable, {10, 11, 14, 15, 18, 10});
         },
         CTerr_BadArgument},
        {"signals missing", Sim_msgBufferSignals, none, CTerr_KeyNotFound},
        {"signals as one string", Sim_msgBufferSignals, [](TestSet& k) { k.String(Sim_keySignals, "1 2"); },
         CTerr_WrongType},
        {"an empty signal", Sim_msgBufferSignals,
         [](TestSet& k) {
             // The good word ahead of the bad one must not stay in the buffer: the request is
             // taken whole or not at all.
             k.Strings(Sim_keySignals, {"1", ""});
         },
         CTerr_BadArgument},
        {"a null signal", Sim_msgBufferSignals,
         [](TestSet& k) {
             // An array item can be a null pointer as well as an empty string, and both are
             // refused in the same way.
             k.Items(Sim_keySignals, {"1", nullptr});
         },
         CTerr_BadArgument},
        {"two words in one signal", Sim_msgBufferSignals, [](TestSet& k) { k.Strings(Sim_keySignals, {"1 2"}); },
         CTerr_BadArgument},
        {"a quote in a signal", Sim_msgBufferSignals, [](TestSet& k) { k.Strings(Sim_keySignals, {"\"1"}); },
         CTerr_BadArgument},
        {"an over-long signal", Sim_msgBufferSignals,
         [&](TestSet& k) {
             k.Strings(Sim_keySignals, {"1", longest});
         },
         CTerr_BadArgument},
        {"caller missing", Sim_msgGenerateInbound, [](TestSet& k) { k.String(Sim_keyCalledID, "200"); }, CTerr_KeyNotFound},
        {"called missing", Sim_msgGenerateInbound, [](TestSet& k) { k.String(Sim_keyCallerID, "100"); }, CTerr_KeyNotFound},
        {"caller a number", Sim_msgGenerateInbound,
         [](TestSet& k) { k.UInt(Sim_keyCallerID, 100).String(Sim_keyCalledID, "200"); }, CTerr_WrongType},
        {"an over-long caller", Sim_msgGenerateInbound,
         [](TestSet& k) {
             k.String(Sim_keyCallerID, Repeated('1', kSimMaxCallIdLength + 1)).String(Sim_keyCalledID, "200");
         },
         CTerr_BadArgument},
        {"a disconnect without a call", Sim_msgGenerateDisconnect, none, CTerr_NoCall},
        {"succeed with nothing running", Sim_msgSucceedCommand,
         [](TestSet& k) { k.Symbol(Sim_keyQualifier, Sim_symNone).Symbol(Sim_keyCondition, Sim_symNone); },
         CTerr_NoActiveCommand},
        {"succeed without a condition", Sim_msgSucceedCommand, [](TestSet& k) { k.Symbol(Sim_keyQualifier, Sim_symNone); },
         CTerr_KeyNotFound},
        {"succeed with a numeric qualifier", Sim_msgSucceedCommand,
         [](TestSet& k) { k.UInt(Sim_keyQualifier, 1).Symbol(Sim_keyCondition, Sim_symNone); }, CTerr_WrongType},
        {"fail with nothing running", Sim_msgFailCommand,
         [](TestSet& k) {
             // The entries are complete and well typed, so the idle channel is the sole ground for
             // refusal. The cases with a missing or mistyped entry also run on an idle channel and
             // yet give CTerr_KeyNotFound or CTerr_WrongType, so the entries are checked before
             // the command is looked for.
             k.Status(Sim_keyStatus, CT_statusFail).Symbol(Sim_keyError, CTerr_WrongState).Int(Sim_keySubError, 3);
         },
         CTerr_NoActiveCommand},
        {"fail with a numeric status", Sim_msgFailCommand,
         [](TestSet& k) { k.Int(Sim_keyStatus, 3).Symbol(Sim_keyError, CTerr_WrongState).Int(Sim_keySubError, 3); },
         CTerr_WrongType},
        {"fail without a sub-error", Sim_msgFailCommand,
         [](TestSet& k) { k.Status(Sim_keyStatus, CT_statusFail).Symbol(Sim_keyError, CTerr_WrongState); },
         CTerr_KeyNotFound},
        {"trigger with nothing running", Sim_msgTriggerRTC, [](TestSet& k) { k.Symbol(Sim_keyCondition, 0x00700401); },
         CTerr_NoActiveCommand},
        {"trigger without a condition", Sim_msgTriggerRTC, none, CTerr_KeyNotFound},
    };
    // Chan5 is set away from new first.
    TestSet setup;
    // On a new channel a request that wrongly reset the state would go unseen, so both the buffer
    // and the resources are given other values.
    setup.Strings(Sim_keySignals, {"9", "8"});
    ASSERT_EQ(Send("Chan5", Sim_msgBufferSignals, setup), kDone);
    TestSet resources;
    resources.UInts(Sim_keyResourcesAvailable, {11, 10});
    ASSERT_EQ(Send("Chan5", Sim_msgSetResourcesAvailable, resources), kDone);
    const std::string before = StateOf("Chan5");
    // This pins the starting point in words. Without it the loop would compare against whatever
    // the two requests happened to leave.
    ASSERT_EQ(before, FreshWith("available [10 11 14 15 18]; signals []", "available [11 10]; signals [9 8]"));

    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestSet entries;
        c.entries(entries);
        EXPECT_EQ(Send("Chan5", c.request, entries), Refused(c.error));
        // The state is compared after each case and not once at the end, so a change is reported
        // under the case that made it.
        EXPECT_EQ(StateOf("Chan5"), before);
        EXPECT_EQ(board->FindChannel("Chan5")->CallState(), SimCallNone);
    }
}

// ---- Calls ------------------------------------------------------------------

TEST_F(BoardTest, InboundCallsAreOfferedAndDisconnected) {
    std::vector<std::string> heard;
    // The watcher is called after the channel has changed: the text for an offer already has the
    // new IDs, and the one for a disconnect has them cleared.
    board->SetCallWatcher([&heard](const SimChannel& channel) {
        heard.push_back(channel.Name() + " " + std::to_string(channel.CallState()) + " " + channel.CallerID() + "/" +
                        channel.CalledID());
    });
    // The reference stays good through the test, since the board is not replaced here, and each
    // read through it gives the current state.
    const SimChannel& chan6 = *board->FindChannel("Chan6");
    TestSet ids;
    ids.String(Sim_keyCallerID, "5551234").String(Sim_keyCalledID, "100");
    ASSERT_EQ(Send("chan6", Sim_msgGenerateInbound, ids), kDone);
    EXPECT_EQ(chan6.CallState(), SimCallOffered);
    EXPECT_EQ(chan6.CallerID(), "5551234");
    EXPECT_EQ(chan6.CalledID(), "100");

    TestSet others;
    // The IDs differ from those of the call in place, so a refused offer that still overwrote them
    // would show. The empty called ID is used again further down.
    others.String(Sim_keyCallerID, "777").String(Sim_keyCalledID, "");
    EXPECT_EQ(Send("Chan6", Sim_msgGenerateInbound, others), Refused(CTerr_CallPresent));
    EXPECT_EQ(chan6.CallerID(), "5551234");
    // Connecting is done on the board itself and returns a bare error code. The later call on an
    // idle channel gives CTerr_NoCall the same way.
    EXPECT_EQ(board->ConnectCall("Chan6"), 0u);
    EXPECT_EQ(chan6.CallState(), SimCallConnected);
    // A connected call blocks a new one just as an offered call does.
    EXPECT_EQ(Send("Chan6", Sim_msgGenerateInbound, others), Refused(CTerr_CallPresent));
    // The call is the board's own: the state reply does not tell it.
    EXPECT_EQ(StateOf("Chan6"), kFresh);

    EXPECT_EQ(Send("Chan6", Sim_msgGenerateDisconnect), kDone);
    EXPECT_EQ(chan6.CallState(), SimCallNone);
    // The IDs go with the call, so nothing of the old one can leak into the next.
    EXPECT_EQ(chan6.CallerID(), "");
    EXPECT_EQ(Send("Chan6", Sim_msgGenerateDisconnect), Refused(CTerr_NoCall));
    EXPECT_EQ(board->ConnectCall("Chan6"), CTerr_NoCall);

    // Empty IDs, and IDs of the longest length, are taken.
    const std::string longest = Repeated('4', kSimMaxCallIdLength);
    // Setting the key again replaces the 777 in the set, while the empty called ID stays as it
    // was.
    others.String(Sim_keyCallerID, longest);
    ASSERT_EQ(Send("Chan6", Sim_msgGenerateInbound, others), kDone);
    EXPECT_EQ(chan6.CallerID(), longest);
    EXPECT_EQ(chan6.CalledID(), "");
    // There are four lines for four changes: offered (1), connected (2), gone (0) and offered
    // again (1). The refused offers, the second disconnect and the failed connect told the watcher
    // nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"Chan6 1 5551234/100", "Chan6 2 5551234/100", "Chan6 0 /",
                                               "Chan6 1 " + longest + "/"}));
}

// ---- Servers ----------------------------------------------------------------

TEST_F(BoardTest, EveryServerHasABoardOfItsOwn) {
    SimWorld& world = SimWorld::Get();
    // These are the default server and the two named in the environment. The blanks and empty
    // entries in that list add none.
    ASSERT_EQ(world.ServerCount(), 3u);
    for (std::size_t i = 0; i < world.ServerCount(); ++i) {
        SCOPED_TRACE(world.ServerAt(i).Name());
        // The fixture installs boards on two servers, so the third one shows that a server of the
        // world has a board without that.
        EXPECT_NE(SimBoardOf(world.ServerAt(i)), nullptr);
    }
    EXPECT_EQ(SimBoardOf(*world.FindServer("Second_Server")), secondBoard);
    EXPECT_NE(secondBoard, board);
    // A server made outside the world has no board until one is installed, and the lookup answers
    // null instead of creating one.
    SimServer bare("Bare");
    EXPECT_EQ(SimBoardOf(bare), nullptr);

    // Server names ignore case too, when a session is opened.
    const CTses_ct second = Open("second_SERVER");
    TestSet signals;
    signals.Strings(Sim_keySignals, {"4"});
    // The same channel name is used on both servers with a different change on each, so a board
    // shared between them would show both changes in both states.
    ASSERT_EQ(Send("Chan1", Sim_msgBufferSignals, signals, second), kDone);
    TestSet automated;
    automated.Symbol(Sim_keyOperatingMode, Sim_modeAutomated);
    ASSERT_EQ(Send("Chan1", Sim_msgSetOperatingMode, automated), kDone);
    EXPECT_EQ(StateOf("Chan1", second), FreshWith("signals []", "signals [4]"));
    EXPECT_EQ(StateOf("Chan1"), FreshWith("mode Interactive", "mode Automated"));
    EXPECT_EQ(secondBoard->FindChannel("Chan1")->SignalBuffer(), std::vector<std::string>{"4"});
    EXPECT_TRUE(board->FindChannel("Chan1")->SignalBuffer().empty());

    // The third server's board is new, and so are the second's other channels.
    const CTses_ct third = Open("Third_Server");
    // The fixture does not renew this server's board, so this holds as long as no test in the
    // process leaves a change on its Chan1.
    EXPECT_EQ(StateOf("Chan1", third), kFresh);
    EXPECT_EQ(StateOf("Chan2", second), kFresh);
}

// ---- Commands ---------------------------------------------------------------

struct CommandCase {
    // Each case has a channel to itself, so the commands of the table can all run at once.
    const char* channel;
    CTkey command;
    CTuint32 resource;
    SimCommandParticulars particulars;
    std::string state;
    std::vector<std::pair<CTkey, CTvaltyp>> tail;  // the entries after Sim_keyChannelActive
};

SimCommandParticulars Playing(std::vector<std::string> tvms, CTuint32 offset) {
    // This helper and the four after it set the fields of one kind of command and leave the others
    // at their defaults.
    SimCommandParticulars particulars;
    particulars.tvmList = std::move(tvms);
    particulars.startingOffset = offset;
    return particulars;
}

SimCommandParticulars Recording(const std::string& tvm) {
    SimCommandParticulars particulars;
    particulars.tvm = tvm;
    return particulars;
}

SimCommandParticulars Sending(const std::string& signals) {
    SimCommandParticulars particulars;
    particulars.signalsSent = signals;
    return particulars;
}

SimCommandParticulars Retrieving(CTuint32 count) {
    SimCommandParticulars particulars;
    particulars.numToRetrieve = count;
    return particulars;
}

SimCommandParticulars Calling(const std::string& address) {
    SimCommandParticulars particulars;
    particulars.destinationAddress = address;
    return particulars;
}

// The fresh state of a channel running a command on the resource.
std::string Running(const std::string& resource, const std::string& tail) {
    // Running("recorder", "command X") turns "recorder Idle" into "recorder Active" and leaves the
    // other four idle. The name must be spelled as in kFresh, which has "CCR" in capitals.
    std::string text = FreshWith(resource + " Idle", resource + " Active");
    // Everything from "; inactive" to the end is replaced, so the tail is the whole description of
    // the command as Describe words it.
    text.replace(text.find("; inactive"), std::string::npos, "; " + tail);
    return text;
}

TEST_F(BoardTest, RunningCommandsShowWithTheirParticulars) {
    // Every particular is given to every command: each shows only its own.
    const auto all = [](SimCommandParticulars particulars) {
        // Fields that are still empty are filled, and the case's own values stay. The play list
        // and the offset are left as given, so the empty list and the offset 0 of Chan2 remain a
        // case of their own.
        if (particulars.destinationAddress.empty()) particulars.destinationAddress = "other address";
        if (particulars.tvm.empty()) particulars.tvm = "other.vox";
        if (particulars.signalsSent.empty()) particulars.signalsSent = "999";
        if (particulars.numToRetrieve == 0) particulars.numToRetrieve = 99;
        return particulars;
    };
    const CTvaltyp symbol = CTkvs_valtypSymbol;
    const CommandCase cases[] = {
        {"Chan1",
         Sim_cmdPlay,
         Sim_resPlayer,
         all(Playing({"intro.vox", "menu.vox"}, 1500)),
         Running("player", "command 00A00400; tvms [intro.vox menu.vox]; offset 1500"),
         {{Sim_keyCurrentCommand, symbol},
          {Sim_keyTVMList, CTkvs_valtypStringArray},
          {Sim_keyStartingOffset, CTkvs_valtypUInt}}},
        {"Chan2",
         Sim_cmdPlay,
         Sim_resPlayer,
         all(Playing({}, 0)),
         Running("player", "command 00A00400; tvms []; offset 0"),
         {{Sim_keyCurrentCommand, symbol},
          {Sim_keyTVMList, CTkvs_valtypStringArray},
          {Sim_keyStartingOffset, CTkvs_valtypUInt}}},
        {"Chan3",
         Sim_cmdRecord,
         Sim_resRecorder,
         all(Recording("message.vox")),
         Running("recorder", "command 00B00400; tvm \"message.vox\""),
         {{Sim_keyCurrentCommand, symbol}, {Sim_keyTVM, CTkvs_valtypString}}},
        {"Chan4",
         Sim_cmdSendSignals,
         Sim_resSigGenerator,
         all(Sending("123#")),
         Running("generator", "command 00F00400; sent \"123#\""),
         {{Sim_keyCurrentCommand, symbol}, {Sim_keySignalsSent, CTkvs_valtypString}}},
        {"Chan5",
         Sim_cmdRetrieveSignals,
         Sim_resSigDetector,
         all(Retrieving(4)),
         Running("detector", "command 00E00400; retrieve 4"),
         {{Sim_keyCurrentCommand, symbol}, {Sim_keyNumToRetrieve, CTkvs_valtypUInt}}},
        {"Chan6",
         kMakeCall,
         Sim_resCCR,
         all(Calling("5550100")),
         Running("CCR", "command 00C00409; destination \"5550100\""),
         {{Sim_keyCurrentCommand, symbol}, {Sim_keyDestinationAddress, CTkvs_valtypString}}},
        {"Chan7",
         kMakeConsultationCall,
         Sim_resCCR,
         all(Calling("5550199")),
         Running("CCR", "command 00C00411; destination \"5550199\""),
         {{Sim_keyCurrentCommand, symbol}, {Sim_keyDestinationAddress, CTkvs_valtypString}}},
        {"Chan8",
         kOtherCallCommand,
         Sim_resCCR,
         all(SimCommandParticulars{}),
         Running("CCR", "command 00C00401"),
         {{Sim_keyCurrentCommand, symbol}}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.channel);
        CTuint32 tranID = 0;
        // The commands are not completed between cases, so by the last one eight of them run side
        // by side on one board for one session.
        ASSERT_EQ(Start(c.channel, c.command, c.resource, c.particulars, 0, &tranID), 0u);
        TestSet none;
        TestSet reply;
        ASSERT_EQ(Ask(c.channel, Sim_msgGetState, none, reply), kDone);
        EXPECT_EQ(Describe(reply), c.state);
        const auto entries = EntriesOf(reply);
        // The fixed part of the reply is 10 entries long. This check must be fatal, since the
        // index and the iterator below would run past the end of a shorter list.
        ASSERT_EQ(entries.size(), 10 + c.tail.size());
        EXPECT_EQ(entries[9], (std::pair<CTkey, CTvaltyp>{Sim_keyChannelActive, CTkvs_valtypBool}));
        // The whole tail is compared, so the extra particulars filled in above would be noticed
        // here, even though Describe does not look for them.
        EXPECT_EQ(std::vector(entries.begin() + 10, entries.end()), c.tail);

        const SimChannel& channel = *board->FindChannel(c.channel);
        // The board's own record is checked next to the reply, because the owner and the tranID
        // are not part of what the state reply says.
        EXPECT_TRUE(channel.Active());
        EXPECT_EQ(channel.Command().command, c.command);
        EXPECT_EQ(channel.Command().session, session);
        EXPECT_EQ(channel.Command().tranID, tranID);
        EXPECT_EQ(channel.ResourceState(c.resource), SimResourceActive);
    }
    // Starting a command puts nothing in the owner's queue, and neither does asking for the state.
    ExpectNoEvent();
}

struct CompletionCase {
    const char* what;
    CTkey request;
    std::function<void(TestSet&)> entries;
    CTstatus status;  // of the event, as CTses_WaitEvent answers it
    // The qualifier is 0 for commands that fail. For those that succeed it is the one sent, and
    // for a trigger, which names no qualifier, it is Sim_qualCondition.
    CTkey qualifier;
    CTerror error;
    // The request carries a signed number but the event field is unsigned, so -7 comes back as
    // 4294967289.
    CTuint32 suberror;
    std::string data;  // qualifier and condition in the event's data, or "none"
};

TEST_F(BoardTest, CompletionsGoToTheOwnerWithTheCommandsTranID) {
    const CompletionCase cases[] = {
        {"succeed", Sim_msgSucceedCommand,
         [](TestSet& k) { k.Symbol(Sim_keyQualifier, 0x00A00431).Symbol(Sim_keyCondition, Sim_symNone); }, CT_statusOK,
         0x00A00431, 0, 0, "00A00431 00000400"},
        {"succeed on a condition", Sim_msgSucceedCommand,
         [](TestSet& k) { k.Symbol(Sim_keyQualifier, Sim_qualCondition).Symbol(Sim_keyCondition, 0x00700402); },
         CT_statusOK, Sim_qualCondition, 0, 0, "0070041C 00700402"},
        {"fail", Sim_msgFailCommand,
         [](TestSet& k) {
             // The negative sub-error shows that the value keeps its bits on the way through the
             // signed entry into the event.
             k.Status(Sim_keyStatus, CT_statusFail).Symbol(Sim_keyError, 0x00A00455).Int(Sim_keySubError, -7);
         },
         CT_statusFail, 0, 0x00A00455, static_cast<CTuint32>(-7), "none"},
        {"fail with a warning", Sim_msgFailCommand,
         [](TestSet& k) {
             // A warning stays a warning: it is neither raised to a failure nor lost, and the wait
             // for the event answers with it.
             k.Status(Sim_keyStatus, CT_statusWarning).Symbol(Sim_keyError, CTerr_WrongState).Int(Sim_keySubError, 2);
         },
         CT_statusWarning, 0, CTerr_WrongState, 2, "none"},
        {"trigger", Sim_msgTriggerRTC, [](TestSet& k) { k.Symbol(Sim_keyCondition, 0x00700403); }, CT_statusOK,
         Sim_qualCondition, 0, 0, "0070041C 00700403"},
    };
    // A second session of the server sees none of it.
    const CTses_ct bystander = Open("Default_Server");
    for (const CompletionCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimCommandParticulars particulars = Playing({"a.vox"}, 0);
        // The event, object and class are chosen by whoever starts the command. The board hands
        // them back unchanged in the completion, which is how the owner can tell what has
        // finished.
        particulars.completionEvent = kPlayDone;
        particulars.objectID = 0x00F00BA4;
        particulars.objectClass = kGroupClass;
        CTuint32 tranID = 0;
        // The same channel is used in each round, which works because the completion before it
        // left the channel idle.
        ASSERT_EQ(Start("Chan7", Sim_cmdPlay, Sim_resPlayer, particulars, 0, &tranID), 0u);

        TestSet entries;
        c.entries(entries);
        ASSERT_EQ(Send("chan7", c.request, entries), kDone);
        // The channel is free as soon as the request is answered. It does not wait for the owner
        // to take the event.
        EXPECT_EQ(StateOf("Chan7"), kFresh);
        EXPECT_FALSE(board->FindChannel("Chan7")->Active());

        TestSet data;
        CTtranInfo tran{};
        // The wait answers with the status of the command and not with its own success, so a
        // failed command comes back as CT_statusFail even though an event was taken.
        ASSERT_EQ(TakeEvent(tran, data), c.status);
        EXPECT_EQ(tran.eventID, kPlayDone);
        EXPECT_EQ(tran.tranID, tranID);
        EXPECT_EQ(tran.qualifier, c.qualifier);
        EXPECT_EQ(tran.objectID, 0x00F00BA4u);
        EXPECT_EQ(tran.objectClass, kGroupClass);
        EXPECT_EQ(tran.sessionID, session);
        EXPECT_EQ(tran.status, static_cast<CTuint32>(c.status));
        EXPECT_EQ(tran.error, c.error);
        EXPECT_EQ(tran.suberror, c.suberror);
        // A failed command has its error in the transaction information and hands back no data at
        // all.
        if (c.data == "none") {
            EXPECT_EQ(CountOf(data), 0u);
        } else {
            EXPECT_EQ(EntriesOf(data),
                      (std::vector<std::pair<CTkey, CTvaltyp>>{{Sim_keyQualifier, CTkvs_valtypSymbol},
                                                               {Sim_keyCondition, CTkvs_valtypSymbol}}));
            // The qualifier stands in the data as well as in the transaction information.
            // SymbolEntry gives both symbols in hex here, since neither is one of the named
            // values.
            EXPECT_EQ(SymbolEntry(data, Sim_keyQualifier) + " " + SymbolEntry(data, Sim_keyCondition), c.data);
        }
        // The completion came exactly once, and the session that did not own the command got
        // nothing.
        ExpectNoEvent();
        ExpectNoEvent(bystander);
        // Nothing is left to complete.
        EXPECT_EQ(Send("Chan7", c.request, entries), Refused(CTerr_NoActiveCommand));
    }

    // A command of the bystander completes on its queue.
    CTuint32 tranID = 0;
    // Here the owner is not the session that sends the request. The event follows the owner, and
    // the sender's queue stays empty.
    ASSERT_EQ(Start("Chan1", Sim_cmdRecord, Sim_resRecorder, Recording("b.vox"), bystander, &tranID), 0u);
    TestSet condition;
    condition.Symbol(Sim_keyCondition, 0x00700404);
    ASSERT_EQ(Send("Chan1", Sim_msgTriggerRTC, condition), kDone);
    ExpectNoEvent();
    TestSet data;
    CTtranInfo tran{};
    ASSERT_EQ(TakeEvent(tran, data, bystander), CT_statusOK);
    EXPECT_EQ(tran.tranID, tranID);
    EXPECT_EQ(tran.sessionID, bystander);
}

struct RetrievalCase {
    const char* what;
    CTkey request;
    std::function<void(TestSet&)> entries;
    // How many signals the command asked for. It limits what is taken from the buffer but not what
    // a request hands over itself.
    CTuint32 numToRetrieve;
    std::string signals;  // handed back under Sd_keySignals
    std::string buffer;   // left in the channel's buffer
};

TEST_F(BoardTest, RetrievalsHandBackTheSignalsGivenOrBuffered) {
    // A plain success without signals of its own, so a retrieval completed by it falls back on the
    // buffer.
    const auto plain = [](TestSet& k) { k.Symbol(Sim_keyQualifier, Sim_symNone).Symbol(Sim_keyCondition, Sim_symNone); };
    const RetrievalCase cases[] = {
        {"the signals given", Sim_msgSucceedCommand,
         [&](TestSet& k) {
             // The command asks for one signal and gets all three given, and the buffer is not
             // touched. Signals in the request take the place of the buffered ones altogether.
             plain(k);
             k.Strings(Sim_keySignals, {"1", "2", "3"});
         },
         1, "[1 2 3]", "[7 8 9]"},
        {"none given", Sim_msgSucceedCommand,
         [&](TestSet& k) {
             plain(k);
             // An empty list is not the same as no list. It counts as given, so the owner gets no
             // signals although it asked for two and three are buffered.
             k.Strings(Sim_keySignals, {});
         },
         2, "[]", "[7 8 9]"},
        {"from the buffer", Sim_msgSucceedCommand, plain, 2, "[7 8]", "[9]"},
        {"more than the buffer holds", Sim_msgSucceedCommand, plain, 5, "[7 8 9]", "[]"},
        {"none to retrieve", Sim_msgSucceedCommand, plain, 0, "[]", "[7 8 9]"},
        {"on a condition", Sim_msgTriggerRTC, [](TestSet& k) { k.Symbol(Sim_keyCondition, 0x00700405); }, 1, "[7]",
         "[8 9]"},
    };
    for (const RetrievalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases leave different remains. After "from the buffer" a 9 is left, and without the
        // flush the next case would start from [9 7 8 9].
        ASSERT_EQ(Send("Chan8", Sim_msgFlushBuffer), kDone);
        TestSet buffered;
        buffered.Strings(Sim_keySignals, {"7", "8", "9"});
        ASSERT_EQ(Send("Chan8", Sim_msgBufferSignals, buffered), kDone);
        ASSERT_EQ(Start("Chan8", Sim_cmdRetrieveSignals, Sim_resSigDetector, Retrieving(c.numToRetrieve)), 0u);

        TestSet entries;
        c.entries(entries);
        ASSERT_EQ(Send("Chan8", c.request, entries), kDone);
        TestSet data;
        CTtranInfo tran{};
        ASSERT_EQ(TakeEvent(tran, data), CT_statusOK);
        // The signals entry comes third and is present even when there is nothing to hand back, so
        // the owner can read it without checking for it first.
        EXPECT_EQ(EntriesOf(data),
                  (std::vector<std::pair<CTkey, CTvaltyp>>{{Sim_keyQualifier, CTkvs_valtypSymbol},
                                                           {Sim_keyCondition, CTkvs_valtypSymbol},
                                                           {kRetrievedSignals, CTkvs_valtypStringArray}}));
        EXPECT_EQ(StringsEntry(data, kRetrievedSignals), c.signals);
        // The buffer is compared through the whole state, which also shows the detector idle
        // again.
        EXPECT_EQ(StateOf("Chan8"), FreshWith("signals []", "signals " + c.buffer));
    }

    // The rest of the model takes signals from the front the same way.
    TestSet buffered;
    buffered.Strings(Sim_keySignals, {"1", "2", "3"});
    ASSERT_EQ(Send("Chan1", Sim_msgBufferSignals, buffered), kDone);
    // The old word must be gone afterwards: the call replaces the contents of the vector instead
    // of adding to them.
    std::vector<std::string> taken{"old"};
    EXPECT_EQ(board->TakeSignals("chan1", 2, taken), 0u);
    EXPECT_EQ(taken, (std::vector<std::string>{"1", "2"}));
    // Asking for five with one left is no error. The call returns 0 and gives what there is.
    EXPECT_EQ(board->TakeSignals("Chan1", 5, taken), 0u);
    EXPECT_EQ(taken, std::vector<std::string>{"3"});
    EXPECT_EQ(board->TakeSignals("Chan9", 1, taken), CTerr_UnknownChannel);
    EXPECT_EQ(StateOf("Chan1"), kFresh);
}

struct StartRefusal {
    const char* what;
    // The start is wrapped in a function so that it runs inside the loop, under its own trace, and
    // not while the table is built.
    std::function<CTerror()> start;
    CTerror error;
};

TEST_F(BoardTest, CommandsStartOnlyOnAnIdleAvailableResource) {
    TestSet recorderOnly;
    // Chan2 can record but not play, and Chan3 is kept busy recording. Chan1 stays idle with
    // everything available, so the refusals there come from the arguments.
    recorderOnly.UInts(Sim_keyResourcesAvailable, {11});
    ASSERT_EQ(Send("Chan2", Sim_msgSetResourcesAvailable, recorderOnly), kDone);
    CTuint32 running = 0;
    ASSERT_EQ(Start("Chan3", Sim_cmdRecord, Sim_resRecorder, Recording("x.vox"), 0, &running), 0u);
    const CTses_ct elsewhere = Open("Second_Server");
    const std::string tooLong(kSimMaxTextLength + 1, 'n');

    // A channel runs one command at a time: Chan3 refuses a play although its player is idle, and
    // gives the same error as for the recorder. The codes are checked apart: 12 is no resource at
    // all, while the player on Chan2 exists but is not available.
    const StartRefusal cases[] = {
        {"an unknown channel", [&] { return Start("Chan9", Sim_cmdPlay, Sim_resPlayer); }, CTerr_UnknownChannel},
        {"a code of no resource", [&] { return Start("Chan1", Sim_cmdPlay, 12); }, CTerr_UnknownResource},
        {"a resource not available", [&] { return Start("Chan2", Sim_cmdPlay, Sim_resPlayer); },
         CTerr_ResourceUnavailable},
        {"a busy channel, same resource", [&] { return Start("Chan3", Sim_cmdRecord, Sim_resRecorder); },
         CTerr_ResourceBusy},
        {"a busy channel, another resource", [&] { return Start("Chan3", Sim_cmdPlay, Sim_resPlayer); },
         CTerr_ResourceBusy},
        {"a session of another server", [&] { return Start("Chan1", Sim_cmdPlay, Sim_resPlayer, {}, elsewhere); },
         CTerr_BadHandle},
        {"no session", [&] { return board->StartCommand("Chan1", Sim_cmdPlay, Sim_resPlayer, 0, 77, {}); },
         CTerr_BadHandle},
        {"tranID 0", [&] { return board->StartCommand("Chan1", Sim_cmdPlay, Sim_resPlayer, session, 0, {}); },
         CTerr_BadArgument},
        {"a tranID pending",
         [&] { return board->StartCommand("Chan1", Sim_cmdPlay, Sim_resPlayer, session, running, {}); },
         CTerr_BadArgument},
        {"too many TVMs",
         [&] {
             // The names are one letter long, so the count, one over the bound, is the only thing
             // wrong.
             return Start("Chan1", Sim_cmdPlay, Sim_resPlayer,
                          Playing(std::vector<std::string>(kSimMaxTvms + 1, "t"), 0));
         },
         CTerr_BadArgument},
        {"an over-long TVM in the list",
         [&] {
             // The long name comes second, so checking the first item alone would let it pass.
             return Start("Chan1", Sim_cmdPlay, Sim_resPlayer, Playing({"a", tooLong}, 0));
         },
         CTerr_BadArgument},
        {"an over-long TVM", [&] { return Start("Chan1", Sim_cmdRecord, Sim_resRecorder, Recording(tooLong)); },
         CTerr_BadArgument},
        {"an over-long address", [&] { return Start("Chan1", kMakeCall, Sim_resCCR, Calling(tooLong)); },
         CTerr_BadArgument},
        {"over-long signals", [&] { return Start("Chan1", Sim_cmdSendSignals, Sim_resSigGenerator, Sending(tooLong)); },
         CTerr_BadArgument},
    };
    // Taken while the recording runs, so the loop can tell whether a refused start disturbed it.
    const std::string chan3 = StateOf("Chan3");
    for (const StartRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.start(), c.error);
        EXPECT_EQ(StateOf("Chan1"), kFresh);
        EXPECT_EQ(StateOf("Chan2"), FreshWith("available [10 11 14 15 18]", "available [11]"));
        EXPECT_EQ(StateOf("Chan3"), chan3);
    }
    // The state text does not show the tranID, so this makes sure that the command in place is
    // still the one started first.
    EXPECT_EQ(board->FindChannel("Chan3")->Command().tranID, running);

    // The bounds themselves are taken.
    EXPECT_EQ(Start("Chan1", Sim_cmdPlay, Sim_resPlayer,
                    Playing(std::vector<std::string>(kSimMaxTvms, std::string(kSimMaxTextLength, 't')), 0)),
              0u);
    TestSet none;
    TestSet reply;
    ASSERT_EQ(Ask("Chan1", Sim_msgGetState, none, reply), kDone);
    const char* const* tvms = nullptr;
    CTuint32 count = 0;
    ASSERT_EQ(CTkvs_GetStringArray(reply, Sim_keyTVMList, &tvms, &count, nullptr), CT_statusOK);
    // This must be fatal, since the last item is read by its index below.
    ASSERT_EQ(count, kSimMaxTvms);
    EXPECT_EQ(std::string(tvms[kSimMaxTvms - 1]), std::string(kSimMaxTextLength, 't'));

    // A resource in use cannot be taken away; an idle one can.
    TestSet withoutRecorder;
    // The recorder, 11, is left out. Chan3 has it running, Chan4 has it in its group, and Chan5
    // has it idle and ungrouped, so of these three Chan5 alone accepts the list.
    withoutRecorder.UInts(Sim_keyResourcesAvailable, {10, 14, 15, 18});
    EXPECT_EQ(Send("Chan3", Sim_msgSetResourcesAvailable, withoutRecorder), Refused(CTerr_ResourceBusy));
    // Being in the group is enough to count as in use. No command runs on Chan4, yet its recorder
    // cannot be taken away.
    ASSERT_EQ(board->SetResourcesInGroup("Chan4", {11, 10}), 0u);
    EXPECT_EQ(StateOf("Chan4"), FreshWith("in group []", "in group [11 10]"));
    EXPECT_EQ(Send("Chan4", Sim_msgSetResourcesAvailable, withoutRecorder), Refused(CTerr_ResourceBusy));
    // The group can hold only what is available, and Chan2 has nothing but the recorder.
    EXPECT_EQ(board->SetResourcesInGroup("Chan2", {10}), CTerr_ResourceUnavailable);
    EXPECT_EQ(Send("Chan5", Sim_msgSetResourcesAvailable, withoutRecorder), kDone);
}

TEST_F(BoardTest, AutomatedChannelsCompleteAtTheNextLibraryEntry) {
    TestSet automated;
    automated.Symbol(Sim_keyOperatingMode, Sim_modeAutomated);
    // The mode must be set before the start, since a command already running when the mode changes
    // does not complete by itself.
    ASSERT_EQ(Send("Chan1", Sim_msgSetOperatingMode, automated), kDone);
    TestSet buffered;
    buffered.Strings(Sim_keySignals, {"4", "5", "6"});
    ASSERT_EQ(Send("Chan1", Sim_msgBufferSignals, buffered), kDone);

    SimCommandParticulars particulars = Retrieving(2);
    // The automated completion carries this event code, just like one requested by hand.
    particulars.completionEvent = 0x00E00420;
    CTuint32 tranID = 0;
    ASSERT_EQ(Start("Chan1", Sim_cmdRetrieveSignals, Sim_resSigDetector, particulars, 0, &tranID), 0u);
    // Not before the library is entered again.
    EXPECT_TRUE(board->FindChannel("Chan1")->Active());
    // The request for the state is itself a library call, so the command completes before the
    // reply is made. The channel is already inactive, and two of [4 5 6] have gone to the owner,
    // which leaves [6].
    EXPECT_EQ(StateOf("Chan1"), FreshWith("mode Interactive; in group []; available [10 11 14 15 18]; signals []",
                                          "mode Automated; in group []; available [10 11 14 15 18]; signals [6]"));
    TestSet data;
    CTtranInfo tran{};
    ASSERT_EQ(TakeEvent(tran, data), CT_statusOK);
    EXPECT_EQ(tran.eventID, 0x00E00420u);
    EXPECT_EQ(tran.tranID, tranID);
    EXPECT_EQ(tran.qualifier, Sim_symNone);
    // No tester supplied a qualifier or a condition, so both are Sim_symNone, which reads
    // 00000400.
    EXPECT_EQ(SymbolEntry(data, Sim_keyQualifier) + " " + SymbolEntry(data, Sim_keyCondition), "00000400 00000400");
    EXPECT_EQ(StringsEntry(data, kRetrievedSignals), "[4 5]");

    // A command that was running before the switch is left to the tester.
    ASSERT_EQ(Start("Chan2", Sim_cmdPlay, Sim_resPlayer, Playing({"a"}, 0)), 0u);
    ASSERT_EQ(Send("Chan2", Sim_msgSetOperatingMode, automated), kDone);
    // The request that switched the mode and this one are both library calls, and neither
    // completed the command.
    EXPECT_EQ(StateOf("Chan2"),
              With(Running("player", "command 00A00400; tvms [a]; offset 0"), "mode Interactive", "mode Automated"));
    // The wait is one more chance to complete it, and it still brings nothing.
    ExpectNoEvent();
    // An interactive channel completes nothing by itself.
    ASSERT_EQ(Start("Chan3", Sim_cmdPlay, Sim_resPlayer, Playing({"b"}, 0)), 0u);
    ExpectNoEvent();
    EXPECT_TRUE(board->FindChannel("Chan3")->Active());
}

TEST_F(BoardTest, AStoppedTransactionOrAClosedSessionEndsTheCommand) {
    CTuint32 tranID = 0;
    ASSERT_EQ(Start("Chan1", Sim_cmdPlay, Sim_resPlayer, Playing({"a"}, 0), 0, &tranID), 0u);
    CTtranInfo tran{52, CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The stop names the transaction and not the channel. The board frees the channel, and the
    // owner gets no completion event for what it stopped itself.
    ASSERT_EQ(CTses_Stop(session, tranID, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(StateOf("Chan1"), kFresh);
    ExpectNoEvent();

    const CTses_ct other = Open("Default_Server");
    // The command belongs to the second session, so closing that one is what ends it, while the
    // session of the test stays open to ask for the state.
    ASSERT_EQ(Start("Chan2", Sim_cmdRecord, Sim_resRecorder, Recording("r"), other), 0u);
    EXPECT_TRUE(board->FindChannel("Chan2")->Active());
    Close(other);
    EXPECT_EQ(StateOf("Chan2"), kFresh);
    TestSet trigger;
    trigger.Symbol(Sim_keyCondition, 0x00700401);
    // The command is gone and not merely hidden from the state: there is nothing left that could
    // send an event to a closed session.
    EXPECT_EQ(Send("Chan2", Sim_msgTriggerRTC, trigger), Refused(CTerr_NoActiveCommand));

    // A board replaced meanwhile is not reached by the stop.
    ASSERT_EQ(Start("Chan3", Sim_cmdPlay, Sim_resPlayer, Playing({"a"}, 0), 0, &tranID), 0u);
    // The transaction is still pending in the session, but the board it was started on is no
    // longer the server's.
    SimBoard& fresh = SimInstallBoard(*SimWorld::Get().FindServer("Default_Server"));
    // The stop still succeeds, so ending a transaction does not depend on the board being there.
    ASSERT_EQ(CTses_Stop(session, tranID, &tran, CT_modeSync), CT_statusOK);
    EXPECT_FALSE(fresh.FindChannel("Chan3")->Active());
    // The member pointed at the board just replaced, so it is moved to the new one.
    board = &fresh;
}

TEST_F(BoardTest, ACompletionWaitsWhileTheOwnersQueueIsFull) {
    CTuint32 tranID = 0;
    ASSERT_EQ(Start("Chan1", Sim_cmdRecord, Sim_resRecorder, Recording("r"), 0, &tranID), 0u);
    TestSet empty;
    CTtranInfo put{52, CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Events put by hand fill the queue exactly to its bound, which leaves no room for the
    // completion.
    for (std::size_t i = 0; i < kSimMaxQueuedEvents; ++i) ASSERT_EQ(CTses_PutEvent(session, empty, &put), CT_statusOK);
    const std::string running = StateOf("Chan1");
    TestSet trigger;
    trigger.Symbol(Sim_keyCondition, 0x00700401);
    // The command is not ended first and its event then lost: the request is refused and the
    // command goes on running, so the tester can try again.
    EXPECT_EQ(Send("Chan1", Sim_msgTriggerRTC, trigger), Refused(CTerr_LimitReached));
    EXPECT_EQ(StateOf("Chan1"), running);

    // Once there is room, it goes through, behind the others.
    TestSet data;
    CTtranInfo tran{};
    // Taking one event makes room for exactly one, which the completion then uses.
    ASSERT_EQ(TakeEvent(tran, data), CT_statusOK);
    EXPECT_EQ(Send("Chan1", Sim_msgTriggerRTC, trigger), kDone);
    // The count starts at 1 because one event was taken above. That leaves one fewer than the
    // bound of those put by hand, and the event after them is the completion.
    for (std::size_t i = 1; i < kSimMaxQueuedEvents; ++i) ASSERT_EQ(TakeEvent(tran, data), CT_statusOK);
    ASSERT_EQ(TakeEvent(tran, data), CT_statusOK);
    EXPECT_EQ(tran.tranID, tranID);
    EXPECT_EQ(tran.qualifier, Sim_qualCondition);
}

// ---- Bounds -----------------------------------------------------------------

TEST_F(BoardTest, TheBufferAndItsWordsAreBounded) {
    // Words of the longest length are kept whole.
    const std::string longest(kSimMaxSignalLength, 'A');
    TestSet one;
    one.Strings(Sim_keySignals, {longest});
    ASSERT_EQ(Send("Chan4", Sim_msgBufferSignals, one), kDone);
    EXPECT_EQ(board->FindChannel("Chan4")->SignalBuffer(), std::vector<std::string>{longest});

    // The buffer fills to its bound and no further; a request that would
    // pass it is refused whole.
    TestSet rest;
    // With the long word already there this brings the buffer to one below its bound, the point
    // where one more fits and two do not.
    rest.Strings(Sim_keySignals, Signals(kSimMaxSignals - 2));
    ASSERT_EQ(Send("Chan4", Sim_msgBufferSignals, rest), kDone);
    TestSet two;
    two.Strings(Sim_keySignals, {"1", "2"});
    EXPECT_EQ(Send("Chan4", Sim_msgBufferSignals, two), Refused(CTerr_LimitReached));
    // The first of the two words would have fitted, but it was not kept either.
    EXPECT_EQ(board->FindChannel("Chan4")->SignalBuffer().size(), kSimMaxSignals - 1);
    TestSet last;
    last.Strings(Sim_keySignals, {"#"});
    // One word fills the last place, and the same request is refused right after it.
    ASSERT_EQ(Send("Chan4", Sim_msgBufferSignals, last), kDone);
    EXPECT_EQ(board->FindChannel("Chan4")->SignalBuffer().size(), kSimMaxSignals);
    EXPECT_EQ(board->FindChannel("Chan4")->SignalBuffer().back(), "#");
    EXPECT_EQ(Send("Chan4", Sim_msgBufferSignals, last), Refused(CTerr_LimitReached));

    // A single request of more words than a buffer holds.
    TestSet tooMany;
    // This goes to a channel with an empty buffer, so the request is too long by itself and not
    // because of what was there before.
    tooMany.Strings(Sim_keySignals, Signals(kSimMaxSignals + 1));
    EXPECT_EQ(Send("Chan5", Sim_msgBufferSignals, tooMany), Refused(CTerr_LimitReached));
    EXPECT_EQ(StateOf("Chan5"), kFresh);
    TestSet full;
    full.Strings(Sim_keySignals, Signals(kSimMaxSignals));
    // Exactly the bound is accepted in a single request as well.
    EXPECT_EQ(Send("Chan5", Sim_msgBufferSignals, full), kDone);

    // So are the signals given with a completion.
    ASSERT_EQ(Start("Chan6", Sim_cmdRetrieveSignals, Sim_resSigDetector, Retrieving(1)), 0u);
    TestSet succeed;
    succeed.Symbol(Sim_keyQualifier, Sim_symNone).Symbol(Sim_keyCondition, Sim_symNone);
    // The same two bounds hold here with the same errors: too many words give CTerr_LimitReached,
    // and a word that is too long gives CTerr_BadArgument.
    succeed.Strings(Sim_keySignals, Signals(kSimMaxSignals + 1));
    EXPECT_EQ(Send("Chan6", Sim_msgSucceedCommand, succeed), Refused(CTerr_LimitReached));
    // Setting the key again replaces the list in the set, and the qualifier and condition stay for
    // the next tries.
    succeed.Strings(Sim_keySignals, {"1", std::string(kSimMaxSignalLength + 1, '1')});
    EXPECT_EQ(Send("Chan6", Sim_msgSucceedCommand, succeed), Refused(CTerr_BadArgument));
    // Two refused completions have left the command running, so the third one still finds it.
    EXPECT_TRUE(board->FindChannel("Chan6")->Active());
    succeed.Strings(Sim_keySignals, Signals(kSimMaxSignals));
    EXPECT_EQ(Send("Chan6", Sim_msgSucceedCommand, succeed), kDone);
    TestSet data;
    CTtranInfo tran{};
    ASSERT_EQ(TakeEvent(tran, data), CT_statusOK);
    const char* const* items = nullptr;
    CTuint32 count = 0;
    ASSERT_EQ(CTkvs_GetStringArray(data, kRetrievedSignals, &items, &count, nullptr), CT_statusOK);
    // The command asked for one signal, but a list in the request is handed back in full, up to
    // the bound.
    EXPECT_EQ(count, kSimMaxSignals);
}

}  // namespace
