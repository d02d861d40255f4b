// Call routing through the client library over the simulated board: outbound
// and consultation calls as commands of the channel's CCR, requested groups,
// answering, dropping and transferring calls, messages, and the commands.

#include "api/callrouting_functions.h"

#include "commands/command_tables.h"
#include "ct_errors.h"
#include "ct_events.h"
#include "ct_group.h"
#include "ct_kvs.h"
#include "ct_scr.h"
#include "ct_session.h"
#include "platform/mediasim/board.h"
#include "platform/mediasim/groups.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "shipped_symbols.h"
#include "sim_protocol.h"
#include "test_shell.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The same servers as the other tests of the program name.
const bool serversNamed = [] {
    // Runs while the program's static objects are being set up, before any test body starts, and
    // the final 1 replaces a value already in the environment.
    setenv("KALDER_SIM_SERVERS", " Second_Server ,Third_Server,,  ", 1);
    return true;
}();

// The same key is written into the payload and read back from the event data in the message test,
// so both sides must use this constant.
constexpr CTkey kUserKey = 0x00400401;

// Pairs the status a call returns with the error left in its transaction record, so one comparison
// checks both and a mismatch shows both.
struct Answer {
    CTstatus status;
    CTerror error;
    bool operator==(const Answer&) const = default;
};
// Found by GoogleTest through the argument's namespace; without it a failed comparison would print
// the struct as raw bytes.
std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << "{status " << answer.status << ", error " << answer.error << "}";
}
// Success also demands error 0: a call that returned CT_statusOK but left an error in its record
// would not equal this.
constexpr Answer kOK{CT_statusOK, 0};

// GoogleTest builds a new fixture for each test, so the board, session and data set start afresh
// and channel names can be reused between tests.
class CallRoutingTest : public testing::Test {
protected:
    // A failed ASSERT returns from here and skips the test body, but TearDown still runs, so the
    // members need their zero defaults.
    void SetUp() override {
        ASSERT_TRUE(serversNamed);
        SimServer* server = SimWorld::Get().FindServer("Default_Server");
        ASSERT_NE(server, nullptr);
        // The fixture keeps only a pointer to the installed board and does not free it.
        board = &SimInstallBoard(*server);
        CTtranInfo tran = Record();
        ASSERT_EQ(CTses_Create(&session, "", 7, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    }
    // The session goes first because its record still refers to the data set. Record may create
    // that set here if SetUp stopped early, so the check for 0 comes last.
    void TearDown() override {
        CTtranInfo tran = Record();
        CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync);
        if (data != 0) CTkvs_Destroy(data, nullptr);
    }

    // Gives a zeroed record, so no error or object ID of an earlier call can pass for a result of
    // the next one. The data set is made on the first use and then shared by all records of the
    // test, so what an event delivers is read from the data member.
    CTtranInfo Record() {
        if (data == 0) CTkvs_Create(&data, nullptr);
        CTtranInfo tran{};
        tran.size = 52;
        tran.eventData = data;
        return tran;
    }
    // A group of the configuration made in CT_modeSync.
    CTgrp_ct Make(const char* configuration) {
        // Starts at 0, the value a caller sees if the creation fails without setting a handle.
        // EXPECT is used because ASSERT cannot return from a function that gives back a value, so
        // the test goes on after a failure.
        CTgrp_ct group = 0;
        CTtranInfo tran = Record();
        EXPECT_EQ(CTgrp_Create(&group, session, configuration, 0, 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
        return group;
    }
    // The group must exist, since the result of Find is used unchecked; once a group is destroyed,
    // tests look the channel up by name instead. Tests also hold the returned reference across
    // board steps and expect to see the new state through it.
    const SimChannel& ChannelOf(CTgrp_ct group) { return board->ChannelAt(board->Groups().Find(group)->channel); }
    const char* NameOf(CTgrp_ct group) { return ChannelOf(group).Name().c_str(); }
    // Overwrites the caller's record with a fresh one and leaves it filled, because tests need the
    // new group's handle from objectID and the tranID as well as the answer. Service name and the
    // number 1000 are fixed, as no test here varies them.
    Answer MakeCall(const char* destination, const char* configuration, CTmode mode, CTtranInfo& tran) {
        tran = Record();
        const CTstatus status = CTscr_MakeCall(session, destination, "svc", configuration, 1000, CT_kvsEmpty, &tran,
                                               mode);
        return {status, tran.error};
    }
    // Takes any library function with the parameters group, number, key-value set, record and
    // mode, such as CTscr_AnswerCall and CTscr_DropCall. In the default synchronous mode the error
    // is already in the record when the call returns.
    template <typename Call>
    Answer OnGroup(Call call, CTgrp_ct group, CTmode mode = CT_modeSync) {
        CTtranInfo tran = Record();
        const CTstatus status = call(group, 0, CT_kvsEmpty, &tran, mode);
        return {status, tran.error};
    }
    // Synchronous, so a refusal is in the record on return and no completion event has to be
    // collected.
    Answer Transfer(CTgrp_ct from, CTgrp_ct to) {
        CTtranInfo tran = Record();
        const CTstatus status = CTscr_TransferCall(from, to, 0, CT_kvsEmpty, &tran, CT_modeSync);
        return {status, tran.error};
    }
    // The expected status is that of the wait itself, which reports the outcome of the event it
    // delivers: a failed command makes the wait return CT_statusFail although an event did arrive.
    // With nothing queued the tests expect CTses_statusTimeout.
    CTtranInfo Next(CTstatus expected = CT_statusOK) {
        CTtranInfo event = Record();
        EXPECT_EQ(CTses_WaitEvent(session, 0, &event), expected);
        return event;
    }

    SimBoard* board = nullptr;
    CTses_ct session = 0;
    // Made by the first Record and destroyed in TearDown; 0 means not made yet.
    CTkvs_ct data = 0;
};

// The outbound call of a tester's script: started, seen on the channel with
// its destination, succeeded, and the session's event names the group.
TEST_F(CallRoutingTest, AnOutboundCallRunsOnTheCcrAndItsEventGivesTheGroup) {
    CTtranInfo tran{};
    // The parentheses round Answer are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    ASSERT_EQ(MakeCall("5551234", "player", CT_modeAsync, tran), (Answer{CT_statusStarted, 0}));
    // The handle is known as soon as the call has started, before the command has completed.
    const CTgrp_ct group = tran.objectID;
    ASSERT_NE(board->Groups().Find(group), nullptr);
    const SimChannel& channel = ChannelOf(group);
    EXPECT_EQ(channel.Name(), "Chan1");
    // The configuration asked for a player only; the CCR is there because placing an outbound call
    // adds it.
    EXPECT_EQ(channel.ResourcesInGroup(), (std::vector<CTuint32>{Sim_resPlayer, Sim_resCCR}));
    ASSERT_TRUE(channel.Active());
    EXPECT_EQ(channel.Command().command, CCR_cmdMakeCall);
    EXPECT_EQ(channel.Command().resource, Sim_resCCR);
    EXPECT_EQ(channel.Command().particulars.destinationAddress, "5551234");

    // The board plays the tester here: the command stays active until it is told to succeed or
    // fail. These board functions return 0 when they accept the request.
    ASSERT_EQ(board->SucceedCommand("Chan1", Sim_symNone, Sim_symNone, nullptr), 0u);
    const CTtranInfo event = Next();
    EXPECT_EQ(event.eventID, CCR_cmdMakeCall);
    EXPECT_EQ(event.objectID, group);
    EXPECT_EQ(event.objectClass, static_cast<CTuint32>(CTkvs_valtypGroup));
    // The transaction ID ties the event to the call that started it, which matters when several
    // asynchronous calls are pending.
    EXPECT_EQ(event.tranID, tran.tranID);
    EXPECT_EQ(event.status, static_cast<CTuint32>(CT_statusOK));
    EXPECT_EQ(board->Groups().Find(group)->owner, session);
}

TEST_F(CallRoutingTest, AFailedOutboundCallFailsItsEvent) {
    CTtranInfo tran{};
    ASSERT_EQ(MakeCall("5551234", "", CT_modeAsync, tran).status, CT_statusStarted);
    // The empty configuration names no channel, and on a fresh board the call lands on Chan1, so
    // the failure is raised there.
    ASSERT_EQ(board->FailCommand("Chan1", CT_statusFail, CTerr_Timeout, 3), 0u);
    const CTtranInfo event = Next(CT_statusFail);
    EXPECT_EQ(event.eventID, CCR_cmdMakeCall);
    EXPECT_EQ(event.status, static_cast<CTuint32>(CT_statusFail));
    EXPECT_EQ(event.error, CTerr_Timeout);
}

// What the completion of a placed call leaves: a connected call to the
// destination, or no group at all.
TEST_F(CallRoutingTest, ASucceededOutboundCallConnectsToTheDestination) {
    CTtranInfo tran{};
    // The part before the colon picks the channel, and the words after it are the resources.
    ASSERT_EQ(MakeCall("5551234", "Chan3: player", CT_modeAsync, tran).status, CT_statusStarted);
    const CTgrp_ct group = tran.objectID;
    EXPECT_EQ(ChannelOf(group).CallState(), SimCallNone);  // not until the command succeeds
    ASSERT_EQ(board->SucceedCommand("Chan3", Sim_symNone, Sim_symNone, nullptr), 0u);
    EXPECT_EQ(Next().eventID, CCR_cmdMakeCall);
    ASSERT_NE(board->Groups().Find(group), nullptr);
    EXPECT_EQ(board->Groups().Find(group)->owner, session);
    const SimChannel& channel = ChannelOf(group);
    EXPECT_FALSE(channel.Active());
    EXPECT_EQ(channel.CallState(), SimCallConnected);
    EXPECT_EQ(channel.CalledID(), "5551234");
    // Only the called side is set by an outbound call, so the caller ID stays empty.
    EXPECT_EQ(channel.CallerID(), "");
    // The call is the group's: it can be dropped.
    EXPECT_EQ(OnGroup(CTscr_DropCall, group), kOK);
    EXPECT_EQ(channel.CallState(), SimCallNone);
}

TEST_F(CallRoutingTest, AnAutomatedOutboundCallConnectsAtOnce) {
    // An automated channel completes commands by itself; a synchronous call needs that, since the
    // test could not call SucceedCommand while it is blocked.
    ASSERT_EQ(board->SetOperatingMode("Chan4", SimModeAutomated), 0u);
    CTtranInfo tran{};
    ASSERT_EQ(MakeCall("600", "Chan4: player", CT_modeSync, tran), kOK);
    const SimChannel& channel = *board->FindChannel("Chan4");
    EXPECT_EQ(channel.CallState(), SimCallConnected);
    EXPECT_EQ(channel.CalledID(), "600");
    EXPECT_NE(board->Groups().Find(tran.objectID), nullptr);
}

TEST_F(CallRoutingTest, AFailedOutboundCallDestroysItsGroup) {
    CTtranInfo tran{};
    ASSERT_EQ(MakeCall("5551234", "Chan5: player", CT_modeAsync, tran).status, CT_statusStarted);
    const CTgrp_ct group = tran.objectID;
    ASSERT_EQ(board->FailCommand("Chan5", CT_statusFail, CTerr_Timeout, 0), 0u);
    // The event still carries the handle of the group, although the lookup below no longer finds
    // it.
    EXPECT_EQ(Next(CT_statusFail).objectID, group);
    EXPECT_EQ(board->Groups().Find(group), nullptr);
    // Looked up by name, because ChannelOf would follow the null result of Find for the destroyed
    // group.
    const SimChannel& channel = *board->FindChannel("Chan5");
    EXPECT_TRUE(channel.ResourcesInGroup().empty());
    EXPECT_EQ(channel.CallState(), SimCallNone);
    // The handle itself is refused, which differs from CTerr_NoCall, the answer for a living group
    // without a call.
    EXPECT_EQ(OnGroup(CTscr_DropCall, group), (Answer{CT_statusFail, CTerr_BadHandle}));
    // The channel is free for the next group.
    EXPECT_NE(Make("Chan5: player"), 0u);
}

// A disconnect fails the command placing the call, which takes its group:
// no disconnect news follows for it.
TEST_F(CallRoutingTest, AnOutboundCallDisconnectedWhileRunningTakesItsGroup) {
    CTtranInfo tran{};
    ASSERT_EQ(MakeCall("5551234", "Chan6: player", CT_modeAsync, tran).status, CT_statusStarted);
    const CTgrp_ct group = tran.objectID;
    // Puts a call on the channel while the placing command still runs, so the disconnect that
    // follows has something to end.
    ASSERT_EQ(board->GenerateInbound("Chan6", "1", "2"), 0u);
    ASSERT_EQ(board->GenerateDisconnect("Chan6"), 0u);
    const CTtranInfo event = Next(CT_statusFail);
    EXPECT_EQ(event.eventID, CCR_cmdMakeCall);
    EXPECT_EQ(event.error, CTgrp_errDisconnected);
    EXPECT_EQ(board->Groups().Find(group), nullptr);
    // A living group's owner would get CTgrp_evtDisconnect here, as the answering and dropping
    // test shows; this group is gone, so the queue must be empty.
    Next(CTses_statusTimeout);  // nothing more
}

// Stopping the command, or destroying its group, places no call.
TEST_F(CallRoutingTest, AStoppedOutboundCallConnectsNothing) {
    CTtranInfo tran{};
    ASSERT_EQ(MakeCall("5551234", "Chan7: player", CT_modeAsync, tran).status, CT_statusStarted);
    const CTgrp_ct group = tran.objectID;
    CTtranInfo stop = Record();
    // Destroys the group while its command is still active, so the command must end with it and
    // leave the channel without resources.
    ASSERT_EQ(CTgrp_Destroy(group, CT_kvsEmpty, &stop, CT_modeSync), CT_statusOK);
    const SimChannel& channel = *board->FindChannel("Chan7");
    EXPECT_EQ(channel.CallState(), SimCallNone);
    EXPECT_FALSE(channel.Active());
    EXPECT_TRUE(channel.ResourcesInGroup().empty());
}

TEST_F(CallRoutingTest, ASynchronousCallNeedsAnAutomatedChannel) {
    CTtranInfo tran{};
    // The channel has not been switched to automated mode, so the synchronous call is refused at
    // once instead of waiting for a tester.
    EXPECT_EQ(MakeCall("5551234", "Chan2: player", CT_modeSync, tran), (Answer{CT_statusFail, CTgrp_errInteractiveSync}));
    EXPECT_EQ(board->Groups().Count(), 0u);  // no group is left behind

    // Channel and configuration stay the same, so the mode alone accounts for the different
    // answer.
    ASSERT_EQ(board->SetOperatingMode("Chan2", SimModeAutomated), 0u);
    ASSERT_EQ(MakeCall("5551234", "Chan2: player", CT_modeSync, tran), kOK);
    // A synchronous call queues nothing to wait for here; its record carries the event ID
    // directly.
    EXPECT_EQ(tran.eventID, CCR_cmdMakeCall);
    ASSERT_NE(board->Groups().Find(tran.objectID), nullptr);
    EXPECT_EQ(ChannelOf(tran.objectID).Name(), "Chan2");
    EXPECT_FALSE(ChannelOf(tran.objectID).Active());
}

TEST_F(CallRoutingTest, OutboundCallsRefuseBadArguments) {
    // Each row spoils one argument and keeps the others usable, so the expected error can come
    // from that argument only.
    struct Case {
        const char* what;
        CTses_ct session;
        const char* destination;
        const char* configuration;
        CTmode mode;
        CTerror error;
    };
    // Built inside the test because the rows use the session that SetUp created. The handle
    // 0x7FFFFFF0 is used throughout as one that belongs to no object.
    const std::vector<Case> cases = {
        {"no session", 0x7FFFFFF0, "1", "", CT_modeAsync, CTerr_BadHandle},
        {"no destination", session, nullptr, "", CT_modeAsync, CTerr_BadArgument},
        {"an unknown word", session, "1", "trumpet", CT_modeAsync, CTgrp_errUnknownResourceWord},
        {"an unknown channel", session, "1", "Chan99: player", CT_modeAsync, CTerr_UnknownChannel},
        {"a bad mode", session, "1", "", static_cast<CTmode>(9), CTerr_BadArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTtranInfo tran = Record();
        // Calls the library directly, since the MakeCall helper always passes the fixture's own
        // session.
        EXPECT_EQ(CTscr_MakeCall(c.session, c.destination, "svc", c.configuration, 0, CT_kvsEmpty, &tran, c.mode),
                  CT_statusFail);
        EXPECT_EQ(tran.error, c.error);
        // A refusal must leave no group behind, whichever argument caused it. The board is shared
        // by the rows, so a leftover would also fail the rows after it.
        EXPECT_EQ(board->Groups().Count(), 0u);
    }
    // One character over the limit: were the limit 10, this would be eleven nines.
    const std::string tooLong(kSimMaxTextLength + 1, '9');
    CTtranInfo tran{};
    EXPECT_EQ(MakeCall(tooLong.c_str(), "", CT_modeAsync, tran), (Answer{CT_statusFail, CTerr_BadArgument}));
}

TEST_F(CallRoutingTest, AnsweringAndDroppingFollowTheCall) {
    const CTgrp_ct group = Make("Chan3: player");
    EXPECT_EQ(OnGroup(CTscr_AnswerCall, group), (Answer{CT_statusFail, CTerr_NoCall}));
    EXPECT_EQ(OnGroup(CTscr_DropCall, group), (Answer{CT_statusFail, CTerr_NoCall}));
    ASSERT_EQ(board->GenerateInbound("Chan3", "100", "200"), 0u);
    EXPECT_EQ(OnGroup(CTscr_AnswerCall, group), kOK);
    EXPECT_EQ(board->FindChannel("Chan3")->CallState(), SimCallConnected);
    // A second answer is told apart from having no call at all: the call is there but already
    // connected.
    EXPECT_EQ(OnGroup(CTscr_AnswerCall, group), (Answer{CT_statusFail, CTscr_errCallConnected}));
    EXPECT_EQ(OnGroup(CTscr_DropCall, group), kOK);
    EXPECT_EQ(board->FindChannel("Chan3")->CallState(), SimCallNone);
    // This is the first event waiting, so the synchronous answers and drops above must not have
    // queued completions of their own.
    EXPECT_EQ(Next().eventID, CTgrp_evtDisconnect);  // the group's owner hears of it

    // Asynchronous: the completion carries the event and the error.
    CTtranInfo tran = Record();
    // The call was dropped above, so this one must fail, yet it still reports a start; the refusal
    // arrives only with the completion event.
    ASSERT_EQ(CTscr_DropCall(group, 0, CT_kvsEmpty, &tran, CT_modeAsync), CT_statusStarted);
    const CTtranInfo event = Next(CT_statusFail);
    EXPECT_EQ(event.eventID, CTscr_evtDropCallDone);
    EXPECT_EQ(event.objectID, group);
    EXPECT_EQ(event.error, CTerr_NoCall);
    EXPECT_EQ(OnGroup(CTscr_AnswerCall, 0x7FFFFFF0), (Answer{CT_statusFail, CTerr_BadHandle}));
}

TEST_F(CallRoutingTest, ATransferMovesTheCallWithItsIDs) {
    const CTgrp_ct from = Make("Chan4: player");
    const CTgrp_ct to = Make("Chan5: player");
    EXPECT_EQ(Transfer(from, to), (Answer{CT_statusFail, CTerr_NoCall}));
    ASSERT_EQ(board->GenerateInbound("Chan4", "100", "200"), 0u);
    // The source has a call by now, so CTerr_NoCall is ruled out and the refusal comes from the
    // target alone.
    EXPECT_EQ(Transfer(from, from), (Answer{CT_statusFail, CTscr_errSameGroup}));
    EXPECT_EQ(Transfer(from, 0x7FFFFFF0), (Answer{CT_statusFail, CTerr_BadHandle}));
    EXPECT_EQ(Transfer(from, to), kOK);
    const SimChannel& target = *board->FindChannel("Chan5");
    EXPECT_EQ(target.CallState(), SimCallConnected);
    EXPECT_EQ(target.CallerID(), "100");
    EXPECT_EQ(target.CalledID(), "200");
    EXPECT_EQ(board->FindChannel("Chan4")->CallState(), SimCallNone);
    // Chan4 was emptied by the transfer and can take a second call, while Chan5 still holds 100 to
    // 200. The target is therefore occupied, and the refused transfer must leave 300 on Chan4.
    ASSERT_EQ(board->GenerateInbound("Chan4", "300", "400"), 0u);
    EXPECT_EQ(Transfer(from, to), (Answer{CT_statusFail, CTerr_CallPresent}));
    EXPECT_EQ(board->FindChannel("Chan4")->CallerID(), "300");  // nothing changed
}

TEST_F(CallRoutingTest, AGroupIsRequestedForARegisteredService) {
    CTtranInfo tran = Record();
    EXPECT_EQ(CTscr_RequestGroup(session, "routing", 42, CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTscr_errUnknownService);
    // The completion's event ID is filled in even when the request is refused.
    EXPECT_EQ(tran.eventID, CTscr_evtRequestGroupDone);
    ASSERT_EQ(CTses_RegisterService(session, "routing", CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    tran = Record();
    // The same request as above now succeeds; the only difference is that the session has
    // registered the service.
    ASSERT_EQ(CTscr_RequestGroup(session, "routing", 42, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    const SimGroup* group = board->Groups().Find(tran.objectID);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->owner, session);
    // The number passed with the request is kept in the group, here 42.
    EXPECT_EQ(group->act, 42u);
    // No configuration is given in a request, and the group gets one resource of every kind.
    EXPECT_EQ(group->resources.size(), kSimResourceKinds);
    EXPECT_EQ(CTscr_RequestGroup(session, nullptr, 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_BadArgument);
}

TEST_F(CallRoutingTest, AMessageDeliversItsPayload) {
    const CTgrp_ct group = Make("Chan6: player");
    // A set separate from the fixture's data, so finding the value in data later proves that the
    // event delivered it.
    CTkvs_ct payload = 0;
    ASSERT_EQ(CTkvs_Create(&payload, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutInt(payload, kUserKey, 1234, nullptr), CT_statusOK);
    CTtranInfo tran = Record();
    ASSERT_EQ(CTscr_SendMessage(group, payload, 0, &tran, CT_modeAsync), CT_statusStarted);
    CTkvs_Destroy(payload, nullptr);  // the event keeps its own copy
    const CTtranInfo event = Next();
    EXPECT_EQ(event.eventID, CTscr_evtSendMessageDone);
    // Starts at a value other than 1234, so a read that stores nothing cannot pass.
    CTint32 value = 0;
    EXPECT_EQ(CTkvs_GetInt(data, kUserKey, &value, nullptr), CT_statusOK);
    EXPECT_EQ(value, 1234);
    tran = Record();
    EXPECT_EQ(CTscr_SendMessage(group, 0x7FFFFFF0, 0, &tran, CT_modeAsync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_BadHandle);
}

TEST_F(CallRoutingTest, AConsultationCallNeedsTheGroupsCcr) {
    // Unlike an outbound call, a consultation call does not add the CCR: the group must have been
    // made with it.
    const CTgrp_ct without = Make("Chan7: player");
    const CTgrp_ct with = Make("Chan8: player ccr");
    CTtranInfo tran = Record();
    EXPECT_EQ(CTscr_MakeConsultationCall(without, "777", 0, CT_kvsEmpty, &tran, CT_modeAsync), CT_statusFail);
    EXPECT_EQ(tran.error, CTgrp_errNotInGroup);
    tran = Record();
    ASSERT_EQ(CTscr_MakeConsultationCall(with, "777", 0, CT_kvsEmpty, &tran, CT_modeAsync), CT_statusStarted);
    const SimChannel& channel = *board->FindChannel("Chan8");
    EXPECT_EQ(channel.Command().command, CCR_cmdMakeConsultationCall);
    EXPECT_EQ(channel.Command().particulars.destinationAddress, "777");
    tran = Record();
    // The first command is still active, so the CCR is busy. The refusal must not disturb it: 777,
    // not 778, is the called ID at the end.
    EXPECT_EQ(CTscr_MakeConsultationCall(with, "778", 0, CT_kvsEmpty, &tran, CT_modeAsync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_ResourceBusy);
    ASSERT_EQ(board->SucceedCommand("Chan8", Sim_symNone, Sim_symNone, nullptr), 0u);
    EXPECT_EQ(Next().eventID, CCR_cmdMakeConsultationCall);
    EXPECT_EQ(channel.CallState(), SimCallConnected);
    EXPECT_EQ(channel.CalledID(), "777");
}

// A consultation call from a group with a call: connected to the destination
// when it succeeds (the caller ID stays); a failure leaves the group and its
// call as they were.
TEST_F(CallRoutingTest, AConsultationCallKeepsItsGroup) {
    const CTgrp_ct group = Make("Chan8: player ccr");
    ASSERT_EQ(board->GenerateInbound("Chan8", "100", "200"), 0u);
    ASSERT_EQ(OnGroup(CTscr_AnswerCall, group), kOK);
    const SimChannel& channel = ChannelOf(group);
    CTtranInfo tran = Record();
    ASSERT_EQ(CTscr_MakeConsultationCall(group, "777", 0, CT_kvsEmpty, &tran, CT_modeAsync), CT_statusStarted);
    ASSERT_EQ(board->FailCommand("Chan8", CT_statusFail, CTerr_Timeout, 0), 0u);
    EXPECT_EQ(Next(CT_statusFail).eventID, CCR_cmdMakeConsultationCall);
    ASSERT_NE(board->Groups().Find(group), nullptr);
    EXPECT_EQ(channel.CallState(), SimCallConnected);
    // The called ID goes from 200, still 200 after the failed call to 777, to 778 once the second
    // call succeeds.
    EXPECT_EQ(channel.CalledID(), "200");

    tran = Record();
    ASSERT_EQ(CTscr_MakeConsultationCall(group, "778", 0, CT_kvsEmpty, &tran, CT_modeAsync), CT_statusStarted);
    ASSERT_EQ(board->SucceedCommand("Chan8", Sim_symNone, Sim_symNone, nullptr), 0u);
    EXPECT_EQ(Next().eventID, CCR_cmdMakeConsultationCall);
    ASSERT_NE(board->Groups().Find(group), nullptr);
    EXPECT_EQ(channel.CallState(), SimCallConnected);
    EXPECT_EQ(channel.CallerID(), "100");
    EXPECT_EQ(channel.CalledID(), "778");
}

// The commands over a shell of their own.
class CallRoutingCommandsTest : public CallRoutingTest {
protected:
    // The base part runs first because %s needs the handle of the session it creates.
    void SetUp() override {
        CallRoutingTest::SetUp();
        shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
        Make("%s", CTkvs_valtypSession, session);
        // Holds the transaction record that command lines fill and Tran reads back.
        Make("%t", 1987, 0);
    }
    // The shell goes before the session, whose handle its variable %s holds.
    void TearDown() override {
        shell.reset();
        CallRoutingTest::TearDown();
    }
    using CallRoutingTest::Make;
    // Overloads the base's Make, which the using declaration keeps visible. The value is copied as
    // raw bytes, so the type must have storage for at least a CTuint32.
    void Make(const char* name, CTuint32 type, CTuint32 value) {
        W1T_Variable* variable = shell->GetVarTab()->NewVariable(name, type);
        std::memcpy(variable->GetPtr(), &value, sizeof value);
    }
    // Runs the line with a new object of the command that the factory makes.
    void Run(W1T_InstructionFactory make, const std::string& line, Exec_e mode = Exec_Run) {
        const W1T_InstructionPtr command = make(shell.get());
        // Execute takes a pointer to writable characters, so it gets a copy and the caller's line
        // stays unchanged.
        std::string copy = line;
        command->Execute(copy.data(), mode);
    }
    CTuint32 Return() {
        // If %return is missing, 99 is returned after the failure is recorded, and the null
        // pointer is not followed.
        CTuint32 status = 99;
        W1T_Variable* variable = shell->GetVarTab()->GetVariable("%return");
        EXPECT_NE(variable, nullptr);
        if (variable != nullptr) std::memcpy(&status, variable->GetPtr(), sizeof status);
        return status;
    }
    // Returns a snapshot, so call it again after each command. %t must exist, which SetUp sees to.
    CTtranInfo Tran() {
        CTtranInfo tran{};
        std::memcpy(&tran, shell->GetVarTab()->GetVariable("%t")->GetPtr(), sizeof tran);
        return tran;
    }

    // Answers are the replies given to prompts, and asked collects the prompts; an empty asked
    // means the line bound without help. Input and output are declared before the shell so that
    // they outlive it, as it holds pointers to both.
    ScriptedInput input;
    RecordingOutput output;
    std::unique_ptr<W1T_Shell> shell;
};

TEST_F(CallRoutingCommandsTest, MakeCallPassesQuotedTextsWithoutTheirQuotes) {
    // The quotes keep the space inside one argument. Command lines write %empty where the direct
    // calls pass CT_kvsEmpty.
    Run(&MakeCTscr_MakeCall, "CTscr_MakeCall %s \"555 1234\" \"svc\" \"Chan2: player\" 1000 %empty %t ASYNC");
    EXPECT_EQ(Return(), static_cast<CTuint32>(CT_statusStarted));
    EXPECT_EQ(board->FindChannel("Chan2")->Command().particulars.destinationAddress, "555 1234");
    EXPECT_TRUE(input.asked.empty());
}

TEST_F(CallRoutingCommandsTest, AnUnquotedWordIsAskedForAgain) {
    // The reply carries its own quotes, because a text typed at the prompt has to be quoted just
    // as on the line.
    input.answers = {std::string("\"5551234\"")};
    Run(&MakeCTscr_MakeCall, "CTscr_MakeCall %s dial \"svc\" \"\" 1000 %empty %t ASYNC");
    // The prompt names the position of the rejected argument: %s is the first, dial the second.
    // The remaining arguments are taken from the line without another prompt.
    EXPECT_EQ(input.asked, std::vector<std::string>{"CTscr_MakeCall( Arg2 ) Destination address to call"});
    EXPECT_EQ(Return(), static_cast<CTuint32>(CT_statusStarted));
    EXPECT_EQ(board->FindChannel("Chan1")->Command().particulars.destinationAddress, "5551234");
}

TEST_F(CallRoutingCommandsTest, ASessionWhereTheGroupGoesIsIncompatible) {
    // The qualified name picks the group-making overload; the outer Make stores its handle in %g.
    Make("%g", CTkvs_valtypGroup, CallRoutingTest::Make("Chan3: player"));
    input.answers = {std::string("%g")};
    Run(&MakeCTscr_AnswerCall, "CTscr_AnswerCall %s 0 %empty %t SYNC");
    ASSERT_FALSE(output.messages.empty());
    // The recorded text is the message's format, so its %s stays unfilled.
    EXPECT_EQ(output.messages[0], "ERROR: Variable '%s' at position 1 has incompatible type.");
    EXPECT_EQ(input.asked, std::vector<std::string>{"CTscr_AnswerCall( Arg1 ) Group Handle variable name"});
    // The group given at the prompt is called: it has no call.
    EXPECT_EQ(Return(), static_cast<CTuint32>(CT_statusFail));
    EXPECT_EQ(Tran().error, CTerr_NoCall);
}

TEST_F(CallRoutingCommandsTest, TheSameGroupTwiceIsPassedTwice) {
    const CTgrp_ct group = CallRoutingTest::Make("Chan3: player");
    Make("%g", CTkvs_valtypGroup, group);
    // With a call present, CTerr_NoCall cannot be the reason for the refusal, so the error shows
    // that both arguments reached the library as the same group.
    ASSERT_EQ(board->GenerateInbound("Chan3", "1", "2"), 0u);
    Run(&MakeCTscr_TransferCall, "CTscr_TransferCall %g %g 0 %empty %t SYNC");
    EXPECT_EQ(Return(), static_cast<CTuint32>(CT_statusFail));
    EXPECT_EQ(Tran().error, CTscr_errSameGroup);
    EXPECT_EQ(Tran().objectID, group);
}

TEST_F(CallRoutingCommandsTest, ALoopBodyBindsButCallsNothing) {
    const CTgrp_ct group = CallRoutingTest::Make("Chan3: player ccr");
    Make("%g", CTkvs_valtypGroup, group);
    Make("%p", CTkvs_valtypKVSet, CT_kvsEmpty);
    // An offered call makes a command that runs by mistake visible: answering would connect it,
    // and dropping would remove it.
    ASSERT_EQ(board->GenerateInbound("Chan3", "1", "2"), 0u);
    // Taken before the commands, as CTscr_MakeCall and CTscr_RequestGroup would each add a group
    // if they ran.
    const std::size_t groups = board->Groups().Count();
    Run(&MakeCTscr_MakeCall, "CTscr_MakeCall %s \"1\" \"svc\" \"\" 1000 %empty %t ASYNC", Exec_NoRun);
    Run(&MakeCTscr_RequestGroup, "CTscr_RequestGroup %s \"svc\" 0 %empty %t ASYNC", Exec_NoRun);
    Run(&MakeCTscr_AnswerCall, "CTscr_AnswerCall %g 0 %empty %t SYNC", Exec_NoRun);
    Run(&MakeCTscr_MakeConsultationCall, "CTscr_MakeConsultationCall %g \"2\" 0 %empty %t ASYNC", Exec_NoRun);
    Run(&MakeCTscr_SendMessage, "CTscr_SendMessage %g %p 0 %t ASYNC", Exec_NoRun);
    Run(&MakeCTscr_TransferCall, "CTscr_TransferCall %g %g 0 %empty %t SYNC", Exec_NoRun);
    Run(&MakeCTscr_DropCall, "CTscr_DropCall %g 0 %empty %t SYNC", Exec_NoRun);
    EXPECT_EQ(board->Groups().Count(), groups);
    EXPECT_EQ(board->FindChannel("Chan3")->CallState(), SimCallOffered);
    EXPECT_FALSE(board->FindChannel("Chan3")->Active());
    // Every argument was bound from its line, so a body that is skipped must not stop to ask for
    // anything.
    EXPECT_TRUE(input.asked.empty());
}

// Needs neither board nor session, so it uses no fixture.
TEST(CallRoutingSymbols, ShippedTableNamesEachSymbol) {
    // Each row pairs a spelled name with the constant of that name; a symbol added to the header
    // is checked only once it has a row here.
    const NamedSymbol symbols[] = {
        {"CTscr_evtRequestGroupDone", CTscr_evtRequestGroupDone},
        {"CTscr_evtAnswerCallDone", CTscr_evtAnswerCallDone},
        {"CTscr_evtDropCallDone", CTscr_evtDropCallDone},
        {"CTscr_evtTransferCallDone", CTscr_evtTransferCallDone},
        {"CTscr_evtSendMessageDone", CTscr_evtSendMessageDone},
        {"CTscr_errUnknownService", CTscr_errUnknownService},
        {"CTscr_errCallConnected", CTscr_errCallConnected},
        {"CTscr_errSameGroup", CTscr_errSameGroup},
    };
    ExpectShippedTableNames(symbols);
}

}  // namespace
