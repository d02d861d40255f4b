// The session calls of the stand-in client library over the simulated
// servers: records, events and their queue, waits, transactions and their
// cancelling, handles, servers, services, parameters, messages and requests,
// and the server model's due work.

#include "ct_errors.h"
#include "ct_events.h"
#include "ct_group.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "platform/host/host.h"
#include "platform/host/host_clock.h"
#include "platform/mediasim/board.h"
#include "platform/mediasim/data_sets.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "shipped_symbols.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The servers of the process are named once, before the first session: the
// tests run with two servers beside the default one.
const bool serversNamed = [] {
    // The blanks and empty items are there to be dropped by the parsing, which leaves two names.
    // The last argument overwrites a value the environment already has, so the tests do not depend
    // on the caller's setting.
    setenv("KALDER_SIM_SERVERS", " Second_Server ,Third_Server,,  ", 1);
    return true;
}();

constexpr CTkey kKeyA = 0x00400401;
constexpr CTkey kKeyB = 0x00400402;
constexpr CTkey kKeyC = 0x00400403;
constexpr CTuint32 kSessionClass = 14;
constexpr CTuint32 kServiceClass = 24;
// Marks record fields and out parameters before a call. A field that still holds it afterwards was
// not written, which is how a refusal is told from a completion and how an out handle is shown to
// be left alone.
constexpr CTuint32 kUntouched = 0xDEADBEEF;

// The caller has to destroy the set. Within the fixture, Set() does this by putting the handle on
// the list that TearDown walks.
CTkvs_ct NewSet() {
    CTkvs_ct kvs = 0;
    CTerror error = 0;
    EXPECT_EQ(CTkvs_Create(&kvs, &error), CT_statusOK);
    return kvs;
}

// A failed read is reported with its key and the test goes on, so one missing value does not hide
// the checks after it.
CTint32 IntOf(CTkvs_ct kvs, CTkey key) {
    CTint32 value = -1;
    CTerror error = 0;
    EXPECT_EQ(CTkvs_GetInt(kvs, key, &value, &error), CT_statusOK) << "key " << key;
    return value;
}

CTuint32 CountOf(CTkvs_ct kvs) {
    CTuint32 count = 0;
    CTerror error = 0;
    EXPECT_EQ(CTkvs_NumElements(kvs, &count, &error), CT_statusOK);
    return count;
}

// The assertion leaves only this helper, not the test that called it, so the caller carries on
// after a failed put.
void PutInt(CTkvs_ct kvs, CTkey key, CTint32 value) {
    CTerror error = 0;
    ASSERT_EQ(CTkvs_PutInt(kvs, key, value, &error), CT_statusOK);
}

// A record as the shell prepares one, every other field marked.
CTtranInfo NewRecord(CTkvs_ct eventData) {
    CTtranInfo tran{};
    // The braces zero the record before the fields are marked. ExpectRecord later checks that the
    // size and the data set given here come back as they were.
    tran.size = 52;
    tran.eventData = eventData;
    for (CTuint32* field : {&tran.eventID, &tran.qualifier, &tran.objectID, &tran.objectClass, &tran.sessionID,
                            &tran.sessionACT, &tran.status, &tran.error, &tran.suberror, &tran.tranID, &tran.msgType}) {
        *field = kUntouched;
    }
    return tran;
}

// The parts of a completion that differ from test to test. Those that do not, such as a zero
// qualifier and a tranID that is not zero, are written into ExpectRecord. The tests fill this by
// position, so the order of the fields matters.
struct ExpectedRecord {
    CTkey eventID;
    CTuint32 objectID;
    CTuint32 objectClass;
    CTses_ct sessionID;
    CTuint32 act;
    CTuint32 status;
    CTerror error;
};

// Checks a whole completion record, for calls that succeeded as well as for those that were
// carried out and failed. Each field NewRecord marked must have been overwritten, with 0 where
// there is nothing to tell. The tranID is a running value, so only its presence is checked here;
// tests compare it with another record where it matters.
void ExpectRecord(const CTtranInfo& tran, CTkvs_ct eventData, const ExpectedRecord& expected) {
    EXPECT_EQ(tran.size, 52u);
    EXPECT_EQ(tran.eventData, eventData);
    EXPECT_EQ(tran.eventID, expected.eventID);
    EXPECT_EQ(tran.qualifier, 0u);
    EXPECT_EQ(tran.objectID, expected.objectID);
    EXPECT_EQ(tran.objectClass, expected.objectClass);
    EXPECT_EQ(tran.sessionID, expected.sessionID);
    EXPECT_EQ(tran.sessionACT, expected.act);
    EXPECT_EQ(tran.status, expected.status);
    EXPECT_EQ(tran.error, expected.error);
    EXPECT_EQ(tran.suberror, 0u);
    EXPECT_NE(tran.tranID, 0u);
    EXPECT_NE(tran.tranID, kUntouched);
    EXPECT_EQ(tran.msgType, 0u);
}

// A refusal writes status, error and sub-error only.
void ExpectRefused(CTstatus status, const CTtranInfo& tran, CTerror error) {
    EXPECT_EQ(status, CT_statusFail);
    EXPECT_EQ(tran.status, static_cast<CTuint32>(CT_statusFail));
    EXPECT_EQ(tran.error, error);
    EXPECT_EQ(tran.suberror, 0u);
    // These three fields would be filled in by any completion. The check needs a record fresh from
    // NewRecord, or one that only refusals have touched since, because an earlier success would
    // have replaced the marks.
    EXPECT_EQ(tran.tranID, kUntouched);
    EXPECT_EQ(tran.eventID, kUntouched);
    EXPECT_EQ(tran.sessionID, kUntouched);
}

// Sessions and sets made by a test, released at its end.
class SessionTest : public testing::Test {
protected:
    void SetUp() override {
        // Stops the test if the server names were not set, as the tests that open sessions on the
        // second and third server depend on them.
        ASSERT_TRUE(serversNamed);
        data = NewSet();
    }
    void TearDown() override {
        // Some tests destroy sessions themselves. Their handles are still listed here, and the
        // second destroy is simply refused, so its result is not looked at.
        for (const CTses_ct session : sessions) {
            CTtranInfo tran = NewRecord(CT_kvsEmpty);
            CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync);
        }
        CTerror error = 0;
        for (const CTkvs_ct kvs : sets) CTkvs_Destroy(kvs, &error);
        CTkvs_Destroy(data, &error);
    }

    // Opens a session that TearDown destroys. Without a server name the options are the empty set,
    // which leads to the default server; with a name they are a set holding just that name. The
    // act value comes back as sessionACT in the session's records, so tests give different ones to
    // tell sessions apart.
    CTses_ct Open(const char* server = nullptr, CTuint32 act = 0) {
        CTkvs_ct options = CT_kvsEmpty;
        if (server != nullptr) {
            options = Set();
            CTerror error = 0;
            EXPECT_EQ(CTkvs_PutString(options, Sim_keyServerName, server, &error), CT_statusOK);
        }
        CTses_ct session = 0;
        CTtranInfo tran = NewRecord(data);
        EXPECT_EQ(CTses_Create(&session, "", act, options, &tran, CT_modeSync), CT_statusOK);
        // Listed even if the creation failed: the handle is then still 0, which a destroy refuses.
        sessions.push_back(session);
        return session;
    }
    CTkvs_ct Set() {
        sets.push_back(NewSet());
        return sets.back();
    }
    // Takes the next event of the session at once.
    CTstatus Take(CTses_ct session, CTtranInfo& tran) { return CTses_WaitEvent(session, 0, &tran); }
    // The check is itself a wait, so an event that is there against expectation is taken off the
    // queue and its data goes into the fixture's set.
    void ExpectEmptyQueue(CTses_ct session) {
        CTtranInfo tran = NewRecord(data);
        EXPECT_EQ(Take(session, tran), CTses_statusTimeout);
    }

    CTkvs_ct data = 0;  // the event-data set of the records
    // Tests that call CTses_Create themselves add their handle here, so that it is released even
    // when a later assertion ends the test.
    std::vector<CTses_ct> sessions;
    std::vector<CTkvs_ct> sets;
};

TEST_F(SessionTest, CreateInSyncModeFillsTheRecord) {
    CTses_ct first = 0;
    CTses_ct second = 0;
    // Two records, because the first is compared with the second after both calls: the sessions
    // and the transactions must each have numbers of their own.
    CTtranInfo one = NewRecord(data);
    CTtranInfo two = NewRecord(data);
    ASSERT_EQ(CTses_Create(&first, "", 77, CT_kvsEmpty, &one, CT_modeSync), CT_statusOK);
    sessions.push_back(first);
    ASSERT_EQ(CTses_Create(&second, "profile", 78, CT_kvsEmpty, &two, CT_modeSync), CT_statusOK);
    sessions.push_back(second);
    ExpectRecord(one, data, {CTses_evtCreateDone, first, kSessionClass, first, 77, CT_statusOK, 0});
    ExpectRecord(two, data, {CTses_evtCreateDone, second, kSessionClass, second, 78, CT_statusOK, 0});
    EXPECT_NE(first, second);
    EXPECT_NE(one.tranID, two.tranID);
    EXPECT_EQ(CountOf(data), 0u);
    // A synchronous call leaves no event behind.
    ExpectEmptyQueue(first);
}

// One call of every kind with a completion of its own, in either mode.
struct CallCase {
    const char* name;
    CTkey eventID;
    bool aboutService;  // the object concerned is the service found or released
    // The last argument is a handle shared by all the cases of one mode: FindService writes it and
    // ReleaseService takes it.
    std::function<CTstatus(CTses_ct, CTtranInfo&, CTmode, CTsrv_ct&)> call;
};

TEST_F(SessionTest, EveryCallCompletesInEitherMode) {
    // The order of the cases is part of the test: a service must be registered before it is found,
    // found before its handle is released, and still be registered when it is unregistered.
    const CallCase cases[] = {
        {"SetParameters", CTses_evtSetParametersDone, false,
         [](CTses_ct s, CTtranInfo& t, CTmode m, CTsrv_ct&) { return CTses_SetParameters(s, CT_kvsEmpty, &t, m); }},
        {"GetParameters", CTses_evtGetParametersDone, false,
         [](CTses_ct s, CTtranInfo& t, CTmode m, CTsrv_ct&) {
             // The count passed is 0, so the key is not looked up; this session has no parameters,
             // and asking for one would fail.
             const CTkey keys[] = {kKeyA};
             return CTses_GetParameters(s, keys, 0, CT_kvsEmpty, &t, m);
         }},
        {"RegisterService", CTses_evtRegisterServiceDone, false,
         [](CTses_ct s, CTtranInfo& t, CTmode m, CTsrv_ct&) {
             // Each mode has a service name of its own, so the second pass does not depend on the
             // first having cleaned up.
             return CTses_RegisterService(s, m == CT_modeSync ? "calls.sync" : "calls.async", CT_kvsEmpty, &t, m);
         }},
        {"FindService", CTses_evtFindServiceDone, true,
         [](CTses_ct s, CTtranInfo& t, CTmode m, CTsrv_ct& service) {
             return CTses_FindService(&service, s, m == CT_modeSync ? "calls.sync" : "calls.async", CT_kvsEmpty, &t, m);
         }},
        {"ReleaseService", CTses_evtReleaseServiceDone, true,
         [](CTses_ct, CTtranInfo& t, CTmode m, CTsrv_ct& service) {
             return CTses_ReleaseService(service, CT_kvsEmpty, &t, m);
         }},
        {"UnregisterService", CTses_evtUnregisterServiceDone, false,
         [](CTses_ct s, CTtranInfo& t, CTmode m, CTsrv_ct&) {
             return CTses_UnregisterService(s, m == CT_modeSync ? "calls.sync" : "calls.async", CT_kvsEmpty, &t, m);
         }},
    };
    for (const CTmode mode : {CT_modeSync, CT_modeAsync}) {
        // A new session for each mode, so events left over from one pass could not be taken for
        // completions of the other.
        const CTses_ct session = Open(nullptr, 5);
        CTsrv_ct service = 0;
        for (const CallCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (mode == CT_modeSync ? " SYNC" : " ASYNC"));
            CTtranInfo tran = NewRecord(data);
            const CTstatus status = c.call(session, tran, mode, service);
            // Worked out after the call, because FindService writes the handle while it runs. That
            // holds in asynchronous mode too: the record of the started call already names the
            // service as its object.
            const CTuint32 objectID = c.aboutService ? service : session;
            const CTuint32 objectClass = c.aboutService ? kServiceClass : kSessionClass;
            if (mode == CT_modeSync) {
                EXPECT_EQ(status, CT_statusOK);
                ExpectRecord(tran, data, {c.eventID, objectID, objectClass, session, 5, CT_statusOK, 0});
                ExpectEmptyQueue(session);
                continue;
            }
            // Started: the record has the tranID; the completion carries it.
            EXPECT_EQ(status, CT_statusStarted);
            EXPECT_EQ(tran.status, static_cast<CTuint32>(CT_statusStarted));
            EXPECT_EQ(tran.error, 0u);
            // Zero rather than the mark: the field is written, but there is no event to name until
            // the completion is taken.
            EXPECT_EQ(tran.eventID, 0u);
            EXPECT_EQ(tran.sessionID, session);
            EXPECT_EQ(tran.objectID, objectID);
            const CTuint32 tranID = tran.tranID;
            EXPECT_NE(tranID, 0u);
            CTtranInfo done = NewRecord(data);
            EXPECT_EQ(Take(session, done), CT_statusOK);
            ExpectRecord(done, data, {c.eventID, objectID, objectClass, session, 5, CT_statusOK, 0});
            // The tranID is what ties a completion to the call that started it, since several
            // calls of one kind may be under way on a session.
            EXPECT_EQ(done.tranID, tranID);
            ExpectEmptyQueue(session);
        }
    }
}

// The new session's handle is valid as soon as the call returns, before the completion is taken.
// It has to be, since the completion waits on that session's own queue.
TEST_F(SessionTest, AsyncCreateQueuesItsCompletionOnTheNewSession) {
    CTses_ct session = 0;
    CTtranInfo tran = NewRecord(data);
    ASSERT_EQ(CTses_Create(&session, "", 9, CT_kvsEmpty, &tran, CT_modeAsync), CT_statusStarted);
    sessions.push_back(session);
    EXPECT_EQ(tran.sessionID, session);
    EXPECT_EQ(tran.status, static_cast<CTuint32>(CT_statusStarted));
    CTtranInfo done = NewRecord(data);
    ASSERT_EQ(Take(session, done), CT_statusOK);
    ExpectRecord(done, data, {CTses_evtCreateDone, session, kSessionClass, session, 9, CT_statusOK, 0});
    EXPECT_EQ(done.tranID, tran.tranID);
}

TEST_F(SessionTest, FailureOfAnAsyncCallArrivesWithItsCompletion) {
    const CTses_ct owner = Open();
    const CTses_ct other = Open();
    CTtranInfo tran = NewRecord(data);
    ASSERT_EQ(CTses_RegisterService(owner, "taken", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    // The name is already taken by the other session, but the call still answers started: this
    // error belongs to carrying out the work, not to the form of the arguments, and is told only
    // later.
    EXPECT_EQ(CTses_RegisterService(other, "taken", CT_kvsEmpty, &tran, CT_modeAsync), CT_statusStarted);
    const CTuint32 tranID = tran.tranID;
    CTtranInfo done = NewRecord(data);
    // The wait returns the status of the event it took. A failing status here therefore does not
    // mean that the wait itself failed; the filled record shows the difference.
    EXPECT_EQ(Take(other, done), CT_statusFail);
    ExpectRecord(
        done, data,
        {CTses_evtRegisterServiceDone, other, kSessionClass, other, 0, CT_statusFail, CTerr_AlreadyRegistered});
    EXPECT_EQ(done.tranID, tranID);
}

TEST_F(SessionTest, QueueIsFirstInFirstOutAndDataGoesIntoTheCallersSet) {
    const CTses_ct session = Open(nullptr, 3);
    // Collected so that each event taken can be matched with the put that made it; the put and its
    // event share one tranID.
    std::vector<CTuint32> tranIDs;
    for (CTint32 i = 1; i <= 3; ++i) {
        const CTkvs_ct event = Set();
        PutInt(event, kKeyA, i);
        // Only the second event has this key. It must still be in the caller's set after the third
        // event, which shows that taking an event adds to the set and does not clear it first.
        if (i == 2) PutInt(event, kKeyC, 20);
        CTtranInfo tran = NewRecord(data);
        ASSERT_EQ(CTses_PutEvent(session, event, &tran), CT_statusOK);
        // A put completes at once, so its record says that the put is done, while the event that
        // waits in the queue is a user event with its own eventID.
        ExpectRecord(tran, data, {CTses_evtPutEventDone, session, kSessionClass, session, 3, CT_statusOK, 0});
        tranIDs.push_back(tran.tranID);
        PutInt(event, kKeyA, 100);  // the event holds a copy
    }
    // Values that no event carries. Key A must be replaced by each event in turn and key B must
    // survive them all.
    PutInt(data, kKeyA, -1);
    PutInt(data, kKeyB, -2);
    for (CTint32 i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        CTtranInfo tran = NewRecord(data);
        ASSERT_EQ(Take(session, tran), CT_statusOK);
        ExpectRecord(tran, data, {CTses_evtUserEvent, session, kSessionClass, session, 3, CT_statusOK, 0});
        EXPECT_EQ(tran.tranID, tranIDs[i - 1]);
        // Keys of the event replace the caller's; the others stay.
        EXPECT_EQ(IntOf(data, kKeyA), i);
        EXPECT_EQ(IntOf(data, kKeyB), -2);
    }
    EXPECT_EQ(IntOf(data, kKeyC), 20);
    // Keys A and B were put by the test itself, and key C came with the second event.
    EXPECT_EQ(CountOf(data), 3u);
    ExpectEmptyQueue(session);
}

TEST_F(SessionTest, EventWithDataForTheReadOnlyEmptySetStaysQueued) {
    const CTses_ct session = Open();
    const CTkvs_ct event = Set();
    PutInt(event, kKeyA, 7);
    CTtranInfo tran = NewRecord(data);
    ASSERT_EQ(CTses_PutEvent(session, event, &tran), CT_statusOK);
    // The empty set cannot be written to, so the event's value has nowhere to go. The wait is
    // refused before the event leaves the queue; otherwise the data would be lost.
    CTtranInfo readOnly = NewRecord(CT_kvsEmpty);
    ExpectRefused(Take(session, readOnly), readOnly, CTerr_WrongState);
    CTtranInfo taken = NewRecord(data);
    // The same event is taken by a record that has a writable set, which shows that the refusal
    // did not consume it.
    ASSERT_EQ(Take(session, taken), CT_statusOK);
    EXPECT_EQ(IntOf(data, kKeyA), 7);
    // An event without data is taken into any record.
    ASSERT_EQ(CTses_SetParameters(session, CT_kvsEmpty, &tran, CT_modeAsync), CT_statusStarted);
    readOnly = NewRecord(CT_kvsEmpty);
    EXPECT_EQ(Take(session, readOnly), CT_statusOK);
    EXPECT_EQ(readOnly.eventID, CTses_evtSetParametersDone);
}

// std::clock measures processor time used by the process, not time passed, so a wait that sleeps
// adds next to nothing to it.
double CpuMilliseconds() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Uses the real clock: once for how long the wait lasts and once for the processor time it uses.
// The tests with a replaced clock further down cover the exact ticks.
TEST_F(SessionTest, WaitTimesOutAfterTheTimeOutWithoutBusyLooping) {
    const CTses_ct session = Open(nullptr, 4);
    CTtranInfo tran = NewRecord(data);
    const double cpuBefore = CpuMilliseconds();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(CTses_WaitEvent(session, 200, &tran), CTses_statusTimeout);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    const double cpu = CpuMilliseconds() - cpuBefore;
    EXPECT_GE(waited, 200);
    // The lower limit is strict, but 500 ms are allowed on top for a machine that is busy with
    // other work.
    EXPECT_LE(waited, 700);
    // A wait that kept polling without sleeping would use close to the whole 200 ms of processor
    // time.
    EXPECT_LT(cpu, 50.0);
    EXPECT_EQ(tran.status, static_cast<CTuint32>(CTses_statusTimeout));
    EXPECT_EQ(tran.error, CTerr_Timeout);
    // A time-out is not a refusal: the session fields are filled in too. The event and the
    // transaction are 0 because there is none to report.
    EXPECT_EQ(tran.sessionID, session);
    EXPECT_EQ(tran.sessionACT, 4u);
    EXPECT_EQ(tran.objectID, session);
    EXPECT_EQ(tran.eventID, 0u);
    EXPECT_EQ(tran.tranID, 0u);
    EXPECT_EQ(tran.eventData, data);
}

TEST_F(SessionTest, ZeroAndNegativeTimeOutsPollOnce) {
    const CTses_ct session = Open();
    // The last value is the smallest 32-bit integer, written as a difference because its digits
    // alone would not fit an int. Taken as unsigned, -1 would be 4294967295 ms, a wait of some 49
    // days.
    for (const CTint32 timeout : {0, -1, -2147483647 - 1}) {
        SCOPED_TRACE(timeout);
        CTtranInfo tran = NewRecord(data);
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(CTses_WaitEvent(session, timeout, &tran), CTses_statusTimeout);
        // Far above what one look at the queue takes, yet short enough to catch a wait that
        // sleeps.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
        // A queued event is taken by a poll.
        CTtranInfo put = NewRecord(data);
        ASSERT_EQ(CTses_PutEvent(session, CT_kvsEmpty, &put), CT_statusOK);
        EXPECT_EQ(CTses_WaitEvent(session, timeout, &tran), CT_statusOK);
        EXPECT_EQ(tran.tranID, put.tranID);
    }
}

// A clock that moves only when slept on, and remembers the longest sleep.
class SteppingClock : public HostClockOverride {
public:
    // Code that reads the host clock gets this value while the object is in place, so time stands
    // still between sleeps.
    std::uint32_t TickCount() override { return now; }
    // Returns at once after moving the time forward, so a wait of 5000 ms takes hardly any real
    // time and its slices can be counted exactly.
    void Sleep(std::uint32_t milliseconds) override {
        now += milliseconds;
        longest = std::max(longest, milliseconds);
        ++sleeps;
    }
    // 256 ticks before the 32-bit count wraps to 0, so a wait of 5000 ms crosses the wrap and code
    // that compares ticks directly would go wrong.
    CTuint32 now = 0xFFFFFF00;  // wraps during the test
    CTuint32 longest = 0;
    int sleeps = 0;
};

// Puts a clock in place for a scope.
class ClockInUse {
public:
    // Keeps no ownership: the clock must outlive this object. The tests declare the clock first,
    // so it is destroyed last.
    explicit ClockInUse(HostClockOverride& clock) { SetHostClockOverride(&clock); }
    // Puts back no earlier override but none at all, so these objects cannot be nested.
    ~ClockInUse() { SetHostClockOverride(nullptr); }
    // A copy would remove the override when it ended, while the original was still meant to hold
    // it.
    ClockInUse(const ClockInUse&) = delete;
    ClockInUse& operator=(const ClockInUse&) = delete;
};

TEST_F(SessionTest, WaitSleepsInShortSlicesUntilDueWorkPostsAnEvent) {
    // Opened before the clock is replaced; only the waits run on stepped time.
    const CTses_ct session = Open();
    SteppingClock clock;
    const ClockInUse inUse(clock);
    // A session opened without a server name lives on this server, so work scheduled here can
    // reach it.
    SimServer* server = SimWorld::Get().FindServer("Default_Server");
    ASSERT_NE(server, nullptr);

    // Nothing due: the whole time-out (to the first tick past it), slept in
    // slices of at most 10 ms.
    CTtranInfo tran = NewRecord(data);
    const CTuint32 before = clock.TickCount();
    EXPECT_EQ(CTses_WaitEvent(session, 5000, &tran), CTses_statusTimeout);
    EXPECT_EQ(HostTicksBetween(before, clock.TickCount()), 5001u);
    EXPECT_EQ(clock.longest, 10u);
    // 500 sleeps of 10 ms reach tick 5000, and one of 1 ms goes past it: 501 sleeps and 5001
    // ticks.
    EXPECT_EQ(clock.sleeps, 501);

    // Work due in 25 ms posts an event; the wait ends then, not at 5000.
    server->Advance(clock.TickCount());
    // Taken after the server was brought to the same tick, so that the 25 ms scheduled next and
    // the ticks measured at the end count from one point.
    const CTuint32 start = clock.TickCount();
    // The work runs inside the wait, which lets the server catch up with the clock between its
    // sleeps. It posts straight into the session's queue, where the wait finds it.
    server->ScheduleAfter(25, [server, session] {
        SimEvent event;
        event.eventID = 0x00D004F0;
        event.tranID = 4242;
        server->PostEvent(session, std::move(event));
    });
    EXPECT_EQ(CTses_WaitEvent(session, 5000, &tran), CT_statusOK);
    EXPECT_EQ(tran.eventID, 0x00D004F0u);
    EXPECT_EQ(tran.tranID, 4242u);
    // Exactly 25, although full slices would end at 20 or 30: the last sleep is cut short to the
    // moment the work is due.
    EXPECT_EQ(HostTicksBetween(start, clock.TickCount()), 25u);
}

// A clock that moves only when slept on and raises a terminate signal at its
// first sleep, as if the signal came while the wait slept. A wait that slept
// on regardless is ended after kGiveUpSleeps: the clock then jumps past any
// time-out.
class TerminatingClock : public HostClockOverride {
public:
    static constexpr int kGiveUpSleeps = 100;
    explicit TerminatingClock(int signal) : signal(signal) {}
    std::uint32_t TickCount() override { return now; }
    void Sleep(std::uint32_t milliseconds) override {
        now += milliseconds;
        // std::raise returns only after the handler has run, so the signal is already noted when
        // this sleep ends.
        if (sleeps == 0) std::raise(signal);
        // The jump is larger than 0x7FFFFFFF, the longest time-out used, so a wait that ignored
        // the signal would still end. The test then fails on the number of sleeps instead of
        // hanging.
        if (++sleeps == kGiveUpSleeps) now += 0x80000000u;
    }
    std::uint32_t now = 0x10000000;
    int sleeps = 0;

private:
    int signal;
};

TEST_F(SessionTest, ATerminateSignalEndsEveryWaitAtOnce) {
    // Without the handler, the signals raised by the clock would end the test program.
    ASSERT_TRUE(HostSetTerminateHandler());
    const CTses_ct session = Open();
    // The group wait needs somewhere to write its results. No group is made here, so nothing is
    // expected in them.
    CTgrp_ct group = 0;
    CTuint32 act = 0;
    const struct {
        const char* what;
        int signal;
        std::function<CTstatus(CTtranInfo*)> wait;
    } cases[] = {
        {"CTses_WaitEvent, SIGTERM", SIGTERM, [&](CTtranInfo* t) { return CTses_WaitEvent(session, 0x7FFFFFFF, t); }},
        {"CTses_WaitEvent, SIGHUP", SIGHUP, [&](CTtranInfo* t) { return CTses_WaitEvent(session, 0x7FFFFFFF, t); }},
        {"CTgrp_WaitGroup, SIGTERM", SIGTERM,
         [&](CTtranInfo* t) { return CTgrp_WaitGroup(session, &group, &act, 0x7FFFFFFF, data, t); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The noted signal stays until it is cleared. Left over from the case before, it could end
        // this wait without the sleep that the test counts.
        HostClearTerminateSignal();
        TerminatingClock clock(c.signal);
        // Declared after the clock, so the override is removed before the clock it points to is
        // destroyed.
        const ClockInUse inUse(clock);
        CTtranInfo tran = NewRecord(data);
        const std::uint32_t before = clock.TickCount();
        // The wait ends after the slice in which the signal came, as at its
        // time-out, instead of sleeping on for 24 days of ticks.
        EXPECT_EQ(c.wait(&tran), CTses_statusTimeout);
        EXPECT_EQ(HostTerminateSignal(), c.signal);
        // The signal comes during the first sleep, so any further sleep would mean the wait did
        // not look at it afterwards.
        EXPECT_EQ(clock.sleeps, 1);
        EXPECT_LE(HostTicksBetween(before, clock.TickCount()), 10u);
        EXPECT_EQ(tran.error, CTerr_Timeout);
        EXPECT_EQ(tran.sessionID, session);
    }
    // The signal is noted for the whole process, so waits in later tests would otherwise be cut
    // short by it.
    HostClearTerminateSignal();
}

TEST_F(SessionTest, StopCancelsAPendingTransaction) {
    const CTses_ct session = Open();
    const CTkvs_ct event = Set();
    CTtranInfo put = NewRecord(data);
    // The first of three entries: an event, then the completion of the asynchronous call, then
    // another event. Having neighbours on both sides shows that the stop takes out the middle one
    // alone.
    ASSERT_EQ(CTses_PutEvent(session, event, &put), CT_statusOK);
    CTtranInfo started = NewRecord(data);
    ASSERT_EQ(CTses_SetParameters(session, CT_kvsEmpty, &started, CT_modeAsync), CT_statusStarted);
    CTtranInfo after = NewRecord(data);
    ASSERT_EQ(CTses_PutEvent(session, event, &after), CT_statusOK);

    CTtranInfo stop = NewRecord(data);
    EXPECT_EQ(CTses_Stop(session, started.tranID, &stop, CT_modeSync), CT_statusOK);
    // The stop is a transaction too. Its record has its own event and tranID, not those of what it
    // stopped.
    ExpectRecord(stop, data, {CTses_evtStopDone, session, kSessionClass, session, 0, CT_statusOK, 0});
    EXPECT_NE(stop.tranID, started.tranID);
    // Only the stopped transaction's completion left the queue.
    CTtranInfo tran = NewRecord(data);
    ASSERT_EQ(Take(session, tran), CT_statusOK);
    EXPECT_EQ(tran.tranID, put.tranID);
    ASSERT_EQ(Take(session, tran), CT_statusOK);
    EXPECT_EQ(tran.tranID, after.tranID);
    ExpectEmptyQueue(session);

    // Stopped once, unknown after; the same for 0 and for a tranID of a
    // completion already taken, and for a sync call's tranID.
    for (const CTuint32 tranID : {started.tranID, 0u, put.tranID, stop.tranID}) {
        SCOPED_TRACE(tranID);
        CTtranInfo again = NewRecord(data);
        // An unknown tranID is found out while the stop is carried out, so the record is filled as
        // a completion that failed and is not left marked as after a refusal.
        EXPECT_EQ(CTses_Stop(session, tranID, &again, CT_modeSync), CT_statusFail);
        ExpectRecord(again, data,
                     {CTses_evtStopDone, session, kSessionClass, session, 0, CT_statusFail, CTerr_UnknownTransaction});
    }

    // A transaction of another session is not this one's to stop.
    const CTses_ct other = Open();
    // Pending on the other session only. The first stop below is made from the wrong session and
    // must leave it there for the second.
    ASSERT_EQ(CTses_SetParameters(other, CT_kvsEmpty, &started, CT_modeAsync), CT_statusStarted);
    EXPECT_EQ(CTses_Stop(session, started.tranID, &stop, CT_modeSync), CT_statusFail);
    EXPECT_EQ(stop.error, CTerr_UnknownTransaction);
    // Stopped asynchronously: the stop's own completion comes instead.
    CTtranInfo stopAsync = NewRecord(data);
    EXPECT_EQ(CTses_Stop(other, started.tranID, &stopAsync, CT_modeAsync), CT_statusStarted);
    // The completion of the stopped call would have been first in the queue; getting the stop's
    // own completion here shows it was removed.
    ASSERT_EQ(Take(other, tran), CT_statusOK);
    EXPECT_EQ(tran.eventID, CTses_evtStopDone);
    EXPECT_EQ(tran.tranID, stopAsync.tranID);
    ExpectEmptyQueue(other);
}

TEST_F(SessionTest, StoppingRunningWorkCallsItsStopAndTheServerCanCompleteIt) {
    const CTses_ct session = Open();
    // From here on the test works on the model directly, because it needs a transaction that stays
    // unfinished and whose stop can be observed.
    SimServer* server = SimWorld::Get().ServerOfSession(session);
    ASSERT_NE(server, nullptr);
    SimSession* model = server->FindSession(session);
    ASSERT_NE(model, nullptr);
    int stopped = 0;
    SimTransaction running;
    running.tranID = SimNextTranID();
    // Called by the model when the transaction is stopped. The counter lives in the test, so the
    // transaction must not outlast it.
    running.onStop = [&stopped] { ++stopped; };
    // Registers the transaction as pending without queueing anything, as for work that goes on for
    // a while.
    ASSERT_TRUE(model->Begin(running));
    CTtranInfo stop = NewRecord(data);
    EXPECT_EQ(CTses_Stop(session, running.tranID, &stop, CT_modeSync), CT_statusOK);
    EXPECT_EQ(stopped, 1);

    // Completed from the server's side: taken like any completion.
    running.tranID = SimNextTranID();
    // The same object is used again under a new tranID; the earlier one was used up by the stop.
    ASSERT_TRUE(model->Begin(running));
    SimEvent done;
    done.eventID = 0x00D004F1;
    done.status = CT_statusFail;
    done.error = CTerr_WrongState;
    // Ends the pending transaction and queues the given event under its tranID, which the test
    // does not set in the event itself.
    ASSERT_TRUE(server->CompleteTransaction(session, running.tranID, std::move(done)));
    // A transaction completes once: the second attempt finds nothing pending and answers false,
    // with no second event.
    EXPECT_FALSE(server->CompleteTransaction(session, running.tranID, SimEvent()));
    CTtranInfo tran = NewRecord(data);
    EXPECT_EQ(Take(session, tran), CT_statusFail);
    EXPECT_EQ(tran.tranID, running.tranID);
    EXPECT_EQ(tran.error, CTerr_WrongState);
    EXPECT_FALSE(model->IsPending(running.tranID));
    // Still 1: completing a transaction does not call its stop function.
    EXPECT_EQ(stopped, 1);
}

// Every call that takes a session handle, with that handle.
struct SessionCall {
    const char* name;
    std::function<CTstatus(CTses_ct, CTtranInfo&)> call;
};

// Calls whose other arguments are well formed, so that a bad session handle is what they are
// refused for. Two tests run the whole list, with handles that are not sessions and with a session
// that was destroyed.
std::vector<SessionCall> SessionCalls() {
    // Static because the functions returned here run after this one has ended, and because they
    // use the array without capturing it.
    static const CTkey keys[] = {kKeyA};
    return {
        {"Destroy", [](CTses_ct s, CTtranInfo& t) { return CTses_Destroy(s, CT_kvsEmpty, &t, CT_modeSync); }},
        {"SetParameters",
         [](CTses_ct s, CTtranInfo& t) { return CTses_SetParameters(s, CT_kvsEmpty, &t, CT_modeSync); }},
        {"GetParameters",
         [](CTses_ct s, CTtranInfo& t) { return CTses_GetParameters(s, keys, 1, CT_kvsEmpty, &t, CT_modeSync); }},
        {"WaitEvent", [](CTses_ct s, CTtranInfo& t) { return CTses_WaitEvent(s, 0, &t); }},
        {"PutEvent", [](CTses_ct s, CTtranInfo& t) { return CTses_PutEvent(s, CT_kvsEmpty, &t); }},
        {"Stop", [](CTses_ct s, CTtranInfo& t) { return CTses_Stop(s, 1, &t, CT_modeSync); }},
        {"RegisterService",
         [](CTses_ct s, CTtranInfo& t) { return CTses_RegisterService(s, "svc", CT_kvsEmpty, &t, CT_modeSync); }},
        {"UnregisterService",
         [](CTses_ct s, CTtranInfo& t) { return CTses_UnregisterService(s, "svc", CT_kvsEmpty, &t, CT_modeSync); }},
        {"FindService",
         [](CTses_ct s, CTtranInfo& t) {
             CTsrv_ct service = kUntouched;
             const CTstatus status = CTses_FindService(&service, s, "svc", CT_kvsEmpty, &t, CT_modeSync);
             // A refused find must not write a handle. This is checked here since the callers see
             // only the status and the record.
             EXPECT_EQ(service, kUntouched);
             return status;
         }},
        {"SendMessage",
         [](CTses_ct s, CTtranInfo& t) {
             CTtranInfo message = NewRecord(CT_kvsEmpty);
             // A message names its session in its own record, not in an argument, so this is where
             // the bad handle has to go.
             message.sessionID = s;
             return CTses_SendMessage(&message, &t, CT_modeSync);
         }},
        {"SendRequest",
         [](CTses_ct s, CTtranInfo& t) { return VXaia_SendRequest(s, "Chan1", 1, CT_kvsEmpty, 0, &t, 0, 0); }},
    };
}

TEST_F(SessionTest, StaleNeverIssuedAndWrongKindHandlesAreRefused) {
    // Stays open throughout. It supplies a valid session for the calls whose other handles are
    // wrong, and is itself the wrong kind where a set or a service is asked for.
    const CTses_ct owner = Open();
    CTtranInfo tran = NewRecord(data);
    ASSERT_EQ(CTses_RegisterService(owner, "kinds", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    CTsrv_ct service = 0;
    ASSERT_EQ(CTses_FindService(&service, owner, "kinds", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    CTses_ct stale = 0;
    ASSERT_EQ(CTses_Create(&stale, "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ASSERT_EQ(CTses_Destroy(stale, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);

    const struct {
        const char* what;
        // Sessions, sets and services are all passed as plain numbers, so the compiler cannot tell
        // a wrong kind and the library has to check it at run time.
        CTuint32 handle;
    } badSessions[] = {{"zero", 0},     {"never issued", 0xFFFFFF00},   {"stale", stale},
                       {"a set", data}, {"the empty set", CT_kvsEmpty}, {"a service", service}};
    for (const auto& bad : badSessions) {
        for (const SessionCall& c : SessionCalls()) {
            SCOPED_TRACE(testing::Message() << c.name << " with " << bad.what);
            // Marked anew before each call, because the check looks for the marks in the fields a
            // refusal must leave alone.
            tran = NewRecord(data);
            ExpectRefused(c.call(bad.handle, tran), tran, CTerr_BadHandle);
        }
    }

    CTsrv_ct released = 0;
    // A second handle to the same service, released at once. The first one stays valid, so a
    // refusal of the second shows that handles are tracked one by one.
    ASSERT_EQ(CTses_FindService(&released, owner, "kinds", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ASSERT_EQ(CTses_ReleaseService(released, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    for (const CTuint32 bad : {0u, 0xFFFFFF00u, released, owner, data}) {
        SCOPED_TRACE(bad);
        tran = NewRecord(data);
        ExpectRefused(CTses_ReleaseService(bad, CT_kvsEmpty, &tran, CT_modeSync), tran, CTerr_BadHandle);
    }

    // Sets that are no sets: options, parameters, events, message data, record data.
    const CTkey keys[] = {kKeyA};
    CTses_ct session = kUntouched;
    // One marking serves the calls that follow: each refusal leaves the marks in place for the
    // next check.
    tran = NewRecord(data);
    ExpectRefused(CTses_Create(&session, "", 0, owner, &tran, CT_modeSync), tran, CTerr_BadHandle);
    EXPECT_EQ(session, kUntouched);
    ExpectRefused(CTses_SetParameters(owner, stale, &tran, CT_modeSync), tran, CTerr_BadHandle);
    ExpectRefused(CTses_PutEvent(owner, service, &tran), tran, CTerr_BadHandle);
    // 0 is not a way to say "no options"; that is CT_kvsEmpty. The refusal comes before anything
    // is destroyed, as the owner is used again below.
    ExpectRefused(CTses_Destroy(owner, 0, &tran, CT_modeSync), tran, CTerr_BadHandle);
    ExpectRefused(CTses_ReleaseService(service, 0, &tran, CT_modeSync), tran, CTerr_BadHandle);
    ExpectRefused(VXaia_SendRequest(owner, "Chan1", 1, 0, 0, &tran, 0, 0), tran, CTerr_BadHandle);
    // The message's data set is a session handle here, while its target session is valid, so the
    // data is what gets refused.
    CTtranInfo message = NewRecord(owner);
    message.sessionID = owner;
    ExpectRefused(CTses_SendMessage(&message, &tran, CT_modeSync), tran, CTerr_BadHandle);
    // Now the record that receives the result has no proper set. The handle must be checked before
    // the work is done, because there would be nowhere to put the data.
    for (const CTkvs_ct noSet : {CTkvs_ct{0}, owner}) {
        CTtranInfo noData = NewRecord(noSet);
        ExpectRefused(CTses_WaitEvent(owner, 0, &noData), noData, CTerr_BadHandle);
        ExpectRefused(CTses_GetParameters(owner, keys, 1, CT_kvsEmpty, &noData, CT_modeSync), noData, CTerr_BadHandle);
        ExpectRefused(VXaia_SendRequest(owner, "Chan1", 1, CT_kvsEmpty, 0, &noData, 0, 0), noData, CTerr_BadHandle);
    }
}

TEST_F(SessionTest, NullPointersAndBadArgumentsAreRefused) {
    const CTses_ct session = Open();
    const CTkey keys[] = {kKeyA};
    // 256 characters, which is refused both as a profile and as a service name.
    const std::string longName(256, 'n');
    CTses_ct created = kUntouched;
    CTsrv_ct service = kUntouched;

    // Without a record there is nowhere to write: just the status.
    EXPECT_EQ(CTses_Create(&created, "", 0, CT_kvsEmpty, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(created, kUntouched);
    // The session must survive this call: it is still used by the cases below and by the last
    // find.
    EXPECT_EQ(CTses_Destroy(session, CT_kvsEmpty, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTses_SetParameters(session, CT_kvsEmpty, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTses_GetParameters(session, keys, 1, CT_kvsEmpty, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTses_WaitEvent(session, 0, nullptr), CT_statusFail);
    EXPECT_EQ(CTses_PutEvent(session, CT_kvsEmpty, nullptr), CT_statusFail);
    EXPECT_EQ(CTses_Stop(session, 1, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTses_RegisterService(session, "a", CT_kvsEmpty, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTses_UnregisterService(session, "a", CT_kvsEmpty, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTses_FindService(&service, session, "a", CT_kvsEmpty, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTses_ReleaseService(1, CT_kvsEmpty, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTses_SendMessage(nullptr, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(VXaia_SendRequest(session, "Chan1", 1, CT_kvsEmpty, 0, nullptr, 0, 0), CT_statusFail);
    ExpectEmptyQueue(session);

    // A value that is neither of the two modes, made by a cast as an enum would not take it
    // otherwise.
    const CTmode badMode = static_cast<CTmode>(2);
    const struct {
        const char* what;
        std::function<CTstatus(CTtranInfo&)> call;
    } cases[] = {
        {"null session", [](CTtranInfo& t) { return CTses_Create(nullptr, "", 0, CT_kvsEmpty, &t, CT_modeSync); }},
        {"null profile",
         [&](CTtranInfo& t) { return CTses_Create(&created, nullptr, 0, CT_kvsEmpty, &t, CT_modeSync); }},
        {"long profile",
         [&](CTtranInfo& t) { return CTses_Create(&created, longName.c_str(), 0, CT_kvsEmpty, &t, CT_modeSync); }},
        {"create mode", [&](CTtranInfo& t) { return CTses_Create(&created, "", 0, CT_kvsEmpty, &t, badMode); }},
        {"destroy mode", [&](CTtranInfo& t) { return CTses_Destroy(session, CT_kvsEmpty, &t, badMode); }},
        {"set mode", [&](CTtranInfo& t) { return CTses_SetParameters(session, CT_kvsEmpty, &t, badMode); }},
        {"get mode", [&](CTtranInfo& t) { return CTses_GetParameters(session, keys, 1, CT_kvsEmpty, &t, badMode); }},
        {"null keys",
         [&](CTtranInfo& t) { return CTses_GetParameters(session, nullptr, 1, CT_kvsEmpty, &t, CT_modeSync); }},
        {"negative count",
         [&](CTtranInfo& t) {
             // As an unsigned count, -1 is 4294967295. The array has one key, so the count must be
             // refused before any key is read.
             return CTses_GetParameters(session, keys, static_cast<CTuint32>(-1), CT_kvsEmpty, &t, CT_modeSync);
         }},
        {"count above the bound",
         [&](CTtranInfo& t) {
             // One more than allowed, again with an array of a single key that must not be read
             // past its end.
             return CTses_GetParameters(session, keys, CTkvs_maxItems + 1, CT_kvsEmpty, &t, CT_modeSync);
         }},
        {"stop mode", [&](CTtranInfo& t) { return CTses_Stop(session, 1, &t, badMode); }},
        {"null asi",
         [&](CTtranInfo& t) { return CTses_RegisterService(session, nullptr, CT_kvsEmpty, &t, CT_modeSync); }},
        {"empty asi", [&](CTtranInfo& t) { return CTses_RegisterService(session, "", CT_kvsEmpty, &t, CT_modeSync); }},
        {"long asi",
         [&](CTtranInfo& t) { return CTses_RegisterService(session, longName.c_str(), CT_kvsEmpty, &t, CT_modeSync); }},
        {"register mode", [&](CTtranInfo& t) { return CTses_RegisterService(session, "a", CT_kvsEmpty, &t, badMode); }},
        {"unregister null asi",
         [&](CTtranInfo& t) { return CTses_UnregisterService(session, nullptr, CT_kvsEmpty, &t, CT_modeSync); }},
        {"find null service",
         [&](CTtranInfo& t) { return CTses_FindService(nullptr, session, "a", CT_kvsEmpty, &t, CT_modeSync); }},
        {"find null asi",
         [&](CTtranInfo& t) { return CTses_FindService(&service, session, nullptr, CT_kvsEmpty, &t, CT_modeSync); }},
        {"null message", [](CTtranInfo& t) { return CTses_SendMessage(nullptr, &t, CT_modeSync); }},
        {"message mode",
         [&](CTtranInfo& t) {
             CTtranInfo message = NewRecord(CT_kvsEmpty);
             message.sessionID = session;
             return CTses_SendMessage(&message, &t, badMode);
         }},
        {"null target",
         [&](CTtranInfo& t) { return VXaia_SendRequest(session, nullptr, 1, CT_kvsEmpty, 0, &t, 0, 0); }},
        {"long target",
         [&](CTtranInfo& t) {
             const std::string target(1024, 't');
             return VXaia_SendRequest(session, target.c_str(), 1, CT_kvsEmpty, 0, &t, 0, 0);
         }},
        {"reserved 5", [&](CTtranInfo& t) { return VXaia_SendRequest(session, "c", 1, CT_kvsEmpty, 1, &t, 0, 0); }},
        {"reserved 7", [&](CTtranInfo& t) { return VXaia_SendRequest(session, "c", 1, CT_kvsEmpty, 0, &t, 1, 0); }},
        {"reserved 8", [&](CTtranInfo& t) { return VXaia_SendRequest(session, "c", 1, CT_kvsEmpty, 0, &t, 0, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTtranInfo tran = NewRecord(data);
        // A bad argument is told at once as a refusal. No case starts a transaction, so the queue
        // is empty afterwards.
        ExpectRefused(c.call(tran), tran, CTerr_BadArgument);
    }
    EXPECT_EQ(created, kUntouched);
    EXPECT_EQ(service, kUntouched);
    ExpectEmptyQueue(session);
    CTtranInfo tran = NewRecord(data);
    // Several cases above tried to register the name "a" with something wrong; had one got
    // through, this find would succeed.
    EXPECT_EQ(CTses_FindService(&service, session, "a", CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_NotFound);  // nothing was registered
}

TEST_F(SessionTest, ServerNamedByTheOptions) {
    const struct {
        const char* name;
        CTerror error;
    } cases[] = {
        {"Default_Server", 0},
        {"default_SERVER", 0},
        {"Second_Server", 0},
        {"Third_Server", 0},
        {"Nowhere", CTerr_NoServer},
        {"", CTerr_NoServer},
        {" Second_Server", CTerr_NoServer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CTkvs_ct options = Set();
        CTerror error = 0;
        ASSERT_EQ(CTkvs_PutString(options, Sim_keyServerName, c.name, &error), CT_statusOK);
        CTses_ct session = kUntouched;
        CTtranInfo tran = NewRecord(data);
        const CTstatus status = CTses_Create(&session, "", 0, options, &tran, CT_modeSync);
        // Two outcomes are checked: a session on the named server, or a refusal that leaves the
        // caller's handle unwritten. An unknown name does not fall back to the default server.
        if (c.error == 0) {
            EXPECT_EQ(status, CT_statusOK);
            sessions.push_back(session);
            SimServer* server = SimWorld::Get().ServerOfSession(session);
            ASSERT_NE(server, nullptr);
            // The model looks names up without regard to case as well, so "default_SERVER" leads
            // both ways to the same server object.
            EXPECT_EQ(server, SimWorld::Get().FindServer(c.name));
        } else {
            ExpectRefused(status, tran, c.error);
            EXPECT_EQ(session, kUntouched);
        }
    }
    // The option must be a string.
    const CTkvs_ct options = Set();
    CTerror error = 0;
    // The key is the right one but its value is a number, which gives an error different from that
    // of an unknown name.
    ASSERT_EQ(CTkvs_PutUInt(options, Sim_keyServerName, 1, &error), CT_statusOK);
    CTses_ct session = kUntouched;
    CTtranInfo tran = NewRecord(data);
    ExpectRefused(CTses_Create(&session, "", 0, options, &tran, CT_modeSync), tran, CTerr_WrongType);
    EXPECT_EQ(session, kUntouched);
}

TEST(SimServerNames, ParsedFromTheVariable) {
    const struct {
        // May be null, which is what getenv gives for a variable that is not set.
        const char* text;
        // The names expected in their order. Blanks are trimmed at the ends but kept inside a
        // name, and a name that differs from an earlier one only in case is dropped, as is the
        // default server's own.
        std::vector<std::string> names;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {" , ,, ", {}},
        {"One", {"One"}},
        {" One ,\tTwo\t,Three ", {"One", "Two", "Three"}},
        {"Two Words,x", {"Two Words", "x"}},
        {"a,A,default_server,b,a", {"a", "b"}},
        {"ok,", {"ok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(SimParseServerNames(c.text), c.names);
    }
    const std::string longest(kSimMaxServerNameLength, 'x');
    // The first name is one character over the limit and is left out whole, not cut; the second
    // has exactly the permitted length and stays.
    EXPECT_EQ(SimParseServerNames((longest + "y," + longest).c_str()), std::vector<std::string>{longest});
    std::string many;
    for (int i = 0; i < 100; ++i) many += "s" + std::to_string(i) + ",";
    // One less than the number of servers, since the default server takes a place without being in
    // the list.
    EXPECT_EQ(SimParseServerNames(many.c_str()).size(), kSimMaxServers - 1);
}

TEST_F(SessionTest, SessionsOfAnotherServerAreIndependent) {
    const CTses_ct here = Open();
    const CTses_ct there = Open("Second_Server");
    // The same server in a different spelling, which gives two sessions that share services but
    // not queues.
    const CTses_ct thereToo = Open("second_server");
    EXPECT_NE(SimWorld::Get().ServerOfSession(here), SimWorld::Get().ServerOfSession(there));
    EXPECT_EQ(SimWorld::Get().ServerOfSession(there), SimWorld::Get().ServerOfSession(thereToo));

    // The same ASI on either server, registered independently.
    CTtranInfo tran = NewRecord(data);
    ASSERT_EQ(CTses_RegisterService(here, "shared.asi", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ASSERT_EQ(CTses_RegisterService(there, "shared.asi", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ASSERT_EQ(CTses_RegisterService(here, "here.only", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    CTsrv_ct service = kUntouched;
    // Services are looked up on the session's own server only, so a name registered on the default
    // server is not found from here.
    EXPECT_EQ(CTses_FindService(&service, thereToo, "here.only", CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_NotFound);
    EXPECT_EQ(CTses_FindService(&service, thereToo, "shared.asi", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    // The service handle is held on the second server, by the session that
    // found it there.
    CTtranInfo released = NewRecord(data);
    EXPECT_EQ(CTses_ReleaseService(service, CT_kvsEmpty, &released, CT_modeSync), CT_statusOK);
    // The release names no session, only the handle. The record shows which session the library
    // took as the holder.
    EXPECT_EQ(released.sessionID, thereToo);
    EXPECT_EQ(released.objectID, service);

    // Queues are the session's own.
    ASSERT_EQ(CTses_SetParameters(there, CT_kvsEmpty, &tran, CT_modeAsync), CT_statusStarted);
    ExpectEmptyQueue(here);
    ExpectEmptyQueue(thereToo);
    // The completion was on this session's queue all along, while the two checks above looked at
    // the others.
    EXPECT_EQ(Take(there, tran), CT_statusOK);

    // An event may be put on a session of any server: the call names no sender.
    ASSERT_EQ(CTses_PutEvent(there, CT_kvsEmpty, &tran), CT_statusOK);
    EXPECT_EQ(Take(there, tran), CT_statusOK);
    EXPECT_EQ(tran.eventID, CTses_evtUserEvent);
    ExpectEmptyQueue(here);

    // Destroying the session of one server leaves the other's registration.
    ASSERT_EQ(CTses_Destroy(there, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    // Both servers had a service of this name; only the one whose session was destroyed has lost
    // it.
    EXPECT_EQ(CTses_FindService(&service, here, "shared.asi", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
}

TEST_F(SessionTest, ServicesAreRegisteredFoundReleasedAndUnregistered) {
    // The two sessions have act values 1 and 2, so the records below also show on whose behalf a
    // call was completed.
    const CTses_ct owner = Open(nullptr, 1);
    const CTses_ct finder = Open(nullptr, 2);
    CTtranInfo tran = NewRecord(data);
    ASSERT_EQ(CTses_RegisterService(owner, "svc.main", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ExpectRecord(tran, data, {CTses_evtRegisterServiceDone, owner, kSessionClass, owner, 1, CT_statusOK, 0});

    // Twice, by either session: refused.
    for (const CTses_ct session : {owner, finder}) {
        // The refusal depends on the name alone: the session that already holds it is turned away
        // just like a stranger.
        EXPECT_EQ(CTses_RegisterService(session, "svc.main", CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
        EXPECT_EQ(tran.error, CTerr_AlreadyRegistered);
    }
    // Names are compared exactly.
    ASSERT_EQ(CTses_RegisterService(finder, "SVC.MAIN", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);

    CTsrv_ct first = 0;
    CTsrv_ct second = 0;
    ASSERT_EQ(CTses_FindService(&first, finder, "svc.main", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ExpectRecord(tran, data, {CTses_evtFindServiceDone, first, kServiceClass, finder, 2, CT_statusOK, 0});
    ASSERT_EQ(CTses_FindService(&second, finder, "svc.main", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    // Each find gives a handle of its own, even for the same service and the same session, so each
    // has to be released separately.
    EXPECT_NE(first, second);
    // The variable still has to hold the earlier handle after this failed find: it is released
    // further down.
    EXPECT_EQ(CTses_FindService(&second, finder, "svc.none", CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    // When nothing was found there is no service to report, so the record names the session as the
    // object concerned.
    ExpectRecord(tran, data,
                 {CTses_evtFindServiceDone, finder, kSessionClass, finder, 2, CT_statusFail, CTerr_NotFound});

    ASSERT_EQ(CTses_ReleaseService(first, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ExpectRecord(tran, data, {CTses_evtReleaseServiceDone, first, kServiceClass, finder, 2, CT_statusOK, 0});
    tran = NewRecord(data);
    ExpectRefused(CTses_ReleaseService(first, CT_kvsEmpty, &tran, CT_modeSync), tran, CTerr_BadHandle);

    // Only the registering session unregisters.
    EXPECT_EQ(CTses_UnregisterService(finder, "svc.main", CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_NotOwner);
    ASSERT_EQ(CTses_UnregisterService(owner, "svc.main", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ExpectRecord(tran, data, {CTses_evtUnregisterServiceDone, owner, kSessionClass, owner, 1, CT_statusOK, 0});
    // The service is gone for its owner too, and the error changes from "not the owner" to "not
    // found".
    EXPECT_EQ(CTses_UnregisterService(owner, "svc.main", CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_NotFound);
    EXPECT_EQ(CTses_FindService(&first, finder, "svc.main", CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_NotFound);
    // A handle found before stays until released.
    EXPECT_EQ(CTses_ReleaseService(second, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);

    // Destroying a session unregisters its services and drops the handles it held.
    ASSERT_EQ(CTses_FindService(&first, owner, "SVC.MAIN", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ASSERT_EQ(CTses_Destroy(finder, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(CTses_FindService(&second, owner, "SVC.MAIN", CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_NotFound);
    // The name is free again once the session that registered it is gone.
    EXPECT_EQ(CTses_RegisterService(owner, "SVC.MAIN", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ASSERT_EQ(CTses_FindService(&second, owner, "SVC.MAIN", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ASSERT_EQ(CTses_Destroy(owner, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    // Both handles were held by the session just destroyed, so neither may be released any more.
    for (const CTsrv_ct gone : {first, second}) {
        tran = NewRecord(data);
        ExpectRefused(CTses_ReleaseService(gone, CT_kvsEmpty, &tran, CT_modeSync), tran, CTerr_BadHandle);
    }
}

TEST_F(SessionTest, ParametersAreMergedAndReadByKey) {
    const CTses_ct session = Open(nullptr, 6);
    const CTkvs_ct first = Set();
    PutInt(first, kKeyA, 5);
    PutInt(first, kKeyB, 6);
    const CTkvs_ct second = Set();
    // Only key A is set again. After both calls the session holds 50 for A and still 6 for B,
    // where replacing the whole set would have lost B.
    PutInt(second, kKeyA, 50);
    CTtranInfo tran = NewRecord(data);
    ASSERT_EQ(CTses_SetParameters(session, first, &tran, CT_modeSync), CT_statusOK);
    ExpectRecord(tran, data, {CTses_evtSetParametersDone, session, kSessionClass, session, 6, CT_statusOK, 0});
    ASSERT_EQ(CTses_SetParameters(session, second, &tran, CT_modeSync), CT_statusOK);

    const CTkey keyA[] = {kKeyA};
    ASSERT_EQ(CTses_GetParameters(session, keyA, 1, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    ExpectRecord(tran, data, {CTses_evtGetParametersDone, session, kSessionClass, session, 6, CT_statusOK, 0});
    // The fixture's set was empty until now, so the count shows that only the key asked for was
    // read.
    EXPECT_EQ(CountOf(data), 1u);
    EXPECT_EQ(IntOf(data, kKeyA), 50);

    // Key B is asked for twice and out of order. That is allowed and gives one value, so two
    // entries result from three keys.
    const CTkey both[] = {kKeyB, kKeyA, kKeyB};
    ASSERT_EQ(CTses_GetParameters(session, both, 3, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(CountOf(data), 2u);
    EXPECT_EQ(IntOf(data, kKeyB), 6);

    // A key never set: nothing is read.
    const CTkvs_ct untouched = Set();
    // A value unrelated to the session, under the very key that is missing there. It must be
    // neither overwritten nor removed.
    PutInt(untouched, kKeyC, 1);
    CTtranInfo missing = NewRecord(untouched);
    const CTkey withMissing[] = {kKeyA, kKeyC};
    EXPECT_EQ(CTses_GetParameters(session, withMissing, 2, CT_kvsEmpty, &missing, CT_modeSync), CT_statusFail);
    ExpectRecord(missing, untouched,
                 {CTses_evtGetParametersDone, session, kSessionClass, session, 6, CT_statusFail, CTerr_KeyNotFound});
    // Key A was found but is not delivered either: one missing key makes the whole read fail
    // without writing anything.
    EXPECT_EQ(CountOf(untouched), 1u);
    EXPECT_EQ(IntOf(untouched, kKeyC), 1);

    // Count 0 reads nothing, even into the read-only empty set.
    CTtranInfo none = NewRecord(CT_kvsEmpty);
    EXPECT_EQ(CTses_GetParameters(session, withMissing, 0, CT_kvsEmpty, &none, CT_modeSync), CT_statusOK);
    EXPECT_EQ(CTses_GetParameters(session, nullptr, 0, CT_kvsEmpty, &none, CT_modeSync), CT_statusOK);
    // With values to give, the read-only set cannot take them.
    EXPECT_EQ(CTses_GetParameters(session, keyA, 1, CT_kvsEmpty, &none, CT_modeSync), CT_statusFail);
    EXPECT_EQ(none.error, CTerr_WrongState);

    // Asynchronously the values travel with the completion.
    CTtranInfo started = NewRecord(untouched);
    ASSERT_EQ(CTses_GetParameters(session, keyA, 1, CT_kvsEmpty, &started, CT_modeAsync), CT_statusStarted);
    // Starting the call writes no values. They go into the set of the record that takes the
    // completion, here the same set, only then.
    EXPECT_EQ(CountOf(untouched), 1u);
    CTtranInfo done = NewRecord(untouched);
    ASSERT_EQ(Take(session, done), CT_statusOK);
    EXPECT_EQ(done.tranID, started.tranID);
    EXPECT_EQ(IntOf(untouched, kKeyA), 50);
    EXPECT_EQ(IntOf(untouched, kKeyC), 1);

    // Parameters are the session's own.
    const CTses_ct other = Open();
    // A new session starts without parameters, although the first one on the same server has this
    // key.
    EXPECT_EQ(CTses_GetParameters(other, keyA, 1, CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_KeyNotFound);
}

TEST_F(SessionTest, DestroyedSessionIsRefusedAfterwards) {
    const CTses_ct session = Open(nullptr, 8);
    CTtranInfo tran = NewRecord(data);
    // Leaves a completion waiting in the queue, to show that a session with unfinished business
    // can still be destroyed.
    ASSERT_EQ(CTses_SetParameters(session, CT_kvsEmpty, &tran, CT_modeAsync), CT_statusStarted);
    for (const CTmode mode : {CT_modeSync, CT_modeAsync}) {
        SCOPED_TRACE(mode);
        // The first pass destroys the session with the waiting completion, the second one a new
        // session in asynchronous mode.
        const CTses_ct doomed = mode == CT_modeSync ? session : Open(nullptr, 8);
        tran = NewRecord(data);
        // The answer is OK in either mode, not started: the session is gone, and with it the queue
        // on which a later completion would have arrived.
        EXPECT_EQ(CTses_Destroy(doomed, CT_kvsEmpty, &tran, mode), CT_statusOK);
        ExpectRecord(tran, data, {CTses_evtDestroyDone, doomed, kSessionClass, doomed, 8, CT_statusOK, 0});
        for (const SessionCall& c : SessionCalls()) {
            SCOPED_TRACE(c.name);
            tran = NewRecord(data);
            ExpectRefused(c.call(doomed, tran), tran, CTerr_BadHandle);
        }
    }
}

TEST_F(SessionTest, MessageArrivesAsAnEventOfItsOwn) {
    const CTses_ct target = Open(nullptr, 11);
    const CTkvs_ct payload = Set();
    PutInt(payload, kKeyB, 33);
    // Fields not set below keep their marks. The receiver must not see those marks in the act,
    // status and error, which shows that these are filled in on delivery and not copied from the
    // message.
    CTtranInfo message = NewRecord(payload);
    message.eventID = 0x00D004F2;
    message.qualifier = 0x0070041C;
    message.objectID = 1234;
    message.objectClass = 15;
    message.sessionID = target;
    message.msgType = 3;
    for (const CTmode mode : {CT_modeSync, CT_modeAsync}) {
        SCOPED_TRACE(mode);
        CTtranInfo tran = NewRecord(data);
        // The sender's record is complete in either mode. The target's queue gets the message
        // alone, with no completion beside it.
        ASSERT_EQ(CTses_SendMessage(&message, &tran, mode), CT_statusOK);
        ExpectRecord(tran, data, {CTses_evtSendMessageDone, target, kSessionClass, target, 11, CT_statusOK, 0});
        CTtranInfo got = NewRecord(data);
        ASSERT_EQ(Take(target, got), CT_statusOK);
        EXPECT_EQ(got.eventID, 0x00D004F2u);
        EXPECT_EQ(got.qualifier, 0x0070041Cu);
        EXPECT_EQ(got.objectID, 1234u);
        EXPECT_EQ(got.objectClass, 15u);
        EXPECT_EQ(got.sessionID, target);
        EXPECT_EQ(got.sessionACT, 11u);
        EXPECT_EQ(got.status, static_cast<CTuint32>(CT_statusOK));
        EXPECT_EQ(got.error, 0u);
        EXPECT_EQ(got.msgType, 3u);
        // The message and the sender's record share one tranID, by which the two can be matched.
        EXPECT_EQ(got.tranID, tran.tranID);
        EXPECT_EQ(IntOf(data, kKeyB), 33);
        ExpectEmptyQueue(target);
    }
    // The record may be the message itself.
    ASSERT_EQ(CTses_SendMessage(&message, &message, CT_modeSync), CT_statusOK);
    // The record was overwritten with the sender's result, yet the event taken next has the old
    // eventID. The message must therefore be copied before the result is written.
    EXPECT_EQ(message.eventID, CTses_evtSendMessageDone);
    CTtranInfo got = NewRecord(data);
    ASSERT_EQ(Take(target, got), CT_statusOK);
    EXPECT_EQ(got.eventID, 0x00D004F2u);
}

// Answers every request with its target and request symbol in the reply.
class EchoHandler : public SimRequestHandler {
public:
    SimRequestOutcome HandleRequest(SimServer&, const SimRequest& request, SimSet& reply) override {
        reply.PutString(kKeyA, request.target);
        reply.PutSymbol(kKeyB, request.request);
        ++handled;
        SimRequestOutcome outcome;
        // One request symbol is made to fail with a sub-error of 7, so that a test can see a
        // handler's whole outcome reach the record. Any other request keeps the default outcome,
        // which counts as success.
        if (request.request == 0x10000821) outcome = SimRequestOutcome{CT_statusFail, CTerr_WrongState, 7};
        return outcome;
    }
    // Counts the calls, so a test can also see that a request did not come to this handler.
    int handled = 0;
};

TEST_F(SessionTest, RequestsGoToTheServersHandler) {
    const CTses_ct session = Open(nullptr, 12);
    // Without its board the server has no handler.
    SimServer* server = SimWorld::Get().ServerOfSession(session);
    ASSERT_NE(server, nullptr);
    // Takes the server's usual handler away. A request is then carried out and fails, which gives
    // a filled record, not a refusal.
    server->SetRequestHandler(nullptr);
    CTtranInfo tran = NewRecord(data);
    EXPECT_EQ(VXaia_SendRequest(session, "Chan1", 0x10000826, CT_kvsEmpty, 0, &tran, 0, 0), CT_statusFail);
    ExpectRecord(tran, data,
                 {VXaia_evtSendRequestDone, session, kSessionClass, session, 12, CT_statusFail, CTerr_NotSupported});
    EXPECT_EQ(CountOf(data), 0u);

    auto owned = std::make_unique<EchoHandler>();
    // The raw pointer is kept because ownership moves to the server. It is good only until that
    // server gets another handler, so the last use comes before the board is put back.
    EchoHandler* handler = owned.get();
    server->SetRequestHandler(std::move(owned));
    EXPECT_EQ(VXaia_SendRequest(session, "Chan1", 0x10000826, CT_kvsEmpty, 0, &tran, 0, 0), CT_statusOK);
    ExpectRecord(tran, data, {VXaia_evtSendRequestDone, session, kSessionClass, session, 12, CT_statusOK, 0});
    const char* text = nullptr;
    CTerror error = 0;
    // The handler put the target into its reply, and the reply ends up in the set of the caller's
    // record.
    ASSERT_EQ(CTkvs_GetString(data, kKeyA, &text, &error), CT_statusOK);
    EXPECT_STREQ(text, "Chan1");
    EXPECT_EQ(VXaia_SendRequest(session, "Chan2", 0x10000821, CT_kvsEmpty, 0, &tran, 0, 0), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_WrongState);
    EXPECT_EQ(tran.suberror, 7u);
    EXPECT_EQ(handler->handled, 2);

    // Another server has no handler.
    const CTses_ct other = Open("Third_Server");
    SimServer* third = SimWorld::Get().ServerOfSession(other);
    ASSERT_NE(third, nullptr);
    // Taking the handler from this server must not matter to the other one, whose count stays at
    // 2.
    third->SetRequestHandler(nullptr);
    EXPECT_EQ(VXaia_SendRequest(other, "Chan1", 0x10000826, CT_kvsEmpty, 0, &tran, 0, 0), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_NotSupported);
    EXPECT_EQ(handler->handled, 2);
    // The boards go back.
    SimInstallBoard(*server);
    // Servers belong to the whole process, so a handler left out here would be missing in later
    // tests as well.
    SimInstallBoard(*third);
    ExpectEmptyQueue(session);
}

TEST(SimServerDueWork, RunsInTickOrderWhenTheClockReachesIt) {
    // A server of the test's own, outside the world of named servers. Its time moves only when the
    // test advances it.
    SimServer server("Work");
    server.Advance(0xFFFFFFF0);  // the ticks wrap during the test
    std::string ran;
    // Scheduled as 30, 10, 30 and 20 ms and expected as "a", "b", "c", "d": earlier ticks first
    // and, for the two at 30, the one scheduled first.
    server.ScheduleAfter(30, [&ran] { ran += "c"; });
    server.ScheduleAfter(10, [&ran] { ran += "a"; });
    server.ScheduleAfter(30, [&ran] { ran += "d"; });
    server.ScheduleAfter(20, [&ran, &server] {
        ran += "b";
        server.ScheduleAfter(0, [&ran] { ran += "+"; });  // due at once: runs in the same settle
    });
    CTuint32 wait = 0;
    ASSERT_TRUE(server.NextDue(server.Now(), wait));
    EXPECT_EQ(wait, 10u);
    // One tick short of the first piece of work. An early run would show here, as would a
    // comparison that went wrong near the wrap.
    server.Advance(0xFFFFFFF0 + 9);
    EXPECT_EQ(ran, "");
    // Sixteen ticks after the start the count wraps, so this tick is 9. The work due at 10 and at
    // 20 runs, together with what the second one adds.
    server.Advance(0xFFFFFFF0 + 25);
    EXPECT_EQ(ran, "ab+");
    ASSERT_TRUE(server.NextDue(server.Now(), wait));
    // The answer is the time left, not the tick: 30 less the 25 already passed.
    EXPECT_EQ(wait, 5u);
    server.Advance(0xFFFFFFF0 + 40);
    EXPECT_EQ(ran, "ab+cd");
    EXPECT_EQ(server.ScheduledCount(), 0u);
    EXPECT_FALSE(server.NextDue(server.Now(), wait));
}

TEST(SimServerDueWork, WorkThatKeepsReschedulingItselfIsBounded) {
    SimServer server("Busy");
    std::size_t runs = 0;
    // Refers to itself and to the server, so each run puts a new piece of work on the list that is
    // due at once. Only the bound can end the settling.
    std::function<void()> again = [&] {
        ++runs;
        server.ScheduleAfter(0, again);
    };
    server.ScheduleAfter(0, again);
    server.Settle();
    EXPECT_EQ(runs, kSimMaxSettleSteps);
    // The last run had already scheduled its follower, which stays on the list and is not lost.
    EXPECT_EQ(server.ScheduledCount(), 1u);
}

TEST_F(SessionTest, QueueBoundIsEnforced) {
    const CTses_ct session = Open();
    CTtranInfo tran = NewRecord(data);
    // The session is new and its queue empty, so exactly this many puts fit and the next one is
    // the first to be refused.
    for (std::size_t i = 0; i < kSimMaxQueuedEvents; ++i) {
        ASSERT_EQ(CTses_PutEvent(session, CT_kvsEmpty, &tran), CT_statusOK) << i;
    }
    tran = NewRecord(data);
    ExpectRefused(CTses_PutEvent(session, CT_kvsEmpty, &tran), tran, CTerr_LimitReached);
    tran = NewRecord(data);
    // An asynchronous call needs a place for its completion and is refused before it starts. The
    // same call in synchronous mode queues nothing and still works.
    ExpectRefused(CTses_SetParameters(session, CT_kvsEmpty, &tran, CT_modeAsync), tran, CTerr_LimitReached);
    EXPECT_EQ(CTses_SetParameters(session, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
}

TEST_F(SessionTest, SetsCrossToTheModelAsPlainDataWithEveryTypeAndTheirOrder) {
    const CTses_ct session = Open();
    CTerror error = 0;
    const CTkvs_ct inner = Set();
    // A set inside a set, so that the copying has to go down a level as well.
    ASSERT_EQ(CTkvs_PutString(inner, 0x00D00501, "inside", &error), CT_statusOK);
    const CTkvs_ct all = Set();
    const CTirange irange{-3, 9};
    // Fractions that a float holds exactly, so the values read back can be compared with ==.
    const CTfrange frange{0.5f, 2.25f};
    // The null in the middle must come back as null, not as an empty string and not as the end of
    // the array.
    const char* const texts[] = {"a", nullptr, "c"};
    const CTuint32 words[] = {7, 8};
    const CTint32 numbers[] = {-1, 0, 1};
    const CTkey symbols[] = {0x00D00444, 0x00D00445};
    // Put in an order of keys that is not sorted, and one key put twice.
    ASSERT_EQ(CTkvs_PutUInt(all, 0x00D00520, 4000000000u, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutBool(all, 0x00D00510, 1, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutInt(all, 0x00D00530, -42, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutStatus(all, 0x00D00511, CT_statusWarning, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutSymbol(all, 0x00D00540, 0x00D00444, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutError(all, 0x00D00512, CTerr_WrongState, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutFloat(all, 0x00D00550, 1.5f, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutIRange(all, 0x00D00513, &irange, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutFRange(all, 0x00D00560, &frange, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutString(all, 0x00D00514, "text", &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutKVSet(all, 0x00D00570, inner, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutStringArray(all, 0x00D00515, texts, 3, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutUIntArray(all, 0x00D00580, words, 2, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutIntArray(all, 0x00D00516, numbers, 3, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutSymbolArray(all, 0x00D00590, symbols, 2, &error), CT_statusOK);
    // The session's handle goes in as an object value; for the set it is a number to carry, like
    // the array of one handle below.
    ASSERT_EQ(CTkvs_PutObject(all, 0x00D00517, session, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutObjectArray(all, 0x00D005A0, &session, 1, &error), CT_statusOK);
    // The 18 puts name 17 different keys, and this last value is the one that must come back.
    ASSERT_EQ(CTkvs_PutUInt(all, 0x00D00520, 5, &error), CT_statusOK);

    // Through the session's parameters in the model and back.
    CTtranInfo tran = NewRecord(data);
    ASSERT_EQ(CTses_SetParameters(session, all, &tran, CT_modeSync), CT_statusOK);
    const CTuint32 entries = CountOf(all);
    std::vector<CTkey> keys;
    // Each call takes the key before and writes the next one into the same variable, so the walk
    // begins at the start mark and ends when the end mark comes back.
    CTkey key = Kvs_keyStart;
    CTvaltyp type = 0;
    while (CTkvs_GetNextKey(all, &key, &type, &error) == CT_statusOK && key != Kvs_keyEnd) keys.push_back(key);
    // The walk must have met each entry; otherwise the comparison below could pass with keys
    // missing on both sides.
    ASSERT_EQ(keys.size(), entries);
    tran = NewRecord(data);
    ASSERT_EQ(CTses_GetParameters(session, keys.data(), static_cast<CTuint32>(keys.size()), CT_kvsEmpty, &tran,
                                  CT_modeSync),
              CT_statusOK);

    // The same keys in the same order, each with its own type.
    std::vector<std::pair<CTkey, CTvaltyp>> before;
    std::vector<std::pair<CTkey, CTvaltyp>> after;
    // Walks the set that was sent and the set that came back in the same way. Comparing the two
    // lists checks the types and the order at once, while the values are read key by key below.
    for (const auto& [set, walk] : {std::pair{all, &before}, std::pair{data, &after}}) {
        key = Kvs_keyStart;
        while (CTkvs_GetNextKey(set, &key, &type, &error) == CT_statusOK && key != Kvs_keyEnd) {
            walk->emplace_back(key, type);
        }
    }
    EXPECT_EQ(after, before);
    // And the values.
    CTuint32 u = 0;
    CTint32 i = 0;
    CTstatus status = CT_statusOK;
    float real = 0;
    CTirange gotIRange{};
    CTfrange gotFRange{};
    const char* text = nullptr;
    EXPECT_EQ(CTkvs_GetUInt(data, 0x00D00520, &u, &error), CT_statusOK);
    // The second value put for this key, not the 4000000000 put first.
    EXPECT_EQ(u, 5u);
    EXPECT_EQ(CTkvs_GetBool(data, 0x00D00510, &u, &error), CT_statusOK);
    EXPECT_EQ(u, 1u);
    EXPECT_EQ(CTkvs_GetInt(data, 0x00D00530, &i, &error), CT_statusOK);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(CTkvs_GetStatus(data, 0x00D00511, &status, &error), CT_statusOK);
    EXPECT_EQ(status, CT_statusWarning);
    EXPECT_EQ(CTkvs_GetSymbol(data, 0x00D00540, &u, &error), CT_statusOK);
    EXPECT_EQ(u, 0x00D00444u);
    EXPECT_EQ(CTkvs_GetError(data, 0x00D00512, &u, &error), CT_statusOK);
    EXPECT_EQ(u, CTerr_WrongState);
    EXPECT_EQ(CTkvs_GetFloat(data, 0x00D00550, &real, &error), CT_statusOK);
    EXPECT_EQ(real, 1.5f);
    EXPECT_EQ(CTkvs_GetIRange(data, 0x00D00513, &gotIRange, &error), CT_statusOK);
    EXPECT_EQ(gotIRange.lower, -3);
    EXPECT_EQ(gotIRange.upper, 9);
    EXPECT_EQ(CTkvs_GetFRange(data, 0x00D00560, &gotFRange, &error), CT_statusOK);
    EXPECT_EQ(gotFRange.upper, 2.25f);
    EXPECT_EQ(CTkvs_GetString(data, 0x00D00514, &text, &error), CT_statusOK);
    EXPECT_STREQ(text, "text");
    CTkvs_ct nested = 0;
    // The inner set is read through a handle of its own, different from the one it was put with.
    ASSERT_EQ(CTkvs_GetKVSet(data, 0x00D00570, &nested, &error), CT_statusOK);
    EXPECT_EQ(CTkvs_GetString(nested, 0x00D00501, &text, &error), CT_statusOK);
    EXPECT_STREQ(text, "inside");
    const char* const* gotTexts = nullptr;
    CTuint32 count = 0;
    ASSERT_EQ(CTkvs_GetStringArray(data, 0x00D00515, &gotTexts, &count, &error), CT_statusOK);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(gotTexts[0], "a");
    EXPECT_EQ(gotTexts[1], nullptr);
    EXPECT_STREQ(gotTexts[2], "c");
    const CTuint32* gotWords = nullptr;
    ASSERT_EQ(CTkvs_GetUIntArray(data, 0x00D00580, &gotWords, &count, &error), CT_statusOK);
    EXPECT_EQ(std::vector<CTuint32>(gotWords, gotWords + count), std::vector<CTuint32>({7, 8}));
    const CTint32* gotNumbers = nullptr;
    ASSERT_EQ(CTkvs_GetIntArray(data, 0x00D00516, &gotNumbers, &count, &error), CT_statusOK);
    EXPECT_EQ(std::vector<CTint32>(gotNumbers, gotNumbers + count), std::vector<CTint32>({-1, 0, 1}));
    const CTkey* gotSymbols = nullptr;
    ASSERT_EQ(CTkvs_GetSymbolArray(data, 0x00D00590, &gotSymbols, &count, &error), CT_statusOK);
    EXPECT_EQ(std::vector<CTkey>(gotSymbols, gotSymbols + count), std::vector<CTkey>({0x00D00444, 0x00D00445}));
    EXPECT_EQ(CTkvs_GetObject(data, 0x00D00517, &u, &error), CT_statusOK);
    EXPECT_EQ(u, session);
    const CTuint32* objects = nullptr;
    ASSERT_EQ(CTkvs_GetObjectArray(data, 0x00D005A0, &objects, &count, &error), CT_statusOK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(objects[0], session);
}

TEST_F(SessionTest, SetsTheModelHoldsTakeNoHandleOfTheLibrary) {
    // A session's parameters, an event's data and a group's sets are the
    // model's own: the next handle the library issues follows on the last.
    CTkvs_ct first = 0;
    // Made before the session, so that the next handle issued after it is the session's. Neither
    // set here goes through the fixture, and both are destroyed by hand at the end.
    CTerror error = 0;
    ASSERT_EQ(CTkvs_Create(&first, &error), CT_statusOK);
    // Opened without a server name, so no set of options is created in between, which would use up
    // a handle.
    const CTses_ct session = Open();
    ASSERT_EQ(CTkvs_PutUInt(first, 0x00D00520, 1, &error), CT_statusOK);
    CTtranInfo tran = NewRecord(data);
    ASSERT_EQ(CTses_SetParameters(session, first, &tran, CT_modeSync), CT_statusOK);
    ASSERT_EQ(CTses_PutEvent(session, first, &tran), CT_statusOK);
    CTkvs_ct next = 0;
    ASSERT_EQ(CTkvs_Create(&next, &error), CT_statusOK);
    // Sets and sessions are numbered from one sequence. Had the parameters or the queued event
    // taken a handle, this would be larger than the session's by more than 1.
    EXPECT_EQ(next, session + 1);
    CTkvs_Destroy(next, &error);
    CTkvs_Destroy(first, &error);
}

TEST(SessionEventSymbols, ShippedTableNamesEachEvent) {
    // Each event constant is paired with its own name, so the table is checked against the values
    // the code is compiled with.
    const NamedSymbol events[] = {
        {"CTses_evtCreateDone", CTses_evtCreateDone},
        {"CTses_evtDestroyDone", CTses_evtDestroyDone},
        {"CTses_evtSetParametersDone", CTses_evtSetParametersDone},
        {"CTses_evtGetParametersDone", CTses_evtGetParametersDone},
        {"CTses_evtPutEventDone", CTses_evtPutEventDone},
        {"CTses_evtStopDone", CTses_evtStopDone},
        {"CTses_evtRegisterServiceDone", CTses_evtRegisterServiceDone},
        {"CTses_evtUnregisterServiceDone", CTses_evtUnregisterServiceDone},
        {"CTses_evtFindServiceDone", CTses_evtFindServiceDone},
        {"CTses_evtReleaseServiceDone", CTses_evtReleaseServiceDone},
        {"CTses_evtSendMessageDone", CTses_evtSendMessageDone},
        {"VXaia_evtSendRequestDone", VXaia_evtSendRequestDone},
        {"CTses_evtUserEvent", CTses_evtUserEvent},
    };
    ExpectShippedTableNames(events);
}

}  // namespace
