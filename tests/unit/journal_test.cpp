// The call journal: the exact line of each client call, the text of each
// kind of argument, calls the library makes to itself left out, and no file
// without the variable.

#include "platform/ctapi/journal.h"
#include "ct_errors.h"
#include "ct_group.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "shipped_symbols.h"
#include "temp_folder.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace {

// These tests point the journal variable at a file, make client calls and compare the whole text
// the calls leave there with the text expected. In the table tests a case makes its calls and then
// builds the expected text, because handles become known at run time. The cases of such a table
// share one session or one set and run from top to bottom, so some rely on what an earlier one
// stored or left queued. Further tests check the argument texts without a file, and the statuses
// and names with the symbol table loaded.
constexpr const char* kJournalFile = "calls.journal";

std::string Text(CTuint32 number) { return std::to_string(number); }

// Each test runs in a folder of its own with the journal kept there.
class JournalTest : public testing::Test {
protected:
    // The fixture's folder member is constructed before SetUp and destroyed after TearDown, so the
    // relative journal name is in force just while that folder exists.
    void SetUp() override { setenv(kJournalVariable, kJournalFile, 1); }
    // Left set, the variable would make client calls of later tests in the same process write a
    // journal as well.
    void TearDown() override { unsetenv(kJournalVariable); }

    // The journal's lines written by the call, the file emptied first.
    static std::string LinesOf(const std::function<void()>& call) {
        // The result is ignored because the file may not exist yet. Removing it rather than
        // emptying it also lets a call that writes nothing show up as "<missing>" instead of as an
        // empty text.
        std::remove(kJournalFile);
        call();
        return TempFolder::Read(kJournalFile);
    }

    TempFolder folder;
};

// One row of a table: the name goes into the failure trace, and the function has to run inside
// LinesOf, since it both makes the calls and answers what they should have written.
struct LineCase {
    const char* name;
    // Makes the call and answers the line it must leave.
    std::function<std::string()> call;
};

TEST_F(JournalTest, SessionCallsLeaveTheirArgumentsAsPassed) {
    // The session stays open through the whole table and is destroyed after the loop, so a case
    // must not close it or change its handle.
    CTses_ct session = 0;
    CTtranInfo tran{52, CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(CTses_Create(&session, "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    // Taken once, before the cases run. The create that fails further down is given &session, so
    // it must leave the handle as it was, or the later lines would no longer match this text.
    const std::string s = Text(session);
    // Filled by the services case and captured by reference, so its text is to be taken after the
    // find call.
    CTsrv_ct service = 0;
    // A case that starts something asynchronously or sends a message to the session also waits for
    // the event it causes. An event left in the queue would be answered to the wait case, which
    // expects a time-out.
    const LineCase cases[] = {
        {"create",
         [&] {
             // A second session, so that the shared one is not touched. It is destroyed within the
             // case, and its handle is put into the expected text after both calls.
             CTses_ct created = 0;
             CTses_Create(&created, "", 0, CT_kvsEmpty, &tran, CT_modeSync);
             CTses_Destroy(created, CT_kvsEmpty, &tran, CT_modeSync);
             return "CTses_Create(&, \"\", 0, 1, &, SYNC) = OK\nCTses_Destroy(" + Text(created) + ", 1, &, SYNC) = OK\n";
         }},
        {"create with nulls and escapes",
         [&] {
             // Quote and backslash gain a backslash, newline, return and tab take their short
             // forms, and the other control bytes become \x with two uppercase hex digits. The two
             // UTF-8 bytes at the end pass unchanged. With a null record there is nowhere to read
             // an error from, so the line ends in a bare FAIL.
             CTses_Create(nullptr, "q\"b\\s\n\r\t\x01\x1F\x7F \xC3\xA9", 4294967295u, 1, nullptr, CT_modeAsync);
             return std::string(
                 "CTses_Create(NULL, \"q\\\"b\\\\s\\n\\r\\t\\x01\\x1F\\x7F \xC3\xA9\", 4294967295, 1, "
                 "NULL, ASYNC) = FAIL\n");
         }},
        {"create without profile",
         [&] {
             // Mode 7 has no name and is therefore written as its number. Here a record is passed,
             // so FAIL is followed by the error found in it.
             CTses_Create(&session, nullptr, 7, 99, &tran, static_cast<CTmode>(7));
             return "CTses_Create(&, NULL, 7, 99, &, 7) = FAIL " + Text(CTerr_BadArgument) + "\n";
         }},
        {"get parameters",
         [&] {
             // The number is the value of Kvs_keyEnd, written in decimal because this test loads
             // no symbol table.
             const CTkey keys[] = {8389633};
             CTses_GetParameters(session, keys, 1, CT_kvsEmpty, &tran, CT_modeSync);
             return "CTses_GetParameters(" + s + ", [8389633], 1, 1, &, SYNC) = FAIL " + Text(CTerr_KeyNotFound) + "\n";
         }},
        {"get parameters of no keys",
         [&] {
             // The array is real but the count is 0, which must give [] and not NULL: the text of
             // a list depends on the pointer first and on the count after that.
             const CTkey keys[] = {8389633};
             CTses_GetParameters(session, keys, 0, CT_kvsEmpty, &tran, CT_modeAsync);
             // Takes the completion of the asynchronous call off the queue, so the wait case still
             // finds it empty.
             CTses_WaitEvent(session, 0, &tran);
             return "CTses_GetParameters(" + s + ", [], 0, 1, &, ASYNC) = STARTED\nCTses_WaitEvent(" + s + ", 0, &) = OK\n";
         }},
        {"get parameters with a null list",
         [&] {
             // A null list is written as NULL whatever its count says; the 3 still appears as an
             // argument of its own.
             CTses_GetParameters(session, nullptr, 3, CT_kvsEmpty, nullptr, CT_modeSync);
             return "CTses_GetParameters(" + s + ", NULL, 3, 1, NULL, SYNC) = FAIL\n";
         }},
        {"get parameters with a count past the bound",
         [&] {
             // Two items with a count of 4294967295: the journal has to write [...] without
             // reading the items, as following the count would run far beyond the array.
             const CTkey keys[] = {1, 2};
             CTses_GetParameters(session, keys, 4294967295u, CT_kvsEmpty, &tran, CT_modeSync);
             return "CTses_GetParameters(" + s + ", [...], 4294967295, 1, &, SYNC) = FAIL " + Text(CTerr_BadArgument) + "\n";
         }},
        {"several keys",
         [&] {
             // The largest value shows that keys are written unsigned: 4294967295, not -1.
             const CTkey keys[] = {1, 4294967295u, 0};
             CTses_GetParameters(session, keys, 3, CT_kvsEmpty, &tran, CT_modeSync);
             return "CTses_GetParameters(" + s + ", [1, 4294967295, 0], 3, 1, &, SYNC) = FAIL " + Text(CTerr_KeyNotFound) +
                    "\n";
         }},
        {"wait",
         [&] {
             // A negative time is written with its sign, and the call answers at once with a
             // time-out as long as no event is queued.
             CTses_WaitEvent(session, -5, &tran);
             return "CTses_WaitEvent(" + s + ", -5, &) = TIMEOUT " + Text(CTerr_Timeout) + "\n";
         }},
        {"put event",
         [&] {
             // The error code comes from the record, so with a null record FAIL stands alone.
             CTses_PutEvent(session, CT_kvsEmpty, nullptr);
             return "CTses_PutEvent(" + s + ", 1, NULL) = FAIL\n";
         }},
        {"stop",
         [&] {
             // The asynchronous stop itself answers STARTED even though transaction 123 is
             // unknown. The error arrives with the completion, so it stands on the line of the
             // wait.
             CTses_Stop(session, 123, &tran, CT_modeAsync);
             CTses_WaitEvent(session, 0, &tran);
             return "CTses_Stop(" + s + ", 123, &, ASYNC) = STARTED\nCTses_WaitEvent(" + s + ", 0, &) = FAIL " +
                    Text(CTerr_UnknownTransaction) + "\n";
         }},
        {"services",
         [&] {
             // The order matters: the service must be registered before it can be found, and the
             // find fills the handle that the release uses and the expected text shows.
             CTses_RegisterService(session, "svc \"A\"", CT_kvsEmpty, &tran, CT_modeSync);
             CTses_FindService(&service, session, "svc \"A\"", CT_kvsEmpty, &tran, CT_modeSync);
             CTses_ReleaseService(service, CT_kvsEmpty, &tran, CT_modeSync);
             CTses_UnregisterService(session, "svc \"A\"", CT_kvsEmpty, &tran, CT_modeSync);
             return "CTses_RegisterService(" + s + ", \"svc \\\"A\\\"\", 1, &, SYNC) = OK\n" + "CTses_FindService(&, " +
                    s + ", \"svc \\\"A\\\"\", 1, &, SYNC) = OK\n" + "CTses_ReleaseService(" + Text(service) +
                    ", 1, &, SYNC) = OK\n" + "CTses_UnregisterService(" + s + ", \"svc \\\"A\\\"\", 1, &, SYNC) = OK\n";
         }},
        {"send message",
         [&] {
             // The message is written field by field in braces, whereas the transaction record
             // after it is a plain &. The seventh field holds this session, so the message comes
             // back to it and the wait below takes it off the queue.
             CTtranInfo message{52, CT_kvsEmpty, 7, 8, 9, 10, session, 11, 1, 0, 0, 0, 3};
             CTses_SendMessage(&message, &tran, CT_modeSync);
             CTses_WaitEvent(session, 0, &tran);
             return "CTses_SendMessage({52, 1, 7, 8, 9, 10, " + s + ", 11, 1, 0, 0, 0, 3}, &, SYNC) = OK\n" +
                    "CTses_WaitEvent(" + s + ", 0, &) = OK\n";
         }},
        {"send no message",
         [&] {
             // The message is null but the transaction record is not, so the error code can still
             // be written.
             CTses_SendMessage(nullptr, &tran, CT_modeSync);
             return "CTses_SendMessage(NULL, &, SYNC) = FAIL " + Text(CTerr_BadArgument) + "\n";
         }},
        {"send request",
         [&] {
             // The channel name keeps its space inside the quotes, and a channel that is not known
             // is refused by the call itself, without an event.
             VXaia_SendRequest(session, "Chan 1", 268437542u, CT_kvsEmpty, 0, &tran, 0, 0);
             return "VXaia_SendRequest(" + s + ", \"Chan 1\", 268437542, 1, 0, &, 0, 0) = FAIL " + Text(CTerr_UnknownChannel) +
                    "\n";
         }},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        // The case sets expected while LinesOf runs it, so expected may be compared after this
        // line and not before. The whole text is compared: a missing, additional or reordered line
        // fails the case.
        const std::string lines = LinesOf([&] { expected = c.call(); });
        EXPECT_EQ(lines, expected);
    }
    CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync);
}

TEST_F(JournalTest, SetCallsLeaveTheirArgumentsAsPassed) {
    CTkvs_ct kvs = 0;
    CTerror error = 0;
    ASSERT_EQ(CTkvs_Create(&kvs, &error), CT_statusOK);
    // The set is shared by the cases below in the same way as the session above, and its handle
    // text is part of nearly every expected line.
    const std::string k = Text(kvs);
    const LineCase cases[] = {
        {"create",
         [&] {
             // Created apart from the shared set, since the case destroys it again. These
             // functions put their error behind a separate pointer instead of in a record.
             CTkvs_ct made = 0;
             CTkvs_Create(&made, &error);
             CTkvs_Destroy(made, nullptr);
             CTkvs_Create(nullptr, nullptr);
             // A null error pointer: no status.
             return "CTkvs_Create(&, &) = OK\nCTkvs_Destroy(" + Text(made) + ", NULL)\nCTkvs_Create(NULL, NULL)\n";
         }},
        {"put and get a string",
         [&] {
             // An output pointer is written as & and not as the text it receives, so the value
             // that was read does not appear in the journal.
             const char* text = nullptr;
             CTkvs_PutString(kvs, 5, "x\ty", &error);
             CTkvs_GetString(kvs, 5, &text, &error);
             return "CTkvs_PutString(" + k + ", 5, \"x\\ty\", &) = OK\nCTkvs_GetString(" + k + ", 5, &, &) = OK\n";
         }},
        {"walk the keys",
         [&] {
             // The key goes in and comes out through one pointer, and the line shows the value it
             // had before the call. The first line thus shows the start key, 8389632, and the
             // second shows 5, the key stored by the case before this one and reached by the first
             // step.
             CTkey key = Kvs_keyStart;
             CTvaltyp type = 0;
             CTkvs_GetNextKey(kvs, &key, &type, &error);
             CTkvs_GetNextKey(kvs, &key, &type, &error);
             CTkvs_GetNextKey(kvs, nullptr, &type, &error);
             return "CTkvs_GetNextKey(" + k + ", 8389632, &, &) = OK\nCTkvs_GetNextKey(" + k + ", 5, &, &) = OK\n" +
                    "CTkvs_GetNextKey(" + k + ", NULL, &, &) = FAIL " + Text(CTerr_BadArgument) + "\n";
         }},
        {"numbers and ranges",
         [&] {
             // Ranges are passed by pointer but written by content, {-1, 5}, and as NULL when the
             // pointer is null. Floats lose needless digits: -3.0f becomes -3.
             const CTirange irange{-1, 5};
             const CTfrange frange{0.25f, -3.0f};
             CTkvs_PutInt(kvs, 1, -7, &error);
             CTkvs_PutFloat(kvs, 2, 1.5f, &error);
             CTkvs_PutIRange(kvs, 3, &irange, &error);
             CTkvs_PutFRange(kvs, 4, &frange, &error);
             CTkvs_PutFRange(kvs, 4, nullptr, &error);
             // As an argument a status is written as its number, here 3; the names OK and FAIL are
             // kept for the answer at the end of the line.
             CTkvs_PutStatus(kvs, 6, CT_statusFail, &error);
             CTkvs_PutSymbol(kvs, 7, Kvs_keyEnd, &error);
             return "CTkvs_PutInt(" + k + ", 1, -7, &) = OK\nCTkvs_PutFloat(" + k + ", 2, 1.5, &) = OK\n" +
                    "CTkvs_PutIRange(" + k + ", 3, {-1, 5}, &) = OK\nCTkvs_PutFRange(" + k + ", 4, {0.25, -3}, &) = OK\n" +
                    "CTkvs_PutFRange(" + k + ", 4, NULL, &) = FAIL " + Text(CTerr_BadArgument) + "\nCTkvs_PutStatus(" +
                    k + ", 6, 3, &) = OK\n" + "CTkvs_PutSymbol(" + k + ", 7, 8389633, &) = OK\n";
         }},
        {"arrays",
         [&] {
             // A null among the texts is written as NULL without quotes, which keeps it apart from
             // a text that spells the same word.
             const char* const texts[] = {"a", nullptr, "b\"c"};
             const CTuint32 uints[] = {1, 4294967295u};
             const CTint32 ints[] = {-1, 2};
             CTkvs_PutStringArray(kvs, 8, texts, 3, &error);
             CTkvs_PutUIntArray(kvs, 9, uints, 2, &error);
             // A count of 0 writes [] even though the array has two items. The symbol array after
             // it is null with a count of 2 and is written as NULL.
             CTkvs_PutIntArray(kvs, 10, ints, 0, &error);
             CTkvs_PutSymbolArray(kvs, 11, nullptr, 2, &error);
             const CTuint32* items = nullptr;
             CTuint32 count = 0;
             // Reads back the array stored under 9 a few lines above, so the answer is OK. Both
             // the items and the count are outputs and appear as &.
             CTkvs_GetUIntArray(kvs, 9, &items, &count, &error);
             return "CTkvs_PutStringArray(" + k + ", 8, [\"a\", NULL, \"b\\\"c\"], 3, &) = OK\n" +
                    "CTkvs_PutUIntArray(" + k + ", 9, [1, 4294967295], 2, &) = OK\n" + "CTkvs_PutIntArray(" + k +
                    ", 10, [], 0, &) = OK\n" + "CTkvs_PutSymbolArray(" + k + ", 11, NULL, 2, &) = FAIL " +
                    Text(CTerr_BadArgument) + "\n" + "CTkvs_GetUIntArray(" + k + ", 9, &, &, &) = OK\n";
         }},
        {"remove, copy, clear",
         [&] {
             // Keys 1 and 2 were put by the numbers and ranges case. Without it the removal would
             // fail, as removing a missing key is an error.
             const CTkey keys[] = {1, 2};
             CTkvs_Remove(kvs, keys, 2, &error);
             CTkvs_Copy(kvs, CT_kvsEmpty, nullptr);
             CTkvs_Clear(kvs, &error);
             return "CTkvs_Remove(" + k + ", [1, 2], 2, &) = OK\nCTkvs_Copy(" + k + ", 1, NULL)\nCTkvs_Clear(" + k +
                    ", &) = OK\n";
         }},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        const std::string lines = LinesOf([&] { expected = c.call(); });
        EXPECT_EQ(lines, expected);
    }
    CTkvs_Destroy(kvs, &error);
}

TEST_F(JournalTest, LinesAreAppendedAndNothingIsKeptWithoutTheVariable) {
    CTtranInfo tran{52, CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Starts without a file, so that exactly the two lines below are in it.
    std::remove(kJournalFile);
    // Handle 0 is refused with an error, which gives a line without needing a session. The
    // different times, 1 and 2, tell the lines apart and show their order.
    CTses_WaitEvent(0, 1, &tran);
    CTses_WaitEvent(0, 2, &tran);
    const std::string failed = " = FAIL " + Text(CTerr_BadHandle) + "\n";
    EXPECT_EQ(TempFolder::Read(kJournalFile), "CTses_WaitEvent(0, 1, &)" + failed + "CTses_WaitEvent(0, 2, &)" + failed);
    // An empty name keeps no journal either.
    for (const char* off : {static_cast<const char*>(nullptr), ""}) {
        std::remove(kJournalFile);
        // A null entry stands for an unset variable, because setenv needs a real string; the other
        // entry sets the variable to an empty text.
        if (off == nullptr) {
            unsetenv(kJournalVariable);
        } else {
            setenv(kJournalVariable, off, 1);
        }
        // The same process journaled calls a moment ago, so the path has to follow the variable as
        // it is now and must not be kept from an earlier call.
        EXPECT_EQ(JournalPath(), nullptr);
        CTses_WaitEvent(0, 3, &tran);
        // Read answers "<missing>" when there is no file, so this also rules out an empty one.
        EXPECT_EQ(TempFolder::Read(kJournalFile), "<missing>");
    }
}

TEST_F(JournalTest, OnlyTheOutermostCallIsJournaled) {
    const std::string lines = LinesOf([] {
        // Lives to the end of the lambda, so everything below runs inside an outer call. Its own
        // line is complete before LinesOf reads the file.
        const ClientCallGuard outer("Outer", 1u);
        EXPECT_TRUE(outer.Outermost());
        {
            // The inner guard ends before the session calls are made. Its end must not count as
            // the end of the outer call, or those calls would be journaled.
            const ClientCallGuard inner("Inner", 2u);
            EXPECT_FALSE(inner.Outermost());
        }
        // A session call made from inside the library leaves no line.
        CTses_ct session = 0;
        CTtranInfo tran{52, CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Being left out of the journal must not change what a call does: both still answer OK.
        EXPECT_EQ(CTses_Create(&session, "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
        EXPECT_EQ(CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    });
    // A guard that was told no status ends its line after the closing parenthesis, as Destroy does
    // above with a null error pointer.
    EXPECT_EQ(lines, "Outer(1)\n");
    // Once the outer guard is gone a new one is outermost again, which shows that the nesting
    // count went back to where it started.
    const ClientCallGuard again("Again", -1);
    EXPECT_TRUE(again.Outermost());
}

// One argument and its text. The function appends to a line that starts empty, so the text is all
// that may be added.
struct ArgumentCase {
    const char* name;
    std::function<void(std::string&)> append;
    const char* text;
};

TEST(JournalArguments, EachKindHasItsText) {
    // Static, so that the lambdas in the table can use these values without capturing them.
    static const CTirange irange{-1, 5};
    static const CTfrange frange{0.5f, 1e20f};
    static const CTkey key = 8389632;
    static const CTuint32 uints[] = {0, 4294967295u};
    // The smallest int is written as a subtraction because 2147483648 does not fit an int;
    // negating that literal would give a wider type, and the list would no longer be one of
    // CTint32.
    static const CTint32 ints[] = {-2147483647 - 1, 7};
    static const char* const texts[] = {"a", nullptr, "b\"c"};
    // The type of the argument picks the text, and the wrappers tell apart pointers that would
    // look alike: the same key is & through Out and 8389632 through Cursor. The last row claims
    // more than kJournalMaxItems items for an array of two, so the items must stay unread.
    const ArgumentCase cases[] = {
        {"unsigned", [](std::string& l) { JournalAppend(l, 4294967295u); }, "4294967295"},
        {"signed", [](std::string& l) { JournalAppend(l, -2147483647 - 1); }, "-2147483648"},
        {"float", [](std::string& l) { JournalAppend(l, 1.5f); }, "1.5"},
        {"float tenth", [](std::string& l) { JournalAppend(l, 0.1f); }, "0.1"},
        {"float large", [](std::string& l) { JournalAppend(l, -1e20f); }, "-1e+20"},
        {"sync", [](std::string& l) { JournalAppend(l, CT_modeSync); }, "SYNC"},
        {"async", [](std::string& l) { JournalAppend(l, CT_modeAsync); }, "ASYNC"},
        {"other mode", [](std::string& l) { JournalAppend(l, static_cast<CTmode>(9)); }, "9"},
        {"status", [](std::string& l) { JournalAppend(l, CTses_statusTimeout); }, "5"},
        {"empty text", [](std::string& l) { JournalAppend(l, ""); }, "\"\""},
        {"null text", [](std::string& l) { JournalAppend(l, static_cast<const char*>(nullptr)); }, "NULL"},
        {"escapes", [](std::string& l) { JournalAppend(l, "\\\"\n\r\t\x02\x7F~"); },
         "\"\\\\\\\"\\n\\r\\t\\x02\\x7F~\""},
        {"int range", [](std::string& l) { JournalAppend(l, &irange); }, "{-1, 5}"},
        {"float range", [](std::string& l) { JournalAppend(l, &frange); }, "{0.5, 1e+20}"},
        {"null range", [](std::string& l) { JournalAppend(l, static_cast<const CTirange*>(nullptr)); }, "NULL"},
        {"out", [](std::string& l) { JournalAppend(l, Out(&key)); }, "&"},
        {"null out", [](std::string& l) { JournalAppend(l, Out(nullptr)); }, "NULL"},
        {"cursor", [](std::string& l) { JournalAppend(l, Cursor(&key)); }, "8389632"},
        {"null cursor", [](std::string& l) { JournalAppend(l, Cursor(nullptr)); }, "NULL"},
        {"null record", [](std::string& l) { JournalAppend(l, Record(nullptr)); }, "NULL"},
        {"unsigned list", [](std::string& l) { JournalAppend(l, List(uints, 2)); }, "[0, 4294967295]"},
        {"signed list", [](std::string& l) { JournalAppend(l, List(ints, 2)); }, "[-2147483648, 7]"},
        {"text list", [](std::string& l) { JournalAppend(l, List(texts, 3)); }, "[\"a\", NULL, \"b\\\"c\"]"},
        {"empty list", [](std::string& l) { JournalAppend(l, List(uints, 0)); }, "[]"},
        {"null list", [](std::string& l) { JournalAppend(l, List(static_cast<const CTint32*>(nullptr), 2)); }, "NULL"},
        {"list past the bound", [](std::string& l) { JournalAppend(l, List(uints, kJournalMaxItems + 1)); }, "[...]"},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line;
        c.append(line);
        EXPECT_EQ(line, c.text);
    }
}

TEST(JournalArguments, OverlongTextIsCut) {
    // Exactly at the limit the text is kept whole, with nothing after the closing quote.
    const std::string longest(kJournalMaxText, 'a');
    std::string line;
    JournalAppend(line, longest.c_str());
    EXPECT_EQ(line, "\"" + longest + "\"");
    // JournalAppend adds to what is there, so the line is emptied before the second text.
    line.clear();
    // Two characters too many: both are dropped, and the dots stand behind the closing quote, so
    // they cannot be taken for part of the text.
    JournalAppend(line, (longest + "bc").c_str());
    EXPECT_EQ(line, "\"" + longest + "\"...");
}

// With the shipped table loaded, for the life of the object.
class LoadedTable {
public:
    // Status 1 means the table was read. A failure is kept in loaded for the test to check,
    // because a constructor has no answer to give.
    LoadedTable() { loaded = VXsym_Initialize(DataPath("NXLSsym.tbl").c_str()).status == 1; }
    ~LoadedTable() { VXsym_Shutdown(); }
    // A copy would shut the table down a second time, and while the first object still needs it.
    LoadedTable(const LoadedTable&) = delete;
    LoadedTable& operator=(const LoadedTable&) = delete;
    bool loaded = false;
};

// A call, and what it answered and left as its error.
struct StatusCase {
    const char* name;
    // The error is copied together with the status, before another call can overwrite the variable
    // it was left in.
    std::function<std::pair<CTstatus, CTerror>()> call;
};

// The status as the journal names it, the error by its table name.
std::string Outcome(CTstatus status, CTerror error) {
    // The position is the status value, so the order must match: 3 is FAIL and 5 is TIMEOUT. A
    // value of 6 or more has no entry and is written as a number.
    const char* const names[] = {"STARTED", "OK", "WARNING", "FAIL", "FATAL", "TIMEOUT"};
    std::string text = " = " + (status < 6 ? std::string(names[status]) : Text(status));
    const char* errorName = nullptr;
    if (error != 0) {
        text += " ";
        // An error the table does not know falls back to decimal. The temporary string behind
        // c_str lives until the end of the statement, long enough to be appended. Status 3 with a
        // known error gives, for example, " = FAIL CTerr_KeyNotFound".
        text += pNXLSSymbolTable->SymbolToName(error, &errorName).status == 1 ? errorName : Text(error).c_str();
    }
    return text;
}

TEST_F(JournalTest, EachLineEndsWithTheStatusTheCallAnswered) {
    const LoadedTable table;
    ASSERT_TRUE(table.loaded);
    CTtranInfo tran{52, CT_kvsEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CTses_ct session = 0;
    ASSERT_EQ(CTses_Create(&session, "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    CTkvs_ct kvs = 0;
    CTerror error = 0;
    ASSERT_EQ(CTkvs_Create(&kvs, &error), CT_statusOK);
    // The call is the argument, so it has finished before the body runs and tran.error is the
    // error of that very call. The lambda below does the same for calls with an error pointer.
    const auto record = [&tran](CTstatus status) { return std::make_pair(status, tran.error); };
    const auto written = [&error](CTstatus status) { return std::make_pair(status, error); };
    // The order counts here too: the async row queues a completion, the completion row takes it,
    // and the time-out row then finds nothing. The put row stores the number that the wrong type
    // row later asks for as a string.
    const StatusCase cases[] = {
        {"sync", [&] { return record(CTses_SetParameters(session, CT_kvsEmpty, &tran, CT_modeSync)); }},
        {"async", [&] { return record(CTses_SetParameters(session, CT_kvsEmpty, &tran, CT_modeAsync)); }},
        {"completion", [&] { return record(CTses_WaitEvent(session, 0, &tran)); }},
        {"time-out", [&] { return record(CTses_WaitEvent(session, 0, &tran)); }},
        {"bad handle", [&] { return record(CTses_Destroy(0, CT_kvsEmpty, &tran, CT_modeSync)); }},
        {"bad mode", [&] { return record(CTses_Stop(session, 1, &tran, static_cast<CTmode>(9))); }},
        {"not found", [&] { return record(CTses_FindService(nullptr, session, "x", CT_kvsEmpty, &tran, CT_modeSync)); }},
        {"no handler", [&] { return record(VXaia_SendRequest(session, "Chan1", 1, CT_kvsEmpty, 0, &tran, 0, 0)); }},
        {"put", [&] { return written(CTkvs_PutInt(kvs, Sd_keySignals, 3, &error)); }},
        {"get", [&] { return written(CTkvs_GetInt(kvs, Kvs_keyEnd, nullptr, &error)); }},
        {"missing key", [&] { return written(CTkvs_GetType(kvs, Kvs_keyEnd, nullptr, &error)); }},
        {"wrong type", [&] {
             // Sd_keySignals holds an int from the put row, so the key is found and it is the type
             // that makes the call fail.
             const char* text = nullptr;
             return written(CTkvs_GetString(kvs, Sd_keySignals, &text, &error));
         }},
        {"stale set", [&] { return written(CTkvs_Clear(0, &error)); }},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::pair<CTstatus, CTerror> answered;
        const std::string lines = LinesOf([&] { answered = c.call(); });
        ASSERT_FALSE(lines.empty());
        // Used for the message of a failed check, which then shows the name of the call.
        const std::size_t open = lines.find('(');
        // The error counts just for FAIL and TIMEOUT. After other answers 0 is passed, so that
        // whatever the error variable holds is not expected on the line.
        const std::string wanted = Outcome(answered.first, answered.first == CT_statusFail ||
                                                                   answered.first == CTses_statusTimeout
                                                               ? answered.second
                                                               : 0) +
                                   "\n";
        // The search runs from the end, since an argument could contain the same characters.
        // Adding 1 skips the parenthesis and leaves " = OK" and the like, the form Outcome builds.
        // If nothing is found, the position wraps to 0 and the whole text is compared, which fails
        // visibly.
        EXPECT_EQ(lines.substr(lines.rfind(") = ") + 1), wanted) << lines.substr(0, open);
    }
    // Keys and errors by name: the key of the put, the error of the get.
    EXPECT_EQ(LinesOf([&] { CTkvs_PutInt(kvs, Sd_keySignals, 4, &error); }),
              "CTkvs_PutInt(" + Text(kvs) + ", Sd_keySignals, 4, &) = OK\n");
    EXPECT_EQ(LinesOf([&] {
                  CTint32 value = 0;
                  // The key is absent, so both the key and the error appear by name on one line.
                  CTkvs_GetInt(kvs, Kvs_keyEnd, &value, &error);
              }),
              "CTkvs_GetInt(" + Text(kvs) + ", Kvs_keyEnd, &, &) = FAIL CTerr_KeyNotFound\n");
    // A key cursor and a key list by name; a number the table does not know in decimal.
    EXPECT_EQ(LinesOf([&] {
                  CTkey key = Kvs_keyStart;
                  CTvaltyp type = 0;
                  CTkvs_GetNextKey(kvs, &key, &type, &error);
                  // 7 has no name in the table and stays a number. It is not in the set either,
                  // which is why the removal fails.
                  const CTkey keys[] = {Sd_keySignals, 7};
                  CTkvs_Remove(kvs, keys, 2, &error);
              }),
              "CTkvs_GetNextKey(" + Text(kvs) + ", Kvs_keyStart, &, &) = OK\nCTkvs_Remove(" + Text(kvs) +
                  ", [Sd_keySignals, 7], 2, &) = FAIL CTerr_KeyNotFound\n");
    // Both handles are closed while the table is still loaded; it is shut down when the test
    // returns.
    CTkvs_Destroy(kvs, &error);
    CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync);
}

TEST_F(JournalTest, ALineLeftWithoutItsEndIsEndedBeforeTheNextCall) {
    // A process that ended in a call left its line without a status or line end.
    TempFolder::Write(kJournalFile, "CT_Initialize(&) = OK\nCTses_WaitEvent(2, 60000, &)");
    CTerror error = 0;
    CTkvs_ct kvs = 0;
    // The first call has to end the broken line before it writes its own. The old line gains a
    // line end and no status, since nobody knows what that call answered.
    CTkvs_Create(&kvs, &error);
    CTkvs_Destroy(kvs, &error);
    EXPECT_EQ(TempFolder::Read(kJournalFile), "CT_Initialize(&) = OK\nCTses_WaitEvent(2, 60000, &)\n"
                                              "CTkvs_Create(&, &) = OK\nCTkvs_Destroy(" +
                                                  Text(kvs) + ", &) = OK\n");
}

}  // namespace
