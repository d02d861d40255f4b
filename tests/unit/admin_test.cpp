// The administration calls of the client library over the simulated server:
// profiles (stored as copies, exported to and imported from profile files,
// malformed files refused without a change), services and their states, the
// service provider and the generic command, the run level, counters that
// count what the server did, refused arguments, and the names of every
// symbol in the shipped table.

#include "commands/command_tables.h"
#include "platform/mediasim/admin.h"
#include "api/admin_functions.h"
#include "ct_adm.h"
#include "ct_errors.h"
#include "ct_group.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "platform/mediasim/board.h"
#include "platform/mediasim/world.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "shipped_symbols.h"
#include "temp_folder.h"
#include "test_shell.h"
#include "values/conversions.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The five keys rise by one and FillData gives each a different value type, so the exported file
// can be compared line by line. In decimal 0x00400401 is 4195329, the spelling the "decimal key"
// case expects the importer to refuse.
constexpr CTkey kUserKeyA = 0x00400401;
constexpr CTkey kUserKeyB = 0x00400402;
constexpr CTkey kUserKeyC = 0x00400403;
constexpr CTkey kUserKeyD = 0x00400404;
constexpr CTkey kUserKeyE = 0x00400405;

// Each test gets its own session and two empty sets, but nothing here resets the simulated
// server's profiles, services, run level or counters. A new test should therefore use names of its
// own, compare counters as differences, and read a level before relying on it.
class AdminTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown. The empty
    // server name opens the session on the default server, the one CountersCountWhatTheServerDid
    // looks up as "Default_Server".
    void SetUp() override {
        ASSERT_EQ(CTkvs_Create(&data, nullptr), CT_statusOK);
        ASSERT_EQ(CTkvs_Create(&answer, nullptr), CT_statusOK);
        CTtranInfo tran = Record();
        ASSERT_EQ(CTses_Create(&session, "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    }
    // Results are ignored because a test may already have failed. A handle that SetUp never
    // obtained is still 0 from its member initializer.
    void TearDown() override {
        CTtranInfo tran = Record();
        CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync);
        CTkvs_Destroy(data, nullptr);
        CTkvs_Destroy(answer, nullptr);
    }
    // The record is zeroed before its two fields are set, so error and suberror read 0 until a
    // call fills them. ErrorOf relies on this to notice a failure that named no error.
    CTtranInfo Record() {
        CTtranInfo tran{};
        tran.size = 52;
        tran.eventData = CT_kvsEmpty;
        return tran;
    }
    // A profile's set with one entry of each type a profile file holds.
    void FillData() {
        // The values sit where a wrong type would show: -42 needs a sign, and 4000000000 is above
        // 2147483647, so it cannot pass through a signed 32-bit integer. A failed ASSERT leaves
        // only this helper; the calling test goes on with a partly filled set.
        ASSERT_EQ(CTkvs_PutInt(data, kUserKeyA, -42, nullptr), CT_statusOK);
        ASSERT_EQ(CTkvs_PutUInt(data, kUserKeyB, 4000000000u, nullptr), CT_statusOK);
        ASSERT_EQ(CTkvs_PutBool(data, kUserKeyC, 1, nullptr), CT_statusOK);
        ASSERT_EQ(CTkvs_PutSymbol(data, kUserKeyD, CTadm_stateRunning, nullptr), CT_statusOK);
        // A space, a backslash, a tab and a line feed are the characters that could break a format
        // of one entry per line with fields parted by spaces. The export test shows how each one
        // is written.
        ASSERT_EQ(CTkvs_PutString(data, kUserKeyE, "two words\\ and\ta\nline", nullptr), CT_statusOK);
    }
    // Calls and answers the error symbol of the record (0 on success).
    template <typename Call>
    CTerror ErrorOf(Call call) {
        // Every call gets a fresh record, so an error left by an earlier call cannot be taken for
        // this one's. The callable receives the record and must return the call's status.
        CTtranInfo tran = Record();
        const CTstatus status = call(&tran);
        if (status == CT_statusOK) return 0;
        // Anything but OK must be a plain failure. An asynchronous call that was accepted would
        // answer CT_statusStarted and be reported here, so this helper suits synchronous calls and
        // calls expected to be refused.
        EXPECT_EQ(status, CT_statusFail);
        suberror = tran.suberror;
        // A failure that left error at 0 is answered as CTerr_BadArgument, because 0 already means
        // success to the callers. The member suberror is set only on failure and keeps its old
        // value after a success.
        return tran.error == 0 ? CTerr_BadArgument : tran.error;
    }
    CTerror Add(const char* name, const char* cls, CTkvs_ct set) {
        return ErrorOf([&](CTtranInfo* t) { return CTadm_AddProfile(session, name, cls, set, t, CT_modeSync); });
    }
    // Import and Export fix the class to "C", so a profile added under another class cannot be
    // reached through them.
    CTerror Import(const char* file, const char* name) {
        return ErrorOf([&](CTtranInfo* t) { return CTadm_ImportProfile(session, file, name, "C", t, CT_modeSync); });
    }
    CTerror Export(const char* file, const char* name) {
        return ErrorOf([&](CTtranInfo* t) { return CTadm_ExportProfile(session, file, name, "C", t, CT_modeSync); });
    }
    // Asks for the profile without its data (the 0 after the class) and reads the count the server
    // reports. The answer 999 means the call failed, as for a missing profile, so tests must keep
    // real counts below it. The shared answer set is cleared first, and whatever a test kept there
    // is lost.
    CTuint32 EntryCount(const char* name, const char* cls) {
        CTkvs_Clear(answer, nullptr);
        CTtranInfo tran = Record();
        if (CTadm_GetProfileInfo(session, name, cls, 0, answer, &tran, CT_modeSync) != CT_statusOK) return 999;
        CTuint32 count = 0;
        EXPECT_EQ(CTkvs_GetUInt(answer, CTadm_keyEntryCount, &count, nullptr), CT_statusOK);
        return count;
    }
    // Reads one counter of one manager through a set of its own, leaving the shared answer set
    // alone. The reading is itself an administration call, so each use raises CTadm_ctrAdminCalls
    // by one, and tests of that counter must count their own readings.
    CTuint32 Counter(CTkey manager, CTkey counter) {
        CTkvs_ct values = 0;
        EXPECT_EQ(CTkvs_Create(&values, nullptr), CT_statusOK);
        CTtranInfo tran = Record();
        EXPECT_EQ(CTadm_GetCounterValues(session, &manager, 1, values, &tran, CT_modeSync), CT_statusOK);
        CTuint32 value = 0;
        EXPECT_EQ(CTkvs_GetUInt(values, counter, &value, nullptr), CT_statusOK);
        CTkvs_Destroy(values, nullptr);
        return value;
    }

    CTses_ct session = 0;
    CTkvs_ct data = 0;
    CTkvs_ct answer = 0;
    // The suberror of the last failed call made through ErrorOf. For a malformed profile file it
    // holds the line number of the fault.
    CTuint32 suberror = 0;
};

TEST_F(AdminTest, ProfilesAreStoredAsCopiesAndRefusedWhereTheyMust) {
    FillData();
    EXPECT_EQ(Add("P1", "C", data), 0u);
    EXPECT_EQ(Add("P1", "C", data), CTadm_errProfileExists);
    EXPECT_EQ(Add("P1", "Other", CT_kvsEmpty), 0u);  // another class is another profile
    // A sixth entry goes into the caller's set after the profile was stored. The server must still
    // count 5 until UpdateProfile passes the set again, and 6 after that.
    ASSERT_EQ(CTkvs_PutInt(data, 0x00400406, 1, nullptr), CT_statusOK);
    EXPECT_EQ(EntryCount("P1", "C"), 5u);  // the copy did not follow the set
    EXPECT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_UpdateProfile(session, "P1", "C", data, t, CT_modeSync); }),
              0u);
    EXPECT_EQ(EntryCount("P1", "C"), 6u);
    // Updating is no way to create: an unknown name is refused even though the data is valid.
    EXPECT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_UpdateProfile(session, "P9", "C", data, t, CT_modeSync); }),
              CTadm_errNoProfile);

    // With the data asked for, the profile's set comes as a nested set.
    CTtranInfo tran = Record();
    // The 1 after the class asks for the data as well, where EntryCount passes 0. The call is made
    // directly rather than through ErrorOf because the event ID in the record is checked next.
    ASSERT_EQ(CTadm_GetProfileInfo(session, "P1", "C", 1, answer, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(tran.eventID, CTadm_evtGetProfileInfoDone);
    const char* text = nullptr;
    ASSERT_EQ(CTkvs_GetString(answer, CTadm_keyProfileName, &text, nullptr), CT_statusOK);
    EXPECT_STREQ(text, "P1");
    CTkvs_ct nested = 0;
    ASSERT_EQ(CTkvs_GetKVSet(answer, CTadm_keyProfileData, &nested, nullptr), CT_statusOK);
    CTint32 value = 0;
    EXPECT_EQ(CTkvs_GetInt(nested, kUserKeyA, &value, nullptr), CT_statusOK);
    EXPECT_EQ(value, -42);

    // Both profiles named P1 are removed, each by its own class. Removing the first must leave the
    // second in place, or the second pass would answer CTadm_errNoProfile.
    for (const char* cls : {"C", "Other"}) {
        EXPECT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_RemoveProfile(session, "P1", cls, t, CT_modeSync); }), 0u);
    }
    EXPECT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_RemoveProfile(session, "P1", "C", t, CT_modeSync); }),
              CTadm_errNoProfile);
    EXPECT_EQ(EntryCount("P1", "C"), 999u);
}

TEST_F(AdminTest, RefusedArguments) {
    // One character past the bound, the shortest name that must be refused for its length.
    const std::string tooLong(kSimMaxAdminNameLength + 1, 'n');
    struct Case {
        const char* what;
        CTses_ct session;
        const char* name;
        CTkvs_ct set;
        CTmode mode;
        CTerror error;
    };
    // Each row spoils exactly one argument and keeps the others acceptable, so the expected error
    // can come only from that argument. Handles that name nothing give CTerr_BadHandle; a null
    // name, a long name and an unknown mode give CTerr_BadArgument.
    const Case cases[] = {
        {"no session", 0, "P", CT_kvsEmpty, CT_modeSync, CTerr_BadHandle},
        {"null name", session, nullptr, CT_kvsEmpty, CT_modeSync, CTerr_BadArgument},
        {"long name", session, tooLong.c_str(), CT_kvsEmpty, CT_modeSync, CTerr_BadArgument},
        {"dead set", session, "P", 0x7FFFFFF0u, CT_modeSync, CTerr_BadHandle},
        {"bad mode", session, "P", CT_kvsEmpty, static_cast<CTmode>(77), CTerr_BadArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTtranInfo tran = Record();
        EXPECT_EQ(CTadm_AddProfile(c.session, c.name, "C", c.set, &tran, c.mode), CT_statusFail);
        EXPECT_EQ(tran.error, c.error);
    }
    // Without a record there is nowhere to put an error symbol, so the returned status is all that
    // can be checked.
    EXPECT_EQ(CTadm_AddProfile(session, "P", "C", CT_kvsEmpty, nullptr, CT_modeSync), CT_statusFail);
}

TEST_F(AdminTest, ExportedProfileImportsUnderAnotherNameEqual) {
    TempFolder folder;
    FillData();
    ASSERT_EQ(Add("Source", "C", data), 0u);
    ASSERT_EQ(Export("first.prf", "Source"), 0u);
    // The file is pinned byte for byte: a header with the format version, one entry a line with an
    // eight-digit key, its type and its value, then "end". The symbol is written as its number, so
    // a new value for CTadm_stateRunning would change this text. In the C++ literal four
    // backslashes stand for two in the file, the escape of one.
    EXPECT_EQ(TempFolder::Read("first.prf"),
              "KalderProfile 1\n"
              "0x00400401 int -42\n"
              "0x00400402 uint 4000000000\n"
              "0x00400403 bool 1\n"
              "0x00400404 symbol 0x01D00490\n"
              "0x00400405 string two words\\\\ and\\ta\\nline\n"
              "end\n");
    ASSERT_EQ(Import("first.prf", "Copy"), 0u);
    ASSERT_EQ(Export("second.prf", "Copy"), 0u);
    // Comparing the second export with the first checks every key, type and value of the round
    // trip at once. The reads that follow make sure the escapes were undone on import and not
    // merely copied through both files.
    EXPECT_EQ(TempFolder::Read("second.prf"), TempFolder::Read("first.prf"));

    CTtranInfo tran = Record();
    ASSERT_EQ(CTadm_GetProfileInfo(session, "Copy", "C", 1, answer, &tran, CT_modeSync), CT_statusOK);
    CTkvs_ct nested = 0;
    ASSERT_EQ(CTkvs_GetKVSet(answer, CTadm_keyProfileData, &nested, nullptr), CT_statusOK);
    const char* text = nullptr;
    ASSERT_EQ(CTkvs_GetString(nested, kUserKeyE, &text, nullptr), CT_statusOK);
    EXPECT_STREQ(text, "two words\\ and\ta\nline");
    CTuint32 big = 0;
    ASSERT_EQ(CTkvs_GetUInt(nested, kUserKeyB, &big, nullptr), CT_statusOK);
    EXPECT_EQ(big, 4000000000u);

    EXPECT_EQ(Export("x.prf", "Missing"), CTadm_errNoProfile);
    // Export does not create missing folders. The profile itself exists here, so the refusal comes
    // from the file and not from the name.
    EXPECT_EQ(Export("no-such-folder/x.prf", "Source"), CTadm_errCannotWriteFile);
    EXPECT_EQ(Import("no-such-file.prf", "Copy"), CTadm_errCannotReadFile);
}

TEST_F(AdminTest, MalformedFileImportChangesNothing) {
    TempFolder folder;
    // "Kept" holds a single entry before any bad file is read, the state that every refused import
    // below must leave.
    ASSERT_EQ(CTkvs_PutInt(data, kUserKeyA, 7, nullptr), CT_statusOK);
    ASSERT_EQ(Add("Kept", "C", data), 0u);
    struct Case {
        const char* what;
        const char* text;
        CTuint32 line;
    };
    const Case cases[] = {
        {"empty file", "", 0},
        {"no header", "0x00400401 int 1\nend\n", 1},
        {"wrong version", "KalderProfile 2\nend\n", 1},
        {"no end", "KalderProfile 1\n0x00400401 int 1\n", 0},
        {"unknown type", "KalderProfile 1\n0x00400401 float 1\nend\n", 2},
        {"decimal key", "KalderProfile 1\n4195329 int 1\nend\n", 2},
        {"int too big", "KalderProfile 1\n0x00400401 int 2147483648\nend\n", 2},
        {"negative uint", "KalderProfile 1\n0x00400401 uint -1\nend\n", 2},
        {"bool 2", "KalderProfile 1\n0x00400401 bool 2\nend\n", 2},
        {"trailing field", "KalderProfile 1\n0x00400401 int 1 2\nend\n", 2},
        {"bad escape", "KalderProfile 1\n0x00400401 string a\\q\nend\n", 2},
        {"key twice", "KalderProfile 1\n0x00400401 int 1\n0x00400401 int 2\nend\n", 3},
        {"reserved key", "KalderProfile 1\n0x00800400 int 1\nend\n", 2},
        {"text after end", "KalderProfile 1\nend\nmore\n", 3},
        {"long line", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null text marks the row whose line is too long to spell out in the table. It is built
        // here as an otherwise valid string entry of 5000 characters, so only its length can be at
        // fault.
        const std::string text =
            c.text != nullptr ? c.text : "KalderProfile 1\n0x00400401 string " + std::string(5000, 'x') + "\nend\n";
        TempFolder::Write("bad.prf", text);
        // Set to a value no row expects, so that an expected 0 must have come from the failed
        // import and cannot be left over from the row before.
        suberror = 0xFFFF;
        EXPECT_EQ(Import("bad.prf", "Kept"), CTadm_errBadProfileFile);
        // The line is checked before the next import, which overwrites suberror. That second
        // import uses a name not yet taken, to show that a refused file does not leave a new,
        // partly read profile behind.
        EXPECT_EQ(suberror, c.line);
        EXPECT_EQ(Import("bad.prf", "New"), CTadm_errBadProfileFile);
        EXPECT_EQ(EntryCount("Kept", "C"), 1u);
        EXPECT_EQ(EntryCount("New", "C"), 999u);
    }
    // Comments, blanks and carriage returns are allowed.
    TempFolder::Write("good.prf", "# saved\r\n\r\nKalderProfile 1\r\n  0x400402   uint  0x10\r\n\r\nend\r\n# done\n");
    // An import over an existing profile replaces its entries and does not merge them: the count
    // stays 1, though the file's key differs from the one stored before.
    ASSERT_EQ(Import("good.prf", "Kept"), 0u);
    EXPECT_EQ(EntryCount("Kept", "C"), 1u);
    CTtranInfo tran = Record();
    ASSERT_EQ(CTadm_GetProfileInfo(session, "Kept", "C", 1, answer, &tran, CT_modeSync), CT_statusOK);
    CTkvs_ct nested = 0;
    ASSERT_EQ(CTkvs_GetKVSet(answer, CTadm_keyProfileData, &nested, nullptr), CT_statusOK);
    CTuint32 value = 0;
    EXPECT_EQ(CTkvs_GetUInt(nested, kUserKeyB, &value, nullptr), CT_statusOK);
    // The file gives the key without its leading zeros and the value in hexadecimal: 0x400402 is
    // read as kUserKeyB and 0x10 as 16.
    EXPECT_EQ(value, 16u);
}

TEST_F(AdminTest, ExportRefusesEntriesAFileCannotHold) {
    TempFolder folder;
    // A nested set is a valid entry of a stored profile but has no type in the file format. Adding
    // the profile therefore succeeds and only the export is refused, leaving no file.
    ASSERT_EQ(CTkvs_PutKVSet(data, kUserKeyA, CT_kvsEmpty, nullptr), CT_statusOK);
    ASSERT_EQ(Add("Nested", "C", data), 0u);
    EXPECT_EQ(Export("n.prf", "Nested"), CTadm_errUnsupportedValue);
    EXPECT_EQ(TempFolder::Read("n.prf"), "<missing>");
}

TEST_F(AdminTest, ServicesStartStopAndReportTheirState) {
    // Answers the state symbol, or 0 when the call fails. The test's last check uses that 0 to
    // show that the removed service is no longer known.
    auto state = [&](const char* name) {
        CTkvs_Clear(answer, nullptr);
        CTtranInfo tran = Record();
        if (CTadm_GetServiceState(session, name, answer, &tran, CT_modeSync) != CT_statusOK) return CTkey{0};
        CTkey symbol = 0;
        EXPECT_EQ(CTkvs_GetSymbol(answer, CTadm_keyServiceState, &symbol, nullptr), CT_statusOK);
        return symbol;
    };
    auto start = [&](CTtranInfo* t) { return CTadm_StartService(session, "Svc", t, CT_modeSync); };
    // Returns a callable for ErrorOf. The type is captured by value because the inner lambda
    // outlives this call's parameter; captured by reference it would dangle by the time ErrorOf
    // runs it.
    auto stop = [&](CTkey type) {
        return [&, type](CTtranInfo* t) { return CTadm_StopService(session, "Svc", type, t, CT_modeSync); };
    };
    auto remove = [&](CTtranInfo* t) { return CTadm_RemoveService(session, "Svc", t, CT_modeSync); };

    EXPECT_EQ(ErrorOf(start), CTadm_errNoService);
    EXPECT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_AddService(session, "Svc", data, t, CT_modeSync); }), 0u);
    EXPECT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_AddService(session, "Svc", data, t, CT_modeSync); }),
              CTadm_errServiceExists);
    EXPECT_EQ(state("Svc"), CTadm_stateStopped);
    EXPECT_EQ(ErrorOf(stop(CTadm_stopNormal)), CTadm_errServiceStopped);
    EXPECT_EQ(ErrorOf(start), 0u);
    EXPECT_EQ(state("Svc"), CTadm_stateRunning);
    EXPECT_EQ(ErrorOf(start), CTadm_errServiceRunning);
    EXPECT_EQ(ErrorOf(remove), CTadm_errServiceRunning);
    // CTadm_changeNow belongs to run-level changes and is no stop type. The service is running at
    // this point, so the refusal is for the argument and not for the state; the valid stop after
    // it then succeeds.
    EXPECT_EQ(ErrorOf(stop(CTadm_changeNow)), CTerr_BadArgument);
    EXPECT_EQ(ErrorOf(stop(CTadm_stopImmediate)), 0u);
    EXPECT_EQ(state("Svc"), CTadm_stateStopped);

    ASSERT_EQ(CTkvs_PutInt(data, kUserKeyA, 5, nullptr), CT_statusOK);
    EXPECT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_UpdateService(session, "Svc", data, t, CT_modeSync); }), 0u);
    CTtranInfo tran = Record();
    ASSERT_EQ(CTadm_GetServiceInfo(session, "Svc", answer, &tran, CT_modeSync), CT_statusOK);
    CTkvs_ct info = 0;
    ASSERT_EQ(CTkvs_GetKVSet(answer, CTadm_keyServiceInfo, &info, nullptr), CT_statusOK);
    CTint32 value = 0;
    EXPECT_EQ(CTkvs_GetInt(info, kUserKeyA, &value, nullptr), CT_statusOK);
    EXPECT_EQ(value, 5);

    EXPECT_EQ(ErrorOf(remove), 0u);
    EXPECT_EQ(state("Svc"), 0u);
}

// Room on the session's queue is checked before the arguments that follow
// it: with the queue full, an asynchronous call with a bad later argument is
// refused for the room; with room, for the argument.
TEST_F(AdminTest, RoomComesBeforeTheArgumentsAfterIt) {
    // A handle that was once valid and has been destroyed, used wherever a case needs a dead set.
    CTkvs_ct dead = 0;
    ASSERT_EQ(CTkvs_Create(&dead, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_Destroy(dead, nullptr), CT_statusOK);
    CTtranInfo first = Record();
    first.eventData = answer;
    CTint32 before = -1;
    ASSERT_EQ(CTadm_GetServerLevel(session, &before, &first, CT_modeSync), CT_statusOK);
    // One of the cases asks for level 4. If the server stood at 4 already, finding the level
    // unchanged at the end would prove nothing.
    ASSERT_NE(before, 4);
    CTint32 level = 0;
    const CTkey managers[] = {CTadm_cmgrServer};
    struct Case {
        const char* what;
        std::function<CTstatus(CTtranInfo*)> call;
        CTerror later;  // the refusal of the bad later argument
    };
    // In every row the session and the arguments ahead of the queue check are good, and one later
    // argument is bad. The same rows run twice, first with room on the queue and then without, so
    // the change of error shows which check comes first.
    const Case cases[] = {
        {"AddProfile, dead data",
         [&](CTtranInfo* t) { return CTadm_AddProfile(session, "p", "c", dead, t, CT_modeAsync); }, CTerr_BadHandle},
        {"GetProfileInfo, dead info",
         [&](CTtranInfo* t) { return CTadm_GetProfileInfo(session, "p", "c", 0, dead, t, CT_modeAsync); },
         CTerr_BadHandle},
        {"StopService, bad stop type",
         [&](CTtranInfo* t) { return CTadm_StopService(session, "s", 0, t, CT_modeAsync); }, CTerr_BadArgument},
        {"DoAdmin, dead output",
         [&](CTtranInfo* t) { return CTadm_DoAdmin(session, "SimBoard", CTadm_cmdEcho, answer, dead, t, CT_modeAsync); },
         CTerr_BadHandle},
        {"SetTargetServerLevel, bad change",
         [&](CTtranInfo* t) { return CTadm_SetTargetServerLevel(session, 4, 0, t, CT_modeAsync); }, CTerr_BadArgument},
        {"GetServerLevel, no level",
         [&](CTtranInfo* t) { return CTadm_GetServerLevel(session, nullptr, t, CT_modeAsync); }, CTerr_BadArgument},
        {"GetCounterValues, no managers",
         [&](CTtranInfo* t) { return CTadm_GetCounterValues(session, managers, 0, answer, t, CT_modeAsync); },
         CTerr_BadArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf(c.call), c.later);
    }
    // The queue full.
    CTtranInfo put = Record();
    // The queue is filled until a post is refused, so the test does not depend on its size. The
    // number posted is kept so that exactly as many events are taken off again afterwards.
    std::size_t posted = 0;
    while (CTses_PutEvent(session, CT_kvsEmpty, &put) == CT_statusOK) ++posted;
    ASSERT_EQ(put.error, CTerr_LimitReached);
    ASSERT_GT(posted, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad argument is still there, but now the lack of room must be reported. The
        // argument's own error here would mean that it was checked too early.
        EXPECT_EQ(ErrorOf(c.call), CTerr_LimitReached);
    }
    // Nothing changed: the level is as it was.
    for (std::size_t i = 0; i < posted; ++i) {
        CTtranInfo taken = Record();
        ASSERT_EQ(CTses_WaitEvent(session, 0, &taken), CT_statusOK);
    }
    CTtranInfo last = Record();
    last.eventData = answer;
    ASSERT_EQ(CTadm_GetServerLevel(session, &level, &last, CT_modeSync), CT_statusOK);
    EXPECT_EQ(level, before);
}

TEST_F(AdminTest, AsynchronousCallCompletesAsAnEvent) {
    CTkvs_ct eventData = 0;
    ASSERT_EQ(CTkvs_Create(&eventData, nullptr), CT_statusOK);
    CTtranInfo tran = Record();
    tran.eventData = eventData;
    ASSERT_EQ(CTadm_SetTargetServerLevel(session, 5, CTadm_changeGraceful, &tran, CT_modeAsync), CT_statusStarted);
    // Saved before the wait, because WaitEvent fills the same record. The completion event must
    // carry the ID that the started call gave out.
    const CTuint32 started = tran.tranID;
    ASSERT_EQ(CTses_WaitEvent(session, 0, &tran), CT_statusOK);
    EXPECT_EQ(tran.eventID, CTadm_evtSetTargetServerLevelDone);
    EXPECT_EQ(tran.tranID, started);
    CTint32 level = -1;
    tran = Record();
    tran.eventData = eventData;
    ASSERT_EQ(CTadm_GetServerLevel(session, &level, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(level, 5);
    // The level comes back twice, through the output parameter and as an entry in the event data,
    // and both must agree.
    CTint32 reported = -1;
    EXPECT_EQ(CTkvs_GetInt(eventData, CTadm_keyRunLevel, &reported, nullptr), CT_statusOK);
    EXPECT_EQ(reported, 5);
    // The nearest values outside the permitted range, one below and one above. The change symbol
    // is valid, so the level alone causes the refusal.
    for (const CTint32 bad : {kCTadmMinRunLevel - 1, kCTadmMaxRunLevel + 1}) {
        EXPECT_EQ(ErrorOf([&](CTtranInfo* t) {
                      return CTadm_SetTargetServerLevel(session, bad, CTadm_changeNow, t, CT_modeSync);
                  }),
                  CTadm_errBadLevel);
    }
    // Here the level is acceptable and the change symbol is not. The next reading must still give
    // 5, so none of the refused calls moved the level.
    EXPECT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_SetTargetServerLevel(session, 1, 0, t, CT_modeSync); }),
              CTerr_BadArgument);
    ASSERT_EQ(CTadm_GetServerLevel(session, &level, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(level, 5);
    CTkvs_Destroy(eventData, nullptr);
}

TEST_F(AdminTest, CountersCountWhatTheServerDid) {
    // Counters run on from whatever this process did before, so only differences from these first
    // readings are compared. CTadm_ctrSessionsOpened only grows here, while CTadm_ctrSessionsOpen
    // falls again when the session is destroyed.
    const CTuint32 opened = Counter(CTadm_cmgrServer, CTadm_ctrSessionsOpened);
    const CTuint32 open = Counter(CTadm_cmgrServer, CTadm_ctrSessionsOpen);
    const CTuint32 calls = Counter(CTadm_cmgrAdmin, CTadm_ctrAdminCalls);
    CTses_ct other = 0;
    CTtranInfo tran = Record();
    ASSERT_EQ(CTses_Create(&other, "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(Counter(CTadm_cmgrServer, CTadm_ctrSessionsOpened), opened + 1);
    EXPECT_EQ(Counter(CTadm_cmgrServer, CTadm_ctrSessionsOpen), open + 1);
    ASSERT_EQ(CTses_Destroy(other, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(Counter(CTadm_cmgrServer, CTadm_ctrSessionsOpened), opened + 1);
    EXPECT_EQ(Counter(CTadm_cmgrServer, CTadm_ctrSessionsOpen), open);
    // Four counter calls since, and this one (which counts itself).
    EXPECT_EQ(Counter(CTadm_cmgrAdmin, CTadm_ctrAdminCalls), calls + 5);

    const CTuint32 completed = Counter(CTadm_cmgrServer, CTadm_ctrCommandsCompleted);
    // The reading just above was itself a synchronous call. The equal value shows that such a call
    // does not count as a completed command.
    EXPECT_EQ(Counter(CTadm_cmgrServer, CTadm_ctrCommandsCompleted), completed);

    // Groups created and calls offered on the board; refusals count nothing.
    SimServer* server = SimWorld::Get().FindServer("Default_Server");
    ASSERT_NE(server, nullptr);
    // A new board makes sure that Chan3 and Chan4 have neither a group nor a call. The reference
    // is used only until the test installs another board at its end.
    SimBoard& board = SimInstallBoard(*server);
    const CTuint32 groups = Counter(CTadm_cmgrServer, CTadm_ctrGroupsCreated);
    const CTuint32 offered = Counter(CTadm_cmgrServer, CTadm_ctrCallsOffered);
    CTgrp_ct group = 0;
    ASSERT_EQ(CTgrp_Create(&group, session, "Chan3: player", 0, 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    CTgrp_ct refused = 0;
    // The player of Chan3 is held by the first group, so this creation fails. The counter must
    // then stand one higher, not two.
    EXPECT_EQ(CTgrp_Create(&refused, session, "Chan3: player", 0, 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(Counter(CTadm_cmgrServer, CTadm_ctrGroupsCreated), groups + 1);
    ASSERT_EQ(board.GenerateInbound("Chan3", "100", "200"), 0u);
    // Chan3 already has a call, so this one is refused. With the later call on Chan4, three
    // attempts give two calls offered.
    EXPECT_EQ(board.GenerateInbound("Chan3", "100", "200"), CTerr_CallPresent);
    ASSERT_EQ(board.GenerateInbound("Chan4", "101", "201"), 0u);
    EXPECT_EQ(Counter(CTadm_cmgrServer, CTadm_ctrCallsOffered), offered + 2);
    EXPECT_EQ(Counter(CTadm_cmgrServer, CTadm_ctrGroupsCreated), groups + 1);
    ASSERT_EQ(CTgrp_Destroy(group, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    // The counter tells how many groups were ever created, not how many exist, so destroying one
    // does not lower it.
    EXPECT_EQ(Counter(CTadm_cmgrServer, CTadm_ctrGroupsCreated), groups + 1);
    // Replaces the board that still has the two calls on it, so that they do not reach a later
    // test.
    SimInstallBoard(*server);

    // A real symbol that names no counter manager. With a count of 1 it is refused as unknown;
    // with a count of 0 the count itself is refused, and the symbol does not matter.
    const CTkey unknown = CTadm_stateRunning;
    EXPECT_EQ(
        ErrorOf([&](CTtranInfo* t) { return CTadm_GetCounterValues(session, &unknown, 1, answer, t, CT_modeSync); }),
        CTadm_errUnknownManager);
    EXPECT_EQ(
        ErrorOf([&](CTtranInfo* t) { return CTadm_GetCounterValues(session, &unknown, 0, answer, t, CT_modeSync); }),
        CTerr_BadArgument);

    tran = Record();
    ASSERT_EQ(CTadm_GetCounterInfo(session, answer, &tran, CT_modeSync), CT_statusOK);
    const CTuint32* managers = nullptr;
    CTuint32 count = 0;
    ASSERT_EQ(CTkvs_GetUIntArray(answer, CTadm_keyCounterManagers, &managers, &count, nullptr), CT_statusOK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(managers[0], CTadm_cmgrServer);
    EXPECT_EQ(managers[1], CTadm_cmgrAdmin);
}

TEST_F(AdminTest, ServiceProviderAndGenericCommand) {
    // The data set is the command's input and the answer set its output. The echo check therefore
    // reads from answer the 9 that was put into data.
    auto doAdmin = [&](const char* provider, CTkey command) {
        return ErrorOf(
            [&](CTtranInfo* t) { return CTadm_DoAdmin(session, provider, command, data, answer, t, CT_modeSync); });
    };
    ASSERT_EQ(CTkvs_PutInt(data, kUserKeyA, 9, nullptr), CT_statusOK);
    EXPECT_EQ(doAdmin(kCTadmServiceProvider, CTadm_cmdEcho), 0u);
    CTint32 value = 0;
    EXPECT_EQ(CTkvs_GetInt(answer, kUserKeyA, &value, nullptr), CT_statusOK);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(doAdmin("Nobody", CTadm_cmdEcho), CTadm_errUnknownProvider);
    EXPECT_EQ(doAdmin(kCTadmServiceProvider, CTadm_stateRunning), CTadm_errUnknownCommand);

    ASSERT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_AddService(session, "Listed", data, t, CT_modeSync); }), 0u);
    EXPECT_EQ(doAdmin(kCTadmServiceProvider, CTadm_cmdListServices), 0u);
    const char* const* names = nullptr;
    CTuint32 count = 0;
    ASSERT_EQ(CTkvs_GetStringArray(answer, CTadm_keyServiceName, &names, &count, nullptr), CT_statusOK);
    // The names are copied out of the answer set, which is cleared further down. The test searches
    // for its own service and does not compare the whole list, since other services may be
    // present.
    std::vector<std::string> listed(names, names + count);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Listed"), listed.end());
    ASSERT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_RemoveService(session, "Listed", t, CT_modeSync); }), 0u);

    CTkvs_Clear(answer, nullptr);
    EXPECT_EQ(
        ErrorOf([&](CTtranInfo* t) { return CTadm_GetSPInfo(session, kCTadmServiceProvider, answer, t, CT_modeSync); }),
        0u);
    CTkey symbol = 0;
    EXPECT_EQ(CTkvs_GetSymbol(answer, CTadm_keySPState, &symbol, nullptr), CT_statusOK);
    EXPECT_EQ(symbol, CTadm_stateInService);
    EXPECT_EQ(ErrorOf([&](CTtranInfo* t) { return CTadm_GetSPInfo(session, "Nobody", answer, t, CT_modeSync); }),
              CTadm_errUnknownProvider);
}

// The commands over a shell with recording sinks and a session.
class AdminCommandTest : public ::testing::Test {
protected:
    // The table is loaded first, because the command lines name symbols such as CTadm_cmgrServer
    // as text. The variables made at the end give those lines their arguments: %s the session, %t
    // a transaction record and %data the set.
    void SetUp() override {
        // The shipped table, for the symbol names on the command lines.
        ASSERT_EQ(VXsym_Initialize(DataPath("NXLSsym.tbl").c_str()).status, 1u);
        shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
        CTtranInfo tran{};
        ASSERT_EQ(CTses_Create(&session, "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
        ASSERT_EQ(CTkvs_Create(&set, nullptr), CT_statusOK);
        Make("%s", CTkvs_valtypSession, session);
        Make("%t", W1T_typeTranInfo, 0);
        Make("%data", CTkvs_valtypKVSet, set);
    }
    // The variables hold only copies of the handles, so the session and the set are destroyed here
    // explicitly. The shell goes before the symbol table is shut down, the same order that
    // RunShell keeps in shell_fuzz.cpp.
    void TearDown() override {
        CTtranInfo tran{};
        CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync);
        shell.reset();
        CTkvs_Destroy(set, nullptr);
        VXsym_Shutdown();
    }
    void Make(const char* name, CTuint32 type, CTuint32 value) {
        W1T_Variable* variable = shell->GetVarTab()->NewVariable(name, type);
        ASSERT_NE(variable, nullptr);
        // Copies four raw bytes into the variable's storage. That is a whole handle, status or
        // symbol, but for %t it is only the start of the record.
        std::memcpy(variable->GetPtr(), &value, sizeof value);
    }
    CTuint32 ValueOf(const char* name) {
        // A value that no test expects, so a missing variable also fails the caller's comparison
        // and cannot pass for a status or a zero.
        CTuint32 value = 0xDEADBEEF;
        W1T_Variable* variable = shell->GetVarTab()->GetVariable(name);
        EXPECT_NE(variable, nullptr) << name;
        if (variable != nullptr) std::memcpy(&value, variable->GetPtr(), sizeof value);
        return value;
    }

public:
    // Runs the line with a new object of the command that the factory makes.
    void Run(W1T_InstructionFactory make, const std::string& line, Exec_e mode = Exec_Run) {
        const W1T_InstructionPtr command = make(shell.get());
        // Execute takes a writable char pointer, so it gets a copy and the caller's line stays as
        // it was. A new command object for each run keeps tokens of an earlier line out of this
        // one.
        std::string copy = line;
        command->Execute(copy.data(), mode);
    }

protected:
    ScriptedInput input;
    RecordingOutput output;
    // Declared after the input and output it points to. Members are destroyed in reverse order, so
    // the shell goes first even if TearDown did not reset it.
    std::unique_ptr<W1T_Shell> shell;
    CTses_ct session = 0;
    CTkvs_ct set = 0;
};

TEST_F(AdminCommandTest, ProviderCommandsWithoutAClientFunctionReportFailure) {
    struct Case {
        const char* line;
        W1T_InstructionFactory make;
    };
    const Case cases[] = {
        {"CTadm_GoInService %s \"SimBoard\" %t SYNC", &MakeCTadm_GoInService},
        {"CTadm_GoOutOfService %s \"SimBoard\" %t SYNC", &MakeCTadm_GoOutOfService},
        {"CTadm_Diagnose %s \"SimBoard\" CTadm_stateInService %data %t SYNC", &MakeCTadm_Diagnose},
        {"CTadm_GetSPState %s \"SimBoard\" %state %t SYNC", &MakeCTadm_GetSPState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The status starts as OK, so the failure read afterwards must have been written by this
        // command and not by the one before. The recorded echoes and prompts are cleared for the
        // same reason.
        Make("%return", CTkvs_valtypStatus, CT_statusOK);
        output.echoes.clear();
        input.asked.clear();
        Run(c.make, c.line);
        EXPECT_EQ(ValueOf("%return"), static_cast<CTuint32>(CT_statusFail));
        EXPECT_EQ(output.echoes.size(), 1u);
        // Every argument is on the line, so nothing may be asked. The streamed front() is
        // evaluated only when the check fails, that is when the list has an element.
        EXPECT_TRUE(input.asked.empty()) << input.asked.front();
    }
    // The state variable was made a symbol variable and never written.
    W1T_Variable* state = shell->GetVarTab()->GetVariable("%state");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetType(), static_cast<CTuint32>(CTkvs_valtypSymbol));
    EXPECT_EQ(ValueOf("%state"), 0u);
    // Zero could also be a value the command stored. A second run over a non-zero symbol settles
    // it: the variable must keep CTadm_stateRunning.
    Make("%state", CTkvs_valtypSymbol, CTadm_stateRunning);
    Run(&MakeCTadm_GetSPState, "CTadm_GetSPState %s \"SimBoard\" %state %t SYNC");
    EXPECT_EQ(ValueOf("%state"), CTadm_stateRunning);
}

TEST_F(AdminCommandTest, DiagnoseSharesTheHelpOfGoOutOfService) {
    const W1T_InstructionPtr diagnose = MakeCTadm_Diagnose(shell.get());
    const W1T_InstructionPtr goOut = MakeCTadm_GoOutOfService(shell.get());
    EXPECT_STREQ(diagnose->Help(), "Put a Service Provider 'OutOfService'");
    EXPECT_STREQ(goOut->Help(), diagnose->Help());
    EXPECT_STREQ(diagnose->Name(), "CTadm_Diagnose");
}

TEST_F(AdminCommandTest, CounterValuesPassOneManagerWhateverTheNumberGiven) {
    // The library refuses more than two managers: 4 passed on would fail.
    Run(&MakeCTadm_GetCounterValues, "CTadm_GetCounterValues %s CTadm_cmgrServer 4 %data %t SYNC");
    EXPECT_EQ(ValueOf("%return"), static_cast<CTuint32>(CT_statusOK));
    CTuint32 opened = 0;
    EXPECT_EQ(CTkvs_GetUInt(set, CTadm_ctrSessionsOpened, &opened, nullptr), CT_statusOK);
    // The fixture's own session guarantees at least one; the exact number depends on the tests run
    // before.
    EXPECT_GE(opened, 1u);
    CTuint32 calls = 0;
    // The admin manager's counter must be absent, which shows that only the manager named on the
    // line was asked.
    EXPECT_NE(CTkvs_GetUInt(set, CTadm_ctrAdminCalls, &calls, nullptr), CT_statusOK);
}

TEST_F(AdminCommandTest, DataKVSetMustBeAnExistingSetVariable) {
    // The one scripted answer, used when %nosuch turns out not to exist. The command must ask once
    // for the data set and then carry on with %data.
    input.answers = {std::string("%data")};
    Run(&MakeCTadm_AddProfile, "CTadm_AddProfile %s \"CmdProfile\" \"C\" %nosuch %t SYNC");
    ASSERT_EQ(input.asked.size(), 1u);
    EXPECT_NE(input.asked[0].find("Data KVSet"), std::string::npos) << input.asked[0];
    // Unlike the output variable %state, which its command creates when it is missing, an unknown
    // input set must not be created.
    EXPECT_EQ(shell->GetVarTab()->GetVariable("%nosuch"), nullptr);
    EXPECT_EQ(ValueOf("%return"), static_cast<CTuint32>(CT_statusOK));
    CTtranInfo tran{};
    // Removing the profile by its bare name proves that the command stored it on the server
    // without the quotes of the command line, and clears it away for later tests.
    EXPECT_EQ(CTadm_RemoveProfile(session, "CmdProfile", "C", &tran, CT_modeSync), CT_statusOK);
}

TEST(AdminSymbols, EverySymbolIsInTheTableUnderItsName) {
// The name and the value come from one token, so they cannot drift apart. The operand of # is not
// macro-expanded, so the text stays the symbol's own name even if the symbol is itself a macro.
#define KALDER_NAMED(symbol) \
    { #symbol, symbol }
    // The list is kept by hand: a new administration symbol is checked against the shipped table
    // only once it is added here.
    const NamedSymbol symbols[] = {
        KALDER_NAMED(CTadm_evtAddProfileDone),
        KALDER_NAMED(CTadm_evtUpdateProfileDone),
        KALDER_NAMED(CTadm_evtRemoveProfileDone),
        KALDER_NAMED(CTadm_evtImportProfileDone),
        KALDER_NAMED(CTadm_evtExportProfileDone),
        KALDER_NAMED(CTadm_evtGetProfileInfoDone),
        KALDER_NAMED(CTadm_evtAddServiceDone),
        KALDER_NAMED(CTadm_evtRemoveServiceDone),
        KALDER_NAMED(CTadm_evtGetServiceInfoDone),
        KALDER_NAMED(CTadm_evtStartServiceDone),
        KALDER_NAMED(CTadm_evtStopServiceDone),
        KALDER_NAMED(CTadm_evtGetSPInfoDone),
        KALDER_NAMED(CTadm_evtDoAdminDone),
        KALDER_NAMED(CTadm_evtSetTargetServerLevelDone),
        KALDER_NAMED(CTadm_evtGetCounterInfoDone),
        KALDER_NAMED(CTadm_evtGetCounterValuesDone),
        KALDER_NAMED(CTadm_evtGetServerLevelDone),
        KALDER_NAMED(CTadm_evtGetServiceStateDone),
        KALDER_NAMED(CTadm_evtUpdateServiceDone),
        KALDER_NAMED(CTadm_errNoProfile),
        KALDER_NAMED(CTadm_errProfileExists),
        KALDER_NAMED(CTadm_errNoService),
        KALDER_NAMED(CTadm_errServiceExists),
        KALDER_NAMED(CTadm_errServiceRunning),
        KALDER_NAMED(CTadm_errServiceStopped),
        KALDER_NAMED(CTadm_errCannotReadFile),
        KALDER_NAMED(CTadm_errCannotWriteFile),
        KALDER_NAMED(CTadm_errBadProfileFile),
        KALDER_NAMED(CTadm_errUnsupportedValue),
        KALDER_NAMED(CTadm_errUnknownProvider),
        KALDER_NAMED(CTadm_errUnknownCommand),
        KALDER_NAMED(CTadm_errBadLevel),
        KALDER_NAMED(CTadm_errUnknownManager),
        KALDER_NAMED(CTadm_keyProfileName),
        KALDER_NAMED(CTadm_keyProfileClass),
        KALDER_NAMED(CTadm_keyEntryCount),
        KALDER_NAMED(CTadm_keyProfileData),
        KALDER_NAMED(CTadm_keyServiceName),
        KALDER_NAMED(CTadm_keyServiceState),
        KALDER_NAMED(CTadm_keyServiceInfo),
        KALDER_NAMED(CTadm_keySPName),
        KALDER_NAMED(CTadm_keySPState),
        KALDER_NAMED(CTadm_keyRunLevel),
        KALDER_NAMED(CTadm_keyCounterManagers),
        KALDER_NAMED(CTadm_keyProfileCount),
        KALDER_NAMED(CTadm_keyServiceCount),
        KALDER_NAMED(CTadm_ctrSessionsOpened),
        KALDER_NAMED(CTadm_ctrSessionsOpen),
        KALDER_NAMED(CTadm_ctrEventsPosted),
        KALDER_NAMED(CTadm_ctrCommandsCompleted),
        KALDER_NAMED(CTadm_ctrAdminCalls),
        KALDER_NAMED(CTadm_ctrGroupsCreated),
        KALDER_NAMED(CTadm_ctrCallsOffered),
        KALDER_NAMED(CTadm_cmgrServer),
        KALDER_NAMED(CTadm_cmgrAdmin),
        KALDER_NAMED(CTadm_stopNormal),
        KALDER_NAMED(CTadm_stopImmediate),
        KALDER_NAMED(CTadm_changeNow),
        KALDER_NAMED(CTadm_changeGraceful),
        KALDER_NAMED(CTadm_stateRunning),
        KALDER_NAMED(CTadm_stateStopped),
        KALDER_NAMED(CTadm_stateInService),
        KALDER_NAMED(CTadm_cmdEcho),
        KALDER_NAMED(CTadm_cmdListServices),
        KALDER_NAMED(CTadm_cmdStatistics),
    };
#undef KALDER_NAMED
    ExpectShippedTableNames(symbols);
}

}  // namespace
