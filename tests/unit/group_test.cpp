// The group and resource calls of the client library over the simulated
// board: configurations and the channel a group takes; information, run-time
// controls and parameters; each resource command as the channel's state shows
// it, and its ends (the board's requests, a stop, a destroy, the automated
// mode) with the completion's tranID, eventID and qualifier; the rules of the
// synchronous mode; retrievals satisfied at once or later; offered calls,
// disconnects and hand-offs between sessions; refused handles and arguments;
// the journal's lists; and the names of every symbol in the shipped table.

#include "ct_errors.h"
#include "ct_events.h"
#include "ct_group.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "platform/ctapi/journal.h"
#include "platform/mediasim/board.h"
#include "platform/host/host_clock.h"
#include "platform/mediasim/groups.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "shipped_symbols.h"
#include "sim_protocol.h"
#include "temp_folder.h"
#include "test_set.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The servers of the process are named once, before the model is first
// used, for the whole test program: the session tests name the same ones.
const bool serversNamed = [] {
    // Runs during static initialisation, before gtest starts a test, because the server list has
    // to be in the environment when the model is first used. Blanks and empty items in the list
    // are passed over: the fixture finds Second_Server under its bare name. The final 1 replaces a
    // value inherited from the environment.
    setenv("KALDER_SIM_SERVERS", " Second_Server ,Third_Server,,  ", 1);
    return true;
}();

// Records about a group carry the set library's value type for groups as their object class, so
// the tests compare with this one constant.
constexpr CTuint32 kGroupClass = CTkvs_valtypGroup;
// Two different condition keys, so that a test can arm one and trigger the other. The first also
// serves as the cause given to a retrieval and as a key that is not in a group's information.
constexpr CTkey kConditionA = 0x00700402;
constexpr CTkey kConditionB = 0x00700403;
constexpr CTkey kActionStop = 0x00A00470;
// A key for entries of the tests' own. It is neither built-in group information nor a parameter,
// so it also shows how unknown keys are answered.
constexpr CTkey kUserKey = 0x00400401;

// A set's entries as one line, in their order: key (hex) = value.
std::string Entries(CTkvs_ct kvs) {
    std::string text;
    // From the start key, each call moves key and type on to the next entry. The walk ends at the
    // end key or at a failed call, so an empty set and a refused handle both come out as an empty
    // text.
    CTkey key = Kvs_keyStart;
    CTvaltyp type = 0;
    char hex[16];
    while (CTkvs_GetNextKey(kvs, &key, &type, nullptr) == CT_statusOK && key != Kvs_keyEnd) {
        std::snprintf(hex, sizeof hex, "%08X", key);
        if (!text.empty()) text += "; ";
        text += hex;
        text += '=';
        // Types are written so that they can be told apart in the expected text: 77u is unsigned,
        // -10 is signed, @00A00470 is a symbol and "Chan2" is a string. A value stored under
        // another type therefore fails a test even when the number is the same.
        switch (type) {
            case CTkvs_valtypString: {
                const char* value = nullptr;
                CTkvs_GetString(kvs, key, &value, nullptr);
                text += std::string("\"") + value + "\"";
                break;
            }
            case CTkvs_valtypUInt: {
                CTuint32 value = 0;
                CTkvs_GetUInt(kvs, key, &value, nullptr);
                text += std::to_string(value) + "u";
                break;
            }
            case CTkvs_valtypInt: {
                CTint32 value = 0;
                CTkvs_GetInt(kvs, key, &value, nullptr);
                text += std::to_string(value);
                break;
            }
            case CTkvs_valtypBool: {
                CTbool value = 0;
                CTkvs_GetBool(kvs, key, &value, nullptr);
                text += value != 0 ? "true" : "false";
                break;
            }
            case CTkvs_valtypSymbol: {
                CTkey value = 0;
                CTkvs_GetSymbol(kvs, key, &value, nullptr);
                std::snprintf(hex, sizeof hex, "%08X", value);
                text += std::string("@") + hex;
                break;
            }
            case CTkvs_valtypIRange: {
                CTirange value{};
                CTkvs_GetIRange(kvs, key, &value, nullptr);
                text += "{" + std::to_string(value.lower) + ", " + std::to_string(value.upper) + "}";
                break;
            }
            case CTkvs_valtypStringArray: {
                const char* const* items = nullptr;
                CTuint32 count = 0;
                CTkvs_GetStringArray(kvs, key, &items, &count, nullptr);
                // Items are joined by single blanks inside brackets, as in [1 2 3]; an array
                // without items gives [].
                text += '[';
                for (CTuint32 i = 0; i < count; ++i) text += std::string(i == 0 ? "" : " ") + items[i];
                text += ']';
                break;
            }
            default:
                // Types without a case show their number in place of a value. The two information
                // entries that read "type 62" come from here, so their contents are not compared.
                text += "type " + std::to_string(type);
        }
    }
    return text;
}

std::string Signals(CTkvs_ct kvs) {
    const char* const* items = nullptr;
    CTuint32 count = 0;
    if (CTkvs_GetStringArray(kvs, Sd_keySignals, &items, &count, nullptr) != CT_statusOK) return "<none>";
    std::string text;
    for (CTuint32 i = 0; i < count; ++i) text += std::string(i == 0 ? "" : " ") + items[i];
    return text;
}

// What a call answered: its status and the record's error.
struct Answer {
    CTuint32 status;
    CTerror error;
    // Memberwise equality lets a test compare status and error in one check, so a call that fails
    // for the wrong reason is noticed too.
    bool operator==(const Answer&) const = default;
};
// gtest finds this operator through the type of the value and prints an Answer with it when a
// check fails. The error is shown as eight hex digits, the way Entries writes keys and symbols.
std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", answer.error);
    return out << "{status " << answer.status << ", error 0x" << hex << "}";
}
constexpr Answer kOK{CT_statusOK, 0};
constexpr Answer kStarted{CT_statusStarted, 0};
// A refusal is CT_statusFail with its error. A wait that timed out doesn't fit in here, since it
// has a status of its own; those tests spell the Answer out.
constexpr Answer Refused(CTerror error) { return {CT_statusFail, error}; }

// A clock that moves only when slept.
class SteppingClock : public HostClockOverride {
public:
    // Time stands still between sleeps, so the length of a wait can be checked to the tick and
    // costs no real time.
    std::uint32_t TickCount() override { return now; }
    void Sleep(std::uint32_t milliseconds) override { now += milliseconds; }
    // Tests use the difference between two readings and don't depend on the starting value.
    CTuint32 now = 0x40000000;
};

class ClockInUse {
public:
    // The override is set for the whole process and points to a clock that belongs to the caller.
    // The clock has to be declared before this object, so that it still exists when the pointer is
    // cleared. Clearing it in the destructor also covers a test that returns early from a failed
    // ASSERT.
    explicit ClockInUse(HostClockOverride& clock) { SetHostClockOverride(&clock); }
    ~ClockInUse() { SetHostClockOverride(nullptr); }
    // A copy would clear the override at its own end while the first object still counts on it.
    ClockInUse(const ClockInUse&) = delete;
    ClockInUse& operator=(const ClockInUse&) = delete;
};

// Fresh boards on the default and second servers, a session with the
// default one, and the calls of a test.
class GroupTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(serversNamed);
        SimWorld& world = SimWorld::Get();
        server = world.FindServer("Default_Server");
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the
        // server and the board without checking them again.
        ASSERT_NE(server, nullptr);
        // The pointer comes from the installation itself, so the checks look at the very board the
        // calls act on. The session is opened after that, on the new board.
        board = &SimInstallBoard(*server);
        SimInstallBoard(*world.FindServer("Second_Server"));
        // The ACT of 5 is what records of this session are expected to carry as sessionACT.
        session = Open("Default_Server", 5);
    }
    void TearDown() override {
        // Covers the sessions a test opened and didn't close, the fixture's own among them. The
        // outcome isn't looked at here; Close is the helper that checks it.
        for (const CTses_ct opened : sessions) {
            CTtranInfo tran{52, CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            CTses_Destroy(opened, CT_kvsEmpty, &tran, CT_modeSync);
        }
    }

    CTses_ct Open(const char* name, CTuint32 act = 0) {
        TestSet options;
        options.String(Sim_keyServerName, name);
        CTses_ct opened = 0;
        CTtranInfo tran = Record();
        // An EXPECT, because ASSERT can't be used in a function that returns a value. After a
        // failed create the handle is still listed and returned, and the calls made with it then
        // fail in turn.
        EXPECT_EQ(CTses_Create(&opened, "", act, options, &tran, CT_modeSync), CT_statusOK);
        sessions.push_back(opened);
        return opened;
    }
    void Close(CTses_ct opened) {
        CTtranInfo tran = Record();
        EXPECT_EQ(CTses_Destroy(opened, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
        // Off the list, so that TearDown doesn't destroy the same session a second time.
        std::erase(sessions, opened);
    }

    // A record with this test's data set, every other field marked.
    CTtranInfo Record() {
        // Marking the fields shows what a call wrote: a refused call has to leave eventID and
        // tranID at the mark, while a completed one has to replace them. The eleven marked fields
        // are all but the size and the data set, which the call needs as input.
        CTtranInfo tran{};
        tran.size = 52;
        // A synchronous completion puts its data into this set, which is why tests read the member
        // of the fixture after such a call.
        tran.eventData = data;
        for (CTuint32* field :
             {&tran.eventID, &tran.qualifier, &tran.objectID, &tran.objectClass, &tran.sessionID, &tran.sessionACT,
              &tran.status, &tran.error, &tran.suberror, &tran.tranID, &tran.msgType}) {
            *field = 0xDEADBEEF;
        }
        return tran;
    }
    // Callers write the call itself as the first argument and the record as the second. The record
    // comes in by reference, so its error is read in here, after the call has filled it, in
    // whatever order the arguments are evaluated. Passed by value, it could be copied before the
    // call.
    static Answer Of(CTstatus status, const CTtranInfo& tran) { return {status, tran.error}; }

    // A group made in CT_modeSync; 0 when refused.
    CTgrp_ct Make(const char* configuration, CTses_ct owner = 0, CTuint32 act = 0) {
        // An owner of 0 means this test's session. The full answer stays in the member last, so a
        // test can check the reason for a refusal and not just that there was one.
        CTgrp_ct group = 0;
        CTtranInfo tran = Record();
        last = Of(
            CTgrp_Create(&group, owner != 0 ? owner : session, configuration, act, 0, CT_kvsEmpty, &tran, CT_modeSync),
            tran);
        return last == kOK ? group : 0;
    }
    // Synchronous unless asked otherwise: the completion is then in the record, and no event stays
    // behind in the queue to upset a later NoEvent.
    Answer Destroy(CTgrp_ct group, CTmode mode = CT_modeSync) {
        CTtranInfo tran = Record();
        return Of(CTgrp_Destroy(group, CT_kvsEmpty, &tran, mode), tran);
    }
    // Plays one name. The default is asynchronous because a channel is interactive until Automated
    // is called, and a synchronous play is refused there. The record can be copied out for its
    // tranID, by which the later completion is matched to this play.
    Answer Play(CTgrp_ct group, CTmode mode = CT_modeAsync, CTkvs_ct rtc = CT_kvsEmpty, CTtranInfo* out = nullptr) {
        CTtranInfo tran = Record();
        const char* const tvms[] = {"hello.vox", nullptr};
        const Answer answer = Of(CTplyr_Play(group, tvms, 1, 0, rtc, CT_kvsEmpty, &tran, mode), tran);
        if (out != nullptr) *out = tran;
        return answer;
    }
    Answer Retrieve(CTgrp_ct group, CTuint32 count, CTmode mode, CTtranInfo* out = nullptr) {
        CTtranInfo tran = Record();
        // Room for exactly as many items as are asked for. A count of 0 is a valid retrieval and
        // is satisfied at once without signals.
        std::vector<CTuint32> array(count);
        const Answer answer =
            Of(CTsd_RetrieveSignals(group, count, 0, array.data(), CT_kvsEmpty, CT_kvsEmpty, &tran, mode), tran);
        if (out != nullptr) *out = tran;
        return answer;
    }

    // A simulator request, as the request client sends it.
    Answer Ask(const char* channel, CTkey request, CTkvs_ct entries, CTkvs_ct reply) {
        // The reply set travels as the record's event data, so the board's answer is in it when
        // the call returns. The request goes through this test's session even when another session
        // owns the group on the channel.
        CTtranInfo tran{52, reply, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        return Of(VXaia_SendRequest(session, channel, request, entries, 0, &tran, 0, 0), tran);
    }
    Answer Send(const char* channel, CTkey request, CTkvs_ct entries) {
        // For requests whose reply isn't looked at; it goes into a set that ends with this
        // function.
        TestSet reply;
        return Ask(channel, request, entries, reply);
    }
    Answer Send(const char* channel, CTkey request) {
        TestSet none;
        return Send(channel, request, none);
    }
    Answer Succeed(const char* channel, CTkey qualifier) {
        // The condition is fixed to none, so the completion's data shows the qualifier given here
        // beside @00000400 for the condition.
        TestSet entries;
        entries.Symbol(Sim_keyQualifier, qualifier).Symbol(Sim_keyCondition, Sim_symNone);
        return Send(channel, Sim_msgSucceedCommand, entries);
    }
    Answer Trigger(const char* channel, CTkey condition) {
        // A condition counts when the controls of the play or those of its group name it, as the
        // key or as the action stored under it. Otherwise the request is refused with
        // CTgrp_errConditionNotSet and the command runs on.
        TestSet entries;
        entries.Symbol(Sim_keyCondition, condition);
        return Send(channel, Sim_msgTriggerRTC, entries);
    }
    Answer Buffer(const char* channel, const std::vector<std::string>& words) {
        // The words go behind what is already buffered. A waiting retrieval that now has enough
        // signals ends within this request, so its event can be taken right after it.
        TestSet entries;
        entries.Strings(Sim_keySignals, words);
        return Send(channel, Sim_msgBufferSignals, entries);
    }
    Answer Automated(const char* channel) {
        // From here on the commands of this channel complete by themselves, which is what makes
        // synchronous ones possible. The mode belongs to the channel and not to its group.
        TestSet entries;
        entries.Symbol(Sim_keyOperatingMode, Sim_modeAutomated);
        return Send(channel, Sim_msgSetOperatingMode, entries);
    }
    Answer Inbound(const char* channel, const char* caller, const char* called) {
        // The effect depends on the channel. With a group on it, the numbers show in that group's
        // information; without one, the call is kept until a CTgrp_WaitGroup takes it.
        TestSet entries;
        entries.String(Sim_keyCallerID, caller).String(Sim_keyCalledID, called);
        return Send(channel, Sim_msgGenerateInbound, entries);
    }

    // The name must be one of the board's channels, since the pointer found is dereferenced as it
    // comes.
    const SimChannel& Channel(const char* name) { return *board->FindChannel(name); }
    std::vector<CTuint32> InGroup(const char* name) { return Channel(name).ResourcesInGroup(); }

    // The next event of the session (this test's by default), taken at once
    // into a set of its own.
    struct Taken {
        // The contents are kept as texts because the set they came in is a local of Take. After
        // Take has returned, use these texts and not the set handle in the record.
        CTstatus status;
        CTtranInfo tran;
        std::string data;     // its entries
        std::string signals;  // its Sd_keySignals
    };
    Taken Take(CTses_ct from = 0) {
        TestSet into;
        CTtranInfo tran{52, into, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // A time-out of 0 makes this a poll: an empty queue answers CTses_statusTimeout at once.
        // The event of a failed command comes back with CT_statusFail, so a test has to compare
        // the status with what it expects and can't take a failure to mean that nothing came.
        const CTstatus status = CTses_WaitEvent(from != 0 ? from : session, 0, &tran);
        return {status, tran, Entries(into), Signals(into)};
    }
    // This takes the event if there is one, so after a failed check that event is gone from the
    // queue.
    bool NoEvent(CTses_ct from = 0) { return Take(from).status == CTses_statusTimeout; }

    // The group's information, all of it or of one key.
    std::string Info(CTgrp_ct group, CTkey key = 0) {
        TestSet info;
        // A key count of 0 asks for the whole information, and a key of 0 stands for that here.
        // The text <refused> keeps a refusal apart from an empty result; its reason is in the
        // member last.
        const CTkey keys[] = {key, Kvs_keyEnd};
        CTtranInfo tran = Record();
        last = Of(CTgrp_GetGroupInfo(group, keys, key != 0 ? 1 : 0, info, &tran, CT_modeSync), tran);
        return last == kOK ? Entries(info) : "<refused>";
    }

    TestSet data;
    SimServer* server = nullptr;
    SimBoard* board = nullptr;
    CTses_ct session = 0;
    // Open adds to this list and Close takes away from it, so it holds just the sessions TearDown
    // still has to destroy.
    std::vector<CTses_ct> sessions;
    // The answer of the latest Make or Info, and of the parameter queries in the parameter test.
    // It has to be read before the next of these calls.
    Answer last{};
};

// ---- Configurations ---------------------------------------------------------

struct ConfigurationCase {
    const char* text;
    CTerror error;
    bool namesChannel;
    std::string channel;
    std::vector<CTuint32> resources;
};

TEST(GroupConfiguration, NamesResourcesAndOptionallyAChannel) {
    // By these cases player is 10, recorder 11, sigdetector 14, siggenerator 15 and ccr 18.
    // Blanks, tabs and commas separate words, repeated ones do no harm, and case is ignored. A
    // word named twice counts once, at its first place. The text before the first colon is the
    // channel and must be a single word; with a second colon, "player:" is no longer a known
    // resource word.
    const ConfigurationCase cases[] = {
        {"player", 0, false, "", {10}},
        {"Player, SIGDETECTOR", 0, false, "", {10, 14}},
        {"  recorder\tccr,,siggenerator ", 0, false, "", {11, 18, 15}},
        {"player sigdetector player", 0, false, "", {10, 14}},
        {"", 0, false, "", {}},
        {"Chan3: player sigdetector", 0, true, "Chan3", {10, 14}},
        {"  chan5 :", 0, true, "chan5", {}},
        {"Chan9:player", 0, true, "Chan9", {10}},  // the board judges the name
        {"speaker", CTgrp_errUnknownResourceWord, false, "", {}},
        {"player, fax", CTgrp_errUnknownResourceWord, false, "", {}},
        {"Chan3: player: recorder", CTgrp_errUnknownResourceWord, false, "", {}},
        {"players", CTgrp_errUnknownResourceWord, false, "", {}},
        {": player", CTgrp_errBadConfiguration, false, "", {}},
        {"Chan 3: player", CTgrp_errBadConfiguration, false, "", {}},
    };
    for (const ConfigurationCase& c : cases) {
        SCOPED_TRACE(c.text);
        SimConfiguration read;
        // The 99 has to be gone after every parse, the refused ones included, so no resources from
        // an earlier configuration can be mistaken for a result.
        read.resources = {99};
        EXPECT_EQ(SimParseConfiguration(c.text, read), c.error);
        EXPECT_EQ(read.namesChannel, c.namesChannel);
        EXPECT_EQ(read.channel, c.channel);
        EXPECT_EQ(read.resources, c.resources);
    }
    SimConfiguration read;
    EXPECT_EQ(SimParseConfiguration(nullptr, read), CTerr_BadArgument);
    // The limit applies to the whole text, leading blanks included. Six fewer blanks than the
    // limit plus the six letters of "player" fill it exactly and are accepted; one blank more is
    // refused.
    const std::string longest = std::string(kSimMaxConfigurationLength - 6, ' ') + "player";
    EXPECT_EQ(SimParseConfiguration(longest.c_str(), read), 0u);
    EXPECT_EQ(read.resources, std::vector<CTuint32>{10});
    EXPECT_EQ(SimParseConfiguration((longest + " ").c_str(), read), CTerr_BadArgument);
}

// ---- Groups on channels -----------------------------------------------------

TEST_F(GroupTest, CreateTakesTheNamedOrTheFirstFreeFittingChannel) {
    TestSet recorderOnly;
    const CTuint32 recorder[] = {Sim_resRecorder};
    // Chan2 is cut down to a recorder, so the search for a channel has to look at the resources
    // and not just at whether a group is there already.
    ASSERT_EQ(CTkvs_PutUIntArray(recorderOnly, Sim_keyResourcesAvailable, recorder, 1, nullptr), CT_statusOK);
    ASSERT_EQ(Send("Chan2", Sim_msgSetResourcesAvailable, recorderOnly), kOK);

    struct Step {
        const char* configuration;
        Answer answer;
        const char* channel;  // the channel taken, when made
    };
    // The steps build on each other. "player sigdetector" takes Chan1, so the later "player"
    // passes over the taken Chan1 and the unfit Chan2 and gets Chan3, while "recorder" fits Chan2.
    // "chan5" meets the taken Chan5, since case doesn't count. Refusals take no channel, which
    // leaves Chan8 for the last group; written without its colon, "Chan8" is itself read as an
    // unknown resource word. After eight groups no channel is left.
    const Step steps[] = {
        {"player sigdetector", kOK, "Chan1"},
        {"Chan5: recorder", kOK, "Chan5"},
        {"player", kOK, "Chan3"},  // Chan2 has no player
        {"recorder", kOK, "Chan2"},
        {"chan5: player", Refused(CTgrp_errChannelInUse), nullptr},
        {"Chan9: player", Refused(CTerr_UnknownChannel), nullptr},
        {"Chan8: player speaker", Refused(CTgrp_errUnknownResourceWord), nullptr},
        {"Chan8 player", Refused(CTgrp_errUnknownResourceWord), nullptr},
        {"ccr", kOK, "Chan4"},
        {"Chan6:", kOK, "Chan6"},
        {"", kOK, "Chan7"},
        {"siggenerator", kOK, "Chan8"},
        {"player", Refused(CTgrp_errNoFreeChannel), nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.configuration);
        const CTgrp_ct group = Make(step.configuration);
        EXPECT_EQ(last, step.answer);
        // A refused step made no group that could be asked for its channel.
        if (step.channel == nullptr) continue;
        ASSERT_NE(group, 0u);
        EXPECT_EQ(Info(group, CTgrp_keyChannel), std::string("00900441=\"") + step.channel + "\"");
    }
    EXPECT_EQ(InGroup("Chan1"), (std::vector<CTuint32>{10, 14}));
    EXPECT_EQ(InGroup("Chan2"), (std::vector<CTuint32>{11}));
    // A group without resources still occupies its channel: Chan6 shows an empty list and yet
    // counts among the eight groups.
    EXPECT_EQ(InGroup("Chan6"), std::vector<CTuint32>{});
    EXPECT_EQ(board->Groups().Count(), 8u);

    // A resource the named channel lacks; and in CT_modeAsync the refusals
    // come at once too, with no completion behind them.
    CTgrp_ct group = 0;
    CTtranInfo tran = Record();
    // Channels are counted from 0 here, so index 1 is Chan2. With its group gone, Chan2 is the one
    // free channel, and a create that names it fails for the missing player and no longer because
    // it is in use.
    ASSERT_NE(board->Groups().OnChannel(1), nullptr);
    EXPECT_EQ(Destroy(board->Groups().OnChannel(1)->handle), kOK);
    EXPECT_EQ(Of(CTgrp_Create(&group, session, "Chan2: player", 0, 0, CT_kvsEmpty, &tran, CT_modeAsync), tran),
              Refused(CTerr_ResourceUnavailable));
    EXPECT_EQ(group, 0u);
    tran = Record();
    EXPECT_EQ(Of(CTgrp_Create(&group, session, "player", 0, 0, CT_kvsEmpty, &tran, CT_modeAsync), tran),
              Refused(CTgrp_errNoFreeChannel));
    // The mark is still there: a refused call starts no transaction, so a caller that waited for a
    // completion would wait in vain.
    EXPECT_EQ(tran.tranID, 0xDEADBEEFu);
    ASSERT_TRUE(NoEvent());
    tran = Record();
    ASSERT_EQ(Of(CTgrp_Create(&group, session, "recorder", 0, 0, CT_kvsEmpty, &tran, CT_modeAsync), tran), kStarted);
    // The channel is taken when the call returns and not when the completion is read. The handle
    // is valid by then too, as the event names the same group.
    EXPECT_EQ(InGroup("Chan2"), (std::vector<CTuint32>{11}));
    const Taken created = Take();
    ASSERT_EQ(created.status, CT_statusOK);
    EXPECT_EQ(created.tran.eventID, CTgrp_evtCreateDone);
    EXPECT_EQ(created.tran.objectID, group);
    EXPECT_EQ(created.tran.objectClass, kGroupClass);
    EXPECT_EQ(created.tran.tranID, tran.tranID);
}

TEST_F(GroupTest, InformationAndTheChannelsStateShowTheGroup) {
    // The resources are given as sigdetector, player, the reverse of their numbers. That order has
    // to survive in the information, as names, and in the board's state reply, as 14 and 10.
    const CTgrp_ct group = Make("Chan2: sigdetector, player", 0, 77);
    ASSERT_NE(group, 0u);
    // Everything a new group tells about itself: the ACT of 77, its channel and resources, then
    // the caller's and the called number, both empty because no call came in, and two entries that
    // Entries shows by type alone.
    const std::string own =
        "00900440=77u; 00900441=\"Chan2\"; 00900442=\"sigdetector player\"; 00900443=\"\"; "
        "00900444=\"\"; 01C00430=type 62; 01C00431=type 62";
    EXPECT_EQ(Info(group), own);
    EXPECT_EQ(Info(group, CTgrp_keyResources), "00900442=\"sigdetector player\"");
    // This key is put further down. Until then asking for it is an error and not an empty result.
    EXPECT_EQ(Info(group, kUserKey), "<refused>");
    EXPECT_EQ(last, Refused(CTerr_KeyNotFound));

    // The simulator's state reply lists the resources in the group.
    TestSet none;
    TestSet reply;
    ASSERT_EQ(Ask("Chan2", Sim_msgGetState, none, reply), kOK);
    const CTuint32* items = nullptr;
    CTuint32 count = 0;
    ASSERT_EQ(CTkvs_GetUIntArray(reply, Sim_keyResourcesInGroup, &items, &count, nullptr), CT_statusOK);
    EXPECT_EQ(std::vector<CTuint32>(items, items + count), (std::vector<CTuint32>{14, 10}));

    // Information put is kept beside the group's own, which cannot be put.
    TestSet mine;
    mine.String(kUserKey, "note");
    CTtranInfo tran = Record();
    ASSERT_EQ(Of(CTgrp_PutGroupInfo(group, mine, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, CTgrp_evtPutGroupInfoDone);
    EXPECT_EQ(Info(group), own + "; 00400401=\"note\"");
    EXPECT_EQ(Info(group, kUserKey), "00400401=\"note\"");
    TestSet theirs;
    // The first entry would be accepted by itself, the second is the group's own ACT. The put is
    // refused as a whole, so 00400402 must not turn up in the information afterwards either.
    theirs.Int(0x00400402, 1).UInt(CTgrp_keyACT, 1);
    tran = Record();
    EXPECT_EQ(Of(CTgrp_PutGroupInfo(group, theirs, &tran, CT_modeSync), tran), Refused(CTerr_WrongState));
    EXPECT_EQ(Info(group), own + "; 00400401=\"note\"");

    // A result set is emptied first; a refused query leaves it alone.
    TestSet result;
    result.Int(0x00400409, 9);
    const CTkey channelKey[] = {CTgrp_keyChannel, Kvs_keyEnd};
    tran = Record();
    ASSERT_EQ(Of(CTgrp_GetGroupInfo(group, channelKey, 1, result, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(Entries(result), "00900441=\"Chan2\"");
    const CTkey missing[] = {kConditionA, Kvs_keyEnd};
    tran = Record();
    EXPECT_EQ(Of(CTgrp_GetGroupInfo(group, missing, 1, result, &tran, CT_modeSync), tran), Refused(CTerr_KeyNotFound));
    EXPECT_EQ(Entries(result), "00900441=\"Chan2\"");

    // Configure changes the resources and the ACT, on the same channel only.
    tran = Record();
    // The ACT is kept as an unsigned 32-bit number: -2 goes in and 4294967296 - 2 = 4294967294
    // comes out.
    ASSERT_EQ(Of(CTgrp_Configure(group, "recorder ccr", -2, 5, CT_kvsEmpty, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, CTgrp_evtConfigureDone);
    EXPECT_EQ(InGroup("Chan2"), (std::vector<CTuint32>{11, 18}));
    EXPECT_EQ(Info(group, CTgrp_keyACT), "00900440=4294967294u");
    tran = Record();
    // A configuration may name the channel the group is on, in upper or lower case, as the next
    // call does. Another channel would mean a move, and that is refused as a bad configuration
    // even though Chan3 is free.
    EXPECT_EQ(Of(CTgrp_Configure(group, "Chan3: player", 0, 5, CT_kvsEmpty, &tran, CT_modeSync), tran),
              Refused(CTgrp_errBadConfiguration));
    tran = Record();
    ASSERT_EQ(Of(CTgrp_Configure(group, "chan2: player", 0, 5, CT_kvsEmpty, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(InGroup("Chan2"), std::vector<CTuint32>{10});

    // Destroy frees the channel; the handle is dead after it.
    ASSERT_EQ(Destroy(group), kOK);
    EXPECT_EQ(InGroup("Chan2"), std::vector<CTuint32>{});
    EXPECT_EQ(Info(group), "<refused>");
    EXPECT_EQ(last, Refused(CTerr_BadHandle));
    EXPECT_EQ(Destroy(group), Refused(CTerr_BadHandle));
}

TEST_F(GroupTest, RunTimeControlsAreKeptWhole) {
    const CTgrp_ct group = Make("player");
    TestSet rtc;
    // One symbol and one plain number. Both have to come back with their types and in this order,
    // so the controls are stored as given and not reduced to the conditions among them.
    rtc.Symbol(kConditionA, kActionStop).Int(0x00400402, 3);
    CTtranInfo tran = Record();
    ASSERT_EQ(Of(CTgrp_SetRTC(group, rtc, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, CTgrp_evtSetRTCDone);
    TestSet out;
    out.Int(0x00400409, 1);
    const CTkvs_ct before = out;
    tran = Record();
    ASSERT_EQ(Of(CTgrp_GetRTC(group, out, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, CTgrp_evtGetRTCDone);
    // The controls are written into the caller's own set: its handle is the same as before, while
    // the entry 00400409 it held has been cleared.
    EXPECT_EQ(static_cast<CTkvs_ct>(out), before);
    EXPECT_EQ(Entries(out), "00700402=@00A00470; 00400402=3");
    // A later set replaces the former; an empty one clears them.
    tran = Record();
    ASSERT_EQ(Of(CTgrp_SetRTC(group, CT_kvsEmpty, &tran, CT_modeSync), tran), kOK);
    tran = Record();
    ASSERT_EQ(Of(CTgrp_GetRTC(group, out, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(Entries(out), "");
    tran = Record();
    // The shared empty set may be passed in to mean no controls, as just above, but it can't take
    // results, hence CTerr_WrongState.
    EXPECT_EQ(Of(CTgrp_GetRTC(group, CT_kvsEmpty, &tran, CT_modeSync), tran), Refused(CTerr_WrongState));
}

TEST_F(GroupTest, ParametersHaveNamesValuesAndRangesPerResource) {
    const CTgrp_ct group = Make("player recorder");
    ASSERT_NE(group, 0u);
    // This list of keys ends with the end key, while the two lambdas below pass a bare key and go
    // by the count. In all three a count of 0 asks for every parameter the group has, and the key
    // given then plays no part. The reason for a refusal stays in the member last.
    const auto get = [&](CTkey key, CTuint32 count) {
        TestSet out;
        const CTkey keys[] = {key, Kvs_keyEnd};
        CTtranInfo tran = Record();
        last = Of(CTgrp_GetParameters(group, keys, count, out, &tran, CT_modeSync), tran);
        return last == kOK ? Entries(out) : "<refused>";
    };
    const auto names = [&](CTkey key, CTuint32 count) {
        TestSet out;
        const CTkey keys[] = {key};
        CTtranInfo tran = Record();
        last = Of(CTgrp_GetParameterNames(group, keys, count, out, &tran, CT_modeSync), tran);
        return last == kOK ? Entries(out) : "<refused>";
    };
    const auto ranges = [&](CTkey key, CTuint32 count) {
        TestSet out;
        const CTkey keys[] = {key};
        CTtranInfo tran = Record();
        last = Of(CTgrp_GetParameterRange(group, keys, count, out, &tran, CT_modeSync), tran);
        return last == kOK ? Entries(out) : "<refused>";
    };
    // The values before anything is set: volume 0 and speed 0 from the player, and a longest time
    // of 60000 from the recorder. The speed alone comes back when its key is asked for with a
    // count of 1.
    EXPECT_EQ(get(Plyr_keyVolume, 0), "00A00410=0; 00A00411=0; 00B00410=60000");
    EXPECT_EQ(get(Plyr_keySpeed, 1), "00A00411=0");
    EXPECT_EQ(get(kUserKey, 1), "<refused>");
    EXPECT_EQ(last, Refused(CTerr_KeyNotFound));
    EXPECT_EQ(names(Plyr_keyVolume, 0), "00A00410=true; 00A00411=true; 00B00410=true");
    // Asking for the name of an unknown parameter is not an error: the key comes back with false.
    // Asking for its value is refused, as the check above shows.
    EXPECT_EQ(names(kUserKey, 1), "00400401=false");
    EXPECT_EQ(ranges(Plyr_keyVolume, 0), "00A00410={-10, 10}; 00A00411={-10, 10}; 00B00410={0, 3600000}");
    EXPECT_EQ(ranges(Rcdr_keyMaxTime, 1), "00B00410={0, 3600000}");

    struct SetCase {
        const char* what;
        std::function<void(TestSet&)> entries;
        Answer answer;
    };
    // The cases "over the range" and "no parameter" begin with a valid volume, 2 and 1. If entries
    // were applied one after the other, that volume would be stored before the bad entry was
    // reached. The accepted -10 is the lower end of the range itself.
    const SetCase cases[] = {
        {"within range", [](TestSet& k) { k.Int(Plyr_keyVolume, -10).Int(Plyr_keySpeed, 4); }, kOK},
        {"over the range", [](TestSet& k) { k.Int(Plyr_keyVolume, 2).Int(Plyr_keySpeed, 11); }, Refused(CTerr_BadArgument)},
        {"of another type", [](TestSet& k) { k.UInt(Rcdr_keyMaxTime, 5); }, Refused(CTerr_WrongType)},
        {"no parameter", [](TestSet& k) { k.Int(Plyr_keyVolume, 1).Int(kUserKey, 1); }, Refused(CTerr_KeyNotFound)},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestSet entries;
        c.entries(entries);
        CTtranInfo tran = Record();
        EXPECT_EQ(Of(CTgrp_SetParameters(group, entries, &tran, CT_modeSync), tran), c.answer);
        // All or nothing: only the first case changes the values.
        EXPECT_EQ(get(Plyr_keyVolume, 0), "00A00410=-10; 00A00411=4; 00B00410=60000");
    }

    // A resource that leaves the group takes its parameters along.
    CTtranInfo tran = Record();
    // With the recorder go its parameter and the range, while the player keeps the -10 and 4 set
    // before. The recorder's key is now treated like an unknown one: its name answers false, and
    // asking for its range or setting it is refused.
    ASSERT_EQ(Of(CTgrp_Configure(group, "player", 0, 0, CT_kvsEmpty, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(get(Plyr_keyVolume, 0), "00A00410=-10; 00A00411=4");
    EXPECT_EQ(names(Rcdr_keyMaxTime, 1), "00B00410=false");
    EXPECT_EQ(ranges(Rcdr_keyMaxTime, 1), "<refused>");
    TestSet recorder;
    recorder.Int(Rcdr_keyMaxTime, 10);
    tran = Record();
    EXPECT_EQ(Of(CTgrp_SetParameters(group, recorder, &tran, CT_modeSync), tran), Refused(CTerr_KeyNotFound));
}

// ---- Resource commands on the channel ----------------------------------------

struct CommandCase {
    // One resource command on a channel of its own. The start function issues it asynchronously;
    // command and resource are what the channel should show while it runs, and the particulars
    // function picks the detail of the channel's record that is compared with the expected text.
    const char* what;
    const char* channel;
    std::function<CTstatus(CTgrp_ct, CTtranInfo&)> start;
    CTkey command;
    CTuint32 resource;
    std::function<std::string(const SimCommandParticulars&)> particulars;
    std::string expected;
};

TEST_F(GroupTest, CommandsRunOnTheChannelWithTheirParticulars) {
    // With a channel for each command, all of them run side by side until the end of the test. The
    // fax commands have no resource of their own: receiving occupies the recorder and sending
    // occupies the player.
    const CommandCase cases[] = {
        {"play", "Chan1",
         [](CTgrp_ct g, CTtranInfo& t) {
             const char* const tvms[] = {"intro.vox", "menu.vox"};
             return CTplyr_Play(g, tvms, 2, 1500, CT_kvsEmpty, CT_kvsEmpty, &t, CT_modeAsync);
         },
         Sim_cmdPlay, Sim_resPlayer,
         [](const SimCommandParticulars& p) {
             return p.tvmList.at(0) + " " + p.tvmList.at(1) + " @" + std::to_string(p.startingOffset);
         },
         "intro.vox menu.vox @1500"},
        {"record", "Chan2",
         [](CTgrp_ct g, CTtranInfo& t) {
             return CTrcdr_Record(g, "message.vox", CT_kvsEmpty, CT_kvsEmpty, &t, CT_modeAsync);
         },
         Sim_cmdRecord, Sim_resRecorder, [](const SimCommandParticulars& p) { return p.tvm; }, "message.vox"},
        {"send signals", "Chan3",
         [](CTgrp_ct g, CTtranInfo& t) { return CTsg_SendSignals(g, "123#", CT_kvsEmpty, &t, CT_modeAsync); },
         Sim_cmdSendSignals, Sim_resSigGenerator, [](const SimCommandParticulars& p) { return p.signalsSent; }, "123#"},
        {"retrieve signals", "Chan4",
         [](CTgrp_ct g, CTtranInfo& t) {
             CTuint32 array[4];
             return CTsd_RetrieveSignals(g, 4, 0, array, CT_kvsEmpty, CT_kvsEmpty, &t, CT_modeAsync);
         },
         Sim_cmdRetrieveSignals, Sim_resSigDetector,
         [](const SimCommandParticulars& p) { return std::to_string(p.numToRetrieve); }, "4"},
        {"fax receive", "Chan5",
         [](CTgrp_ct g, CTtranInfo& t) {
             return CTfaxrv_Receive(g, "in.tif", CT_kvsEmpty, CT_kvsEmpty, &t, CT_modeAsync);
         },
         Faxrv_cmdReceive, Sim_resRecorder, [](const SimCommandParticulars& p) { return p.tvm; }, "in.tif"},
        {"fax send", "Chan6",
         [](CTgrp_ct g, CTtranInfo& t) {
             const char* const documents[] = {"out.tif"};
             return CTfaxsd_Send(g, documents, 1, CT_kvsEmpty, CT_kvsEmpty, &t, CT_modeAsync);
         },
         Faxsd_cmdSend, Sim_resPlayer, [](const SimCommandParticulars& p) { return p.tvmList.at(0); }, "out.tif"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All groups have the same four resources, so no command can be refused because its
        // resource is missing.
        const CTgrp_ct group = Make((std::string(c.channel) + ": player recorder sigdetector siggenerator").c_str());
        ASSERT_NE(group, 0u);
        CTtranInfo tran = Record();
        ASSERT_EQ(Of(c.start(group, tran), tran), kStarted);
        // The started record already says which command this is: a tranID to match the completion
        // by, the group as its object, and the session with its ACT of 5. The eventID is 0 and no
        // longer the mark, because no event has happened yet.
        EXPECT_NE(tran.tranID, 0u);
        EXPECT_EQ(tran.eventID, 0u);
        EXPECT_EQ(tran.objectID, group);
        EXPECT_EQ(tran.objectClass, kGroupClass);
        EXPECT_EQ(tran.sessionID, session);
        EXPECT_EQ(tran.sessionACT, 5u);
        const SimChannel& channel = Channel(c.channel);
        ASSERT_TRUE(channel.Active());
        // The board keeps its own account of the running command. It has to agree with the record
        // on the session and the tranID, since the completion is addressed by them later.
        EXPECT_EQ(channel.Command().command, c.command);
        EXPECT_EQ(channel.Command().session, session);
        EXPECT_EQ(channel.Command().tranID, tran.tranID);
        EXPECT_EQ(channel.ResourceState(c.resource), SimResourceActive);
        EXPECT_EQ(c.particulars(channel.Command().particulars), c.expected);
    }
    // The state reply carries the play's list and offset.
    TestSet none;
    TestSet reply;
    ASSERT_EQ(Ask("Chan1", Sim_msgGetState, none, reply), kOK);
    const char* const* tvms = nullptr;
    CTuint32 count = 0;
    ASSERT_EQ(CTkvs_GetStringArray(reply, Sim_keyTVMList, &tvms, &count, nullptr), CT_statusOK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(tvms[1], "menu.vox");
    CTuint32 offset = 0;
    ASSERT_EQ(CTkvs_GetUInt(reply, Sim_keyStartingOffset, &offset, nullptr), CT_statusOK);
    EXPECT_EQ(offset, 1500u);
    // The channels are interactive, so the commands wait for a request from outside and not one of
    // them has completed by itself. The play on Chan1 could therefore still be read from the state
    // reply above.
    EXPECT_TRUE(NoEvent());
}

// One way for a play to end. The arm function prepares the group before the play starts, and the
// end function brings the end about. The other members describe the completion, and followedBy
// names the event right behind it when the ending call has a completion of its own in the queue.
struct EndCase {
    const char* what;
    std::function<void(CTgrp_ct)> arm;  // before the play
    std::function<Answer(CTgrp_ct)> end;
    CTstatus status;
    CTkey qualifier;
    CTerror error;
    std::string data;  // the completion's data
    CTkey followedBy;  // the event after the completion, or 0
};

TEST_F(GroupTest, ACommandsCompletionGoesToItsOwnerWithItsTranID) {
    TestSet commandRtc;
    // These controls go with the play itself. The group's own, which one case sets, are the second
    // place where a condition can be armed.
    commandRtc.Symbol(kConditionA, kActionStop);
    const auto none = [](CTgrp_ct) {};
    // In the expected data, 10000855 repeats the qualifier and 1000085C names the condition, with
    // 00000400 where there was none. A play ended by a condition has the same qualifier whether
    // the play's controls or the group's named it. Stop and destroy share CTgrp_qualStopped. A
    // failed command has no data, just its status and error.
    const EndCase cases[] = {
        {"succeed", none, [&](CTgrp_ct) { return Succeed("Chan1", 0x00A00431); }, CT_statusOK, 0x00A00431, 0,
         "10000855=@00A00431; 1000085C=@00000400", 0},
        {"fail", none,
         [&](CTgrp_ct) {
             TestSet entries;
             entries.Status(Sim_keyStatus, CT_statusFail).Symbol(Sim_keyError, 0x00A00455).Int(Sim_keySubError, 3);
             return Send("Chan1", Sim_msgFailCommand, entries);
         },
         CT_statusFail, 0, 0x00A00455, "", 0},
        {"the command's RTC", none, [&](CTgrp_ct) { return Trigger("Chan1", kConditionA); }, CT_statusOK,
         Sim_qualCondition, 0, "10000855=@0070041C; 1000085C=@00700402", 0},
        {"the group's RTC",
         [&](CTgrp_ct g) {
             TestSet rtc;
             rtc.Int(kConditionB, 1);
             CTtranInfo tran = Record();
             // ASSERT can be used here because this lambda returns nothing. On a failure it leaves
             // the lambda and not the test, which then goes on to start the play.
             ASSERT_EQ(CTgrp_SetRTC(g, rtc, &tran, CT_modeSync), CT_statusOK);
         },
         [&](CTgrp_ct) { return Trigger("Chan1", kConditionB); }, CT_statusOK, Sim_qualCondition, 0,
         "10000855=@0070041C; 1000085C=@00700403", 0},
        {"an action named", none, [&](CTgrp_ct) { return Trigger("Chan1", kActionStop); }, CT_statusOK,
         Sim_qualCondition, 0, "10000855=@0070041C; 1000085C=@00A00470", 0},
        {"stop", none,
         [&](CTgrp_ct g) {
             CTtranInfo tran = Record();
             return Of(CTgrp_Stop(g, &tran, CT_modeAsync), tran);
         },
         CT_statusOK, CTgrp_qualStopped, 0, "10000855=@00900410; 1000085C=@00000400", CTgrp_evtStopDone},
        {"destroy", none, [&](CTgrp_ct g) { return Destroy(g, CT_modeAsync); }, CT_statusOK, CTgrp_qualStopped, 0,
         "10000855=@00900410; 1000085C=@00000400", CTgrp_evtDestroyDone},
    };
    // A second session on the same server. It started nothing, so events of the play must not
    // reach it.
    const CTses_ct bystander = Open("Default_Server");
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CTgrp_ct group = Make("Chan1: player");
        ASSERT_NE(group, 0u);
        c.arm(group);
        CTtranInfo started{};
        ASSERT_EQ(Play(group, CT_modeAsync, commandRtc, &started), kStarted);
        const Answer ended = c.end(group);
        // Requests to the board answer OK, while the asynchronous stop and destroy answer started.
        // Either way the play is over and the player idle when the call returns, before its event
        // has been taken.
        EXPECT_TRUE(ended == kOK || ended == kStarted) << ended;
        EXPECT_FALSE(Channel("Chan1").Active());
        EXPECT_EQ(Channel("Chan1").ResourceState(Sim_resPlayer), SimResourceIdle);

        // The play's completion is queued ahead of that of the stop or destroy that ended it. The
        // owner thus sees its command end before it hears that the group has stopped or gone.
        const Taken completion = Take();
        ASSERT_EQ(completion.status, c.status);
        EXPECT_EQ(completion.tran.eventID, Sim_cmdPlay);
        EXPECT_EQ(completion.tran.tranID, started.tranID);
        EXPECT_EQ(completion.tran.qualifier, c.qualifier);
        EXPECT_EQ(completion.tran.error, c.error);
        EXPECT_EQ(completion.tran.objectID, group);
        EXPECT_EQ(completion.tran.objectClass, kGroupClass);
        EXPECT_EQ(completion.data, c.data);
        if (c.followedBy != 0) {
            const Taken next = Take();
            ASSERT_EQ(next.status, CT_statusOK);
            EXPECT_EQ(next.tran.eventID, c.followedBy);
        }
        EXPECT_TRUE(NoEvent());
        EXPECT_TRUE(NoEvent(bystander));
        // After the destroy case the group is gone and its information is refused. In the other
        // cases it has to go now, or the next Make would find Chan1 in use.
        if (Info(group) != "<refused>") {
            ASSERT_EQ(Destroy(group), kOK);
        }
    }

    // A condition that no RTC names leaves the command running.
    const CTgrp_ct group = Make("Chan1: player");
    ASSERT_EQ(Play(group, CT_modeAsync, commandRtc), kStarted);
    // One case above armed this condition, but on a group that has since been destroyed. The new
    // group has no controls, and the play's own set names the other condition alone.
    EXPECT_EQ(Trigger("Chan1", kConditionB), Refused(CTgrp_errConditionNotSet));
    EXPECT_TRUE(Channel("Chan1").Active());
    // Stopping with nothing running completes all the same.
    ASSERT_EQ(Succeed("Chan1", Sim_symNone), kOK);
    // The completion of the play is taken off the queue and nothing runs any more, so the stop
    // below meets an idle group.
    ASSERT_EQ(Take().status, CT_statusOK);
    CTtranInfo tran = Record();
    EXPECT_EQ(Of(CTgrp_Stop(group, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, CTgrp_evtStopDone);
}

TEST_F(GroupTest, SyncCompletesOnAnAutomatedChannelAndIsRefusedOnAnInteractiveOne) {
    const CTgrp_ct automated = Make("Chan1: player sigdetector");
    const CTgrp_ct interactive = Make("Chan2: player sigdetector recorder");
    // Only Chan1 is switched over. Chan2 stays interactive, which lets the two modes be compared
    // within one session.
    ASSERT_EQ(Automated("Chan1"), kOK);

    // Automated: the completion is the record, nothing is queued.
    CTtranInfo tran{};
    ASSERT_EQ(Play(automated, CT_modeSync, CT_kvsEmpty, &tran), kOK);
    EXPECT_EQ(tran.eventID, Sim_cmdPlay);
    EXPECT_EQ(tran.qualifier, Sim_symNone);
    EXPECT_EQ(tran.objectID, automated);
    EXPECT_EQ(tran.sessionID, session);
    EXPECT_NE(tran.tranID, 0xDEADBEEFu);
    // The play ended without a qualifier or a condition, so both entries are 00000400. They
    // arrived in the fixture's set because Record handed it over with the call.
    EXPECT_EQ(Entries(data), "10000855=@00000400; 1000085C=@00000400");
    EXPECT_FALSE(Channel("Chan1").Active());
    EXPECT_TRUE(NoEvent());
    // In CT_modeAsync the automated completion comes at the next entry.
    CTtranInfo started{};
    ASSERT_EQ(Play(automated, CT_modeAsync, CT_kvsEmpty, &started), kStarted);
    const Taken completion = Take();
    ASSERT_EQ(completion.status, CT_statusOK);
    EXPECT_EQ(completion.tran.tranID, started.tranID);
    EXPECT_EQ(completion.tran.qualifier, Sim_symNone);

    // Interactive: refused at once, nothing starts.
    ASSERT_EQ(Buffer("Chan2", {"1", "2", "3"}), kOK);
    // On an interactive channel somebody else has to end the command, so a synchronous caller
    // could be held up for good. The same goes for the retrieval below: three signals are buffered
    // and four are wanted.
    EXPECT_EQ(Play(interactive, CT_modeSync), Refused(CTgrp_errInteractiveSync));
    CTtranInfo record = Record();
    EXPECT_EQ(Of(CTrcdr_Record(interactive, "r.vox", CT_kvsEmpty, CT_kvsEmpty, &record, CT_modeSync), record),
              Refused(CTgrp_errInteractiveSync));
    EXPECT_EQ(Retrieve(interactive, 4, CT_modeSync), Refused(CTgrp_errInteractiveSync));
    EXPECT_FALSE(Channel("Chan2").Active());
    EXPECT_TRUE(NoEvent());
    // ... unless the buffer already satisfies a retrieval.
    ASSERT_EQ(Retrieve(interactive, 2, CT_modeSync, &tran), kOK);
    EXPECT_EQ(tran.eventID, Sim_cmdRetrieveSignals);
    EXPECT_EQ(tran.qualifier, Sd_qualNumSignals);
    EXPECT_EQ(Signals(data), "1 2");
    // Two of the three buffered signals were enough, so the call completed within its record. It
    // took them from the front and left the third for the next retrieval.
    EXPECT_EQ(Channel("Chan2").SignalBuffer(), std::vector<std::string>{"3"});
    ASSERT_EQ(Retrieve(interactive, 0, CT_modeSync, &tran), kOK);
    EXPECT_EQ(Signals(data), "");
    EXPECT_TRUE(NoEvent());

    // A synchronous command needs a set for its completion's data.
    CTtranInfo bare = Record();
    // The channel is automated and the play valid in itself, so the empty set is the reason left
    // for the refusal.
    bare.eventData = CT_kvsEmpty;
    const char* const tvms[] = {"a.vox"};
    EXPECT_EQ(Of(CTplyr_Play(automated, tvms, 1, 0, CT_kvsEmpty, CT_kvsEmpty, &bare, CT_modeSync), bare),
              Refused(CTerr_WrongState));
}

TEST_F(GroupTest, ARetrievalEndsWhenTheBufferHoldsItsSignals) {
    const CTgrp_ct group = Make("Chan2: sigdetector");
    ASSERT_EQ(Buffer("Chan2", {"1", "2", "3"}), kOK);
    // Satisfied at once: started, and its completion is queued already.
    CTtranInfo started{};
    ASSERT_EQ(Retrieve(group, 3, CT_modeAsync, &started), kStarted);
    // The channel is idle again although the answer was started. An asynchronous retrieval reports
    // through the queue even when it had all it needed at once, so a caller can treat both cases
    // alike.
    EXPECT_FALSE(Channel("Chan2").Active());
    Taken event = Take();
    ASSERT_EQ(event.status, CT_statusOK);
    EXPECT_EQ(event.tran.tranID, started.tranID);
    EXPECT_EQ(event.tran.eventID, Sim_cmdRetrieveSignals);
    EXPECT_EQ(event.tran.qualifier, Sd_qualNumSignals);
    EXPECT_EQ(event.signals, "1 2 3");

    // Later: when the buffer brings the rest.
    ASSERT_EQ(Buffer("Chan2", {"4"}), kOK);
    // One signal is there and three are wanted. The 5 makes two and ends nothing. The 6 and 7 make
    // four, of which the retrieval takes 4, 5 and 6 and leaves the 7.
    ASSERT_EQ(Retrieve(group, 3, CT_modeAsync, &started), kStarted);
    EXPECT_TRUE(Channel("Chan2").Active());
    ASSERT_EQ(Buffer("Chan2", {"5"}), kOK);
    EXPECT_TRUE(NoEvent());
    ASSERT_EQ(Buffer("Chan2", {"6", "7"}), kOK);
    EXPECT_FALSE(Channel("Chan2").Active());
    event = Take();
    ASSERT_EQ(event.status, CT_statusOK);
    EXPECT_EQ(event.tran.tranID, started.tranID);
    EXPECT_EQ(event.signals, "4 5 6");
    EXPECT_EQ(Channel("Chan2").SignalBuffer(), std::vector<std::string>{"7"});

    // Or when Succeed supplies them.
    ASSERT_EQ(Retrieve(group, 5, CT_modeAsync, &started), kStarted);
    // The request's own list is handed over as it is, two signals where five were asked for. The 7
    // in the buffer isn't used up by this; it turns up in the stopped retrieval below.
    TestSet succeed;
    succeed.Symbol(Sim_keyQualifier, Sim_symNone)
        .Symbol(Sim_keyCondition, Sim_symNone)
        .Strings(Sim_keySignals, {"8", "9"});
    ASSERT_EQ(Send("Chan2", Sim_msgSucceedCommand, succeed), kOK);
    event = Take();
    ASSERT_EQ(event.status, CT_statusOK);
    EXPECT_EQ(event.tran.tranID, started.tranID);
    EXPECT_EQ(event.signals, "8 9");

    // A stopped retrieval hands back what the buffer holds.
    ASSERT_EQ(Retrieve(group, 5, CT_modeAsync, &started), kStarted);
    CTtranInfo tran = Record();
    // The stop was synchronous, so its own completion is in the record. The event taken next
    // belongs to the retrieval it ended.
    ASSERT_EQ(Of(CTgrp_Stop(group, &tran, CT_modeSync), tran), kOK);
    event = Take();
    ASSERT_EQ(event.status, CT_statusOK);
    EXPECT_EQ(event.tran.qualifier, CTgrp_qualStopped);
    EXPECT_EQ(event.signals, "7");

    // The count is bounded before the array is looked at.
    tran = Record();
    // A count of 1001 is refused without an array and also, further down, with an array of one
    // item, so the count is judged before the array matters. With 1000, the largest count accepted
    // here, a missing array is the reason for the refusal.
    EXPECT_EQ(Of(CTsd_RetrieveSignals(group, 1001, 0, nullptr, CT_kvsEmpty, CT_kvsEmpty, &tran, CT_modeAsync), tran),
              Refused(CTerr_BadArgument));
    CTuint32 one[1];
    tran = Record();
    EXPECT_EQ(Of(CTsd_RetrieveSignals(group, 1001, 0, one, CT_kvsEmpty, CT_kvsEmpty, &tran, CT_modeAsync), tran),
              Refused(CTerr_BadArgument));
    tran = Record();
    EXPECT_EQ(Of(CTsd_RetrieveSignals(group, 1000, 0, nullptr, CT_kvsEmpty, CT_kvsEmpty, &tran, CT_modeAsync), tran),
              Refused(CTerr_BadArgument));
    EXPECT_EQ(Retrieve(group, 1000, CT_modeAsync), kStarted);
    ASSERT_EQ(Send("Chan2", Sim_msgFlushBuffer), kOK);
    tran = Record();
    EXPECT_EQ(Of(CTsd_FlushBuffer(group, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, Sd_cmdFlushBuffer);
    // A flush is accepted while a retrieval waits, from the board's side and from the client's,
    // and it doesn't end that retrieval. The client's flush also completes synchronously on this
    // interactive channel, since it has nothing to wait for.
    EXPECT_TRUE(Channel("Chan2").Active());
}

TEST_F(GroupTest, BusyResourcesAndAdjustmentsNeedTheRightState) {
    const CTgrp_ct group = Make("Chan1: player recorder");
    const CTgrp_ct detector = Make("Chan2: sigdetector");
    // Adjustments can be synchronous although the channel is interactive: they change a play that
    // is already running and complete at once.
    const auto adjust = [&](CTgrp_ct g, CTkey adjustment, bool speed = false) {
        CTtranInfo tran = Record();
        const CTstatus status = speed ? CTplyr_AdjustSpeed(g, adjustment, &tran, CT_modeSync)
                                      : CTplyr_AdjustVolume(g, adjustment, &tran, CT_modeSync);
        return Of(status, tran);
    };
    // Two things are needed, a player in the group and a play running on it. The first group lacks
    // the second, and the detector's group already lacks the first, which has an error of its own.
    EXPECT_EQ(adjust(group, Plyr_adjustUp), Refused(Plyr_errNoPlay));
    EXPECT_EQ(adjust(detector, Plyr_adjustUp), Refused(CTgrp_errNotInGroup));
    EXPECT_EQ(Play(detector), Refused(CTgrp_errNotInGroup));
    CTtranInfo tran = Record();
    EXPECT_EQ(Of(CTsd_FlushBuffer(group, &tran, CT_modeSync), tran), Refused(CTgrp_errNotInGroup));
    tran = Record();
    EXPECT_EQ(Of(CTrcdr_Record(group, "x.vox", CT_kvsEmpty, CT_kvsEmpty, &tran, CT_modeAsync), tran), kStarted);
    // A running command is not enough for an adjustment; it has to be a play.
    EXPECT_EQ(adjust(group, Plyr_adjustUp), Refused(Plyr_errNoPlay));
    ASSERT_EQ(Succeed("Chan1", Sim_symNone), kOK);

    CTtranInfo started{};
    ASSERT_EQ(Play(group, CT_modeAsync, CT_kvsEmpty, &started), kStarted);
    // A second command on the channel is refused and changes nothing.
    EXPECT_EQ(Play(group), Refused(CTerr_ResourceBusy));
    tran = Record();
    // The recorder itself is idle here. It is refused because the channel runs one command at a
    // time. Configuring is refused too, with an error for the group and not for the resource, as
    // it would pull resources from under the play.
    EXPECT_EQ(Of(CTrcdr_Record(group, "x.vox", CT_kvsEmpty, CT_kvsEmpty, &tran, CT_modeAsync), tran),
              Refused(CTerr_ResourceBusy));
    tran = Record();
    EXPECT_EQ(Of(CTgrp_Configure(group, "player", 0, 0, CT_kvsEmpty, &tran, CT_modeSync), tran),
              Refused(CTgrp_errGroupBusy));
    EXPECT_EQ(Channel("Chan1").Command().tranID, started.tranID);

    // Steps within the range, and back to normal; the new value is the data.
    for (int i = 0; i < 12; ++i) ASSERT_EQ(adjust(group, Plyr_adjustUp), kOK);
    EXPECT_EQ(Entries(data), "00A00410=10");
    ASSERT_EQ(adjust(group, Plyr_adjustDown, true), kOK);
    // The speed is put beside what the set already held, so the volume of the calls before is
    // still in it. The step down from 0 gives -1.
    EXPECT_EQ(Entries(data), "00A00410=10; 00A00411=-1");
    TestSet out;
    const CTkey keys[] = {Plyr_keyVolume, Kvs_keyEnd};
    tran = Record();
    // A count of 0 returns all parameters in spite of the key list. Further down, the same list
    // with a count of 1 returns the volume alone.
    ASSERT_EQ(CTgrp_GetParameters(group, keys, 0, out, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(Entries(out), "00A00410=10; 00A00411=-1; 00B00410=60000");
    ASSERT_EQ(adjust(group, Plyr_adjustNormal), kOK);
    EXPECT_EQ(adjust(group, Sim_symNone), Refused(CTerr_BadArgument));
    tran = Record();
    ASSERT_EQ(CTgrp_GetParameters(group, keys, 1, out, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(Entries(out), "00A00410=0");
    EXPECT_TRUE(Channel("Chan1").Active());
}

TEST_F(GroupTest, StoppingAsynchronouslyNeedsRoomForBothEvents) {
    const CTgrp_ct group = Make("Chan1: player");
    CTtranInfo started{};
    ASSERT_EQ(Play(group, CT_modeAsync, CT_kvsEmpty, &started), kStarted);
    TestSet empty;
    CTtranInfo put{52, CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The queue is filled to one below its limit. The play is still running and has put nothing
    // into it, so exactly one place is free.
    for (std::size_t i = 0; i + 1 < kSimMaxQueuedEvents; ++i) {
        ASSERT_EQ(CTses_PutEvent(session, empty, &put), CT_statusOK);
    }
    // One place is left: not enough for the stopped play and the stop's own.
    CTtranInfo tran = Record();
    // Two events would have to be queued, the play's completion and that of the stop or destroy.
    // The room is checked before the play is touched; otherwise the play would end and one of the
    // two completions would be lost.
    EXPECT_EQ(Of(CTgrp_Stop(group, &tran, CT_modeAsync), tran), Refused(CTerr_LimitReached));
    EXPECT_EQ(Destroy(group, CT_modeAsync), Refused(CTerr_LimitReached));
    EXPECT_TRUE(Channel("Chan1").Active());
    // In CT_modeSync the stop's completion is the record.
    tran = Record();
    // One event is left to queue now, the play's completion, and it fits into the one free place.
    ASSERT_EQ(Of(CTgrp_Stop(group, &tran, CT_modeSync), tran), kOK);
    EXPECT_FALSE(Channel("Chan1").Active());
    // Events come out in the order they went in, so the fillers have to be taken before the
    // completion of the stopped play.
    for (std::size_t i = 0; i + 1 < kSimMaxQueuedEvents; ++i) ASSERT_EQ(Take().status, CT_statusOK);
    const Taken stopped = Take();
    EXPECT_EQ(stopped.tran.tranID, started.tranID);
    EXPECT_EQ(stopped.tran.qualifier, CTgrp_qualStopped);
}

// ---- Calls ------------------------------------------------------------------

TEST_F(GroupTest, AnOfferedCallIsTakenByTheNextWaitGroup) {
    // The ACT of 9 has to turn up in the group that this session is given.
    const CTses_ct other = Open("Default_Server", 9);
    const CTgrp_ct held = Make("Chan4: player");
    ASSERT_EQ(Inbound("Chan4", "300", "400"), kOK);  // a channel with a group: not answered
    ASSERT_EQ(Inbound("Chan3", "100", "200"), kOK);
    ASSERT_EQ(Inbound("Chan6", "500", "600"), kOK);
    // This call is not on offer. Its number shows in the group that already holds Chan4, so the
    // first wait below gets the call on Chan3.
    EXPECT_EQ(Info(held, CTgrp_keyCallerID), "00900443=\"300\"");

    TestSet got;
    // An entry from before, which has to be gone from the set when the group's information is in
    // it.
    got.Int(0x00400409, 1);
    CTgrp_ct group = 0;
    CTuint32 act = 0;
    CTtranInfo tran = Record();
    // The session that waits gets the earlier of the two offered calls, even though the calls were
    // generated through another session. An offer belongs to the board and not to a session.
    ASSERT_EQ(Of(CTgrp_WaitGroup(other, &group, &act, 0, got, &tran), tran), kOK);
    EXPECT_EQ(act, 9u);
    EXPECT_EQ(tran.eventID, CTgrp_evtWaitGroupDone);
    EXPECT_EQ(tran.objectID, group);
    EXPECT_EQ(tran.sessionID, other);
    // A group made for a call takes its ACT from the waiting session and gets all five resources
    // without having named them. Both numbers of the call are in the information, and the call
    // counts as connected from here on.
    EXPECT_EQ(Entries(got),
              "00900440=9u; 00900441=\"Chan3\"; 00900442=\"player recorder sigdetector siggenerator ccr\"; "
              "00900443=\"100\"; 00900444=\"200\"; 01C00430=type 62; 01C00431=type 62");
    EXPECT_EQ(Channel("Chan3").CallState(), SimCallConnected);
    EXPECT_EQ(InGroup("Chan3"), (std::vector<CTuint32>{10, 11, 14, 15, 18}));

    // The next one gets the next call; the one after, nothing.
    CTgrp_ct second = 0;
    tran = Record();
    ASSERT_EQ(Of(CTgrp_WaitGroup(session, &second, &act, 0, got, &tran), tran), kOK);
    EXPECT_EQ(Info(second, CTgrp_keyChannel), "00900441=\"Chan6\"");
    CTgrp_ct none = 0;
    // A value the call has to leave alone when it has no group to give.
    act = 77;
    tran = Record();
    EXPECT_EQ(Of(CTgrp_WaitGroup(session, &none, &act, 0, got, &tran), tran),
              (Answer{CTses_statusTimeout, CTerr_Timeout}));
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(act, 77u);
    // Without a group the record still names the waiting session, both as the session and as the
    // object of the event.
    EXPECT_EQ(tran.sessionID, session);
    EXPECT_EQ(tran.objectID, session);

    // A disconnect fails the running command and tells the owner.
    CTtranInfo started{};
    ASSERT_EQ(Play(group, CT_modeAsync, CT_kvsEmpty, &started), kStarted);
    ASSERT_EQ(Send("Chan3", Sim_msgGenerateDisconnect), kOK);
    EXPECT_FALSE(Channel("Chan3").Active());
    // The owner gets two events, in this order. The play fails under its own tranID, then the
    // disconnect follows with a tranID of 0, because no call asked for it. The group itself stays
    // on its channel and merely loses the caller's number.
    const Taken failed = Take(other);
    ASSERT_EQ(failed.status, CT_statusFail);
    EXPECT_EQ(failed.tran.eventID, Sim_cmdPlay);
    EXPECT_EQ(failed.tran.tranID, started.tranID);
    EXPECT_EQ(failed.tran.error, CTgrp_errDisconnected);
    const Taken lost = Take(other);
    ASSERT_EQ(lost.status, CT_statusOK);
    EXPECT_EQ(lost.tran.eventID, CTgrp_evtDisconnect);
    EXPECT_EQ(lost.tran.objectID, group);
    EXPECT_EQ(lost.tran.tranID, 0u);
    EXPECT_EQ(lost.data, "00900441=\"Chan3\"");
    EXPECT_EQ(Info(group, CTgrp_keyCallerID), "00900443=\"\"");
    EXPECT_TRUE(NoEvent(other));
}

TEST_F(GroupTest, WaitGroupWaitsItsTimeOutWithoutACall) {
    // Declared before the object that installs it, so it is still there when the override is
    // cleared.
    SteppingClock clock;
    const ClockInUse inUse(clock);
    TestSet got;
    CTgrp_ct group = 0;
    CTuint32 act = 0;
    const CTuint32 before = clock.TickCount();
    CTtranInfo tran = Record();
    EXPECT_EQ(CTgrp_WaitGroup(session, &group, &act, 500, got, &tran), CTses_statusTimeout);
    // The call gives up once more than 500 ticks have passed, which is why the clock has moved by
    // 501.
    EXPECT_EQ(HostTicksBetween(before, clock.TickCount()), 501u);
    EXPECT_EQ(tran.error, CTerr_Timeout);
    EXPECT_EQ(tran.status, static_cast<CTuint32>(CTses_statusTimeout));
    const CTuint32 polled = clock.TickCount();
    // A negative time-out acts like 0: the call looks once and returns without sleeping, so the
    // clock doesn't move.
    EXPECT_EQ(CTgrp_WaitGroup(session, &group, &act, -3, got, &tran), CTses_statusTimeout);
    EXPECT_EQ(clock.TickCount(), polled);
}

TEST_F(GroupTest, GroupsAreHandedOffReturnedAndRetrieved) {
    const CTses_ct service = Open("Default_Server", 8);
    CTtranInfo tran = Record();
    // A hand-off finds its receiver by this name. To a name nobody registered it is refused, and
    // the group stays with its owner, as the second attempt shows.
    ASSERT_EQ(CTses_RegisterService(service, "svc", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    const CTgrp_ct group = Make("Chan2: player", 0, 31);
    TestSet got;
    CTgrp_ct received = 0;
    CTuint32 act = 0;

    tran = Record();
    EXPECT_EQ(Of(CTgrp_HandOff(group, "nobody", "", 0, CT_kvsEmpty, &tran, CT_modeSync), tran),
              Refused(CTerr_NotFound));
    tran = Record();
    ASSERT_EQ(Of(CTgrp_HandOff(group, "svc", "done again", 0, CT_kvsEmpty, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, CTgrp_evtHandOffDone);
    // Until received, changes are refused; queries are taken.
    EXPECT_EQ(Play(group), Refused(CTgrp_errHandedOff));
    tran = Record();
    EXPECT_EQ(Of(CTgrp_HandOff(group, "svc", "", 0, CT_kvsEmpty, &tran, CT_modeSync), tran),
              Refused(CTgrp_errHandedOff));
    EXPECT_EQ(Info(group, CTgrp_keyACT), "00900440=31u");

    tran = Record();
    // The receiver gets the group through the same call that gives out offered calls. The handle
    // stays the same, and so does the ACT of 31; the receiver's own ACT of 8 is used for offered
    // calls and not here.
    ASSERT_EQ(Of(CTgrp_WaitGroup(service, &received, &act, 0, got, &tran), tran), kOK);
    EXPECT_EQ(received, group);
    EXPECT_EQ(act, 31u);
    // Behind the usual entries come the service's name and the catch tags the giver passed, so the
    // receiver can tell why it got the group.
    EXPECT_EQ(Entries(got),
              "00900440=31u; 00900441=\"Chan2\"; 00900442=\"player\"; 00900443=\"\"; 00900444=\"\"; "
              "01C00430=type 62; 01C00431=type 62; 00900445=\"svc\"; 00900446=\"done again\"");
    // Now the service's: its commands complete on its queue.
    CTtranInfo started{};
    ASSERT_EQ(Play(group, CT_modeAsync, CT_kvsEmpty, &started), kStarted);
    // The call names the group and no session. The session in the record therefore comes from the
    // group's present owner, which is the service by now.
    EXPECT_EQ(started.sessionID, service);
    tran = Record();
    // A return needs an idle group. The play has to end first, here by the board's request, and
    // its completion goes to the service and not to the giver.
    EXPECT_EQ(Of(CTgrp_Return(group, "done", 0, got, &tran, CT_modeSync), tran), Refused(CTgrp_errGroupBusy));
    ASSERT_EQ(Succeed("Chan2", Sim_symNone), kOK);
    Taken event = Take(service);
    ASSERT_EQ(event.status, CT_statusOK);
    EXPECT_EQ(event.tran.tranID, started.tranID);
    EXPECT_TRUE(NoEvent());

    // Returned: back with the giver, who is told with the tag.
    tran = Record();
    ASSERT_EQ(Of(CTgrp_Return(group, "done", 0, got, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, CTgrp_evtReturnDone);
    // The record of the return is under the session that gave the group up. The session that gets
    // it back made no call, so it learns of it by an event.
    EXPECT_EQ(tran.sessionID, service);
    event = Take();
    ASSERT_EQ(event.status, CT_statusOK);
    EXPECT_EQ(event.tran.eventID, CTgrp_evtReturned);
    EXPECT_EQ(event.tran.objectID, group);
    EXPECT_EQ(event.data, "00900447=\"done\"");
    tran = Record();
    // A return uses up the tie to the former owner. A second return finds nobody to go to, and a
    // retrieval finds no hand-off to take back.
    EXPECT_EQ(Of(CTgrp_Return(group, "again", 0, got, &tran, CT_modeSync), tran), Refused(CTgrp_errNoPreviousOwner));
    tran = Record();
    EXPECT_EQ(Of(CTgrp_Retrieve(group, kConditionA, 0, got, &tran, CT_modeSync), tran),
              Refused(CTgrp_errNoPreviousOwner));

    // Retrieved: taken back from the service, whose command is stopped.
    tran = Record();
    ASSERT_EQ(Of(CTgrp_HandOff(group, "svc", "", 0, CT_kvsEmpty, &tran, CT_modeSync), tran), kOK);
    tran = Record();
    ASSERT_EQ(Of(CTgrp_WaitGroup(service, &received, &act, 0, got, &tran), tran), kOK);
    ASSERT_EQ(Play(group, CT_modeAsync, CT_kvsEmpty, &started), kStarted);
    tran = Record();
    // Unlike a return, a retrieval is not held up by a running command: the former owner takes the
    // group back and the receiver's play is stopped for it.
    ASSERT_EQ(Of(CTgrp_Retrieve(group, kConditionA, 0, got, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, CTgrp_evtRetrieveDone);
    EXPECT_EQ(tran.sessionID, session);
    EXPECT_EQ(Info(group, CTgrp_keyChannel), "00900441=\"Chan2\"");
    // The service first sees its play end and then hears that the group is gone. The key passed to
    // CTgrp_Retrieve reaches it as the cause, here the first condition key.
    event = Take(service);
    ASSERT_EQ(event.status, CT_statusOK);
    EXPECT_EQ(event.tran.tranID, started.tranID);
    EXPECT_EQ(event.tran.qualifier, CTgrp_qualStopped);
    event = Take(service);
    ASSERT_EQ(event.status, CT_statusOK);
    EXPECT_EQ(event.tran.eventID, CTgrp_evtRetrieved);
    EXPECT_EQ(event.data, "00900448=@00700402");
    EXPECT_TRUE(NoEvent());

    // A hand-off not received yet is simply called off.
    tran = Record();
    ASSERT_EQ(Of(CTgrp_HandOff(group, "svc", "", 0, CT_kvsEmpty, &tran, CT_modeSync), tran), kOK);
    tran = Record();
    ASSERT_EQ(Of(CTgrp_Retrieve(group, kConditionA, 0, got, &tran, CT_modeSync), tran), kOK);
    tran = Record();
    // The hand-off was withdrawn before the service looked, so its poll finds no group. The group
    // takes commands again, where a pending hand-off would have refused the play.
    EXPECT_EQ(CTgrp_WaitGroup(service, &received, &act, 0, got, &tran), CTses_statusTimeout);
    EXPECT_EQ(Play(group), kStarted);
}

TEST_F(GroupTest, AClosingSessionsGroupsGoBackOrAway) {
    const CTses_ct first = Open("Default_Server");
    const CTses_ct second = Open("Default_Server");
    CTtranInfo tran = Record();
    ASSERT_EQ(CTses_RegisterService(second, "svc", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    // Two groups of one session. The first is handed on and comes back when its receiver closes;
    // the second never changes hands and goes with its owner, so both ways a group can fare are
    // covered.
    const CTgrp_ct kept = Make("Chan1: player", first);
    const CTgrp_ct lost = Make("Chan5: recorder", first);
    tran = Record();
    ASSERT_EQ(CTgrp_HandOff(kept, "svc", "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    TestSet got;
    CTgrp_ct received = 0;
    CTuint32 act = 0;
    ASSERT_EQ(CTgrp_WaitGroup(second, &received, &act, 0, got, &tran), CT_statusOK);
    ASSERT_EQ(Play(kept), kStarted);

    // The receiver closes: the group goes back, its command ended quietly.
    Close(second);
    EXPECT_FALSE(Channel("Chan1").Active());
    // This is the first event the former owner gets: the completion of the play that ended with
    // the receiver isn't passed on to it. The data is empty because a closing session gives no
    // tag, as a call to CTgrp_Return would.
    const Taken back = Take(first);
    ASSERT_EQ(back.status, CT_statusOK);
    EXPECT_EQ(back.tran.eventID, CTgrp_evtReturned);
    EXPECT_EQ(back.tran.objectID, kept);
    EXPECT_EQ(back.data, "");
    CTtranInfo started{};
    EXPECT_EQ(Play(kept, CT_modeAsync, CT_kvsEmpty, &started), kStarted);
    // The new play runs under the first session, so ownership came back along with the group.
    EXPECT_EQ(started.sessionID, first);

    // The owner closes: its groups are gone and their channels free.
    Close(first);
    EXPECT_EQ(InGroup("Chan1"), std::vector<CTuint32>{});
    EXPECT_EQ(InGroup("Chan5"), std::vector<CTuint32>{});
    // The play started just above is still running when its owner closes, and it ends without a
    // stop.
    EXPECT_FALSE(Channel("Chan1").Active());
    EXPECT_EQ(board->Groups().Count(), 0u);
    EXPECT_EQ(Info(kept), "<refused>");
    EXPECT_EQ(last, Refused(CTerr_BadHandle));
    EXPECT_EQ(Destroy(lost), Refused(CTerr_BadHandle));
    // The channel can be taken again at once, and by another session than the one that held it.
    EXPECT_NE(Make("Chan1: player"), 0u);
}

// ---- Refusals ---------------------------------------------------------------

struct RefusalCase {
    // The record is passed on as a pointer, so the same call can also be tried without one.
    const char* what;
    std::function<CTstatus(CTgrp_ct, CTtranInfo*)> call;
};

TEST_F(GroupTest, EveryCallRefusesAGroupHandleThatNamesNoGroup) {
    // A handle that was good once. After the destroy it has to be refused just like one that was
    // never given out.
    const CTgrp_ct destroyed = Make("player sigdetector");
    ASSERT_EQ(Destroy(destroyed), kOK);
    TestSet out;
    const CTkvs_ct set = out;
    const CTkey keys[] = {Plyr_keyVolume, Kvs_keyEnd};
    const char* const names[] = {"a.vox"};
    CTuint32 array[1];
    // Each call is given usable arguments apart from the group. Some would still fail further on
    // even with a living group, such as a return of one that was not handed off. Expecting
    // CTerr_BadHandle shows that the handle is checked before the group's state.
    const RefusalCase cases[] = {
        {"Destroy", [](CTgrp_ct g, CTtranInfo* t) { return CTgrp_Destroy(g, CT_kvsEmpty, t, CT_modeSync); }},
        {"Configure",
         [](CTgrp_ct g, CTtranInfo* t) { return CTgrp_Configure(g, "player", 0, 0, CT_kvsEmpty, t, CT_modeSync); }},
        {"SetRTC", [](CTgrp_ct g, CTtranInfo* t) { return CTgrp_SetRTC(g, CT_kvsEmpty, t, CT_modeSync); }},
        {"GetRTC", [set](CTgrp_ct g, CTtranInfo* t) { return CTgrp_GetRTC(g, set, t, CT_modeSync); }},
        {"GetGroupInfo",
         [&](CTgrp_ct g, CTtranInfo* t) { return CTgrp_GetGroupInfo(g, keys, 1, set, t, CT_modeSync); }},
        {"PutGroupInfo", [](CTgrp_ct g, CTtranInfo* t) { return CTgrp_PutGroupInfo(g, CT_kvsEmpty, t, CT_modeSync); }},
        {"GetParameters",
         [&](CTgrp_ct g, CTtranInfo* t) { return CTgrp_GetParameters(g, keys, 1, set, t, CT_modeSync); }},
        {"SetParameters",
         [](CTgrp_ct g, CTtranInfo* t) { return CTgrp_SetParameters(g, CT_kvsEmpty, t, CT_modeSync); }},
        {"Stop", [](CTgrp_ct g, CTtranInfo* t) { return CTgrp_Stop(g, t, CT_modeSync); }},
        {"GetParameterNames",
         [&](CTgrp_ct g, CTtranInfo* t) { return CTgrp_GetParameterNames(g, keys, 1, set, t, CT_modeSync); }},
        {"GetParameterRange",
         [&](CTgrp_ct g, CTtranInfo* t) { return CTgrp_GetParameterRange(g, keys, 1, set, t, CT_modeSync); }},
        {"Retrieve", [set](CTgrp_ct g, CTtranInfo* t) { return CTgrp_Retrieve(g, 0, 0, set, t, CT_modeSync); }},
        {"Return", [set](CTgrp_ct g, CTtranInfo* t) { return CTgrp_Return(g, "", 0, set, t, CT_modeSync); }},
        {"HandOff",
         [](CTgrp_ct g, CTtranInfo* t) { return CTgrp_HandOff(g, "svc", "", 0, CT_kvsEmpty, t, CT_modeSync); }},
        {"Play", [&](CTgrp_ct g,
                     CTtranInfo* t) { return CTplyr_Play(g, names, 1, 0, CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync); }},
        {"AdjustSpeed", [](CTgrp_ct g, CTtranInfo* t) { return CTplyr_AdjustSpeed(g, Plyr_adjustUp, t, CT_modeSync); }},
        {"AdjustVolume",
         [](CTgrp_ct g, CTtranInfo* t) { return CTplyr_AdjustVolume(g, Plyr_adjustUp, t, CT_modeSync); }},
        {"Record",
         [](CTgrp_ct g, CTtranInfo* t) { return CTrcdr_Record(g, "r", CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync); }},
        {"Receive",
         [](CTgrp_ct g, CTtranInfo* t) { return CTfaxrv_Receive(g, "f", CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync); }},
        {"Send", [&](CTgrp_ct g,
                     CTtranInfo* t) { return CTfaxsd_Send(g, names, 1, CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync); }},
        {"SendSignals",
         [](CTgrp_ct g, CTtranInfo* t) { return CTsg_SendSignals(g, "1", CT_kvsEmpty, t, CT_modeAsync); }},
        {"RetrieveSignals",
         [&](CTgrp_ct g, CTtranInfo* t) {
             return CTsd_RetrieveSignals(g, 1, 0, array, CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync);
         }},
        {"FlushBuffer", [](CTgrp_ct g, CTtranInfo* t) { return CTsd_FlushBuffer(g, t, CT_modeSync); }},
    };
    // A destroyed group, a session, a set, a handle never issued.
    const CTuint32 wrong[] = {destroyed, session, set, 0, 0x7FFFFFF0};
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The session and the set are living handles of another kind, so it isn't enough for a
        // call to see that a number is in use; it has to be in use for a group.
        for (const CTuint32 handle : wrong) {
            CTtranInfo tran = Record();
            EXPECT_EQ(Of(c.call(handle, &tran), tran), Refused(CTerr_BadHandle)) << handle;
            // A refusal writes the error and leaves the event and the transaction at the mark, so
            // there is nothing to wait for, in the asynchronous cases either.
            EXPECT_EQ(tran.eventID, 0xDEADBEEFu);
            EXPECT_EQ(tran.tranID, 0xDEADBEEFu);
        }
        // Without a record there is nowhere to write: the call just fails.
        EXPECT_EQ(c.call(destroyed, nullptr), CT_statusFail);
    }
    EXPECT_TRUE(NoEvent());
}

TEST_F(GroupTest, ArgumentsAreCheckedBeforeAnythingChanges) {
    const CTgrp_ct group = Make("Chan1: player sigdetector siggenerator recorder");
    TestSet live;
    // Created and destroyed again, to have the handle of a set that existed once. It is tried as
    // options, as a result set and as run-time controls.
    CTkvs_ct dead = 0;
    ASSERT_EQ(CTkvs_Create(&dead, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_Destroy(dead, nullptr), CT_statusOK);
    // One character over the limit for a text. It stands second in the list below, so a count of 2
    // reaches it, while a count of 1 gives a valid list to the cases that test the offset or the
    // controls.
    const std::string tooLong(kSimMaxTextLength + 1, 't');
    const char* const longNames[] = {"a.vox", tooLong.c_str()};
    // The list is there but its first item is null, which makes it an empty list in spite of the
    // count of 1.
    const char* const noNames[] = {nullptr};
    const CTkey keys[] = {Plyr_keyVolume, Kvs_keyEnd};
    CTgrp_ct made = 0;
    CTuint32 act = 0;
    struct Case {
        const char* what;
        std::function<CTstatus(CTtranInfo*)> call;
        CTerror error;
    };
    // Each case has an argument that can't be accepted. Where the group's state would refuse the
    // call as well, as for a return without a former owner, the error for the argument has to come
    // first. The case with too many keys has an array of two items, so the count must be judged
    // before the keys are read.
    const Case cases[] = {
        {"no group pointer",
         [&](CTtranInfo* t) { return CTgrp_Create(nullptr, session, "player", 0, 0, CT_kvsEmpty, t, CT_modeSync); },
         CTerr_BadArgument},
        {"no session",
         [&](CTtranInfo* t) { return CTgrp_Create(&made, group, "player", 0, 0, CT_kvsEmpty, t, CT_modeSync); },
         CTerr_BadHandle},
        {"dead options",
         [&](CTtranInfo* t) { return CTgrp_Create(&made, session, "player", 0, 0, dead, t, CT_modeSync); },
         CTerr_BadHandle},
        {"no configuration",
         [&](CTtranInfo* t) { return CTgrp_Create(&made, session, nullptr, 0, 0, CT_kvsEmpty, t, CT_modeSync); },
         CTerr_BadArgument},
        {"a mode of 2",
         [&](CTtranInfo* t) {
             return CTgrp_Create(&made, session, "player", 0, 0, CT_kvsEmpty, t, static_cast<CTmode>(2));
         },
         CTerr_BadArgument},
        {"no keys", [&](CTtranInfo* t) { return CTgrp_GetParameters(group, nullptr, 1, live, t, CT_modeSync); },
         CTerr_BadArgument},
        {"too many keys",
         [&](CTtranInfo* t) { return CTgrp_GetGroupInfo(group, keys, CTkvs_maxItems + 1, live, t, CT_modeSync); },
         CTerr_BadArgument},
        {"the empty set for results",
         [&](CTtranInfo* t) { return CTgrp_GetParameterNames(group, keys, 1, CT_kvsEmpty, t, CT_modeSync); },
         CTerr_WrongState},
        {"a dead set for results",
         [&](CTtranInfo* t) { return CTgrp_GetParameterRange(group, keys, 1, dead, t, CT_modeSync); }, CTerr_BadHandle},
        {"no TVM list",
         [&](CTtranInfo* t) { return CTplyr_Play(group, nullptr, 1, 0, CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync); },
         CTerr_BadArgument},
        {"an empty TVM list",
         [&](CTtranInfo* t) { return CTplyr_Play(group, noNames, 1, 0, CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync); },
         CTerr_BadArgument},
        {"an over-long TVM",
         [&](CTtranInfo* t) { return CTplyr_Play(group, longNames, 2, 0, CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync); },
         CTerr_BadArgument},
        {"a negative offset",
         [&](CTtranInfo* t) { return CTplyr_Play(group, longNames, 1, -1, CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync); },
         CTerr_BadArgument},
        {"a dead RTC set",
         [&](CTtranInfo* t) { return CTplyr_Play(group, longNames, 1, 0, dead, CT_kvsEmpty, t, CT_modeAsync); },
         CTerr_BadHandle},
        {"no TVM name",
         [&](CTtranInfo* t) { return CTrcdr_Record(group, nullptr, CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync); },
         CTerr_BadArgument},
        {"no signals", [&](CTtranInfo* t) { return CTsg_SendSignals(group, nullptr, CT_kvsEmpty, t, CT_modeAsync); },
         CTerr_BadArgument},
        {"no fax list",
         [&](CTtranInfo* t) { return CTfaxsd_Send(group, nullptr, 1, CT_kvsEmpty, CT_kvsEmpty, t, CT_modeAsync); },
         CTerr_BadArgument},
        {"no ASI", [&](CTtranInfo* t) { return CTgrp_HandOff(group, "", "", 0, CT_kvsEmpty, t, CT_modeSync); },
         CTerr_BadArgument},
        {"no catch tags",
         [&](CTtranInfo* t) { return CTgrp_HandOff(group, "svc", nullptr, 0, CT_kvsEmpty, t, CT_modeSync); },
         CTerr_BadArgument},
        {"no return tag", [&](CTtranInfo* t) { return CTgrp_Return(group, nullptr, 0, live, t, CT_modeSync); },
         CTerr_BadArgument},
        {"no ACT pointer", [&](CTtranInfo* t) { return CTgrp_WaitGroup(session, &made, nullptr, 0, live, t); },
         CTerr_BadArgument},
        {"a group as the waiting session",
         [&](CTtranInfo* t) { return CTgrp_WaitGroup(group, &made, &act, 0, live, t); }, CTerr_BadHandle},
        {"the empty set to wait with",
         [&](CTtranInfo* t) { return CTgrp_WaitGroup(session, &made, &act, 0, CT_kvsEmpty, t); }, CTerr_WrongState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTtranInfo tran = Record();
        EXPECT_EQ(Of(c.call(&tran), tran), Refused(c.error));
        EXPECT_EQ(tran.tranID, 0xDEADBEEFu);
    }
    // Refused creates and waits wrote no handle, refused commands didn't start, and the group made
    // at the beginning is still the only one on the board.
    EXPECT_EQ(made, 0u);
    EXPECT_FALSE(Channel("Chan1").Active());
    EXPECT_EQ(board->Groups().Count(), 1u);
    EXPECT_TRUE(NoEvent());
}

// ---- The journal ------------------------------------------------------------

TEST_F(GroupTest, TheJournalShowsKeyAndNameListsAsPassed) {
    TempFolder folder;
    // Calls have been made without the journal by now, from SetUp on, so the variable has to take
    // effect in the middle of the process.
    setenv(kJournalVariable, "calls.journal", 1);
    const CTgrp_ct group = Make("player");
    TestSet out;
    // Making the group was written to the journal too. With the file removed, just the calls below
    // are left to compare.
    std::remove("calls.journal");
    const std::string g = std::to_string(group);
    const std::string set = std::to_string(static_cast<CTkvs_ct>(out));
    // Three shapes of key list: one key with the end key, two keys with the end key, and two keys
    // without it. Below they are paired with counts that don't all match.
    const CTkey closed[] = {Plyr_keyVolume, Kvs_keyEnd};
    const CTkey two[] = {Plyr_keyVolume, Plyr_keySpeed, Kvs_keyEnd};
    const CTkey open[] = {Plyr_keyVolume, Plyr_keySpeed};
    const char* const tvms[] = {"a.vox", nullptr};
    CTtranInfo tran = Record();
    // These first two calls are written with their keys up to and including the end key, whatever
    // the count: with a count of 1 the second still shows both keys. The two calls after them go
    // by the count, so the open list shows both keys for 2 and a single one for 1.
    CTgrp_GetGroupInfo(group, closed, 0, out, &tran, CT_modeSync);
    CTgrp_GetParameters(group, two, 1, out, &tran, CT_modeAsync);
    CTgrp_GetParameterNames(group, open, 2, out, &tran, CT_modeSync);
    CTgrp_GetParameterRange(group, open, 1, out, &tran, CT_modeSync);
    CTplyr_Play(group, tvms, 1, 0, CT_kvsEmpty, CT_kvsEmpty, &tran, CT_modeAsync);
    // Refused for its count and written all the same, with its arguments as they were passed, the
    // missing array as NULL and the error behind the status.
    CTsd_RetrieveSignals(group, 1001, 7, nullptr, CT_kvsEmpty, CT_kvsEmpty, &tran, CT_modeSync);
    CTgrp_ct waited = 0;
    CTuint32 act = 0;
    CTgrp_WaitGroup(session, &waited, &act, 0, out, &tran);
    // Switched off before the file is read, so the destroying of the session in TearDown and the
    // tests that follow don't write to a journal.
    unsetenv(kJournalVariable);
    const std::string v = std::to_string(Plyr_keyVolume);
    const std::string s = std::to_string(Plyr_keySpeed);
    const std::string e = std::to_string(CT_kvsEmpty);
    // 8389633 is Kvs_keyEnd in decimal. Pointers that take results are written as &, which keeps
    // addresses out of the text, and handles are put in at run time, so the expected text holds
    // for whatever numbers this run was given.
    EXPECT_EQ(TempFolder::Read("calls.journal"),
              "CTgrp_GetGroupInfo(" + g + ", [" + v + ", 8389633], 0, " + set + ", &, SYNC) = OK\n" +
                  "CTgrp_GetParameters(" + g + ", [" + v + ", " + s + ", 8389633], 1, " + set +
                  ", &, ASYNC) = STARTED\n" + "CTgrp_GetParameterNames(" + g + ", [" + v + ", " + s + "], 2, " + set +
                  ", &, SYNC) = OK\n" + "CTgrp_GetParameterRange(" + g + ", [" + v + "], 1, " + set +
                  ", &, SYNC) = OK\n" + "CTplyr_Play(" + g + ", [\"a.vox\"], 1, 0, " + e + ", " + e +
                  ", &, ASYNC) = STARTED\n" + "CTsd_RetrieveSignals(" + g + ", 1001, 7, NULL, " + e + ", " + e +
                  ", &, SYNC) = FAIL " + std::to_string(CTerr_BadArgument) + "\n" + "CTgrp_WaitGroup(" +
                  std::to_string(session) + ", &, &, 0, " + set + ", &) = TIMEOUT " + std::to_string(CTerr_Timeout) +
                  "\n");
}

// ---- The shipped symbol table -----------------------------------------------

TEST(GroupSymbols, TheShippedTableNamesEverySymbolOfGroupsAndResources) {
    // Each pair has the name as text and the value from the header, so the shipped table is
    // compared with what the code is built with. A symbol added to the header has to be added to
    // this list as well before it is covered.
    const NamedSymbol symbols[] = {
        {"CTgrp_evtCreateDone", CTgrp_evtCreateDone},
        {"CTgrp_evtDestroyDone", CTgrp_evtDestroyDone},
        {"CTgrp_evtConfigureDone", CTgrp_evtConfigureDone},
        {"CTgrp_evtSetRTCDone", CTgrp_evtSetRTCDone},
        {"CTgrp_evtGetRTCDone", CTgrp_evtGetRTCDone},
        {"CTgrp_evtGetGroupInfoDone", CTgrp_evtGetGroupInfoDone},
        {"CTgrp_evtPutGroupInfoDone", CTgrp_evtPutGroupInfoDone},
        {"CTgrp_evtGetParametersDone", CTgrp_evtGetParametersDone},
        {"CTgrp_evtSetParametersDone", CTgrp_evtSetParametersDone},
        {"CTgrp_evtStopDone", CTgrp_evtStopDone},
        {"CTgrp_evtGetParameterNamesDone", CTgrp_evtGetParameterNamesDone},
        {"CTgrp_evtGetParameterRangeDone", CTgrp_evtGetParameterRangeDone},
        {"CTgrp_evtRetrieveDone", CTgrp_evtRetrieveDone},
        {"CTgrp_evtReturnDone", CTgrp_evtReturnDone},
        {"CTgrp_evtWaitGroupDone", CTgrp_evtWaitGroupDone},
        {"CTgrp_evtHandOffDone", CTgrp_evtHandOffDone},
        {"CTgrp_evtDisconnect", CTgrp_evtDisconnect},
        {"CTgrp_evtReturned", CTgrp_evtReturned},
        {"CTgrp_evtRetrieved", CTgrp_evtRetrieved},
        {"CTgrp_qualStopped", CTgrp_qualStopped},
        {"CTgrp_keyACT", CTgrp_keyACT},
        {"CTgrp_keyChannel", CTgrp_keyChannel},
        {"CTgrp_keyResources", CTgrp_keyResources},
        {"CTgrp_keyCallerID", CTgrp_keyCallerID},
        {"CTgrp_keyCalledID", CTgrp_keyCalledID},
        {"CTgrp_keyASI", CTgrp_keyASI},
        {"CTgrp_keyCatchTags", CTgrp_keyCatchTags},
        {"CTgrp_keyTag", CTgrp_keyTag},
        {"CTgrp_keyCause", CTgrp_keyCause},
        {"Plyr_cmdAdjustSpeed", Plyr_cmdAdjustSpeed},
        {"Plyr_cmdAdjustVolume", Plyr_cmdAdjustVolume},
        {"Plyr_keyVolume", Plyr_keyVolume},
        {"Plyr_keySpeed", Plyr_keySpeed},
        {"Plyr_adjustUp", Plyr_adjustUp},
        {"Plyr_adjustDown", Plyr_adjustDown},
        {"Plyr_adjustNormal", Plyr_adjustNormal},
        {"Rcdr_keyMaxTime", Rcdr_keyMaxTime},
        {"Sd_cmdFlushBuffer", Sd_cmdFlushBuffer},
        {"Sd_qualNumSignals", Sd_qualNumSignals},
        {"Faxrv_cmdReceive", Faxrv_cmdReceive},
        {"Faxsd_cmdSend", Faxsd_cmdSend},
        {"Sim_cmdPlay", Sim_cmdPlay},
        {"Sim_cmdRecord", Sim_cmdRecord},
        {"Sim_cmdRetrieveSignals", Sim_cmdRetrieveSignals},
        {"Sim_cmdSendSignals", Sim_cmdSendSignals},
    };
    ExpectShippedTableNames(symbols);
}

}  // namespace
