// The container calls of the client library over the simulated server:
// containers made, kept, copied deep, renamed and destroyed; object lists;
// parameters of containers and objects; data objects opened in each access
// mode, written, positioned and read back byte for byte; the write's bound
// of the buffer's text; refusals with their error symbols; the asynchronous
// completion; and the names of every symbol in the shipped table.

#include "api/container_functions.h"

#include "commands/command_tables.h"
#include "ct_cont.h"
#include "ct_errors.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "platform/mediasim/world.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "shipped_symbols.h"
#include "sim_protocol.h"
#include "platform/ctapi/journal.h"
#include "temp_folder.h"
#include "test_shell.h"
#include "values/conversions.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The servers of the process are named once, before the model is first
// used, for the whole test program (as the session and group tests do).
const bool serversNamed = [] {
    // The lambda runs while the program's globals are initialised, so the variable is set before
    // the first test body runs. The last argument of 1 replaces any value inherited from the
    // environment, which keeps runs alike on every machine. Both fixtures assert the constant in
    // SetUp.
    setenv("KALDER_SIM_SERVERS", " Second_Server ,Third_Server,,  ", 1);
    return true;
}();

// Two distinct keys for the parameter test, which also plants a third one, 0x00400409, that must
// differ from both. The first key doubles as a value that is no access mode in the refusal table.
constexpr CTkey kUserKey = 0x00400401;
constexpr CTkey kOtherKey = 0x00400402;

// Holds a call's status and its error together, so that one comparison checks both. A refusal with
// the right status but the wrong error symbol still counts as a mismatch.
struct Answer {
    CTstatus status;
    CTerror error;
    bool operator==(const Answer&) const = default;
};
// GoogleTest uses this operator to print an answer when a comparison fails. The hex setting sticks
// to a stream, so it goes back to decimal before the closing brace; otherwise later numbers in the
// same message would come out in hex.
std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << "{status " << answer.status << ", error 0x" << std::hex << answer.error << std::dec << "}";
}
// Success also demands an error of 0. A call that returns CT_statusOK but leaves an error in its
// record does not equal this value.
const Answer kOK{CT_statusOK, 0};
Answer Fail(CTerror error) { return {CT_statusFail, error}; }

class ContainerTest : public testing::Test {
protected:
    // The order matters: Record copies the handle in data, so that set has to exist before the
    // first record is built, and the options have to hold the server name before the session is
    // created from them.
    void SetUp() override {
        ASSERT_TRUE(serversNamed);
        ASSERT_EQ(CTkvs_Create(&data, nullptr), CT_statusOK);
        ASSERT_EQ(CTkvs_Create(&options, nullptr), CT_statusOK);
        ASSERT_EQ(CTkvs_PutString(options, Sim_keyServerName, "Default_Server", nullptr), CT_statusOK);
        CTtranInfo tran = Record();
        ASSERT_EQ(CTses_Create(&session, "", 3, options, &tran, CT_modeSync), CT_statusOK);
        // Each test's containers under names of its own, as the store lives on.
        prefix = testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // The session goes first, because ending it still needs a record that points at the data set.
    // The data set is therefore the last to be destroyed.
    void TearDown() override {
        CTtranInfo tran = Record();
        CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync);
        CTkvs_Destroy(options, nullptr);
        CTkvs_Destroy(data, nullptr);
    }

    // Builds a fresh record for one call, with every field not set here at zero, so an error seen
    // afterwards was not left by an earlier call. All records of a test share the one data set, so
    // whatever a test wants from it should be read before the next call writes there.
    CTtranInfo Record() {
        CTtranInfo tran{};
        tran.size = 52;
        tran.eventData = data;
        return tran;
    }
    // The suffix is joined on without a separator. Name("box/item") thus puts the test's name in
    // front of the container part only, and the slash still divides container from object.
    std::string Name(const std::string& suffix) const { return prefix + suffix; }

    // The braces matter here and in the helpers below: a braced list is evaluated from left to
    // right, so the call has finished and filled the record before tran.error is read. Ordinary
    // function arguments would give no such order.
    Answer Create(const std::string& name, CTuint32 flags = 0) {
        CTtranInfo tran = Record();
        return {CTcont_Create(name.c_str(), session, flags, CT_kvsEmpty, &tran, CT_modeSync), tran.error};
    }
    // The handle comes back through the reference. Callers that expect a refusal pass a variable
    // they do not use afterwards.
    Answer Open(const std::string& name, CTkey access, CTuint32& object) {
        CTtranInfo tran = Record();
        return {CTcont_OpenObject(name.c_str(), session, access, 0, CT_kvsEmpty, &object, &tran, CT_modeSync),
                tran.error};
    }
    Answer Write(CTuint32 object, CTuint32 amount, const char* text) {
        CTtranInfo tran = Record();
        return {CTcont_WriteContents(object, amount, text, CT_kvsEmpty, &tran, CT_modeSync), tran.error};
    }
    // The buffer has one byte more than the amount, for the terminator, and is filled with 'x' so
    // that zeroed memory cannot stand in for a terminator the call failed to write. The text ends
    // at the first zero byte, so data holding zero bytes would look shorter. After a refusal the
    // text is empty.
    Answer Read(CTuint32 object, CTuint32 amount, std::string& text) {
        std::vector<char> buffer(amount + 1, 'x');
        CTtranInfo tran = Record();
        const Answer answer{CTcont_ReadContents(object, amount, buffer.data(), &tran, CT_modeSync), tran.error};
        text = answer == kOK ? std::string(buffer.data()) : std::string();
        return answer;
    }
    Answer Close(CTuint32 object) {
        CTtranInfo tran = Record();
        return {CTcont_CloseObject(object, 0, &tran, CT_modeSync), tran.error};
    }
    // Writes the text as the object's whole data.
    void Put(const std::string& name, const std::string& text) {
        // Opening for write discards the old data, so the text replaces the object rather than
        // adding to it. A single write is made, so the text must not be longer than
        // CTcont_maxWrite. A failed ASSERT leaves only this helper; the test that called it
        // carries on.
        CTuint32 object = 0;
        ASSERT_EQ(Open(name, CTcont_accessWrite, object), kOK);
        ASSERT_EQ(Write(object, static_cast<CTuint32>(text.size()), text.c_str()), kOK);
        ASSERT_EQ(Close(object), kOK);
    }
    // The object's whole data (at most 1000 bytes).
    std::string Get(const std::string& name) {
        // The checks are EXPECT because GoogleTest's ASSERT macros can only be used in functions
        // that return void. After a failure the remaining calls still run and the string returned
        // may be empty.
        CTuint32 object = 0;
        std::string text;
        EXPECT_EQ(Open(name, CTcont_accessRead, object), kOK);
        EXPECT_EQ(Read(object, 1000, text), kOK);
        EXPECT_EQ(Close(object), kOK);
        return text;
    }
    // The names a list call answers, or the refusal.
    Answer List(const std::string& container, std::vector<std::string>& names) {
        // Emptied at the start, so that after a refusal the caller does not see the names of an
        // earlier list.
        names.clear();
        CTtranInfo tran = Record();
        // The data set is shared by all calls of the test. Without this an object list left by an
        // earlier call could be taken for this call's answer.
        CTkvs_Clear(data, nullptr);
        const Answer answer{CTcont_GetObjectList(container.c_str(), session, &tran, CT_modeSync), tran.error};
        const char* const* items = nullptr;
        CTuint32 count = 0;
        if (answer == kOK && CTkvs_GetStringArray(data, CTcont_keyObjectList, &items, &count, nullptr) == CT_statusOK) {
            // The names are copied into strings of the caller's own, so they stay valid when the
            // data set is cleared or written again.
            names.assign(items, items + count);
        }
        return answer;
    }

    CTkvs_ct data = 0;
    CTkvs_ct options = 0;
    CTses_ct session = 0;
    std::string prefix;
};

TEST_F(ContainerTest, DataWrittenReadsBackByteForByte) {
    ASSERT_EQ(Create(Name("box")), kOK);
    Put(Name("box/greeting"), "hello");
    EXPECT_EQ(Get(Name("box/greeting")), "hello");

    // Append adds at the end; write starts over.
    CTuint32 object = 0;
    // Append opens with the position after the five bytes of "hello", so the six bytes of " world"
    // make eleven in all.
    ASSERT_EQ(Open(Name("box/greeting"), CTcont_accessAppend, object), kOK);
    ASSERT_EQ(Write(object, 6, " world"), kOK);
    ASSERT_EQ(Close(object), kOK);
    EXPECT_EQ(Get(Name("box/greeting")), "hello world");
    Put(Name("box/greeting"), "hi");
    EXPECT_EQ(Get(Name("box/greeting")), "hi");
}

// One handle stays open through the whole table, so each row starts where the row before it left
// the position. Rows cannot be moved or dropped without working out the later ones again.
TEST_F(ContainerTest, ReadsAndSeeksMoveThePosition) {
    ASSERT_EQ(Create(Name("box")), kOK);
    Put(Name("box/digits"), "0123456789");
    CTuint32 object = 0;
    ASSERT_EQ(Open(Name("box/digits"), CTcont_accessRead, object), kOK);
    struct Step {
        CTint32 offset;    // a seek first, unless origin is kNoSeek
        CTuint32 origin;
        Answer seek;
        CTuint32 amount;
        const char* read;
    };
    // A marker that equals none of the origins used in the table, including the invalid 3, which
    // must reach the call to be refused.
    constexpr CTuint32 kNoSeek = 99;
    // Traced over the ten digits: two reads of 3 reach position 6. Seeking to 2 before the end
    // gives 8, where a read of 5 gets only "89" and stops at 10; a read there succeeds with no
    // text. Start plus 2 reads to 4, and current plus 1 gives 5, read to 6. The refused seeks
    // leave the position alone, so the next reads give "6" and later "7".
    const Step steps[] = {
        {0, kNoSeek, kOK, 3, "012"},
        {0, kNoSeek, kOK, 3, "345"},
        {-2, CTcont_seekEnd, kOK, 5, "89"},
        {0, kNoSeek, kOK, 4, ""},  // at the end
        {2, CTcont_seekStart, kOK, 2, "23"},
        {1, CTcont_seekCurrent, kOK, 1, "5"},
        {-1, CTcont_seekStart, Fail(CTcont_errBadPosition), 1, "6"},
        {1, CTcont_seekEnd, Fail(CTcont_errBadPosition), 0, ""},
        {0, 3, Fail(CTerr_BadArgument), 1, "7"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.read);
        if (step.origin != kNoSeek) {
            CTtranInfo tran = Record();
            const Answer seek{CTcont_Seek(object, step.offset, step.origin, &tran, CT_modeSync), tran.error};
            EXPECT_EQ(seek, step.seek);
        }
        std::string text;
        EXPECT_EQ(Read(object, step.amount, text), kOK);
        EXPECT_EQ(text, step.read);
    }
    // The read's event data tells the amount and the position.
    CTuint32 value = 0;
    // These values come from the last row of the table, which read the one byte "7" and so moved
    // from position 7 to 8. They have to be read before Close, which is handed the same data set.
    EXPECT_EQ(CTkvs_GetUInt(data, CTcont_keyAmount, &value, nullptr), CT_statusOK);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(CTkvs_GetUInt(data, CTcont_keyPosition, &value, nullptr), CT_statusOK);
    EXPECT_EQ(value, 8u);
    EXPECT_EQ(Close(object), kOK);
}

// The number of bytes written is the smallest of three: the amount asked for, the length of the
// text up to its terminator, and CTcont_maxWrite. Each of the first three rows lets a different
// one of them decide.
TEST_F(ContainerTest, AWriteTakesAtMostTheBuffersTextAndItsBound) {
    ASSERT_EQ(Create(Name("box")), kOK);
    // Has to be longer than CTcont_maxWrite, or the row that uses it would be bounded by the text
    // and not by the limit.
    const std::string longText(300, 'a');
    struct Case {
        const char* label;
        std::string text;
        CTuint32 amount;
        std::string written;
    };
    const Case cases[] = {
        {"fewer than the text", "hello", 3, "hel"},
        {"more than the text", "hello", 1000, "hello"},
        {"past the buffer's bound", longText, 1000, std::string(CTcont_maxWrite, 'a')},
        {"nothing", "hello", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CTuint32 object = 0;
        // Every row writes to the same object. Opening for write starts it over, so "hel" from the
        // first row leaves nothing behind for the second, and the last row ends with an object
        // that exists but is empty.
        ASSERT_EQ(Open(Name("box/data"), CTcont_accessWrite, object), kOK);
        EXPECT_EQ(Write(object, c.amount, c.text.c_str()), kOK);
        CTuint32 moved = 0;
        // Read before Close and Get run, because the read inside Get reports its own amount in the
        // same set.
        EXPECT_EQ(CTkvs_GetUInt(data, CTcont_keyAmount, &moved, nullptr), CT_statusOK);
        EXPECT_EQ(moved, c.written.size());
        ASSERT_EQ(Close(object), kOK);
        EXPECT_EQ(Get(Name("box/data")), c.written);
    }
}

TEST_F(ContainerTest, ContainersAreMadeListedCopiedRenamedAndDestroyed) {
    EXPECT_EQ(Create(Name("a")), kOK);
    EXPECT_EQ(Create(Name("a")), kOK);  // kept without the flag
    EXPECT_EQ(Create(Name("a"), CTcont_flagFailIfExists), Fail(CTcont_errExists));
    // Stored as "two" and then "one", while the list below expects "one" first: the expected order
    // is by name, not by creation.
    Put(Name("a/two"), "2");
    Put(Name("a/one"), "1");
    std::vector<std::string> names;
    ASSERT_EQ(List(Name("a"), names), kOK);
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));

    // A deep copy: changing the copy leaves the source alone.
    CTtranInfo tran = Record();
    ASSERT_EQ(CTcont_Copy(Name("a").c_str(), Name("b").c_str(), 0, CT_kvsEmpty, session, &tran, CT_modeSync),
              CT_statusOK);
    Put(Name("b/one"), "changed");
    EXPECT_EQ(Get(Name("a/one")), "1");
    EXPECT_EQ(Get(Name("b/one")), "changed");
    tran = Record();
    // The target exists from the first copy, so the flag turns this one into a refusal.
    EXPECT_EQ(CTcont_Copy(Name("a").c_str(), Name("b").c_str(), CTcont_flagFailIfExists, CT_kvsEmpty, session, &tran,
                          CT_modeSync),
              CT_statusFail);
    EXPECT_EQ(tran.error, CTcont_errExists);

    // Renaming an object within its container, then the container.
    tran = Record();
    // Both names are given in full, container included. The copy's "one" becomes "uno", so after
    // the container itself is renamed the list holds "two" and "uno", and the old container name
    // is no longer found.
    ASSERT_EQ(CTcont_Rename(Name("b/one").c_str(), Name("b/uno").c_str(), session, &tran, CT_modeSync), CT_statusOK);
    tran = Record();
    ASSERT_EQ(CTcont_Rename(Name("b").c_str(), Name("c").c_str(), session, &tran, CT_modeSync), CT_statusOK);
    ASSERT_EQ(List(Name("c"), names), kOK);
    EXPECT_EQ(names, (std::vector<std::string>{"two", "uno"}));
    EXPECT_EQ(List(Name("b"), names), Fail(CTcont_errNotFound));

    tran = Record();
    ASSERT_EQ(CTcont_Destroy(Name("c").c_str(), session, 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(List(Name("c"), names), Fail(CTcont_errNotFound));
}

TEST_F(ContainerTest, ParametersOfContainersAndObjects) {
    ASSERT_EQ(Create(Name("box")), kOK);
    Put(Name("box/item"), "x");
    // Two separate sets are used, one handed in and one filled by the call, so a value found in
    // the result must have come through the object's stored parameters.
    CTkvs_ct given = 0;
    CTkvs_ct result = 0;
    ASSERT_EQ(CTkvs_Create(&given, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_Create(&result, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutInt(given, kUserKey, 7, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutString(given, kOtherKey, "blue", nullptr), CT_statusOK);
    CTtranInfo tran = Record();
    ASSERT_EQ(CTcont_SetParameters(Name("box/item").c_str(), given, session, &tran, CT_modeSync), CT_statusOK);

    struct Case {
        const char* name;
        CTuint32 count;
        Answer answer;
        CTuint32 entries;
    };
    // The table below keeps only character pointers, so these strings have to live as long as it
    // does. Calling c_str() on a temporary in a row would leave a dangling pointer.
    const std::string item = Name("box/item");
    const std::string box = Name("box");
    const Case cases[] = {
        {item.c_str(), 1, kOK, 1},  // the one key
        {item.c_str(), 0, kOK, 2},  // every parameter
        {box.c_str(), 0, kOK, 0},   // the container's own: none
        {box.c_str(), 1, Fail(CTerr_KeyNotFound), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CTkey keys[] = {kUserKey};
        tran = Record();
        // Plants an entry that is none of the object's parameters. If the call added to the set
        // instead of replacing its contents, the first row would count 2 entries and not 1.
        CTkvs_PutInt(result, 0x00400409, 1, nullptr);  // emptied first
        const Answer answer{CTcont_GetParameters(c.name, session, keys, c.count, result, &tran, CT_modeSync),
                            tran.error};
        EXPECT_EQ(answer, c.answer);
        // After a refusal nothing is checked about what the result set holds.
        if (answer != kOK) continue;
        // Starts at a number no row expects, so a count that was never filled in cannot pass.
        CTuint32 entries = 99;
        EXPECT_EQ(CTkvs_NumElements(result, &entries, nullptr), CT_statusOK);
        EXPECT_EQ(entries, c.entries);
    }
    CTint32 value = 0;
    tran = Record();
    const CTkey keys[] = {kUserKey};
    // Asked for again, because the last rows of the table were about the container and the result
    // set no longer holds the object's value.
    ASSERT_EQ(CTcont_GetParameters(item.c_str(), session, keys, 1, result, &tran, CT_modeSync), CT_statusOK);
    EXPECT_EQ(CTkvs_GetInt(result, kUserKey, &value, nullptr), CT_statusOK);
    EXPECT_EQ(value, 7);
    CTkvs_Destroy(given, nullptr);
    CTkvs_Destroy(result, nullptr);
}

TEST_F(ContainerTest, RefusalsCarryTheirErrorSymbol) {
    ASSERT_EQ(Create(Name("box")), kOK);
    Put(Name("box/data"), "abc");
    // This handle stays open while the table is built. Two rows depend on it: the write to an
    // object opened for reading, and the destroy that is refused because an object of the
    // container is in use.
    CTuint32 reader = 0;
    ASSERT_EQ(Open(Name("box/data"), CTcont_accessRead, reader), kOK);
    CTuint32 unused = 0;
    std::string text;
    // One character over the limit, the shortest name that must be refused for its length.
    const std::string tooLong(CTcont_maxNameLength + 1, 'n');
    struct Case {
        const char* label;
        Answer answer;
        Answer expected;
    };
    CTtranInfo tran = Record();
    // The calls happen here, in row order, while the array is being filled; the loop below only
    // compares the answers. The rows that call the library directly share one record, and each
    // copies its error before the next row runs.
    const Case cases[] = {
        {"empty name", Create(""), Fail(CTcont_errBadName)},
        {"over-long name", Create(tooLong), Fail(CTcont_errBadName)},
        {"object name for a container", Create(Name("box/x")), Fail(CTcont_errBadName)},
        {"container name for an object", Open(Name("box"), CTcont_accessRead, unused), Fail(CTcont_errBadName)},
        {"two slashes", Open(Name("box/a/b"), CTcont_accessWrite, unused), Fail(CTcont_errBadName)},
        {"missing container", Open(Name("none/a"), CTcont_accessWrite, unused), Fail(CTcont_errNotFound)},
        {"missing object to read", Open(Name("box/none"), CTcont_accessRead, unused), Fail(CTcont_errNotFound)},
        {"unknown access", Open(Name("box/data"), kUserKey, unused), Fail(CTerr_BadArgument)},
        {"write to a reader", Write(reader, 1, "z"), Fail(CTcont_errAccess)},
        {"unknown object", Read(0x7FFFFFF0, 1, text), Fail(CTerr_BadHandle)},
        {"destroy while open",
         {CTcont_Destroy(Name("box").c_str(), session, 0, CT_kvsEmpty, &tran, CT_modeSync), tran.error},
         Fail(CTcont_errInUse)},
        {"bad session", {CTcont_GetObjectList(Name("box").c_str(), 0x7FFFFFF1, &tran, CT_modeSync), tran.error},
         Fail(CTerr_BadHandle)},
        {"bad mode",
         {CTcont_GetObjectList(Name("box").c_str(), session, &tran, static_cast<CTmode>(2)), tran.error},
         Fail(CTerr_BadArgument)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.answer, c.expected);
    }
    // The refused call must leave the object open: the next line closes the same handle and
    // expects success.
    EXPECT_EQ(CTcont_CloseObject(reader, 0, nullptr, CT_modeSync), CT_statusFail);  // no record
    EXPECT_EQ(Close(reader), kOK);
    EXPECT_EQ(Close(reader), Fail(CTerr_BadHandle));  // closed: the handle is gone
    EXPECT_EQ(Get(Name("box/data")), "abc");           // nothing changed
}

TEST_F(ContainerTest, AsynchronousCallsCompleteOnTheQueue) {
    ASSERT_EQ(Create(Name("box")), kOK);
    CTtranInfo tran = Record();
    CTuint32 object = 0;
    // The handle is written through a pointer to a local variable, so that variable has to outlive
    // the call's completion, which arrives with the event below.
    ASSERT_EQ(CTcont_OpenObject(Name("box/new").c_str(), session, CTcont_accessWrite, 0, CT_kvsEmpty, &object, &tran,
                                CT_modeAsync),
              CT_statusStarted);
    // Kept from the record the call filled, to be compared with the identifier in the separate
    // record that receives the event. A match shows that the event belongs to this call.
    const CTuint32 tranID = tran.tranID;
    CTtranInfo event = Record();
    ASSERT_EQ(CTses_WaitEvent(session, 0, &event), CT_statusOK);
    EXPECT_EQ(event.eventID, CTcont_evtOpenObjectDone);
    EXPECT_EQ(event.objectID, object);
    EXPECT_EQ(event.objectClass, static_cast<CTuint32>(CTkvs_valtypDataObject));
    EXPECT_EQ(event.tranID, tranID);
    EXPECT_EQ(Close(object), kOK);
}

// The commands over a shell with recording sinks: a session in %s and a
// record in %t whose data set is %d's.
class ContainerCommandsTest : public testing::Test {
protected:
    // Each test gets its own shell, session and container. Make copies the bytes of the values
    // into shell variables, so later changes to the local record do not reach %t. The data set has
    // to exist first, because its handle is copied both into that record and into %d.
    void SetUp() override {
        ASSERT_TRUE(serversNamed);
        shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
        ASSERT_EQ(CTkvs_Create(&data, nullptr), CT_statusOK);
        CTtranInfo tran = Record();
        ASSERT_EQ(CTses_Create(&session, "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
        Make("%s", CTkvs_valtypSession, &session, sizeof session);
        Make("%d", CTkvs_valtypKVSet, &data, sizeof data);
        Make("%t", W1T_typeTranInfo, &tran, sizeof tran);
        container = testing::UnitTest::GetInstance()->current_test_info()->name();
        tran = Record();
        ASSERT_EQ(CTcont_Create(container.c_str(), session, 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    }
    // The data set outlives both the session and the shell: the record for ending the session
    // points at it, and %d and %t carry its handle.
    void TearDown() override {
        CTtranInfo tran = Record();
        CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync);
        shell.reset();
        CTkvs_Destroy(data, nullptr);
    }
    CTtranInfo Record() {
        CTtranInfo tran{};
        tran.size = 52;
        tran.eventData = data;
        return tran;
    }
    // Copies raw bytes into the variable's storage, so the size has to fit what the shell reserves
    // for that type. A failed ASSERT leaves only this helper, not the SetUp or test that called
    // it.
    void Make(const char* name, CTuint32 type, const void* value, std::size_t size) {
        W1T_Variable* variable = shell->GetVarTab()->NewVariable(name, type);
        ASSERT_NE(variable, nullptr);
        std::memcpy(variable->GetPtr(), value, size);
    }
    W1T_Variable* Find(const char* name) { return shell->GetVarTab()->GetVariable(name); }
    CTuint32 Status() {
        // A value that matches none of the expected statuses, returned when %return does not
        // exist, so a missing variable makes the check fail.
        CTuint32 status = 0xDEADBEEF;
        if (W1T_Variable* variable = Find("%return")) std::memcpy(&status, variable->GetPtr(), sizeof status);
        return status;
    }
    // Runs the line with a new object of the command that the factory makes.
    void Run(W1T_InstructionFactory make, const std::string& line, Exec_e mode = Exec_Run) {
        // A new command object for each line keeps the arguments of one run out of the next.
        // Execute takes a writable character buffer, hence the copy of the constant line.
        const W1T_InstructionPtr command = make(shell.get());
        std::string copy = line;
        command->Execute(copy.data(), mode);
    }
    // An object of the container holding the text, open to read; its handle.
    CTuint32 Reader(const std::string& text) {
        const std::string name = container + "/data";
        CTuint32 object = 0;
        CTtranInfo tran = Record();
        EXPECT_EQ(CTcont_OpenObject(name.c_str(), session, CTcont_accessWrite, 0, CT_kvsEmpty, &object, &tran,
                                    CT_modeSync),
                  CT_statusOK);
        // Writes the text in pieces of at most CTcont_maxWrite. The amount passed is always the
        // full piece size, relying on a write to stop at the end of its text: "abc" goes out as
        // one piece of which three bytes are stored. Empty text skips the loop and leaves an empty
        // object.
        for (std::size_t at = 0; at < text.size(); at += CTcont_maxWrite) {
            const std::string part = text.substr(at, CTcont_maxWrite);
            EXPECT_EQ(CTcont_WriteContents(object, CTcont_maxWrite, part.c_str(), CT_kvsEmpty, &tran, CT_modeSync),
                      CT_statusOK);
        }
        EXPECT_EQ(CTcont_CloseObject(object, 0, &tran, CT_modeSync), CT_statusOK);
        // Opened a second time so that reading starts at position 0. The variable now holds the
        // reading handle, and the closed writing handle is dropped.
        EXPECT_EQ(CTcont_OpenObject(name.c_str(), session, CTcont_accessRead, 0, CT_kvsEmpty, &object, &tran,
                                    CT_modeSync),
                  CT_statusOK);
        return object;
    }

    // The shell is given pointers to the input and output, so these are declared before it and
    // destroyed after it.
    ScriptedInput input;
    RecordingOutput output;
    std::unique_ptr<W1T_Shell> shell;
    CTkvs_ct data = 0;
    CTses_ct session = 0;
    std::string container;
};

// The name and help are copied into strings before the command object goes away at the end of the
// function.
std::pair<std::string, std::string> NameAndHelp(W1T_InstructionFactory make, W1T_Shell* shell) {
    const W1T_InstructionPtr command = make(shell);
    return {command->Name(), command->Help()};
}

TEST_F(ContainerCommandsTest, NamesAndHelpTextsAreTheSystemsOwn) {
    using Pair = std::pair<std::string, std::string>;
    // The texts are compared character for character, so a change of wording on one side alone
    // fails the test.
    const Pair expected[] = {
        {"CTcont_Create", "Create a new Container"},
        {"CTcont_Destroy", "Destroy a Container"},
        {"CTcont_GetObjectList", "Get a list of container objects"},
        {"CTcont_Seek", "Sets the current position of a Data Object Handle"},
        {"CTcont_SetParameters", "Set parameters on a container object"},
        {"CTcont_GetParameters", "Get parameters on a container object"},
        {"CTcont_OpenObject", "Open a new container object"},
        {"CTcont_CloseObject", "Close a container object"},
        {"CTcont_Rename", "Rename a a container object"},
        {"CTcont_ReadContents", "Read the contents of a data object"},
        {"CTcont_WriteContents", "Write the contents of a data object"},
        {"CTcont_Copy", "Copy an container"},
    };
    W1T_Shell* s = shell.get();
    // Paired with the expected texts by index, so both arrays have to keep the same order and the
    // same length.
    const Pair actual[] = {
        NameAndHelp(&MakeCTcont_Create, s),        NameAndHelp(&MakeCTcont_Destroy, s),
        NameAndHelp(&MakeCTcont_GetObjectList, s), NameAndHelp(&MakeCTcont_Seek, s),
        NameAndHelp(&MakeCTcont_SetParameters, s), NameAndHelp(&MakeCTcont_GetParameters, s),
        NameAndHelp(&MakeCTcont_OpenObject, s),    NameAndHelp(&MakeCTcont_CloseObject, s),
        NameAndHelp(&MakeCTcont_Rename, s),        NameAndHelp(&MakeCTcont_ReadContents, s),
        NameAndHelp(&MakeCTcont_WriteContents, s), NameAndHelp(&MakeCTcont_Copy, s),
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(actual[i], expected[i]);
}

TEST_F(ContainerCommandsTest, AReadAboveTheBufferIsCutTo256WithItsMessage) {
    // The change from 'a' to 'b' at 200 lies before the cut at 256, so the first read must give
    // 200 'a' and 56 'b', and a shifted start would show in the text.
    const std::string text = std::string(200, 'a') + std::string(200, 'b');
    const CTuint32 object = Reader(text);
    struct Case {
        CTuint32 amount;
        Exec_e mode;
        std::vector<std::string> messages;
        std::string read;
    };
    const std::string message = "Read size modified.  Maximum size = 256 bytes";
    // One handle serves all the rows. The first read is cut to 256 and the second moves on to 356.
    // The recorded line must not move the position, so the last row starts at 356 and gets the
    // remaining 44 characters. Its amount of exactly 256 is still allowed and brings no message.
    // The third row also expects %buf to be empty, not to keep the 100 characters of the row
    // before.
    const Case cases[] = {
        {1000, Exec_Run, {message}, text.substr(0, 256)},
        {100, Exec_Run, {}, text.substr(256, 100)},
        {1000, Exec_NoRun, {}, ""},  // a loop body being recorded: no call, no message
        {256, Exec_Run, {}, text.substr(356)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Cleared for each row, so the first row's message is not counted against the later ones.
        output.messages.clear();
        Run(&MakeCTcont_ReadContents,
            "CTcont_ReadContents " + std::to_string(object) + " " + std::to_string(c.amount) + " %buf %t SYNC", c.mode);
        EXPECT_EQ(output.messages, c.messages);
        W1T_Variable* buffer = Find("%buf");
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetType(), static_cast<CTuint32>(CTkvs_valtypString));
        EXPECT_EQ(std::string(buffer->GetText()), c.read);
    }
}

TEST_F(ContainerCommandsTest, AWrittenStringVariableReadsBack) {
    W1T_Variable* text = shell->GetVarTab()->NewVariable("%text", CTkvs_valtypString);
    ASSERT_NE(text, nullptr);
    std::strcpy(text->GetText(), "hello");
    const std::string object = "\"" + container + "/greeting\"";
    // The access mode by number: the test's shell has no symbol table loaded.
    Run(&MakeCTcont_OpenObject,
        "CTcont_OpenObject " + object + " %s @" + std::to_string(CTcont_accessWrite) + " 0 %empty %h %t SYNC");
    ASSERT_EQ(Status(), CT_statusOK);
    W1T_Variable* handle = Find("%h");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetType(), static_cast<CTuint32>(CTkvs_valtypUInt));  // made by the binding
    // The amount of 1000 is far above the five characters of the text, so only "hello" is stored,
    // as the read further down confirms.
    Run(&MakeCTcont_WriteContents, "CTcont_WriteContents %h 1000 %text %empty %t SYNC");
    EXPECT_EQ(Status(), CT_statusOK);
    EXPECT_STREQ(Find("%text")->GetText(), "hello");  // the text stays
    Run(&MakeCTcont_CloseObject, "CTcont_CloseObject %h 0 %t SYNC");
    EXPECT_EQ(Status(), CT_statusOK);
    // The variable %h exists by now, so this open replaces the closed handle in it with the new
    // one.
    Run(&MakeCTcont_OpenObject,
        "CTcont_OpenObject " + object + " %s @" + std::to_string(CTcont_accessRead) + " 0 %empty %h %t SYNC");
    Run(&MakeCTcont_ReadContents, "CTcont_ReadContents %h 5 %out %t SYNC");
    EXPECT_EQ(Status(), CT_statusOK);
    EXPECT_STREQ(Find("%out")->GetText(), "hello");
}

TEST_F(ContainerCommandsTest, AMissingSetVariableIsAskedForAgainAndNeverMade) {
    CTkvs_ct result = 0;
    ASSERT_EQ(CTkvs_Create(&result, nullptr), CT_statusOK);
    Make("%result", CTkvs_valtypKVSet, &result, sizeof result);
    // A single answer is scripted, naming a variable that already exists. It serves the first
    // command; the second command below finds none left.
    input.answers = {std::string("%result")};
    Run(&MakeCTcont_GetParameters, "CTcont_GetParameters \"" + container + "\" %s @5 7 %missing %t SYNC");
    // Exactly one question: the first three arguments and the record were accepted, and the
    // scripted name settled the missing one.
    ASSERT_EQ(input.asked.size(), 1u);
    EXPECT_NE(input.asked[0].find("Parameter"), std::string::npos) << input.asked[0];
    EXPECT_EQ(Find("%missing"), nullptr);
    EXPECT_EQ(Status(), static_cast<CTuint32>(CT_statusFail));  // the container has no such key
    input.asked.clear();
    Run(&MakeCTcont_Create, "CTcont_Create \"x\" %s 0 %alsomissing %t SYNC");  // no answer: abandoned
    ASSERT_EQ(input.asked.size(), 1u);
    EXPECT_NE(input.asked[0].find("Optional Arguments"), std::string::npos) << input.asked[0];
    EXPECT_EQ(Find("%alsomissing"), nullptr);
    CTkvs_Destroy(result, nullptr);
}

TEST_F(ContainerCommandsTest, TheJournalShowsWhatTheCommandsPass) {
    // The object is prepared before the journal variable is set and the variable is removed
    // straight after the four commands, so the expected file holds those four calls and none of
    // the set-up.
    const CTuint32 object = Reader("abc");
    CTkvs_ct result = 0;
    ASSERT_EQ(CTkvs_Create(&result, nullptr), CT_statusOK);
    Make("%result", CTkvs_valtypKVSet, &result, sizeof result);
    W1T_Variable* text = shell->GetVarTab()->NewVariable("%text", CTkvs_valtypString);
    ASSERT_NE(text, nullptr);
    std::memset(text->GetText(), 'w', 256);  // the whole buffer, up to its terminator
    CTkvs_ct emptySet = 0;
    // The journal shows a set by its handle number, so the number behind %empty is fetched for the
    // expected text.
    std::memcpy(&emptySet, Find("%empty")->GetPtr(), sizeof emptySet);
    TempFolder folder;
    setenv(kJournalVariable, "calls.journal", 1);
    const std::string name = "\"" + container + "\"";
    const std::string h = std::to_string(object);
    Run(&MakeCTcont_GetParameters, "CTcont_GetParameters " + name + " %s @5 7 %result %t SYNC");
    Run(&MakeCTcont_GetParameters, "CTcont_GetParameters " + name + " %s @5 0 %result %t ASYNC");
    Run(&MakeCTcont_ReadContents, "CTcont_ReadContents " + h + " 1000 %buf %t SYNC");
    Run(&MakeCTcont_WriteContents, "CTcont_WriteContents " + h + " 4000 %text %empty %t SYNC");
    unsetenv(kJournalVariable);
    // A count of 0 shows no keys: the client reads only the keys counted.
    const std::string head = container + "\", " + std::to_string(session) + ", ";
    const std::string set = std::to_string(result);
    // What is passed can differ from what was typed. The count of 7 with a single key becomes 1,
    // and the read of 1000 becomes 256. The write keeps its 4000, although the text shown has only
    // the 256 characters of the buffer. Buffers and records appear as "&", since their addresses
    // change from run to run.
    EXPECT_EQ(TempFolder::Read("calls.journal"),
              "CTcont_GetParameters(\"" + head + "[5], 1, " + set + ", &, SYNC)\n" + "CTcont_GetParameters(\"" +
                  head + "[], 0, " + set + ", &, ASYNC)\n" + "CTcont_ReadContents(" + h + ", 256, &, &, SYNC)\n" +
                  "CTcont_WriteContents(" + h + ", 4000, \"" + std::string(256, 'w') + "\", " +
                  std::to_string(emptySet) + ", &, SYNC)\n");
    CTkvs_Destroy(result, nullptr);
}

// Needs neither session nor shell, hence no fixture. Each row pairs a symbol's spelling with its
// compiled value, so a new container symbol is only checked once it has a row here.
TEST(ContainerSymbols, TheShippedTableNamesEverySymbolOfContainers) {
    const NamedSymbol symbols[] = {
        {"CTcont_errNotFound", CTcont_errNotFound},
        {"CTcont_errExists", CTcont_errExists},
        {"CTcont_errBadName", CTcont_errBadName},
        {"CTcont_errInUse", CTcont_errInUse},
        {"CTcont_errAccess", CTcont_errAccess},
        {"CTcont_errBadPosition", CTcont_errBadPosition},
        {"CTcont_accessRead", CTcont_accessRead},
        {"CTcont_accessWrite", CTcont_accessWrite},
        {"CTcont_accessAppend", CTcont_accessAppend},
        {"CTcont_evtCreateDone", CTcont_evtCreateDone},
        {"CTcont_evtDestroyDone", CTcont_evtDestroyDone},
        {"CTcont_evtGetObjectListDone", CTcont_evtGetObjectListDone},
        {"CTcont_evtSeekDone", CTcont_evtSeekDone},
        {"CTcont_evtSetParametersDone", CTcont_evtSetParametersDone},
        {"CTcont_evtGetParametersDone", CTcont_evtGetParametersDone},
        {"CTcont_evtOpenObjectDone", CTcont_evtOpenObjectDone},
        {"CTcont_evtCloseObjectDone", CTcont_evtCloseObjectDone},
        {"CTcont_evtRenameDone", CTcont_evtRenameDone},
        {"CTcont_evtReadContentsDone", CTcont_evtReadContentsDone},
        {"CTcont_evtWriteContentsDone", CTcont_evtWriteContentsDone},
        {"CTcont_evtCopyDone", CTcont_evtCopyDone},
        {"CTcont_keyObjectList", CTcont_keyObjectList},
        {"CTcont_keyAmount", CTcont_keyAmount},
        {"CTcont_keyPosition", CTcont_keyPosition},
    };
    ExpectShippedTableNames(symbols);
}

}  // namespace
