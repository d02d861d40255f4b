// The key-value-set library and the handle registry behind it: entry order
// and replacement, key walks, deep copies and nested handles, stale handles,
// strict types, null pointers, arrays, the ready empty set and the bounds.

#include "ct_errors.h"
#include "ct_kvs.h"
#include "platform/ctapi/handles.h"
#include "test_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tests put these keys out of numeric order in places, kKeyC before kKeyA in one walk, so that
// order of entry can be told from order by number.
constexpr CTkey kKeyA = 0x00A00401;
constexpr CTkey kKeyB = 0x00A00402;
constexpr CTkey kKeyC = 0x00A00403;
constexpr CTkey kKeyD = 0x00A00404;
constexpr CTkey kKeyK = 0x00A00405;
// Missing only by use: SingleValuesRoundTripExactly puts an entry under this key like any other. A
// test that relies on its absence must not store it.
constexpr CTkey kMissingKey = 0x00A003FF;
// Written into the error before each call, to see that the call wrote it.
constexpr CTerror kUnwritten = 0xDEADBEEF;

// The status of a call and the error it wrote, compared as one.
struct Result {
    CTstatus status;
    CTerror error;
    // Both members take part, so a call that returns the right status but writes a wrong error
    // still fails the comparison.
    bool operator==(const Result&) const = default;
};
// GoogleTest prints a failed comparison through this operator, which it finds in the namespace of
// Result. The stream keeps its number base between outputs, so std::dec is needed after the error
// or later numbers would come out in hex.
std::ostream& operator<<(std::ostream& out, const Result& result) {
    return out << "{status " << result.status << ", error 0x" << std::hex << result.error << std::dec << "}";
}
// A call that succeeds has to write 0. One that returns CT_statusOK and leaves the error alone
// yields 0xDEADBEEF from Outcome and does not match.
constexpr Result kOk{CT_statusOK, 0};
constexpr Result Failed(CTerror error) { return {CT_statusFail, error}; }

using Call = std::function<CTstatus(CTerror*)>;

// Runs the call once with a pointer to a preset local error and returns both results. Calls made
// with a null error pointer bypass this helper and have their status checked directly.
Result Outcome(const Call& call) {
    CTerror error = kUnwritten;
    const CTstatus status = call(&error);
    return {status, error};
}

// The call is stored here and run later by ExpectResults. The lambdas in the tables capture the
// test's locals by reference, so those locals must outlive the ExpectResults call.
struct CallCase {
    const char* name;
    Call call;
    Result expected;
};

// Runs the cases in list order. Cases that share a set see what earlier ones did to it, so moving
// a row can change its expected result. A mismatch is recorded and the remaining cases still run.
void ExpectResults(const std::vector<CallCase>& cases) {
    for (const CallCase& c : cases) {
        // All cases fail at the same source line, so the trace is what tells the reader which one
        // it was.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Outcome(c.call), c.expected);
    }
}

// An object handle of the class, released at the end of the test.
class ScopedObject {
public:
    // The check is an EXPECT because the fatal ASSERT macros return from the enclosing function
    // with a value expression, which a constructor does not allow.
    explicit ScopedObject(CTvaltyp objectClass) : handle_(IssueHandle(objectClass)) { EXPECT_NE(handle_, 0U); }
    // Locals are destroyed in reverse order, so an object declared after a set is released first,
    // while an entry of that set may still hold its handle.
    ~ScopedObject() { ReleaseHandle(handle_); }
    // A copy would hold the same handle, and its destructor would release it a second time.
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;
    // Left implicit so that an object can stand directly in an argument list or in a CTuint32
    // array initializer such as {session, group}.
    operator CTuint32() const { return handle_; }

private:
    CTuint32 handle_;
};

using KeyAndType = std::pair<CTkey, CTvaltyp>;

// The keys and types of a walk from Kvs_keyStart to Kvs_keyEnd.
std::vector<KeyAndType> Walk(CTkvs_ct set) {
    std::vector<KeyAndType> seen;
    CTkey key = Kvs_keyStart;
    // Stops a walk that goes round in circles. The step that reaches Kvs_keyEnd counts too, so 100
    // steps cover a set of at most 99 entries; a larger one would be reported as a walk without an
    // end.
    constexpr int kMaxSteps = 100;
    for (int step = 0; step < kMaxSteps; ++step) {
        // Cleared on each step so that a type left from the step before cannot pass for one the
        // call wrote.
        CTvaltyp type = 0;
        EXPECT_EQ(CTkvs_GetNextKey(set, &key, &type, nullptr), CT_statusOK);
        if (key == Kvs_keyEnd) {
            EXPECT_EQ(type, CTkvs_valtypNull);
            return seen;
        }
        seen.emplace_back(key, type);
    }
    ADD_FAILURE() << "the walk did not end";
    return seen;
}

// For sets that must be live: a refused call is recorded as a test failure, and the count stays 0
// unless the call wrote it. Use IsLiveSet where a dead handle is a valid outcome.
CTuint32 Count(CTkvs_ct set) {
    CTuint32 count = 0;
    EXPECT_EQ(CTkvs_NumElements(set, &count, nullptr), CT_statusOK);
    return count;
}

// Probes the handle with a call that only reads, and records no test failure when it is refused.
// The reason for a refusal is not told apart; tests that care about it compare the error through
// Outcome.
bool IsLiveSet(CTkvs_ct set) {
    CTuint32 count = 0;
    return CTkvs_NumElements(set, &count, nullptr) == CT_statusOK;
}

// A refused call records a failure but does not stop the test, and the result is then 0 unless the
// call wrote something. Expecting 0 from this helper therefore proves less than expecting another
// number.
CTint32 IntOf(CTkvs_ct set, CTkey key) {
    CTint32 value = 0;
    EXPECT_EQ(CTkvs_GetInt(set, key, &value, nullptr), CT_statusOK);
    return value;
}

// The handle belongs to the entry in the outer set, so callers do not destroy it and must fetch it
// again once the entry is replaced. If the call fails without writing, 0 comes back, which the set
// calls refuse as a bad handle.
CTkvs_ct NestedOf(CTkvs_ct set, CTkey key) {
    CTkvs_ct nested = 0;
    EXPECT_EQ(CTkvs_GetKVSet(set, key, &nested, nullptr), CT_statusOK);
    return nested;
}

TEST(Handles, AreIssuedOnceAndCarryTheirClass) {
    const CTuint32 session = IssueHandle(CTkvs_valtypSession);
    const CTuint32 group = IssueHandle(CTkvs_valtypGroup);
    ASSERT_NE(session, 0U);
    EXPECT_NE(session, group);
    EXPECT_EQ(HandleClass(session), CTkvs_valtypSession);
    EXPECT_TRUE(IsLiveHandle(session, CTkvs_valtypSession));
    EXPECT_FALSE(IsLiveHandle(session, CTkvs_valtypGroup));

    // The second release of the same handle must report false, and from then on the handle has no
    // class at all.
    EXPECT_TRUE(ReleaseHandle(session));
    EXPECT_FALSE(ReleaseHandle(session));
    EXPECT_EQ(HandleClass(session), kNoHandleClass);
    EXPECT_FALSE(IsLiveHandle(session, CTkvs_valtypSession));
    // Issued straight after a release, when a registry that reuses numbers would be likeliest to
    // hand out the old one again.
    const CTuint32 later = IssueHandle(CTkvs_valtypSession);
    EXPECT_NE(later, session);
    EXPECT_NE(later, group);

    // The class that stands for "none" cannot be issued: the result is 0, and 0 in turn has no
    // class. That lets 0 serve as the failure value of IssueHandle.
    EXPECT_EQ(IssueHandle(kNoHandleClass), 0U);
    EXPECT_EQ(HandleClass(0), kNoHandleClass);
    // The empty set has a class without having been issued here, and releasing it is refused, so
    // no caller can take it away from the others.
    EXPECT_EQ(HandleClass(kEmptySetHandle), CTkvs_valtypKVSet);
    EXPECT_FALSE(ReleaseHandle(kEmptySetHandle));
    // Hands back the two handles that are still live, so that this test leaves none behind in the
    // shared registry.
    EXPECT_TRUE(ReleaseHandle(group));
    EXPECT_TRUE(ReleaseHandle(later));
}

TEST(KvsOrder, KeepsFirstPutOrderAndReplacesInPlace) {
    TestSet set;
    // The first put goes through Outcome to check that success writes error 0; the puts after it
    // only need the status.
    ASSERT_EQ(Outcome([&](CTerror* e) { return CTkvs_PutInt(set, kKeyA, 1, e); }), kOk);
    ASSERT_EQ(CTkvs_PutString(set, kKeyB, "x", nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutUInt(set, kKeyC, 3, nullptr), CT_statusOK);
    // Replaces a String by a Bool, so the entry changes its type as well as its value but must
    // keep its second place.
    ASSERT_EQ(CTkvs_PutBool(set, kKeyB, 1, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutInt(set, kKeyA, -4, nullptr), CT_statusOK);

    const std::vector<KeyAndType> expected = {
        {kKeyA, CTkvs_valtypInt}, {kKeyB, CTkvs_valtypBool}, {kKeyC, CTkvs_valtypUInt}};
    EXPECT_EQ(Walk(set), expected);
    EXPECT_EQ(Count(set), 3U);
    EXPECT_EQ(IntOf(set, kKeyA), -4);
    const char* text = nullptr;
    // The old string must be gone for good: reading it is a type error now, not a hit on a
    // leftover value.
    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_GetString(set, kKeyB, &text, e); }), Failed(CTerr_WrongType));
}

TEST(KvsWalk, StepsFromStartToEndAndEndsAtOnceOnAnEmptySet) {
    TestSet set;
    CTkey key = Kvs_keyStart;
    CTvaltyp type = 0;
    // On an empty set the very first step lands on Kvs_keyEnd and still counts as a success; the
    // end is told by the key, not by the status.
    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_GetNextKey(set, &key, &type, e); }), kOk);
    EXPECT_EQ(key, Kvs_keyEnd);
    EXPECT_EQ(type, CTkvs_valtypNull);

    ASSERT_EQ(CTkvs_PutSymbol(set, kKeyC, kKeyA, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutFloat(set, kKeyA, 0.5F, nullptr), CT_statusOK);
    // Entry order again, kKeyC before kKeyA although its number is higher. The end marker is a
    // step of its own with the Null type.
    const KeyAndType steps[] = {
        {kKeyC, CTkvs_valtypSymbol}, {kKeyA, CTkvs_valtypFloat}, {Kvs_keyEnd, CTkvs_valtypNull}};
    // The cursor still holds Kvs_keyEnd from the empty walk, and a step from there is refused, so
    // a new walk has to begin at Kvs_keyStart.
    key = Kvs_keyStart;
    // The key is both input and output: each call continues from the key that the previous one
    // wrote, so nothing may change it between steps.
    for (const KeyAndType& step : steps) {
        EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_GetNextKey(set, &key, &type, e); }), kOk);
        EXPECT_EQ(key, step.first);
        EXPECT_EQ(type, step.second);
    }
}

TEST(KvsWalk, RefusesACursorThatIsNoKeyAndLeavesItAsItWas) {
    TestSet set;
    ASSERT_EQ(CTkvs_PutInt(set, kKeyA, 1, nullptr), CT_statusOK);
    for (const CTkey cursor : {kMissingKey, Kvs_keyEnd}) {
        CTkey key = cursor;
        // Preset to a type that the set does not hold. Its one entry is an Int, so a refused call
        // that wrote a type anyway would show.
        CTvaltyp type = CTkvs_valtypString;
        EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_GetNextKey(set, &key, &type, e); }),
                  Failed(CTerr_KeyNotFound));
        EXPECT_EQ(key, cursor);
        EXPECT_EQ(type, CTkvs_valtypString);
    }
}

TEST(KvsKeys, TheCursorValuesAreNoKeys) {
    TestSet set;
    // Both the plain put and the set put are tried with each cursor value. As keys these would
    // make a walk ambiguous, since it uses the same two values for its start and its end.
    for (const CTkey key : {Kvs_keyStart, Kvs_keyEnd}) {
        EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_PutInt(set, key, 5, e); }), Failed(CTerr_BadArgument));
        EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_PutKVSet(set, key, CT_kvsEmpty, e); }),
                  Failed(CTerr_BadArgument));
    }
    // The refused puts must not have left an entry behind.
    EXPECT_EQ(Count(set), 0U);
}

TEST(KvsNested, PutKVSetStoresAReadOnlyDeepCopy) {
    TestSet inner;
    TestSet outer;
    ASSERT_EQ(CTkvs_PutInt(inner, kKeyA, 1, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutKVSet(outer, kKeyK, inner, nullptr), CT_statusOK);
    // One existing value is changed and one key is added after the put. Neither may reach the
    // copy, which keeps kKeyA at 1 and has no kKeyB.
    ASSERT_EQ(CTkvs_PutInt(inner, kKeyA, 2, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutInt(inner, kKeyB, 3, nullptr), CT_statusOK);

    const CTkvs_ct nested = NestedOf(outer, kKeyK);
    EXPECT_NE(nested, static_cast<CTkvs_ct>(inner));
    EXPECT_EQ(Walk(nested), (std::vector<KeyAndType>{{kKeyA, CTkvs_valtypInt}}));
    EXPECT_EQ(IntOf(nested, kKeyA), 1);
    EXPECT_EQ(NestedOf(outer, kKeyK), nested);  // the same handle while the entry stays

    const CTkey keys[] = {kKeyA};
    // The nested handle is live, so changing calls are refused with CTerr_WrongState and not
    // CTerr_BadHandle. Destroy is among them: a nested set goes away through its entry, not by
    // itself.
    ExpectResults({
        {"put", [&](CTerror* e) { return CTkvs_PutInt(nested, kKeyA, 9, e); }, Failed(CTerr_WrongState)},
        {"clear", [&](CTerror* e) { return CTkvs_Clear(nested, e); }, Failed(CTerr_WrongState)},
        {"remove", [&](CTerror* e) { return CTkvs_Remove(nested, keys, 1, e); }, Failed(CTerr_WrongState)},
        {"copy into", [&](CTerror* e) { return CTkvs_Copy(nested, inner, e); }, Failed(CTerr_WrongState)},
        {"destroy", [&](CTerror* e) { return CTkvs_Destroy(nested, e); }, Failed(CTerr_WrongState)},
    });
    EXPECT_EQ(IntOf(nested, kKeyA), 1);
}

TEST(KvsNested, ANestedHandleDiesWithItsEntryAndItsOuterSet) {
    // Taken before either set exists, so that the count at the end covers every handle this test
    // brings about, those of nested copies included.
    const std::size_t baseline = LiveHandleCount();
    // A plain handle and not a TestSet, because the test destroys this set itself to see what
    // happens to the handles inside it.
    CTkvs_ct outer = 0;
    ASSERT_EQ(CTkvs_Create(&outer, nullptr), CT_statusOK);
    TestSet inner;
    ASSERT_EQ(CTkvs_PutKVSet(inner, kKeyB, CT_kvsEmpty, nullptr), CT_statusOK);

    ASSERT_EQ(CTkvs_PutKVSet(outer, kKeyK, inner, nullptr), CT_statusOK);
    const CTkvs_ct replaced = NestedOf(outer, kKeyK);
    // A handle two levels down: the copy of the empty set within the copy of inner. Losing the
    // outer entry must end this one too, not just its direct child.
    const CTkvs_ct replacedInner = NestedOf(replaced, kKeyB);
    ASSERT_EQ(CTkvs_PutInt(outer, kKeyK, 1, nullptr), CT_statusOK);
    EXPECT_FALSE(IsLiveSet(replaced));
    EXPECT_FALSE(IsLiveSet(replacedInner));

    ASSERT_EQ(CTkvs_PutKVSet(outer, kKeyK, inner, nullptr), CT_statusOK);
    const CTkvs_ct removed = NestedOf(outer, kKeyK);
    // The same key and the same content still get a new handle, so whoever kept the old one cannot
    // reach the new entry by mistake.
    EXPECT_NE(removed, replaced);
    const CTkey keys[] = {kKeyK};
    ASSERT_EQ(CTkvs_Remove(outer, keys, 1, nullptr), CT_statusOK);
    EXPECT_FALSE(IsLiveSet(removed));

    // The entry is put back before each way of losing it, so replacing, removing, clearing and
    // destroying are each tried on a live nested set.
    ASSERT_EQ(CTkvs_PutKVSet(outer, kKeyK, inner, nullptr), CT_statusOK);
    const CTkvs_ct cleared = NestedOf(outer, kKeyK);
    ASSERT_EQ(CTkvs_Clear(outer, nullptr), CT_statusOK);
    EXPECT_FALSE(IsLiveSet(cleared));

    ASSERT_EQ(CTkvs_PutKVSet(outer, kKeyK, inner, nullptr), CT_statusOK);
    const CTkvs_ct destroyed = NestedOf(outer, kKeyK);
    ASSERT_EQ(CTkvs_Destroy(outer, nullptr), CT_statusOK);
    CTuint32 count = 0;
    // Goes through Outcome where the earlier checks use IsLiveSet, to pin the exact error a dead
    // nested handle gives.
    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_NumElements(destroyed, &count, e); }), Failed(CTerr_BadHandle));
    // The copy under kKeyB of inner counts although nobody fetched its handle here, so a nested
    // set takes up a handle from the put on, not from the first CTkvs_GetKVSet.
    EXPECT_EQ(LiveHandleCount(), baseline + 2);  // inner and the copy inside it
}

TEST(KvsCopy, CopiesDeeplyReplacingSameKeysAndAppendingTheOthers) {
    TestSet destination;
    ASSERT_EQ(CTkvs_PutInt(destination, kKeyA, 1, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutString(destination, kKeyD, "d", nullptr), CT_statusOK);
    // Held as a plain handle because it is destroyed before the end, to show that the copied
    // entries do not lean on it.
    CTkvs_ct source = 0;
    ASSERT_EQ(CTkvs_Create(&source, nullptr), CT_statusOK);
    TestSet inner;
    ASSERT_EQ(CTkvs_PutInt(inner, kKeyC, 5, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutString(source, kKeyA, "a", nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutKVSet(source, kKeyB, inner, nullptr), CT_statusOK);
    // A null item is a legal member of a string array and must survive both the put and the copy
    // as null, not as an empty string.
    const char* items[] = {"x", nullptr};
    ASSERT_EQ(CTkvs_PutStringArray(source, kKeyK, items, 2, nullptr), CT_statusOK);

    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_Copy(destination, source, e); }), kOk);
    // The destination had kKeyA and kKeyD. The source's kKeyA replaces the first in place, turning
    // Int into String, kKeyD stays, and kKeyB and kKeyK follow in the source's order.
    const std::vector<KeyAndType> expected = {{kKeyA, CTkvs_valtypString},
                                              {kKeyD, CTkvs_valtypString},
                                              {kKeyB, CTkvs_valtypKVSet},
                                              {kKeyK, CTkvs_valtypStringArray}};
    EXPECT_EQ(Walk(destination), expected);
    const CTkvs_ct copied = NestedOf(destination, kKeyB);
    EXPECT_NE(copied, NestedOf(source, kKeyB));
    const char* const* sourceItems = nullptr;
    const char* const* copiedItems = nullptr;
    CTuint32 count = 0;
    ASSERT_EQ(CTkvs_GetStringArray(source, kKeyK, &sourceItems, &count, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_GetStringArray(destination, kKeyK, &copiedItems, &count, nullptr), CT_statusOK);
    ASSERT_EQ(count, 2U);
    EXPECT_STREQ(copiedItems[0], "x");
    // Comparing the pointers, not the text, shows that the item has storage of its own in the
    // destination.
    EXPECT_NE(copiedItems[0], sourceItems[0]);
    EXPECT_EQ(copiedItems[1], nullptr);

    // Changing the copy leaves the original, and the copy outlives it.
    ASSERT_EQ(CTkvs_PutInt(destination, kKeyA, 9, nullptr), CT_statusOK);
    const char* text = nullptr;
    ASSERT_EQ(CTkvs_GetString(source, kKeyA, &text, nullptr), CT_statusOK);
    EXPECT_STREQ(text, "a");
    ASSERT_EQ(CTkvs_Destroy(source, nullptr), CT_statusOK);
    // The source and its nested set are gone by now; the handle fetched from the destination
    // earlier still reads 5.
    EXPECT_EQ(IntOf(copied, kKeyC), 5);
}

TEST(KvsCopy, CopyingASetIntoItselfChangesNothing) {
    TestSet set;
    ASSERT_EQ(CTkvs_PutInt(set, kKeyA, 1, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutKVSet(set, kKeyK, CT_kvsEmpty, nullptr), CT_statusOK);
    const CTkvs_ct nested = NestedOf(set, kKeyK);
    const std::vector<KeyAndType> before = Walk(set);

    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_Copy(set, set, e); }), kOk);
    EXPECT_EQ(Walk(set), before);
    // Compares handles because equal keys and types would not reveal a replacement. An entry that
    // had been replaced by a copy of itself would carry a new handle.
    EXPECT_EQ(NestedOf(set, kKeyK), nested);
}

TEST(KvsCopy, ASetMayBePutIntoItselfAndANestedSetIntoItsOuterSet) {
    TestSet set;
    ASSERT_EQ(CTkvs_PutInt(set, kKeyA, 1, nullptr), CT_statusOK);
    // The copy is taken before the new entry is added, so the nested set holds kKeyA alone and
    // does not contain itself.
    ASSERT_EQ(CTkvs_PutKVSet(set, kKeyK, set, nullptr), CT_statusOK);
    CTkvs_ct nested = NestedOf(set, kKeyK);
    EXPECT_EQ(Walk(nested), (std::vector<KeyAndType>{{kKeyA, CTkvs_valtypInt}}));

    // The entry's own set put back under its key: copied before it is replaced.
    ASSERT_EQ(CTkvs_PutInt(set, kKeyA, 2, nullptr), CT_statusOK);
    // The source is the very set that this put replaces. Dropping the old entry before copying
    // would leave nothing to copy from.
    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_PutKVSet(set, kKeyK, nested, e); }), kOk);
    EXPECT_FALSE(IsLiveSet(nested));
    nested = NestedOf(set, kKeyK);
    // Reads 1, the value from the time of the first put. Reading 2 would mean that the outer set
    // had been copied instead of the nested one.
    EXPECT_EQ(IntOf(nested, kKeyA), 1);

    // A nested set copied into its outer set, whose entry it is.
    ASSERT_EQ(CTkvs_PutInt(set, kKeyB, 3, nullptr), CT_statusOK);
    // The nested set holds just kKeyA with 1. It replaces the outer 2 in place, while kKeyK and
    // kKeyB, which the source lacks, stay where they are.
    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_Copy(set, nested, e); }), kOk);
    EXPECT_EQ(IntOf(set, kKeyA), 1);
    const std::vector<KeyAndType> expected = {
        {kKeyA, CTkvs_valtypInt}, {kKeyK, CTkvs_valtypKVSet}, {kKeyB, CTkvs_valtypInt}};
    EXPECT_EQ(Walk(set), expected);
}

TEST(KvsHandles, StaleAndNeverIssuedHandlesAreRefusedAndNeverTakenForANewSet) {
    CTkvs_ct stale = 0;
    ASSERT_EQ(CTkvs_Create(&stale, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_Destroy(stale, nullptr), CT_statusOK);
    // Created right after the destroy, so that a reused number would make the stale handle name
    // this new set.
    TestSet fresh;
    EXPECT_NE(static_cast<CTkvs_ct>(fresh), stale);
    ScopedObject session(CTkvs_valtypSession);

    // Four ways to be wrong: destroyed, zero, a number not handed out, and a live handle of
    // another class. The cast on the session gives the list elements one type, which the loop over
    // a braced list needs.
    for (const CTkvs_ct bad : {stale, CTkvs_ct{0}, CTkvs_ct{0xFFFFFFF0}, static_cast<CTkvs_ct>(session)}) {
        SCOPED_TRACE(bad);
        CTuint32 count = 0;
        CTkey key = Kvs_keyStart;
        CTvaltyp type = 0;
        CTint32 number = 0;
        const CTkey keys[] = {kKeyA};
        // For the calls that take two sets, the bad handle is tried once in each role, with the
        // other set live, so that both arguments are known to be checked.
        ExpectResults({
            {"destroy", [&](CTerror* e) { return CTkvs_Destroy(bad, e); }, Failed(CTerr_BadHandle)},
            {"clear", [&](CTerror* e) { return CTkvs_Clear(bad, e); }, Failed(CTerr_BadHandle)},
            {"count", [&](CTerror* e) { return CTkvs_NumElements(bad, &count, e); }, Failed(CTerr_BadHandle)},
            {"walk", [&](CTerror* e) { return CTkvs_GetNextKey(bad, &key, &type, e); }, Failed(CTerr_BadHandle)},
            {"type", [&](CTerror* e) { return CTkvs_GetType(bad, kKeyA, &type, e); }, Failed(CTerr_BadHandle)},
            {"remove", [&](CTerror* e) { return CTkvs_Remove(bad, keys, 1, e); }, Failed(CTerr_BadHandle)},
            {"put", [&](CTerror* e) { return CTkvs_PutInt(bad, kKeyA, 1, e); }, Failed(CTerr_BadHandle)},
            {"get", [&](CTerror* e) { return CTkvs_GetInt(bad, kKeyA, &number, e); }, Failed(CTerr_BadHandle)},
            {"copy into", [&](CTerror* e) { return CTkvs_Copy(bad, fresh, e); }, Failed(CTerr_BadHandle)},
            {"copy from", [&](CTerror* e) { return CTkvs_Copy(fresh, bad, e); }, Failed(CTerr_BadHandle)},
            {"put set", [&](CTerror* e) { return CTkvs_PutKVSet(fresh, kKeyK, bad, e); }, Failed(CTerr_BadHandle)},
        });
    }
    // The failed copies and set puts had this set as their target and must not have left a partial
    // result in it.
    EXPECT_EQ(Count(fresh), 0U);
}

// One entry of every type a set can hold, with the key it is under.
struct StoredType {
    CTkey key;
    CTvaltyp type;
};

// A Get, the types it reads, and a call of it.
struct Getter {
    const char* name;
    // More than one type for the two object getters, which read whatever object class the entry
    // holds; the other getters list a single type.
    std::vector<CTvaltyp> reads;
    // Takes just the set, the key and the error. The output pointer differs in type from getter to
    // getter, so each lambda supplies its own.
    std::function<CTstatus(CTkvs_ct, CTkey, CTerror*)> call;
};

TEST(KvsTypes, EveryGetReadsItsOwnTypesAndRefusesEveryOther) {
    TestSet set;
    ScopedObject session(CTkvs_valtypSession);
    ScopedObject group(CTkvs_valtypGroup);
    ScopedObject service(CTkvs_valtypService);
    ScopedObject container(CTkvs_valtypContainer);
    const CTfrange frange{1.0F, 2.0F};
    const CTirange irange{1, 2};
    const char* strings[] = {"s"};
    const CTuint32 words[] = {1};
    const CTint32 ints[] = {-1};
    const CTuint32 sessions[] = {session};
    const CTuint32 groups[] = {group};
    // The 21 entries get the keys 0x00B00400 to 0x00B00414, well away from kMissingKey, which must
    // stay unused for the last check of each getter.
    CTkey next = 0x00B00400;
    std::vector<StoredType> stored;
    // ASSERT returns from this lambda only, not from the test. After a failed put the entry is not
    // recorded and the key is not advanced, so the next put uses the same key and the test goes
    // on.
    auto put = [&](CTvaltyp type, const std::function<CTstatus(CTkey)>& call) {
        ASSERT_EQ(call(next), CT_statusOK) << type;
        stored.push_back({next++, type});
    };
    put(CTkvs_valtypBool, [&](CTkey k) { return CTkvs_PutBool(set, k, 1, nullptr); });
    put(CTkvs_valtypError, [&](CTkey k) { return CTkvs_PutError(set, k, CTerr_Timeout, nullptr); });
    put(CTkvs_valtypFloat, [&](CTkey k) { return CTkvs_PutFloat(set, k, 1.0F, nullptr); });
    put(CTkvs_valtypFRange, [&](CTkey k) { return CTkvs_PutFRange(set, k, &frange, nullptr); });
    put(CTkvs_valtypInt, [&](CTkey k) { return CTkvs_PutInt(set, k, 1, nullptr); });
    put(CTkvs_valtypIRange, [&](CTkey k) { return CTkvs_PutIRange(set, k, &irange, nullptr); });
    put(CTkvs_valtypKVSet, [&](CTkey k) { return CTkvs_PutKVSet(set, k, CT_kvsEmpty, nullptr); });
    // CTkvs_PutObject is given no type. The class of the handle decides it, which is why the same
    // call yields four different entry types here.
    put(CTkvs_valtypSession, [&](CTkey k) { return CTkvs_PutObject(set, k, session, nullptr); });
    put(CTkvs_valtypGroup, [&](CTkey k) { return CTkvs_PutObject(set, k, group, nullptr); });
    put(CTkvs_valtypService, [&](CTkey k) { return CTkvs_PutObject(set, k, service, nullptr); });
    put(CTkvs_valtypContainer, [&](CTkey k) { return CTkvs_PutObject(set, k, container, nullptr); });
    put(CTkvs_valtypStatus, [&](CTkey k) { return CTkvs_PutStatus(set, k, CT_statusWarning, nullptr); });
    put(CTkvs_valtypString, [&](CTkey k) { return CTkvs_PutString(set, k, "s", nullptr); });
    put(CTkvs_valtypSymbol, [&](CTkey k) { return CTkvs_PutSymbol(set, k, kKeyA, nullptr); });
    put(CTkvs_valtypUInt, [&](CTkey k) { return CTkvs_PutUInt(set, k, 1, nullptr); });
    put(CTkvs_valtypStringArray, [&](CTkey k) { return CTkvs_PutStringArray(set, k, strings, 1, nullptr); });
    put(CTkvs_valtypUIntArray, [&](CTkey k) { return CTkvs_PutUIntArray(set, k, words, 1, nullptr); });
    put(CTkvs_valtypIntArray, [&](CTkey k) { return CTkvs_PutIntArray(set, k, ints, 1, nullptr); });
    // Uses the same words as the UInt array above. The item types are the same too, so the stored
    // entry type is all that keeps the two kinds of array apart.
    put(CTkvs_valtypSymbolArray, [&](CTkey k) { return CTkvs_PutSymbolArray(set, k, words, 1, nullptr); });
    // The array type comes from the class of the items: session handles give a SessionArray, group
    // handles a GroupArray.
    put(CTkvs_valtypSessionArray, [&](CTkey k) { return CTkvs_PutObjectArray(set, k, sessions, 1, nullptr); });
    put(CTkvs_valtypGroupArray, [&](CTkey k) { return CTkvs_PutObjectArray(set, k, groups, 1, nullptr); });

    // Shared output space for the getters below. Several of them write to the same variable, and
    // this test looks at status and error only, not at the values read.
    CTuint32 word = 0;
    CTint32 number = 0;
    float real = 0.0F;
    CTfrange frangeOut{};
    CTirange irangeOut{};
    CTkvs_ct nested = 0;
    CTstatus status = CT_statusOK;
    const char* text = nullptr;
    const char* const* texts = nullptr;
    const CTuint32* wordItems = nullptr;
    const CTint32* intItems = nullptr;
    CTuint32 count = 0;
    const std::vector<Getter> getters = {
        {"Bool", {CTkvs_valtypBool}, [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetBool(s, k, &word, e); }},
        {"Error", {CTkvs_valtypError}, [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetError(s, k, &word, e); }},
        {"Float", {CTkvs_valtypFloat}, [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetFloat(s, k, &real, e); }},
        {"FRange",
         {CTkvs_valtypFRange},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetFRange(s, k, &frangeOut, e); }},
        {"Int", {CTkvs_valtypInt}, [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetInt(s, k, &number, e); }},
        {"IRange",
         {CTkvs_valtypIRange},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetIRange(s, k, &irangeOut, e); }},
        {"KVSet",
         {CTkvs_valtypKVSet},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetKVSet(s, k, &nested, e); }},
        {"Object",
         {CTkvs_valtypSession, CTkvs_valtypGroup, CTkvs_valtypService, CTkvs_valtypContainer},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetObject(s, k, &word, e); }},
        {"Status",
         {CTkvs_valtypStatus},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetStatus(s, k, &status, e); }},
        {"String",
         {CTkvs_valtypString},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetString(s, k, &text, e); }},
        {"Symbol",
         {CTkvs_valtypSymbol},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetSymbol(s, k, &word, e); }},
        {"UInt", {CTkvs_valtypUInt}, [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetUInt(s, k, &word, e); }},
        {"StringArray",
         {CTkvs_valtypStringArray},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetStringArray(s, k, &texts, &count, e); }},
        {"UIntArray",
         {CTkvs_valtypUIntArray},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetUIntArray(s, k, &wordItems, &count, e); }},
        {"IntArray",
         {CTkvs_valtypIntArray},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetIntArray(s, k, &intItems, &count, e); }},
        {"SymbolArray",
         {CTkvs_valtypSymbolArray},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetSymbolArray(s, k, &wordItems, &count, e); }},
        {"ObjectArray",
         {CTkvs_valtypSessionArray, CTkvs_valtypGroupArray},
         [&](CTkvs_ct s, CTkey k, CTerror* e) { return CTkvs_GetObjectArray(s, k, &wordItems, &count, e); }},
    };
    // Tries 17 getters on 21 entries, 357 calls in all. Each stored type is listed by one getter,
    // so 21 of the calls must succeed and the other 336 must give CTerr_WrongType.
    for (const Getter& getter : getters) {
        for (const StoredType& entry : stored) {
            SCOPED_TRACE(std::string(getter.name) + " of type " + std::to_string(entry.type));
            bool reads = false;
            for (const CTvaltyp type : getter.reads) reads = reads || type == entry.type;
            EXPECT_EQ(Outcome([&](CTerror* e) { return getter.call(set, entry.key, e); }),
                      reads ? kOk : Failed(CTerr_WrongType));
        }
        SCOPED_TRACE(getter.name);
        // A missing key has to be reported as missing by every getter, not as a type mismatch.
        EXPECT_EQ(Outcome([&](CTerror* e) { return getter.call(set, kMissingKey, e); }), Failed(CTerr_KeyNotFound));
    }
}

TEST(KvsValues, SingleValuesRoundTripExactly) {
    TestSet set;
    ScopedObject conference(CTkvs_valtypConference);
    // The smallest value is written as a subtraction because 2147483648 on its own does not fit an
    // int literal.
    const CTirange irange{-2147483647 - 1, 2147483647};
    const CTfrange frange{-0.25F, 1e30F};
    ASSERT_EQ(CTkvs_PutInt(set, kKeyA, -2147483647 - 1, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutUInt(set, kKeyB, 0xFFFFFFFF, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutBool(set, kKeyC, 7, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutIRange(set, kKeyD, &irange, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutFRange(set, kKeyK, &frange, nullptr), CT_statusOK);
    // Five named keys are taken, so kMissingKey serves as the sixth here and really holds an
    // entry.
    ASSERT_EQ(CTkvs_PutObject(set, kMissingKey, conference, nullptr), CT_statusOK);

    EXPECT_EQ(IntOf(set, kKeyA), -2147483647 - 1);
    CTuint32 word = 0;
    ASSERT_EQ(CTkvs_GetUInt(set, kKeyB, &word, nullptr), CT_statusOK);
    EXPECT_EQ(word, 0xFFFFFFFFU);
    ASSERT_EQ(CTkvs_GetBool(set, kKeyC, &word, nullptr), CT_statusOK);
    EXPECT_EQ(word, 7U);  // a Bool keeps the value put
    CTirange irangeOut{};
    ASSERT_EQ(CTkvs_GetIRange(set, kKeyD, &irangeOut, nullptr), CT_statusOK);
    EXPECT_EQ(irangeOut.lower, irange.lower);
    EXPECT_EQ(irangeOut.upper, irange.upper);
    CTfrange frangeOut{};
    ASSERT_EQ(CTkvs_GetFRange(set, kKeyK, &frangeOut, nullptr), CT_statusOK);
    // Exact comparison of floats is intended: the values are stored and read back without
    // arithmetic, so nothing may be rounded.
    EXPECT_EQ(frangeOut.lower, frange.lower);
    EXPECT_EQ(frangeOut.upper, frange.upper);
    CTvaltyp type = 0;
    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_GetType(set, kMissingKey, &type, e); }), kOk);
    EXPECT_EQ(type, CTkvs_valtypConference);
    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_GetObject(set, kMissingKey, &word, e); }), kOk);
    EXPECT_EQ(word, static_cast<CTuint32>(conference));
    // No entry was put under key 0, so asking for its type must fail in the same way as for any
    // other absent key.
    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_GetType(set, 0, &type, e); }), Failed(CTerr_KeyNotFound));
}

TEST(KvsValues, PutObjectRefusesHandlesThatNameNoLiveObject) {
    TestSet set;
    const CTuint32 stale = IssueHandle(CTkvs_valtypGroup);
    ReleaseHandle(stale);
    // The last two do name live sets, yet are refused: a set enters another set through
    // CTkvs_PutKVSet, which copies it, and not as an object handle.
    for (const CTuint32 handle : {stale, CTuint32{0}, static_cast<CTuint32>(set), CTuint32{CT_kvsEmpty}}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_PutObject(set, kKeyA, handle, e); }), Failed(CTerr_BadHandle));
    }
    EXPECT_EQ(Count(set), 0U);
}

TEST(KvsValues, StringsAreCopiedBoundedAndHandedOutFromTheSet) {
    TestSet set;
    // Exactly at the bound, which must still be accepted. Together with the string one character
    // longer below, this pins the limit from both sides.
    std::string longest(CTkvs_maxStringLength, 'x');
    ASSERT_EQ(Outcome([&](CTerror* e) { return CTkvs_PutString(set, kKeyA, longest.c_str(), e); }), kOk);
    longest[0] = 'y';  // the set holds its own copy
    const char* first = nullptr;
    const char* second = nullptr;
    ASSERT_EQ(CTkvs_GetString(set, kKeyA, &first, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_GetString(set, kKeyA, &second, nullptr), CT_statusOK);
    // Both reads give the same address, so the getter points into the set and does not make a new
    // copy per call.
    EXPECT_EQ(first, second);
    // strlen leaves out the terminating zero, so the bound counts characters without it.
    EXPECT_EQ(std::strlen(first), CTkvs_maxStringLength);
    EXPECT_EQ(first[0], 'x');

    const std::string tooLong(CTkvs_maxStringLength + 1, 'x');
    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_PutString(set, kKeyB, tooLong.c_str(), e); }),
              Failed(CTerr_BadArgument));
    // Reuses the key of the refused put. An empty string is a value like any other and makes an
    // entry, which brings the count to 2.
    ASSERT_EQ(CTkvs_PutString(set, kKeyB, "", nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_GetString(set, kKeyB, &first, nullptr), CT_statusOK);
    EXPECT_STREQ(first, "");
    EXPECT_EQ(Count(set), 2U);
}

TEST(KvsNullPointers, AreRefusedAndANullErrorPointerIsAllowed) {
    TestSet set;
    ASSERT_EQ(CTkvs_PutInt(set, kKeyA, 1, nullptr), CT_statusOK);
    // A null pointer is fine when the count is 0. The entry also has the right type for the two
    // array getters below, so only their null output pointer can be the reason for a refusal.
    ASSERT_EQ(CTkvs_PutUIntArray(set, kKeyB, nullptr, 0, nullptr), CT_statusOK);
    CTkey key = Kvs_keyStart;
    CTvaltyp type = 0;
    const CTuint32* items = nullptr;
    CTuint32 count = 0;
    // "get string" and "get set" aim at kKeyA, which holds an Int. Expecting CTerr_BadArgument
    // there fixes the order of the checks: the null pointer is reported before the wrong type.
    ExpectResults({
        {"create", [&](CTerror* e) { return CTkvs_Create(nullptr, e); }, Failed(CTerr_BadArgument)},
        {"count", [&](CTerror* e) { return CTkvs_NumElements(set, nullptr, e); }, Failed(CTerr_BadArgument)},
        {"walk key", [&](CTerror* e) { return CTkvs_GetNextKey(set, nullptr, &type, e); }, Failed(CTerr_BadArgument)},
        {"walk type", [&](CTerror* e) { return CTkvs_GetNextKey(set, &key, nullptr, e); }, Failed(CTerr_BadArgument)},
        {"type", [&](CTerror* e) { return CTkvs_GetType(set, kKeyA, nullptr, e); }, Failed(CTerr_BadArgument)},
        {"get", [&](CTerror* e) { return CTkvs_GetInt(set, kKeyA, nullptr, e); }, Failed(CTerr_BadArgument)},
        {"get string", [&](CTerror* e) { return CTkvs_GetString(set, kKeyA, nullptr, e); }, Failed(CTerr_BadArgument)},
        {"get set", [&](CTerror* e) { return CTkvs_GetKVSet(set, kKeyA, nullptr, e); }, Failed(CTerr_BadArgument)},
        {"get items", [&](CTerror* e) { return CTkvs_GetUIntArray(set, kKeyB, nullptr, &count, e); },
         Failed(CTerr_BadArgument)},
        {"get count", [&](CTerror* e) { return CTkvs_GetUIntArray(set, kKeyB, &items, nullptr, e); },
         Failed(CTerr_BadArgument)},
        {"put string", [&](CTerror* e) { return CTkvs_PutString(set, kKeyC, nullptr, e); }, Failed(CTerr_BadArgument)},
        {"put irange", [&](CTerror* e) { return CTkvs_PutIRange(set, kKeyC, nullptr, e); }, Failed(CTerr_BadArgument)},
        {"put frange", [&](CTerror* e) { return CTkvs_PutFRange(set, kKeyC, nullptr, e); }, Failed(CTerr_BadArgument)},
        {"put items", [&](CTerror* e) { return CTkvs_PutIntArray(set, kKeyC, nullptr, 2, e); },
         Failed(CTerr_BadArgument)},
        {"remove", [&](CTerror* e) { return CTkvs_Remove(set, nullptr, 1, e); }, Failed(CTerr_BadArgument)},
    });
    // Both the output and the error pointer are null. The call must still report the failure
    // through its status, without trying to write the error.
    EXPECT_EQ(CTkvs_GetInt(set, kKeyA, nullptr, nullptr), CT_statusFail);
    EXPECT_EQ(CTkvs_PutInt(set, kKeyC, 2, nullptr), CT_statusOK);
    // kKeyA, kKeyB and the kKeyC just put. The refused puts on kKeyC and the refused remove have
    // changed nothing.
    EXPECT_EQ(Count(set), 3U);
}

TEST(KvsArrays, RoundTripEveryArrayTypeAsCopies) {
    TestSet set;
    ScopedObject first(CTkvs_valtypConnection);
    ScopedObject second(CTkvs_valtypConnection);
    CTuint32 words[] = {1, 0, 0xFFFFFFFF};
    const CTint32 ints[] = {-1, 0, 7};
    // Kvs_keyEnd is refused as a key but allowed as an item here: a symbol is plain data and is
    // not checked against the cursor values.
    const CTkey symbols[] = {kKeyA, Kvs_keyEnd};
    // An empty string and a null item stand side by side, so that an implementation that folds one
    // into the other is caught.
    const char* strings[] = {"one", "", nullptr, "four"};
    const CTuint32 objects[] = {first, second};
    ASSERT_EQ(CTkvs_PutUIntArray(set, kKeyA, words, 3, nullptr), CT_statusOK);
    words[0] = 99;  // the set holds its own copy
    ASSERT_EQ(CTkvs_PutIntArray(set, kKeyB, ints, 3, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutSymbolArray(set, kKeyC, symbols, 2, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutStringArray(set, kKeyD, strings, 4, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutObjectArray(set, kKeyK, objects, 2, nullptr), CT_statusOK);

    const CTuint32* wordItems = nullptr;
    const CTint32* intItems = nullptr;
    const char* const* stringItems = nullptr;
    CTuint32 count = 0;
    ASSERT_EQ(CTkvs_GetUIntArray(set, kKeyA, &wordItems, &count, nullptr), CT_statusOK);
    // The getter hands out a pointer and a count, not a container. Building a vector from the two
    // compares length and items in one step, and shows 1 where the caller's array now holds 99.
    EXPECT_EQ(std::vector<CTuint32>(wordItems, wordItems + count), (std::vector<CTuint32>{1, 0, 0xFFFFFFFF}));
    ASSERT_EQ(CTkvs_GetIntArray(set, kKeyB, &intItems, &count, nullptr), CT_statusOK);
    EXPECT_EQ(std::vector<CTint32>(intItems, intItems + count), (std::vector<CTint32>{-1, 0, 7}));
    ASSERT_EQ(CTkvs_GetSymbolArray(set, kKeyC, &wordItems, &count, nullptr), CT_statusOK);
    EXPECT_EQ(std::vector<CTkey>(wordItems, wordItems + count), (std::vector<CTkey>{kKeyA, Kvs_keyEnd}));
    ASSERT_EQ(CTkvs_GetStringArray(set, kKeyD, &stringItems, &count, nullptr), CT_statusOK);
    // Must be fatal: with a smaller count, the indexing below would read past the items.
    ASSERT_EQ(count, 4U);
    EXPECT_STREQ(stringItems[0], "one");
    EXPECT_STREQ(stringItems[1], "");
    EXPECT_EQ(stringItems[2], nullptr);
    EXPECT_STREQ(stringItems[3], "four");
    // The text itself was copied too, not just the array of pointers.
    EXPECT_NE(stringItems[0], strings[0]);
    ASSERT_EQ(CTkvs_GetObjectArray(set, kKeyK, &wordItems, &count, nullptr), CT_statusOK);
    EXPECT_EQ(std::vector<CTuint32>(wordItems, wordItems + count), (std::vector<CTuint32>{first, second}));
    CTvaltyp type = 0;
    ASSERT_EQ(CTkvs_GetType(set, kKeyK, &type, nullptr), CT_statusOK);
    EXPECT_EQ(type, CTkvs_valtypConnectionArray);
}

TEST(KvsArrays, EmptyArraysHandOutNoItemsFromAValidPointer) {
    TestSet set;
    ASSERT_EQ(CTkvs_PutIntArray(set, kKeyA, nullptr, 0, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutStringArray(set, kKeyB, nullptr, 0, nullptr), CT_statusOK);
    // With no items there is no handle to take the class from, so an empty object array needs the
    // call that names its type.
    ASSERT_EQ(Outcome([&](CTerror* e) {
                  return CTkvs_PutObjectArrayOfType(set, kKeyC, CTkvs_valtypServiceArray, nullptr, 0, e);
              }),
              kOk);
    const CTint32* ints = nullptr;
    const char* const* strings = nullptr;
    const CTuint32* objects = nullptr;
    // Starts at 1, and is set back to 1 before each later getter, so that a 0 afterwards must have
    // been written by the call.
    CTuint32 count = 1;
    ASSERT_EQ(CTkvs_GetIntArray(set, kKeyA, &ints, &count, nullptr), CT_statusOK);
    EXPECT_EQ(count, 0U);
    // Callers may form a range from pointer and count without a special case for the empty array.
    EXPECT_NE(ints, nullptr);
    count = 1;
    ASSERT_EQ(CTkvs_GetStringArray(set, kKeyB, &strings, &count, nullptr), CT_statusOK);
    EXPECT_EQ(count, 0U);
    EXPECT_NE(strings, nullptr);
    count = 1;
    ASSERT_EQ(CTkvs_GetObjectArray(set, kKeyC, &objects, &count, nullptr), CT_statusOK);
    EXPECT_EQ(count, 0U);
    CTvaltyp type = 0;
    ASSERT_EQ(CTkvs_GetType(set, kKeyC, &type, nullptr), CT_statusOK);
    // The named type is kept although no item bears it out.
    EXPECT_EQ(type, CTkvs_valtypServiceArray);
}

TEST(KvsArrays, RefusesOverlongCountsAndMismatchedObjects) {
    TestSet set;
    ScopedObject session(CTkvs_valtypSession);
    ScopedObject group(CTkvs_valtypGroup);
    ScopedObject container(CTkvs_valtypContainer);
    const CTuint32 stale = IssueHandle(CTkvs_valtypSession);
    ReleaseHandle(stale);
    const CTuint32 one[] = {1};
    const char* overlongItem[] = {nullptr};
    const std::string tooLong(CTkvs_maxStringLength + 1, 'x');
    // One character over the bound. The limit for single strings applies to each array item as
    // well, so one such item is enough to refuse the array.
    overlongItem[0] = tooLong.c_str();
    // Both handles are live, so the fault lies in the mix and not in a handle: CTerr_BadArgument,
    // where a stale or set handle gives CTerr_BadHandle.
    const CTuint32 mixed[] = {session, group};
    // The bad handle comes second here and in the next array, so looking at the first item alone
    // would not find it.
    const CTuint32 withStale[] = {session, stale};
    const CTuint32 withSet[] = {session, set};
    // A live handle and a single class, and still refused. A container can be put on its own, as
    // the type test does, but not in an array.
    const CTuint32 containers[] = {container};
    const CTuint32 groups[] = {group};
    const CTuint32 over = CTkvs_maxItems + 1;
    ExpectResults({
        // The count is checked before any item is read: `one` has a single item.
        {"uint count", [&](CTerror* e) { return CTkvs_PutUIntArray(set, kKeyA, one, over, e); },
         Failed(CTerr_BadArgument)},
        {"object count", [&](CTerror* e) { return CTkvs_PutObjectArray(set, kKeyA, one, over, e); },
         Failed(CTerr_BadArgument)},
        {"long string item", [&](CTerror* e) { return CTkvs_PutStringArray(set, kKeyA, overlongItem, 1, e); },
         Failed(CTerr_BadArgument)},
        {"mixed classes", [&](CTerror* e) { return CTkvs_PutObjectArray(set, kKeyA, mixed, 2, e); },
         Failed(CTerr_BadArgument)},
        {"stale item", [&](CTerror* e) { return CTkvs_PutObjectArray(set, kKeyA, withStale, 2, e); },
         Failed(CTerr_BadHandle)},
        {"set item", [&](CTerror* e) { return CTkvs_PutObjectArray(set, kKeyA, withSet, 2, e); },
         Failed(CTerr_BadHandle)},
        {"containers", [&](CTerror* e) { return CTkvs_PutObjectArray(set, kKeyA, containers, 1, e); },
         Failed(CTerr_BadArgument)},
        {"empty, kind unknown", [&](CTerror* e) { return CTkvs_PutObjectArray(set, kKeyA, nullptr, 0, e); },
         Failed(CTerr_BadArgument)},
        {"no object-array type",
         [&](CTerror* e) { return CTkvs_PutObjectArrayOfType(set, kKeyA, CTkvs_valtypUIntArray, groups, 1, e); },
         Failed(CTerr_BadArgument)},
        {"items of another kind",
         [&](CTerror* e) { return CTkvs_PutObjectArrayOfType(set, kKeyA, CTkvs_valtypSessionArray, groups, 1, e); },
         Failed(CTerr_BadArgument)},
        {"the largest count",
         [&](CTerror* e) {
             // A full array at the bound, the counterpart to the refused counts above. The vector
             // dies when the lambda returns, so the set must have copied the items by then.
             const std::vector<CTuint32> many(CTkvs_maxItems, 1);
             return CTkvs_PutUIntArray(set, kKeyB, many.data(), CTkvs_maxItems, e);
         },
         kOk},
    });
    // Every refused put aimed at kKeyA, which must not exist; the one accepted put is the only
    // entry.
    EXPECT_EQ(Walk(set), (std::vector<KeyAndType>{{kKeyB, CTkvs_valtypUIntArray}}));
}

TEST(KvsEmptySet, IsAlwaysEmptyAndReadOnly) {
    EXPECT_EQ(Count(CT_kvsEmpty), 0U);
    EXPECT_TRUE(Walk(CT_kvsEmpty).empty());
    CTint32 number = 0;
    const CTkey keys[] = {kKeyA};
    // Holds an entry so that copying it into the empty set would have something to add.
    TestSet set;
    ASSERT_EQ(CTkvs_PutInt(set, kKeyA, 1, nullptr), CT_statusOK);
    // Even removing zero keys is refused, so the read-only check does not depend on there being
    // work to do. As a source the empty set is welcome: copying from it adds nothing, and storing
    // it adds one nested entry.
    ExpectResults({
        {"get", [&](CTerror* e) { return CTkvs_GetInt(CT_kvsEmpty, kKeyA, &number, e); }, Failed(CTerr_KeyNotFound)},
        {"put", [&](CTerror* e) { return CTkvs_PutInt(CT_kvsEmpty, kKeyA, 1, e); }, Failed(CTerr_WrongState)},
        {"clear", [&](CTerror* e) { return CTkvs_Clear(CT_kvsEmpty, e); }, Failed(CTerr_WrongState)},
        {"remove none", [&](CTerror* e) { return CTkvs_Remove(CT_kvsEmpty, keys, 0, e); }, Failed(CTerr_WrongState)},
        {"copy into", [&](CTerror* e) { return CTkvs_Copy(CT_kvsEmpty, set, e); }, Failed(CTerr_WrongState)},
        {"destroy", [&](CTerror* e) { return CTkvs_Destroy(CT_kvsEmpty, e); }, Failed(CTerr_WrongState)},
        {"copy from", [&](CTerror* e) { return CTkvs_Copy(set, CT_kvsEmpty, e); }, kOk},
        {"put as a value", [&](CTerror* e) { return CTkvs_PutKVSet(set, kKeyK, CT_kvsEmpty, e); }, kOk},
    });
    EXPECT_EQ(Count(CT_kvsEmpty), 0U);
    // The kKeyA from the start plus the nested set under kKeyK; copying from the empty set neither
    // added nor removed anything.
    EXPECT_EQ(Count(set), 2U);
    EXPECT_EQ(Count(NestedOf(set, kKeyK)), 0U);
}

TEST(KvsRemove, RemovesAllListedKeysOrNoneWhenOneIsMissing) {
    TestSet set;
    for (const CTkey key : {kKeyA, kKeyB, kKeyC, kKeyD}) ASSERT_EQ(CTkvs_PutInt(set, key, 1, nullptr), CT_statusOK);
    // Listed in the opposite order to the entries in the set, so removal must not depend on the
    // order of the list.
    const CTkey some[] = {kKeyC, kKeyA};
    // The present key comes first. If keys were removed as they were met, kKeyB would be lost
    // before the missing one was found.
    const CTkey withMissing[] = {kKeyB, kMissingKey};
    const CTkey twice[] = {kKeyD, kKeyD};
    // The rows build on each other: the first takes out kKeyC and kKeyA. The last passes those
    // same two keys with a count far past the array, so the count must be refused before any key
    // is read.
    ExpectResults({
        {"two keys", [&](CTerror* e) { return CTkvs_Remove(set, some, 2, e); }, kOk},
        {"a missing key", [&](CTerror* e) { return CTkvs_Remove(set, withMissing, 2, e); }, Failed(CTerr_KeyNotFound)},
        {"none", [&](CTerror* e) { return CTkvs_Remove(set, nullptr, 0, e); }, kOk},
        {"over the bound", [&](CTerror* e) { return CTkvs_Remove(set, some, CTkvs_maxItems + 1, e); },
         Failed(CTerr_BadArgument)},
    });
    // kKeyB is still there after the failed removal that listed it, and the two survivors keep
    // their order.
    EXPECT_EQ(Walk(set), (std::vector<KeyAndType>{{kKeyB, CTkvs_valtypInt}, {kKeyD, CTkvs_valtypInt}}));
    // A key listed twice is present when the call begins, so the repeat is no missing key: the
    // entry goes once and the call succeeds.
    EXPECT_EQ(Outcome([&](CTerror* e) { return CTkvs_Remove(set, twice, 2, e); }), kOk);
    EXPECT_EQ(Walk(set), (std::vector<KeyAndType>{{kKeyB, CTkvs_valtypInt}}));
    EXPECT_EQ(IntOf(set, kKeyB), 1);
}

TEST(KvsBounds, NestingStopsAtTheLevelBound) {
    TestSet set;
    ASSERT_EQ(CTkvs_PutInt(set, kKeyA, 1, nullptr), CT_statusOK);
    // The set itself is level 1. Each successful put nests a copy of the whole set under kKeyK in
    // place of the previous copy, which makes it one level deeper.
    CTuint32 levels = 1;
    Result result = kOk;
    // Allows one put more than the bound does. With a bound of 3, two puts succeed and bring
    // levels to 3, and the third must be refused. If it were accepted, the loop would still end
    // and the check on result would fail.
    while (levels <= CTkvs_maxNestingLevels) {
        result = Outcome([&](CTerror* e) { return CTkvs_PutKVSet(set, kKeyK, set, e); });
        if (result != kOk) break;
        ++levels;
    }
    EXPECT_EQ(result, Failed(CTerr_LimitReached));
    EXPECT_EQ(levels, CTkvs_maxNestingLevels);
    CTkvs_ct level = set;
    // Goes down levels - 1 times, to the copy made before the first nesting, which holds kKeyA and
    // no further set.
    for (CTuint32 i = 1; i < levels; ++i) level = NestedOf(level, kKeyK);
    EXPECT_EQ(Walk(level), (std::vector<KeyAndType>{{kKeyA, CTkvs_valtypInt}}));
}

TEST(KvsBounds, SetsThatDoubleRunIntoTheMemoryBudgetAndGiveItBack) {
    const std::size_t baseline = LiveHandleCount();
    // A string of the greatest length makes each copy heavy, so that the limit is met after few
    // passes.
    const std::string big(CTkvs_maxStringLength, 'b');
    CTkvs_ct set = 0;
    ASSERT_EQ(CTkvs_Create(&set, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutString(set, kKeyA, big.c_str(), nullptr), CT_statusOK);
    // Each pass puts the set into itself under one of two keys: it doubles
    // in size roughly every two passes, far below the nesting bound.
    constexpr int kMaxPasses = 40;
    Result result = kOk;
    int passes = 0;
    std::vector<KeyAndType> before;
    // The counter also goes up after the pass that fails, so at the end passes - 1 puts have
    // succeeded. The snapshot is renewed before each put and thus shows the set as it was just
    // before the refused one.
    for (; passes < kMaxPasses && result == kOk; ++passes) {
        before = Walk(set);
        // Alternating keys replace the older of the two copies and keep the newer. Counted in big
        // strings, the set holds 1 at first, then 2, 4, 7 and 12 after the first four passes.
        result = Outcome([&](CTerror* e) { return CTkvs_PutKVSet(set, passes % 2 == 0 ? kKeyB : kKeyC, set, e); });
    }
    EXPECT_EQ(result, Failed(CTerr_LimitReached));
    EXPECT_LT(passes, kMaxPasses);
    // A put refused for lack of room must leave the entries as they were, including the older copy
    // it was about to replace.
    EXPECT_EQ(Walk(set), before);
    ASSERT_EQ(CTkvs_Destroy(set, nullptr), CT_statusOK);
    // Destroying the outer set must give back the handles of all the copies nested in it, at every
    // depth.
    EXPECT_EQ(LiveHandleCount(), baseline);

    // The budget is given back: the same growth works again.
    ASSERT_EQ(CTkvs_Create(&set, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutString(set, kKeyA, big.c_str(), nullptr), CT_statusOK);
    // Repeats just the puts that succeeded. Had the first round ended with passes at 5, this runs
    // passes 0 to 3. Memory still charged for the destroyed set would make one of them fail.
    for (int pass = 0; pass + 1 < passes; ++pass) {
        ASSERT_EQ(CTkvs_PutKVSet(set, pass % 2 == 0 ? kKeyB : kKeyC, set, nullptr), CT_statusOK) << pass;
    }
    ASSERT_EQ(CTkvs_Destroy(set, nullptr), CT_statusOK);
}

}  // namespace
