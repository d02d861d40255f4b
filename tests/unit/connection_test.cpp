// The connection and conference calls of the client library over the
// simulated server (joins, their ends and data flows, taking connections
// down, conferences and their parties, the group information that shows
// them, refusals), the eight commands over the framework (the conference in
// a group's place, prompts, help texts), and the names of every symbol in
// the shipped table.

#include "api/connection_functions.h"
#include "commands/command_tables.h"
#include "ct_conn.h"
#include "ct_errors.h"
#include "ct_group.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "platform/mediasim/board.h"
#include "platform/mediasim/connections.h"
#include "platform/mediasim/world.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "shipped_symbols.h"
#include "sim_protocol.h"
#include "test_shell.h"
#include "values/conversions.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a call answered: its status and the record's error.
struct Answer {
    // Equality is defaulted over both members, so an expected answer matches only when the status
    // and the error agree; a right status with a different error still fails the test.
    CTuint32 status;
    CTerror error;
    bool operator==(const Answer&) const = default;
};
// Lets a failed EXPECT_EQ show both values readably. The error is padded to eight hex digits,
// which with the terminating null fits the buffer.
std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", answer.error);
    return out << "{status " << answer.status << ", error 0x" << hex << "}";
}
// Success also requires error 0. A call that returned CT_statusOK but left an error in the record
// would not equal this.
constexpr Answer kOK{CT_statusOK, 0};
// A refusal is pinned to its exact error, so a call that fails for another reason than the one
// under test does not pass.
constexpr Answer Refused(CTerror error) { return {CT_statusFail, error}; }

// Everything not set here starts at zero, the error and eventID included, so what a test reads
// after the first call with a record was put there by that call. Tests that use one record for
// several calls rely on each call to write its own result over the last one.
CTtranInfo Record() {
    CTtranInfo tran{};
    tran.size = 52;
    tran.eventData = CT_kvsEmpty;
    return tran;
}

// A fresh board on the default server, a session with it, and the groups
// and conferences of a test.
class ConnectionTest : public testing::Test {
protected:
    // The null check is fatal and comes before the pointer is dereferenced; when it fails, the
    // test body is not run. The board is installed before the session is opened, so each test
    // starts without the groups of the one before, though the server object is shared.
    void SetUp() override {
        server = SimWorld::Get().FindServer("Default_Server");
        ASSERT_NE(server, nullptr);
        SimInstallBoard(*server);
        session = Open();
    }
    // Closes whatever is still listed in sessions. A test that closes a session itself must take
    // it out of the list first, or it would be closed a second time here.
    void TearDown() override {
        for (const CTses_ct opened : sessions) {
            CTtranInfo tran = Record();
            CTses_Destroy(opened, CT_kvsEmpty, &tran, CT_modeSync);
        }
    }

    // The server is chosen by name through an option, the same name SetUp looked up, so the calls
    // and the direct looks at SimConnectionsOf concern one server. The new handle is added to
    // sessions, which is what gets it closed in TearDown.
    CTses_ct Open() {
        CTkvs_ct options = 0;
        EXPECT_EQ(CTkvs_Create(&options, nullptr), CT_statusOK);
        EXPECT_EQ(CTkvs_PutString(options, Sim_keyServerName, "Default_Server", nullptr), CT_statusOK);
        CTses_ct opened = 0;
        CTtranInfo tran = Record();
        EXPECT_EQ(CTses_Create(&opened, "", 0, options, &tran, CT_modeSync), CT_statusOK);
        // The create call was synchronous and has finished, so the options can go now.
        CTkvs_Destroy(options, nullptr);
        sessions.push_back(opened);
        return opened;
    }
    // Groups are made on the fixture's own session, never on another one. That is why completions
    // of asynchronous joins are awaited on session.
    CTgrp_ct Group() {
        CTgrp_ct group = 0;
        CTtranInfo tran = Record();
        EXPECT_EQ(CTgrp_Create(&group, session, "player", 0, 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
        return group;
    }
    // An owner of 0 stands for the fixture's session. The handle is the return value, so the
    // answer goes to last instead; a test that depends on the conference can assert that last
    // equals kOK.
    CTconf_ct Conference(CTint32 parties, CTses_ct owner = 0) {
        CTconf_ct conference = 0;
        CTtranInfo tran = Record();
        last = Of(CTconf_Create(&conference, owner != 0 ? owner : session, "conf", parties, 7, 0, CT_kvsEmpty, &tran,
                                CT_modeSync),
                  tran);
        return conference;
    }
    // The record is taken by reference on purpose. In Of(Call(&tran), tran) the two arguments may
    // be evaluated in either order, but the error is read only inside this body, after the call
    // has returned. Taken by value, the record could be copied before the call filled it.
    static Answer Of(CTstatus status, const CTtranInfo& tran) { return {status, tran.error}; }
    // The ends are plain handles, so a conference can be passed in either place as well as a
    // group. The third argument is the widest flow allowed for the connection and the fourth the
    // flow it starts with.
    Answer Attach(CTuint32 a, CTuint32 b, CTkey most = CTconn_flowDuplex, CTkey first = CTconn_flowDuplex) {
        CTtranInfo tran = Record();
        return Of(CTconn_Attach(a, b, most, first, &tran, CT_modeSync), tran);
    }
    Answer Flow(CTgrp_ct group, CTkey flow) {
        CTtranInfo tran = Record();
        return Of(CTconn_SetDataFlow(group, flow, &tran, CT_modeSync), tran);
    }
    // The configuration text and the 9 differ from the "conf" and 7 given by Conference, so a test
    // can tell that the new values really arrived.
    Answer Configure(CTconf_ct conference, CTint32 parties) {
        CTtranInfo tran = Record();
        return Of(CTconf_Configure(conference, "conf2", parties, 9, 0, CT_kvsEmpty, &tran, CT_modeSync), tran);
    }
    // The connection and conference handles of the group's information;
    // {0} when the call or a read fails.
    std::vector<CTuint32> InfoArray(CTgrp_ct group, CTkey key) {
        CTkvs_ct info = 0;
        EXPECT_EQ(CTkvs_Create(&info, nullptr), CT_statusOK);
        CTtranInfo tran = Record();
        // The 0 put in beforehand separates two results that would otherwise look alike: an entry
        // that is present but empty gives {}, while a failed call or a missing entry leaves {0}.
        // Tests that expect {} therefore also prove that the entry exists.
        std::vector<CTuint32> handles{0};
        if (CTgrp_GetGroupInfo(group, nullptr, 0, info, &tran, CT_modeSync) == CT_statusOK) {
            const CTuint32* items = nullptr;
            CTuint32 count = 0;
            if (CTkvs_GetUIntArray(info, key, &items, &count, nullptr) == CT_statusOK) {
                // The handles are copied out before the key-value store that supplied the pointer
                // is destroyed below.
                handles.assign(items, items + count);
            }
        }
        CTkvs_Destroy(info, nullptr);
        return handles;
    }
    // The flows of the group's connections, in the order made.
    std::vector<CTkey> Flows(CTuint32 end) {
        std::vector<CTkey> flows;
        // This reads the simulated server's own records and not the client library, so a test can
        // check what a call did without trusting what it answered. Expected lists are compared by
        // position, so the order of joining matters.
        for (const SimConnection* connection : SimConnectionsOf(*server).Of(end)) flows.push_back(connection->flow);
        return flows;
    }

    SimServer* server = nullptr;
    CTses_ct session = 0;
    // Sessions still to be closed by TearDown, the fixture's own session among them.
    std::vector<CTses_ct> sessions;
    // The answer of the latest Conference call; the other helpers return theirs and leave this
    // alone.
    Answer last{};
};

using JoinCall = CTstatus (*)(CTgrp_ct, CTgrp_ct, CTkey, CTkey, CTtranInfo*, CTmode);

// Each row joins two ends on a fresh board and is checked from both sides: the record the caller
// gets and the connection the server holds. A refused row must leave the first end without
// connections.
TEST_F(ConnectionTest, JoinsCheckTheirEndsFlowsAndModeAndCompleteWithTheConnection) {
    // These values index the ends array built in the loop, so the two must keep the same order.
    enum End { kGroup1, kGroup2, kConf1, kConf2, kDead };
    struct Case {
        const char* what;
        JoinCall join;
        // The kind and the event are compared for accepted rows only, so refused rows carry 0 in
        // both.
        CTkey kind;
        CTkey eventID;
        End first;
        End second;
        CTkey most;
        CTkey initial;
        CTmode mode;
        Answer expected;
    };
    const CTkey duplex = CTconn_flowDuplex;
    // The starting flow must lie within the widest one. Duplex covers both directions, so duplex
    // with a one-to-two start is accepted; a widest flow of one-to-two refuses both a two-to-one
    // start and a duplex start. The row without a data flow passes an error symbol where a flow
    // belongs, so the value is a real symbol but of the wrong sort.
    const Case cases[] = {
        {"attach", CTconn_Attach, CTconn_kindAttach, CTconn_evtAttachDone, kGroup1, kGroup2, duplex, CTconn_flowNone,
         CT_modeSync, kOK},
        {"bridge to a conference", CTconn_Bridge, CTconn_kindBridge, CTconn_evtBridgeDone, kGroup1, kConf1, duplex,
         CTconn_flowOneToTwo, CT_modeSync, kOK},
        {"loopback from a conference", CTconn_Loopback, CTconn_kindLoopback, CTconn_evtLoopbackDone, kConf1, kGroup2,
         CTconn_flowTwoToOne, CTconn_flowTwoToOne, CT_modeSync, kOK},
        {"one group twice", CTconn_Attach, 0, 0, kGroup1, kGroup1, duplex, duplex, CT_modeSync,
         Refused(CTconn_errSameObject)},
        {"two conferences", CTconn_Bridge, 0, 0, kConf1, kConf2, duplex, duplex, CT_modeSync,
         Refused(CTerr_BadArgument)},
        {"a dead group", CTconn_Attach, 0, 0, kGroup1, kDead, duplex, duplex, CT_modeSync, Refused(CTerr_BadHandle)},
        {"no data flow", CTconn_Attach, 0, 0, kGroup1, kGroup2, CTerr_BadArgument, duplex, CT_modeSync,
         Refused(CTconn_errBadDataFlow)},
        {"a first flow beyond the most", CTconn_Loopback, 0, 0, kGroup1, kGroup2, CTconn_flowOneToTwo,
         CTconn_flowTwoToOne, CT_modeSync, Refused(CTconn_errFlowExceedsMax)},
        {"duplex beyond one way", CTconn_Bridge, 0, 0, kGroup1, kGroup2, CTconn_flowOneToTwo, duplex, CT_modeSync,
         Refused(CTconn_errFlowExceedsMax)},
        {"a bad mode", CTconn_Attach, 0, 0, kGroup1, kGroup2, duplex, duplex, static_cast<CTmode>(2),
         Refused(CTerr_BadArgument)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimInstallBoard(*server);
        const CTgrp_ct group1 = Group();
        const CTgrp_ct group2 = Group();
        const CTconf_ct conf1 = Conference(4);
        const CTconf_ct conf2 = Conference(4);
        // This group is created and then destroyed, so the row tests a handle that was once valid
        // and not one that never existed.
        CTgrp_ct dead = Group();
        CTtranInfo gone = Record();
        ASSERT_EQ(CTgrp_Destroy(dead, CT_kvsEmpty, &gone, CT_modeSync), CT_statusOK);
        const CTuint32 ends[] = {group1, group2, conf1, conf2, dead};
        CTtranInfo tran = Record();
        // The mode comes from the row too, which lets the bad mode go through the same call as the
        // others.
        const Answer answer = Of(c.join(ends[c.first], ends[c.second], c.most, c.initial, &tran, c.mode), tran);
        EXPECT_EQ(answer, c.expected);
        const std::vector<SimConnection*> made = SimConnectionsOf(*server).Of(ends[c.first]);
        if (c.expected == kOK) {
            EXPECT_EQ(tran.eventID, c.eventID);
            EXPECT_EQ(tran.qualifier, c.kind);
            EXPECT_EQ(tran.objectClass, static_cast<CTuint32>(CTkvs_valtypConnection));
            // This is fatal because the lines after it read made[0].
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0]->handle, tran.objectID);
            EXPECT_EQ(made[0]->second, ends[c.second]);
            // The connection begins with the starting flow, not with the widest one. In the first
            // row these differ: duplex is allowed, yet the flow is none.
            EXPECT_EQ(made[0]->flow, c.initial);
        } else {
            EXPECT_TRUE(made.empty());
        }
        // The conferences belong to the session, which outlasts the row, so they are destroyed by
        // hand here. That both calls succeed also shows that the row left the two conferences
        // alive, whether the join was accepted or refused.
        for (const CTconf_ct conference : {conf1, conf2}) {
            CTtranInfo done = Record();
            EXPECT_EQ(CTconf_Destroy(conference, CT_kvsEmpty, &done, CT_modeSync), CT_statusOK);
        }
    }
}

// Without a record there is nowhere to put an error, so the return status is all that can be
// checked, followed by the state left behind.
TEST_F(ConnectionTest, ANullRecordFailsEveryCallAndChangesNothing) {
    const CTgrp_ct group1 = Group();
    const CTgrp_ct group2 = Group();
    CTconf_ct conference = 0;
    EXPECT_EQ(CTconn_Attach(group1, group2, CTconn_flowDuplex, CTconn_flowDuplex, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTconn_Destroy(group1, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTconn_SetDataFlow(group1, CTconn_flowNone, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(CTconf_Create(&conference, session, "", 2, 0, 0, CT_kvsEmpty, nullptr, CT_modeSync), CT_statusFail);
    EXPECT_EQ(conference, 0u);
    EXPECT_TRUE(SimConnectionsOf(*server).Of(group1).empty());
}

TEST_F(ConnectionTest, TwoGroupsAreJoinedOnceUntilTheirConnectionsAreDestroyed) {
    const CTgrp_ct group1 = Group();
    const CTgrp_ct group2 = Group();
    EXPECT_EQ(Attach(group1, group2), kOK);
    // The ends are swapped, which shows that a pair counts as joined whichever group was named
    // first.
    EXPECT_EQ(Attach(group2, group1), Refused(CTconn_errAlreadyJoined));
    CTtranInfo tran = Record();
    // The call names group2, which was the second end, and group1 loses the connection as well.
    EXPECT_EQ(Of(CTconn_Destroy(group2, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, CTconn_evtDestroyDone);
    // The completed object is the group that was passed in, not a connection, since the call takes
    // down what the group has instead of one chosen connection.
    EXPECT_EQ(tran.objectID, group2);
    EXPECT_TRUE(SimConnectionsOf(*server).Of(group1).empty());
    EXPECT_EQ(Of(CTconn_Destroy(group2, &tran, CT_modeSync), tran), Refused(CTconn_errNoConnection));
    // Once the connection is gone, the pair can be joined again, here in the order that was
    // refused before.
    EXPECT_EQ(Attach(group2, group1), kOK);
}

TEST_F(ConnectionTest, AGroupsInformationShowsItsConnectionsAndConferencesUntilDestroyed) {
    const CTgrp_ct group1 = Group();
    const CTgrp_ct group2 = Group();
    const CTgrp_ct alone = Group();
    const CTconf_ct conference = Conference(4);
    ASSERT_EQ(last, kOK);
    CTtranInfo tran = Record();
    ASSERT_EQ(Of(CTconn_Bridge(group1, conference, CTconn_flowDuplex, CTconn_flowDuplex, &tran, CT_modeSync), tran),
              kOK);
    // The handle is saved now because the same record serves for later calls, which overwrite
    // objectID.
    const CTconn_ct bridge = tran.objectID;
    ASSERT_EQ(Attach(group1, group2), kOK);
    // The Attach helper drops its record, so the handle is looked up on the server. At this point
    // group2 has this one connection, which makes the first element the right one.
    const CTconn_ct attach = SimConnectionsOf(*server).Of(group2).at(0)->handle;
    // The bridge was made before the attach, and the entry lists them in that order.
    EXPECT_EQ(InfoArray(group1, CTconn_keyConnections), (std::vector<CTuint32>{bridge, attach}));
    EXPECT_EQ(InfoArray(group1, CTconn_keyConferences), (std::vector<CTuint32>{conference}));
    EXPECT_EQ(InfoArray(group2, CTconn_keyConnections), (std::vector<CTuint32>{attach}));
    // group2 is joined to group1 but not to the conference. A conference reached through another
    // group is not listed, and the empty result shows that the entry is still there.
    EXPECT_EQ(InfoArray(group2, CTconn_keyConferences), (std::vector<CTuint32>{}));
    // A group that joins nothing has both entries, empty.
    EXPECT_EQ(InfoArray(alone, CTconn_keyConnections), (std::vector<CTuint32>{}));
    EXPECT_EQ(InfoArray(alone, CTconn_keyConferences), (std::vector<CTuint32>{}));
    // The entries are the group's own: a put of either is refused.
    CTkvs_ct put = 0;
    ASSERT_EQ(CTkvs_Create(&put, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutUIntArray(put, CTconn_keyConnections, nullptr, 0, nullptr), CT_statusOK);
    EXPECT_EQ(Of(CTgrp_PutGroupInfo(group1, put, &tran, CT_modeSync), tran), Refused(CTerr_WrongState));
    CTkvs_Destroy(put, nullptr);
    // After CTconn_Destroy they are gone from both groups.
    ASSERT_EQ(Of(CTconn_Destroy(group1, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(InfoArray(group1, CTconn_keyConnections), (std::vector<CTuint32>{}));
    EXPECT_EQ(InfoArray(group1, CTconn_keyConferences), (std::vector<CTuint32>{}));
    EXPECT_EQ(InfoArray(group2, CTconn_keyConnections), (std::vector<CTuint32>{}));
}

// The call itself only reports that it has started; the outcome arrives as an event on the session
// that owns the groups.
TEST_F(ConnectionTest, AnAsynchronousJoinCompletesOnTheGroupOwnersQueue) {
    const CTgrp_ct group1 = Group();
    const CTgrp_ct group2 = Group();
    CTtranInfo tran = Record();
    ASSERT_EQ(CTconn_Bridge(group1, group2, CTconn_flowDuplex, CTconn_flowDuplex, &tran, CT_modeAsync),
              CT_statusStarted);
    // The identifier is the link between the call and its completion, so it is kept to compare
    // with the one in the event.
    const CTuint32 tranID = tran.tranID;
    CTtranInfo event = Record();
    ASSERT_EQ(CTses_WaitEvent(session, 0, &event), CT_statusOK);
    EXPECT_EQ(event.eventID, CTconn_evtBridgeDone);
    EXPECT_EQ(event.qualifier, CTconn_kindBridge);
    EXPECT_EQ(event.tranID, tranID);
    // The result of the join is the status inside the event. The status returned by
    // CTses_WaitEvent says only that an event was fetched.
    EXPECT_EQ(event.status, static_cast<CTuint32>(CT_statusOK));
}

TEST_F(ConnectionTest, SetDataFlowChangesEveryConnectionOfTheGroupWithinItsMostOrNone) {
    const CTgrp_ct hub = Group();
    const CTgrp_ct wide = Group();
    const CTgrp_ct narrow = Group();
    const CTgrp_ct alone = Group();
    // The order of these two joins fixes the order in the expected lists: wide's connection first,
    // narrow's second. The first may go up to duplex, the second no further than one-to-two.
    ASSERT_EQ(Attach(hub, wide, CTconn_flowDuplex, CTconn_flowDuplex), kOK);
    ASSERT_EQ(Attach(hub, narrow, CTconn_flowOneToTwo, CTconn_flowNone), kOK);
    struct Case {
        CTgrp_ct group;
        CTkey flow;
        Answer expected;
        std::vector<CTkey> flows;  // of the hub's connections afterwards
    };
    // The rows share one state and must stay in this order, since each starts from what the row
    // before left. In the second row two-to-one would suit wide's connection but not narrow's, so
    // the call is refused and both stay one-to-two. In the fourth, naming wide changes its single
    // connection, giving two-to-one and one-to-two. That flow is stored as given although wide is
    // the second end, so directions follow the ends of the connection and not the group named.
    const Case cases[] = {
        {hub, CTconn_flowOneToTwo, kOK, {CTconn_flowOneToTwo, CTconn_flowOneToTwo}},
        {hub, CTconn_flowTwoToOne, Refused(CTconn_errFlowExceedsMax), {CTconn_flowOneToTwo, CTconn_flowOneToTwo}},
        {hub, CTconn_flowDuplex, Refused(CTconn_errFlowExceedsMax), {CTconn_flowOneToTwo, CTconn_flowOneToTwo}},
        {wide, CTconn_flowTwoToOne, kOK, {CTconn_flowTwoToOne, CTconn_flowOneToTwo}},
        {hub, CTconn_flowNone, kOK, {CTconn_flowNone, CTconn_flowNone}},
        {hub, CTconn_kindAttach, Refused(CTconn_errBadDataFlow), {CTconn_flowNone, CTconn_flowNone}},
        {alone, CTconn_flowNone, Refused(CTconn_errNoConnection), {CTconn_flowNone, CTconn_flowNone}},
        {0, CTconn_flowNone, Refused(CTerr_BadHandle), {CTconn_flowNone, CTconn_flowNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flow 0x" << std::hex << c.flow << " on " << std::dec << c.group);
        EXPECT_EQ(Flow(c.group, c.flow), c.expected);
        // The hub is looked at even when the row names another group or no valid one, so an
        // unwanted change to its connections would show.
        EXPECT_EQ(Flows(hub), c.flows);
    }
}

// The limit is followed through its changes. With room for 1, group1 gets in and group2 is
// refused. Raised to 2, group2 gets in. Lowering it to 1 is then refused because two are joined,
// and the limit stays at 2.
TEST_F(ConnectionTest, AConferenceHoldsAtMostItsPartiesAndConfigureKeepsThoseJoined) {
    const CTgrp_ct group1 = Group();
    const CTgrp_ct group2 = Group();
    const CTconf_ct conference = Conference(1);
    ASSERT_EQ(last, kOK);
    EXPECT_EQ(Attach(group1, conference), kOK);
    EXPECT_EQ(Attach(conference, group2), Refused(CTconf_errFull));
    EXPECT_EQ(Configure(conference, 2), kOK);
    EXPECT_EQ(SimConnectionsOf(*server).FindConference(conference)->act, 9u);
    // Here the conference is the first end, while group1 joined with it as the second. Both count
    // as parties.
    EXPECT_EQ(Attach(conference, group2), kOK);
    EXPECT_EQ(Configure(conference, 1), Refused(CTconf_errTooManyParties));
    EXPECT_EQ(SimConnectionsOf(*server).FindConference(conference)->maxParties, 2);
    // Destroying it takes its connections down and ends the handle.
    CTtranInfo tran = Record();
    EXPECT_EQ(Of(CTconf_Destroy(conference, CT_kvsEmpty, &tran, CT_modeSync), tran), kOK);
    EXPECT_EQ(tran.eventID, CTconf_evtDestroyDone);
    EXPECT_TRUE(SimConnectionsOf(*server).Of(group1).empty());
    EXPECT_TRUE(SimConnectionsOf(*server).Of(group2).empty());
    // Both calls use the handle after its conference has ended, and each must answer a bad handle
    // instead of finding the old object.
    EXPECT_EQ(Configure(conference, 2), Refused(CTerr_BadHandle));
    EXPECT_EQ(Of(CTconf_Destroy(conference, CT_kvsEmpty, &tran, CT_modeSync), tran), Refused(CTerr_BadHandle));
}

// The limits are tested on both sides: 1 and kSimMaxConferenceParties are accepted, 0 and one more
// than the maximum are refused. An empty configuration is accepted, whereas a null one is refused.
TEST_F(ConnectionTest, ConferenceArgumentsAreChecked) {
    struct Case {
        const char* what;
        CTint32 parties;
        const char* configuration;
        bool validSession;
        Answer expected;
    };
    // Both strings are declared before the table because the rows keep only pointers into them,
    // which must remain valid through the loop.
    const std::string overLong(kSimMaxConferenceSpecLength + 1, 'x');
    const std::string longest(kSimMaxConferenceSpecLength, 'x');
    const Case cases[] = {
        {"one party", 1, "", true, kOK},
        {"the most parties", kSimMaxConferenceParties, longest.c_str(), true, kOK},
        {"no parties", 0, "", true, Refused(CTerr_BadArgument)},
        {"negative parties", -1, "", true, Refused(CTerr_BadArgument)},
        {"too many parties", kSimMaxConferenceParties + 1, "", true, Refused(CTerr_BadArgument)},
        {"an over-long configuration", 2, overLong.c_str(), true, Refused(CTerr_BadArgument)},
        {"no configuration", 2, nullptr, true, Refused(CTerr_BadArgument)},
        {"no session", 2, "", false, Refused(CTerr_BadHandle)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A nonzero mark is put in the handle so that a refusal can be shown to leave the caller's
        // variable untouched; with 0 a cleared handle would look the same as an unwritten one.
        CTconf_ct conference = 0xAAAA;
        CTtranInfo tran = Record();
        const Answer answer = Of(CTconf_Create(&conference, c.validSession ? session : 0, c.configuration, c.parties, 3,
                                               0, CT_kvsEmpty, &tran, CT_modeSync),
                                 tran);
        EXPECT_EQ(answer, c.expected);
        if (c.expected == kOK) {
            EXPECT_EQ(tran.objectID, conference);
            EXPECT_EQ(tran.eventID, CTconf_evtCreateDone);
            // This is fatal because the next line dereferences the same lookup. A failure here
            // ends the whole test, not just the row.
            ASSERT_NE(SimConnectionsOf(*server).FindConference(conference), nullptr);
            EXPECT_EQ(SimConnectionsOf(*server).FindConference(conference)->maxParties, c.parties);
        } else {
            EXPECT_EQ(conference, 0xAAAAu);
        }
    }
}

TEST_F(ConnectionTest, AClosingSessionTakesItsConferencesAndAReplacedBoardItsGroupsConnections) {
    // The conference is owned by this second session and the groups by the first, so closing it
    // can be seen to end the conference while the groups live on.
    const CTses_ct other = Open();
    const CTconf_ct conference = Conference(3, other);
    const CTgrp_ct group1 = Group();
    const CTgrp_ct group2 = Group();
    ASSERT_EQ(Attach(group1, conference), kOK);
    ASSERT_EQ(Attach(group1, group2), kOK);
    CTtranInfo tran = Record();
    ASSERT_EQ(CTses_Destroy(other, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    // The session is already closed, so it leaves the list that TearDown works through.
    std::erase(sessions, other);
    EXPECT_EQ(Configure(conference, 3), Refused(CTerr_BadHandle));
    // group1 had two connections. The one to the conference went with it, and the one to group2
    // remains.
    EXPECT_EQ(SimConnectionsOf(*server).Of(group1).size(), 1u);
    // The groups go with their board; their connection goes at the next look.
    SimInstallBoard(*server);
    EXPECT_EQ(Flow(group1, CTconn_flowNone), Refused(CTerr_BadHandle));
    const CTgrp_ct fresh1 = Group();
    const CTgrp_ct fresh2 = Group();
    EXPECT_EQ(Attach(fresh1, fresh2), kOK);
    // The old connection is looked for under the dead handle, after calls on the new board have
    // given the server a reason to drop it.
    EXPECT_TRUE(SimConnectionsOf(*server).Of(group1).empty());
}

// ---- The commands ------------------------------------------------------------

class ConnectionCommandTest : public ConnectionTest {
protected:
    // The base part runs first because the session it opens is the value of %s. The variables made
    // here, %t for the record and %s for the session, are the ones the command lines below refer
    // to.
    void SetUp() override {
        ConnectionTest::SetUp();
        shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
        Make("%t", W1T_typeTranInfo, 0);
        CTtranInfo tran = Record();
        // Make filled just the first four bytes, so the whole prepared record is copied over the
        // variable; the commands then pass on a record with its size and event data set.
        std::memcpy(Table().GetVariable("%t")->GetPtr(), &tran, sizeof tran);
        Make("%s", CTkvs_valtypSession, session);
    }
    // The shell and its variables go first, while the session whose handle they hold is still
    // open.
    void TearDown() override {
        shell.reset();
        ConnectionTest::TearDown();
    }
    W1T_VariablesTable& Table() { return *shell->GetVarTab(); }
    // The value is copied as raw bytes into the variable's own storage, so the type must provide
    // at least four bytes.
    void Make(const char* name, CTuint32 type, CTuint32 value) {
        W1T_Variable* variable = Table().NewVariable(name, type);
        std::memcpy(variable->GetPtr(), &value, sizeof value);
    }
    // The variable must exist, since the lookup is dereferenced at once. A test unsure of that
    // checks GetVariable first.
    CTuint32 Value(const char* name) {
        CTuint32 value = 0;
        std::memcpy(&value, Table().GetVariable(name)->GetPtr(), sizeof value);
        return value;
    }
    // The line is taken by value because Execute is given a writable pointer; whatever it does to
    // the text stays in this copy.
    void Run(W1T_Instruction& command, std::string line) { command.Execute(line.data(), Exec_Run); }

    // The shell keeps pointers to the input and the output. They are declared before it and so are
    // destroyed after it.
    ScriptedInput input;
    RecordingOutput output;
    std::unique_ptr<W1T_Shell> shell;
};

TEST_F(ConnectionCommandTest, BridgeTakesAConferenceInAGroupsPlaceAndPassesBothHandles) {
    const CTgrp_ct group = Group();
    const CTconf_ct conference = Conference(2);
    Make("%g", CTkvs_valtypGroup, group);
    Make("%c", CTkvs_valtypConference, conference);
    const W1T_InstructionPtr bridge = MakeCTconn_Bridge(shell.get());
    char line[128];
    // The doubled percent signs print as single ones, giving the variable names %g, %c and %t. The
    // flows are written as numbers behind an @, the form used here in place of symbol names.
    std::snprintf(line, sizeof line, "CTconn_Bridge(%%g,%%c,@%u,@%u,%%t,SYNC)", CTconn_flowDuplex, CTconn_flowNone);
    Run(*bridge, line);
    EXPECT_TRUE(input.asked.empty());
    EXPECT_TRUE(output.messages.empty());
    EXPECT_EQ(Value("%return"), static_cast<CTuint32>(CT_statusOK));
    const std::vector<SimConnection*> made = SimConnectionsOf(*server).Of(group);
    ASSERT_EQ(made.size(), 1u);
    // The first and second ends are checked separately, so two handles passed in the wrong order
    // would be caught.
    EXPECT_EQ(made[0]->first, group);
    EXPECT_EQ(made[0]->second, conference);
    EXPECT_EQ(made[0]->kind, CTconn_kindBridge);
}

// A conference is accepted as an end of a join, but not here. The refused word draws an error
// message and a prompt, the scripted answer %g takes its place, and the rest of the line is still
// used for the remaining arguments.
TEST_F(ConnectionCommandTest, SetDataFlowRefusesAConferenceAndAsksForTheGroup) {
    const CTgrp_ct group1 = Group();
    const CTgrp_ct group2 = Group();
    ASSERT_EQ(Attach(group1, group2, CTconn_flowDuplex, CTconn_flowDuplex), kOK);
    Make("%c", CTkvs_valtypConference, Conference(2));
    Make("%g", CTkvs_valtypGroup, group1);
    input.answers = {std::string("%g")};
    const W1T_InstructionPtr command = MakeCTconn_SetDataFlow(shell.get());
    Run(*command, "CTconn_SetDataFlow %c @" + std::to_string(CTconn_flowNone) + " %t ASYNC");
    ASSERT_EQ(output.messages.size(), 1u);
    EXPECT_EQ(output.messages[0], "ERROR: Variable '%c' at position 1 has incompatible type.");
    EXPECT_EQ(input.asked, std::vector<std::string>{"CTconn_SetDataFlow( Arg1 ) Enter Group"});
    EXPECT_EQ(Value("%return"), static_cast<CTuint32>(CT_statusStarted));
    // The flow has already changed although the command ran asynchronously and no event was
    // fetched.
    EXPECT_EQ(Flows(group1), std::vector<CTkey>{CTconn_flowNone});
}

// The unknown word is used up by the third argument, and the prompt supplies its value. The fourth
// then takes the next word of the line, which is why exactly one question is asked.
TEST_F(ConnectionCommandTest, AttachAsksAgainForAFlowThatIsNoSymbol) {
    Make("%a", CTkvs_valtypGroup, Group());
    Make("%b", CTkvs_valtypGroup, Group());
    const std::string duplex = "@" + std::to_string(CTconn_flowDuplex);
    input.answers = {duplex};
    const W1T_InstructionPtr attach = MakeCTconn_Attach(shell.get());
    Run(*attach, "CTconn_Attach %a %b nosuchflow " + duplex + " %t SYNC");
    EXPECT_EQ(input.asked, std::vector<std::string>{"CTconn_Attach( Arg3 ) Max Data Flow"});
    EXPECT_EQ(Value("%return"), static_cast<CTuint32>(CT_statusOK));
}

TEST_F(ConnectionCommandTest, ConferenceCreateMakesItsVariableAndConfigureAndDestroyUseIt) {
    const W1T_InstructionPtr create = MakeCTconf_Create(shell.get());
    Run(*create, "CTconf_Create %newconf %s \"layout\" 3 11 1000 %empty %t SYNC");
    EXPECT_TRUE(input.asked.empty());
    // The variable did not exist before the command, which made it and gave it the conference
    // type.
    ASSERT_NE(Table().GetVariable("%newconf"), nullptr);
    EXPECT_EQ(Table().GetVariable("%newconf")->GetType(), static_cast<CTuint32>(CTkvs_valtypConference));
    const CTconf_ct conference = Value("%newconf");
    // This pointer is kept across the configure command, and the new values are read through it,
    // so the conference is changed in place and not replaced. After the destroy command it must
    // not be used, so the last check looks the handle up again.
    const SimConference* made = SimConnectionsOf(*server).FindConference(conference);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->configuration, "layout");
    EXPECT_EQ(made->maxParties, 3);
    EXPECT_EQ(made->act, 11u);

    const W1T_InstructionPtr configure = MakeCTconf_Configure(shell.get());
    Run(*configure, "CTconf_Configure %newconf \"other\" 5 12 0 %empty %t SYNC");
    EXPECT_EQ(made->maxParties, 5);
    EXPECT_EQ(made->configuration, "other");

    const W1T_InstructionPtr destroy = MakeCTconf_Destroy(shell.get());
    Run(*destroy, "CTconf_Destroy %newconf %empty %t SYNC");
    EXPECT_EQ(Value("%return"), static_cast<CTuint32>(CT_statusOK));
    EXPECT_EQ(SimConnectionsOf(*server).FindConference(conference), nullptr);
}

TEST_F(ConnectionCommandTest, NamesAndHelpTexts) {
    const W1T_InstructionPtr attach = MakeCTconn_Attach(shell.get());
    const W1T_InstructionPtr bridge = MakeCTconn_Bridge(shell.get());
    const W1T_InstructionPtr loopback = MakeCTconn_Loopback(shell.get());
    const W1T_InstructionPtr destroy = MakeCTconn_Destroy(shell.get());
    const W1T_InstructionPtr flow = MakeCTconn_SetDataFlow(shell.get());
    const W1T_InstructionPtr create = MakeCTconf_Create(shell.get());
    const W1T_InstructionPtr confDestroy = MakeCTconf_Destroy(shell.get());
    const W1T_InstructionPtr configure = MakeCTconf_Configure(shell.get());
    // The rows hold plain pointers to the commands, which the smart pointers above own and keep
    // alive until the test ends.
    struct Case {
        W1T_Instruction* command;
        const char* name;
        const char* help;
    };
    const Case cases[] = {
        {attach.get(), "CTconn_Attach", "Create an attach connection between group1 and group2"},
        {bridge.get(), "CTconn_Bridge", "Create a bridge connection between group1 and group2"},
        {loopback.get(), "CTconn_Loopback", "Create a loopback connection between group1 and group2"},
        {destroy.get(), "CTconn_Destroy", "Destroy a group's connections"},
        {flow.get(), "CTconn_SetDataFlow", "Create an attach connection between group1 and group2"},
        {create.get(), "CTconf_Create", "Create a Conference object"},
        {confDestroy.get(), "CTconf_Destroy", "Destroy the specified Conference"},
        {configure.get(), "CTconf_Configure", "Configure a Conference object"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.command->Name(), c.name);
        EXPECT_STREQ(c.command->Help(), c.help);
    }
}

// ---- The shipped symbol table -----------------------------------------------

TEST(ConnectionSymbols, TheShippedTableNamesEverySymbolOfConnectionsAndConferences) {
    // Each name is written as text beside the constant from the headers, so the table is checked
    // against the values the code is built with. A symbol added to the headers is covered only
    // once it has a row here.
    const NamedSymbol symbols[] = {
        {"CTconn_flowDuplex", CTconn_flowDuplex},
        {"CTconn_flowOneToTwo", CTconn_flowOneToTwo},
        {"CTconn_flowTwoToOne", CTconn_flowTwoToOne},
        {"CTconn_flowNone", CTconn_flowNone},
        {"CTconn_kindAttach", CTconn_kindAttach},
        {"CTconn_kindBridge", CTconn_kindBridge},
        {"CTconn_kindLoopback", CTconn_kindLoopback},
        {"CTconn_evtAttachDone", CTconn_evtAttachDone},
        {"CTconn_evtBridgeDone", CTconn_evtBridgeDone},
        {"CTconn_evtLoopbackDone", CTconn_evtLoopbackDone},
        {"CTconn_evtDestroyDone", CTconn_evtDestroyDone},
        {"CTconn_evtSetDataFlowDone", CTconn_evtSetDataFlowDone},
        {"CTconf_evtCreateDone", CTconf_evtCreateDone},
        {"CTconf_evtDestroyDone", CTconf_evtDestroyDone},
        {"CTconf_evtConfigureDone", CTconf_evtConfigureDone},
        {"CTconn_errBadDataFlow", CTconn_errBadDataFlow},
        {"CTconn_errFlowExceedsMax", CTconn_errFlowExceedsMax},
        {"CTconn_errSameObject", CTconn_errSameObject},
        {"CTconn_errAlreadyJoined", CTconn_errAlreadyJoined},
        {"CTconn_errNoConnection", CTconn_errNoConnection},
        {"CTconf_errFull", CTconf_errFull},
        {"CTconf_errTooManyParties", CTconf_errTooManyParties},
        {"CTconn_keyConnections", CTconn_keyConnections},
        {"CTconn_keyConferences", CTconn_keyConferences},
    };
    ExpectShippedTableNames(symbols);
}

}  // namespace
