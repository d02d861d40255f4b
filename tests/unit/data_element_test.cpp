// The data-element formatter and the symbol translator: the exact text of
// empty, flat, nested and array-holding sets, single values, the level and
// length bounds, and the refusals.

#include "data_element.h"
#include "ct_errors.h"
#include "ct_kvs.h"
#include "platform/ctapi/handles.h"
#include "shipped_symbols.h"
#include "test_set.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// These tests build key-value sets through the CTkvs_Put calls, run them through DEtoA and compare
// the whole returned text, so a changed space, indent or type word fails a test. SetText and
// ValueText wrap the call: they check the status, copy the text into a std::string and free the
// original, so most tests deal only with strings. Refused elements go through ExpectRefused, which
// looks at the status fields and the output pointer instead. Keys are named by TestTranslator over
// kNames, except where a test passes no translator or the one backed by the loaded symbol table.
// That table is state shared by the whole process, so the test using it shuts it down before and
// after.
constexpr CTkey kAlpha = 0x00A00401;    // named "Alpha" by the test translator
constexpr CTkey kErrName = 0x00100402;  // named "Err" by the test translator
constexpr CTkey kKeyB = 0x00A00402;     // 10486786, unnamed
constexpr CTkey kKeyC = 0x00A00403;     // 10486787, unnamed
constexpr CTkey kSeven = 7;
// Written into the text pointer before a call, to see that the call wrote it.
char kUnwrittenText[] = "unwritten";

using Names = std::map<CTkey, std::string>;

// A translator over the Names its context points to.
int TestTranslator(CTkey symbol, char* name, CTuint32 size, void* context) {
    // The context is dereferenced on each call, so whoever passes this translator must also pass a
    // Names map that outlives the call.
    const Names& names = *static_cast<const Names*>(context);
    const auto found = names.find(symbol);
    // Returning 0 means "no name", and the formatter then prints the key as @ and its decimal
    // value. The zero size has to be caught here, because size - 1 below would wrap around to a
    // huge unsigned number and leave no room for the terminator.
    if (found == names.end() || size == 0) return 0;
    // One byte is kept for the terminator: with size 4, "Alpha" is cut to "Alp" and still counts
    // as found.
    const std::size_t length = std::min<std::size_t>(found->second.size(), size - 1);
    std::memcpy(name, found->second.c_str(), length);
    name[length] = '\0';
    return 1;
}

// Keys left out of this map are the ones expected in the @number form, so adding a name here
// changes the expected texts below.
const Names kNames = {{kAlpha, "Alpha"}, {kErrName, "Err"}};

// The set text of the handle, "<failed>" when the formatter refuses it.
std::string SetText(CTkvs_ct set, CTsymbolTranslator translator = TestTranslator, const Names* names = &kNames) {
    // A set is passed by its handle in the element's value, with the KVSet type telling the
    // formatter to walk its entries.
    const CTdataElement element{CTkvs_valtypKVSet, set};
    char* text = nullptr;
    // The context parameter is a plain void pointer, so the const has to be cast away;
    // TestTranslator casts it straight back and only reads the map.
    const VX_Status status = DEtoA(&element, &text, translator, const_cast<Names*>(names));
    if (status.status != 1 || text == nullptr) return "<failed>";
    // The copy must be made before DEtoA_Free, since the text belongs to the formatter's
    // allocation and is gone afterwards.
    std::string result = text;
    DEtoA_Free(text);
    return result;
}

// Formats one element that is not a set. The value is the raw 32-bit pattern, so callers convert
// signed and float values to their bits first. Returns "<failed>" on refusal, as SetText does.
std::string ValueText(CTvaltyp type, CTuint32 value) {
    const CTdataElement element{type, value};
    char* text = nullptr;
    const VX_Status status = DEtoA(&element, &text, TestTranslator, const_cast<Names*>(&kNames));
    if (status.status != 1 || text == nullptr) return "<failed>";
    std::string result = text;
    DEtoA_Free(text);
    return result;
}

TEST(DEtoAText, AnEmptySetIsTwoBraces) {
    TestSet set;
    EXPECT_EQ(SetText(set), "{}");
    // The constant empty set must print just like a created set without entries.
    EXPECT_EQ(SetText(CT_kvsEmpty), "{}");
}

// The keys are put in neither rising nor falling order, Alpha and the large ones before 1 to 12,
// so the expected text also proves that entries come out in the order they were added and not
// sorted by key.
TEST(DEtoAText, AFlatSetShowsOneLinePerEntryInOrder) {
    TestSet set;
    const CTuint32 session = IssueHandle(CTkvs_valtypSession);
    const CTirange irange{-1, 5};
    const CTfrange frange{0.5F, -2.0F};
    ASSERT_EQ(CTkvs_PutInt(set, kAlpha, -5, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutUInt(set, kKeyB, 4294967295U, nullptr), CT_statusOK);
    // A nonzero value other than 1 still has to print as True.
    ASSERT_EQ(CTkvs_PutBool(set, kKeyC, 2, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutBool(set, 1, 0, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutFloat(set, 2, 1.5F, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutSymbol(set, 3, kAlpha, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutSymbol(set, 4, 123, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutError(set, 5, kErrName, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutStatus(set, 6, CT_statusFail, nullptr), CT_statusOK);
    // A status without a known name falls back to its plain number, with no @ in front as a symbol
    // would have.
    ASSERT_EQ(CTkvs_PutStatus(set, kSeven, static_cast<CTstatus>(99), nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutIRange(set, 8, &irange, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutFRange(set, 9, &frange, nullptr), CT_statusOK);
    // Quotes inside a string are printed unescaped, so the text is meant for reading and cannot be
    // parsed back reliably.
    ASSERT_EQ(CTkvs_PutString(set, 10, "12 \"as is\"", nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutString(set, 11, "", nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutObject(set, 12, session, nullptr), CT_statusOK);
    // The session handle is issued at run time, so its number is spliced into the otherwise fixed
    // text.
    const std::string expected =
        "{\n"
        "    Alpha (INT) = -5\n"
        "    @10486786 (UINT) = 4294967295\n"
        "    @10486787 (BOOL) = True\n"
        "    @1 (BOOL) = False\n"
        "    @2 (FLOAT) = 1.500000\n"
        "    @3 (SYMBOL) = Alpha\n"
        "    @4 (SYMBOL) = @123\n"
        "    @5 (ERROR) = Err\n"
        "    @6 (STATUS) = FAIL\n"
        "    @7 (STATUS) = 99\n"
        "    @8 (IRANGE) = [-1->5]\n"
        "    @9 (FRANGE) = [0.500000->-2.000000]\n"
        "    @10 (STRING) = \"12 \"as is\"\"\n"
        "    @11 (STRING) = \"\"\n"
        "    @12 (SESSION) = " +
        std::to_string(session) +
        "\n"
        "}";
    EXPECT_EQ(SetText(set), expected);
    ReleaseHandle(session);
}

TEST(DEtoAText, ANestedSetOpensOnItsEntryLineOneLevelDeeper) {
    TestSet inner;
    TestSet middle;
    TestSet outer;
    ASSERT_EQ(CTkvs_PutString(inner, kAlpha, "12", nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutKVSet(middle, kKeyB, inner, nullptr), CT_statusOK);
    // An empty set stays on its entry line as {} even when nested, with no line break between the
    // braces.
    ASSERT_EQ(CTkvs_PutKVSet(middle, kKeyC, CT_kvsEmpty, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutInt(outer, kAlpha, 5, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutKVSet(outer, kSeven, inner, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutKVSet(outer, kKeyB, middle, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutUInt(outer, kKeyC, 1, nullptr), CT_statusOK);
    EXPECT_EQ(SetText(outer),
              "{\n"
              "    Alpha (INT) = 5\n"
              "    @7 (KVS) = {\n"
              "        Alpha (STRING) = \"12\"\n"
              "    }\n"
              "    @10486786 (KVS) = {\n"
              "        @10486786 (KVS) = {\n"
              "            Alpha (STRING) = \"12\"\n"
              "        }\n"
              "        @10486787 (KVS) = {}\n"
              "    }\n"
              "    @10486787 (UINT) = 1\n"
              "}");
    // A nested set's own handle prints at its own level.
    CTkvs_ct nested = 0;
    // The indent depends on the depth below the printed set, not on where the set came from: Alpha
    // has eight spaces inside outer but four here.
    ASSERT_EQ(CTkvs_GetKVSet(outer, kSeven, &nested, nullptr), CT_statusOK);
    EXPECT_EQ(SetText(nested), "{\n    Alpha (STRING) = \"12\"\n}");
}

TEST(DEtoAText, ArraysListTheirItemsInBrackets) {
    TestSet set;
    const CTuint32 first = IssueHandle(CTkvs_valtypGroup);
    const CTuint32 second = IssueHandle(CTkvs_valtypGroup);
    const CTint32 ints[] = {-1, 2};
    const CTkey symbols[] = {kAlpha, 9};
    // The null item and the empty string must stay distinguishable: one prints as <null> without
    // quotes, the other as a pair of quotes.
    const char* strings[] = {"a", "", nullptr};
    const CTuint32 groups[] = {first, second};
    const CTuint32 words[] = {7};
    ASSERT_EQ(CTkvs_PutIntArray(set, 1, ints, 2, nullptr), CT_statusOK);
    // A null array pointer goes with a count of 0 and gives empty brackets.
    ASSERT_EQ(CTkvs_PutUIntArray(set, 2, nullptr, 0, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutUIntArray(set, 3, words, 1, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutSymbolArray(set, 4, symbols, 2, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutStringArray(set, 5, strings, 3, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutObjectArray(set, 6, groups, 2, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutStringArray(set, 7, nullptr, 0, nullptr), CT_statusOK);
    EXPECT_EQ(SetText(set),
              "{\n"
              "    @1 (INTARRAY) = [-1, 2]\n"
              "    @2 (UINTARRAY) = []\n"
              "    @3 (UINTARRAY) = [7]\n"
              "    @4 (SYMBOLARRAY) = [Alpha, @9]\n"
              "    @5 (STRINGARRAY) = [\"a\", \"\", <null>]\n"
              "    @6 (GROUPARRAY) = [" +
                  std::to_string(first) + ", " + std::to_string(second) +
                  "]\n"
                  "    @7 (STRINGARRAY) = []\n"
                  "}");
    ReleaseHandle(first);
    ReleaseHandle(second);
}

TEST(DEtoAText, WithoutATranslatorEveryKeyIsANumber) {
    TestSet set;
    ASSERT_EQ(CTkvs_PutSymbol(set, kAlpha, kAlpha, nullptr), CT_statusOK);
    // Both places that use the translator fall back to a number: the entry's key and the symbol
    // held as its value. 10486785 is 0x00A00401 in decimal.
    EXPECT_EQ(SetText(set, nullptr, nullptr), "{\n    @10486785 (SYMBOL) = @10486785\n}");
}

// The text of a chain of sets, each holding @1 INT 1 and, but the innermost,
// the next under @2, printed from the given level on.
std::string ChainText(CTuint32 level, CTuint32 innermost) {
    // Mirrors the formatter's bound: a set one level past the last allowed one shows dots in place
    // of its entries, and this also ends the recursion.
    if (level > DEtoA_maxLevels) return "{...}";
    const std::string indent(level * 4, ' ');
    std::string text = "{\n" + indent + "@1 (INT) = 1\n";
    if (level < innermost) text += indent + "@2 (KVS) = " + ChainText(level + 1, innermost) + "\n";
    // The closing brace sits one step left of the entries: at level 2 they have eight spaces and
    // the brace four.
    return text + std::string((level - 1) * 4, ' ') + "}";
}

TEST(DEtoAText, SetsBeyondTheLevelBoundPrintAsBracesWithDots) {
    TestSet set;
    ASSERT_EQ(CTkvs_PutInt(set, 1, 1, nullptr), CT_statusOK);
    CTuint32 levels = 1;
    // Each round puts the set as it stands into itself under key 2, replacing the earlier entry,
    // so the chain grows by one level: one put gives two levels, and the loop stops at exactly
    // DEtoA_maxLevels.
    for (; levels < DEtoA_maxLevels; ++levels) ASSERT_EQ(CTkvs_PutKVSet(set, 2, set, nullptr), CT_statusOK);
    const std::string whole = SetText(set);
    EXPECT_EQ(whole, ChainText(1, DEtoA_maxLevels));
    EXPECT_EQ(whole.find("{...}"), std::string::npos);

    // One more put pushes the innermost set just over the bound.
    ASSERT_EQ(CTkvs_PutKVSet(set, 2, set, nullptr), CT_statusOK);
    const std::string cut = SetText(set);
    EXPECT_EQ(cut, ChainText(1, DEtoA_maxLevels + 1));
    // The dots appear on an entry of the last allowed level, hence the indent of four spaces for
    // each of DEtoA_maxLevels levels.
    EXPECT_NE(cut.find(std::string(DEtoA_maxLevels * 4, ' ') + "@2 (KVS) = {...}\n"), std::string::npos);
}

TEST(DEtoAText, AnOverlongTextIsCutAtTheLengthBound) {
    TestSet set;
    const std::string big(CTkvs_maxStringLength, 'b');
    // The division rounds down, so one extra entry makes the string characters alone exceed the
    // bound. If the bounds were 1000 and 300, this would give 4 entries and 1200 characters.
    const CTuint32 entries = DEtoA_maxTextLength / CTkvs_maxStringLength + 1;
    for (CTuint32 key = 1; key <= entries; ++key) {
        ASSERT_EQ(CTkvs_PutString(set, key, big.c_str(), nullptr), CT_statusOK);
    }
    const std::string text = SetText(set);
    // The cut text fills the bound exactly and ends inside a string, without a closing quote or
    // brace.
    ASSERT_EQ(text.size(), DEtoA_maxTextLength);
    EXPECT_EQ(text.substr(0, 26), "{\n    @1 (STRING) = \"bbbbb");
    EXPECT_EQ(text.back(), 'b');
}

// One row of the single-value table: the type, the raw 32 bits handed to the formatter, and the
// text expected back.
struct ValueCase {
    CTvaltyp type;
    CTuint32 value;
    const char* text;
};

TEST(DEtoAValue, SingleValuesPrintAsTheirOwnText) {
    // The casts keep the bits: -7 is stored as 4294967289 and must be read as signed again, while
    // 2.5F is stored as its float pattern 0x40200000, not as the number 2.
    const ValueCase cases[] = {
        {CTkvs_valtypInt, static_cast<CTuint32>(-7), "-7"},
        {CTkvs_valtypUInt, 4294967295U, "4294967295"},
        {CTkvs_valtypBool, 1, "True"},
        {CTkvs_valtypBool, 0, "False"},
        {CTkvs_valtypSymbol, kAlpha, "Alpha"},
        {CTkvs_valtypError, 77, "@77"},
        {CTkvs_valtypFloat, std::bit_cast<CTuint32>(2.5F), "2.500000"},
        {CTkvs_valtypStatus, CT_statusStarted, "STARTED"},
        {CTkvs_valtypStatus, CTses_statusTimeout, "TIMEOUT"},
        {CTkvs_valtypStatus, CT_statusDestroy, "DESTROY"},
        {CTkvs_valtypStatus, 7, "7"},
        {CTkvs_valtypSession, 42, "42"},
        {CTkvs_valtypService, 9, "9"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ValueText(c.type, c.value), c.text);
    }
}

// Checks the whole contract of a refusal: status 0, the given error, suberror 0, and the output
// pointer set to null. The pointer starts at kUnwrittenText, so a call that leaves it untouched
// fails the last check.
void ExpectRefused(const CTdataElement* element, CTerror error) {
    char* text = kUnwrittenText;
    const VX_Status status = DEtoA(element, &text, TestTranslator, const_cast<Names*>(&kNames));
    EXPECT_EQ(status.status, 0U);
    EXPECT_EQ(status.error, error);
    EXPECT_EQ(status.suberror, 0);
    EXPECT_EQ(text, nullptr);
}

TEST(DEtoARefusal, ABadHandleOrAnUnsupportedTypeGivesNoText) {
    // Creating and destroying a set yields a handle that was valid once; the session handle below
    // is live but of another type. Both must be refused as bad handles.
    CTkvs_ct stale = 0;
    ASSERT_EQ(CTkvs_Create(&stale, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_Destroy(stale, nullptr), CT_statusOK);
    const CTuint32 session = IssueHandle(CTkvs_valtypSession);
    const CTdataElement staleSet{CTkvs_valtypKVSet, stale};
    const CTdataElement sessionAsSet{CTkvs_valtypKVSet, session};
    ExpectRefused(&staleSet, CTerr_BadHandle);
    ExpectRefused(&sessionAsSet, CTerr_BadHandle);
    ReleaseHandle(session);
    // Strings, ranges and arrays print as entries of a set but are refused as a lone element, just
    // like type numbers the formatter does not handle.
    const CTvaltyp unsupported[] = {
        CTkvs_valtypNull, CTkvs_valtypString, CTkvs_valtypIRange, CTkvs_valtypUIntArray, 1986, 0};
    for (const CTvaltyp type : unsupported) {
        SCOPED_TRACE(type);
        const CTdataElement element{type, 1};
        ExpectRefused(&element, CTerr_BadArgument);
    }
    ExpectRefused(nullptr, CTerr_BadArgument);
    // The element is valid here, so the null text pointer is what causes the refusal.
    const CTdataElement element{CTkvs_valtypInt, 1};
    const VX_Status status = DEtoA(&element, nullptr, nullptr, nullptr);
    EXPECT_EQ(status.status, 0U);
    EXPECT_EQ(status.error, CTerr_BadArgument);
    DEtoA_Free(nullptr);
}

TEST(SymbolTranslator, NamesSymbolsThroughTheLoadedTable) {
    char name[16];
    // Unloads any table an earlier test left behind, so that the lookup below really runs without
    // one.
    VXsym_Shutdown();
    EXPECT_EQ(VXsym_SymbolTranslator(0x00E00404, name, sizeof name, nullptr), 0);

    ASSERT_EQ(VXsym_Initialize(DataPath("NXLSsym.tbl").c_str()).status, 1U);
    EXPECT_EQ(VXsym_SymbolTranslator(0x00E00404, name, sizeof name, nullptr), 1);
    EXPECT_STREQ(name, "Sd_keySignals");
    EXPECT_EQ(VXsym_SymbolTranslator(kSeven, name, sizeof name, nullptr), 0);

    // The fill shows how far the translator writes: with size 4 it stores "Sd_" and the
    // terminator, and the fifth byte must still be Z. The comparison gives an explicit length
    // because the strings contain a null character.
    std::memset(name, 'Z', sizeof name);
    EXPECT_EQ(VXsym_SymbolTranslator(0x00E00404, name, 4, nullptr), 1);
    EXPECT_EQ(std::string(name, 5), std::string("Sd_\0Z", 5));
    EXPECT_EQ(VXsym_SymbolTranslator(0x00E00404, name, 0, nullptr), 0);
    EXPECT_EQ(VXsym_SymbolTranslator(0x00E00404, nullptr, 4, nullptr), 0);

    // The formatter with the shipped table and its translator, as the shell calls it.
    TestSet inner;
    TestSet outer;
    ASSERT_EQ(CTkvs_PutString(inner, 0x00E00404, "12", nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutInt(outer, 0x10000852, 5, nullptr), CT_statusOK);
    ASSERT_EQ(CTkvs_PutKVSet(outer, kSeven, inner, nullptr), CT_statusOK);
    // This translator gets a null context, as it looks names up in the loaded table and not in a
    // map passed by the caller.
    EXPECT_EQ(SetText(outer, VXsym_SymbolTranslator, nullptr),
              "{\n"
              "    Sim_keyStatus (INT) = 5\n"
              "    @7 (KVS) = {\n"
              "        Sd_keySignals (STRING) = \"12\"\n"
              "    }\n"
              "}");
    VXsym_Shutdown();
}

}  // namespace
