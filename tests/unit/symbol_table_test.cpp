// The symbol-table service: the file format, lookups by kind and value, the
// sorted table, the global table, and the shipped table's contents.

#include "bounded_child.h"
#include "ct_errors.h"
#include "platform/host/regular_file.h"
#include "shipped_symbols.h"
#include "temp_folder.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

// Feeds table text to SymbolTable through Parse or Load, then reads the entries back by name or by
// value and compares the answers together with the returned status. Lookup folds the four typed
// lookups into one number or one text, so cases of different kinds can share an array and a loop.
// Several tests repeat their lookups after Sort, which must not change an answer. The service and
// shipped-table tests work on the table behind pNXLSSymbolTable instead of a local one, and they
// shut it down at their end so that the next test finds no table.
enum class Kind { Symbol, Uint, Int, String };

// Success is the triple 1, 0, 0; a refusal has status 0, an error symbol and a suberror, which for
// a malformed file is the line number. The fields are compared one by one without stopping the
// test, so one run shows all that differ. A failure is reported at these lines, not at the
// caller's, which is why the loops over cases set a SCOPED_TRACE.
void ExpectStatus(const VX_Status& status, CTuint32 expected, CTerror error, CTint32 suberror) {
    EXPECT_EQ(status.status, expected);
    EXPECT_EQ(status.error, error);
    EXPECT_EQ(status.suberror, suberror);
}

// Looks the name up with the lookup of the kind; the number is the value of
// a symbol, uint or int, the text that of a string.
VX_Status Lookup(const SymbolTable& table, Kind kind, const char* name, std::int64_t& number,
                 std::string& text) {
    // Zeroed so that a kind outside the enumerators would come back as a failure, not as an
    // indeterminate status.
    VX_Status status{};
    switch (kind) {
    case Kind::Symbol: {
        CTkey value = 0;
        status = table.NameToSymbol(name, &value);
        number = value;
        break;
    }
    case Kind::Uint: {
        CTuint32 value = 0;
        status = table.NameToUint(name, &value);
        number = value;
        break;
    }
    case Kind::Int: {
        CTint32 value = 0;
        // The 64-bit number takes the whole range of both signed and unsigned entries: -2147483648
        // and 4294967295 arrive unchanged.
        status = table.NameToInt(name, &value);
        number = value;
        break;
    }
    case Kind::String: {
        const char* value = nullptr;
        status = table.NameToString(name, &value);
        // A failed lookup may leave the pointer null, and a std::string must not be assigned from
        // a null pointer.
        text = value != nullptr ? value : "";
        break;
    }
    }
    return status;
}

// The text is a whole table file, and the name is the one entry looked up in it. Only one of
// number and string counts, by kind; the other is filled with 0 or "".
struct GoodCase {
    const char* text;
    Kind kind;
    const char* name;
    std::int64_t number;
    const char* string;
};

// The cases sit on the edges of the format. A leading zero does not mean octal, so 010 is 10,
// while -0x10 is -16. Inside quotes a backslash escapes a quote or a backslash, and a # belongs to
// the text; after the closing quote a # starts a comment. The last case gives the name A to four
// entries, which is accepted because each is of another kind, and the int lookup must pick 3.
TEST(SymbolTableParse, AcceptsWellFormedEntries) {
    const GoodCase cases[] = {
        {"symbol A 0x00800401", Kind::Symbol, "A", 0x00800401, ""},
        {"symbol A 0XfFfFfFfF", Kind::Symbol, "A", 0xFFFFFFFF, ""},
        {"uint A 4294967295", Kind::Uint, "A", 4294967295, ""},
        {"uint A 010", Kind::Uint, "A", 10, ""},
        {"int A -2147483648", Kind::Int, "A", -2147483648LL, ""},
        {"int A 2147483647", Kind::Int, "A", 2147483647, ""},
        {"int A -0x10", Kind::Int, "A", -16, ""},
        {"string A \"\"", Kind::String, "A", 0, ""},
        {"string A \"say \\\"hi\\\" \\\\ # kept\"  # gone", Kind::String, "A", 0, "say \"hi\" \\ # kept"},
        {"string A \"tab\tinside\"", Kind::String, "A", 0, "tab\tinside"},
        {" \t uint _a9_Z\t\t7 \t# comment", Kind::Uint, "_a9_Z", 7, ""},
        {"uint A 7#comment", Kind::Uint, "A", 7, ""},
        {"# header\n\n   \n\t\nuint A 7\n", Kind::Uint, "A", 7, ""},
        {"uint A 7\r\nuint B 8\r\n", Kind::Uint, "B", 8, ""},
        // A lone carriage return ends a line too (old Mac line ends).
        {"# header\ruint A 7\r", Kind::Uint, "A", 7, ""},
        {"uint A 7\ruint B 8", Kind::Uint, "B", 8, ""},
        {"uint A 7\r\r\nstring B \"x\"\n", Kind::String, "B", 0, "x"},
        {"symbol A 1\nuint A 2\nint A 3\nstring A \"4\"", Kind::Int, "A", 3, ""},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new table for each case, so that an entry of an earlier case cannot satisfy the
        // lookup.
        SymbolTable table;
        ExpectStatus(table.Parse(c.text), 1, 0, 0);
        std::int64_t number = 0;
        std::string text;
        ExpectStatus(Lookup(table, c.kind, c.name, number, text), 1, 0, 0);
        if (c.kind == Kind::String) {
            EXPECT_EQ(text, c.string);
        } else {
            EXPECT_EQ(number, c.number);
        }
    }
}

// The text is a std::string because one case holds a zero byte: built with the length 14, it keeps
// the b and the closing quote that follow the zero. The line counts from 1 and is expected as the
// suberror.
struct BadCase {
    std::string text;
    CTint32 line;
};

TEST(SymbolTableParse, RefusesMalformedFileNamingTheLine) {
    const BadCase cases[] = {
        {"bogus A 1", 1},
        {"UINT A 1", 1},
        {"uint", 1},
        {"uint A", 1},
        {"uint A   # no value", 1},
        {"uint A 1 2", 1},
        {"uint 1A 1", 1},
        {"uint A-B 1", 1},
        {"uint A\"x\" 1", 1},
        {"uint A 12x", 1},
        {"uint A 0x", 1},
        {"uint A 0x1G", 1},
        {"uint A +1", 1},
        {"uint A 4294967296", 1},
        {"symbol A 0x100000000", 1},
        {"symbol A -1", 1},
        {"int A 2147483648", 1},
        {"int A -2147483649", 1},
        {"int A --1", 1},
        {"uint A \"1\"", 1},
        {"string A abc", 1},
        {"string A \"abc", 1},
        {"string A \"abc\\\"", 1},
        {"string A \"a\\n\"", 1},
        {"string A \"a\"junk", 1},
        {std::string("string A \"a\0b\"", 14), 1},
        {"uint A 1\n# comment\n\nuint A 2", 4},
        {"uint A 1\r\nuint B 2\r\n\r\nsymbol C 0x1g\r\n", 4},
        {"uint A 1\nuint B 2\nint C x", 3},
        // A lone carriage return counts as one line end, CRLF as one.
        {"uint A 1\rbogus", 2},
        {"uint A 1\r# comment\r\ruint A 2", 4},
        {"uint A 1\r\r\nint C x", 3},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        SymbolTable table;
        // The entry loaded first shows that a refused text also drops what the table held before.
        // With an empty table the count of 0 below would prove less.
        ExpectStatus(table.Parse("uint Before 1"), 1, 0, 0);
        ExpectStatus(table.Parse(c.text), 0, VXsym_errBadTableFile, c.line);
        // Good lines ahead of the bad one are not kept either: a table is loaded whole or left
        // empty.
        EXPECT_EQ(table.Count(), 0u);
    }
}

TEST(SymbolTableParse, RefusesOverlongNamesAndStrings) {
    // The limit is 255 characters for a name as well as for a string's text, without its quotes.
    // Both are tried at 255, which loads, and at 256, which does not.
    const std::string longest(255, 'n');
    const std::string tooLong(256, 'n');
    SymbolTable table;
    ExpectStatus(table.Parse("uint " + longest + " 1\nstring S \"" + longest + "\""), 1, 0, 0);
    ExpectStatus(table.Parse("uint A 1\nuint " + tooLong + " 1"), 0, VXsym_errBadTableFile, 2);
    ExpectStatus(table.Parse("string S \"" + tooLong + "\""), 0, VXsym_errBadTableFile, 1);
    EXPECT_EQ(table.Count(), 0u);
}

// The shipped table saved with any of the three line ends loads the same.
TEST(SymbolTableLoad, EveryLineEndGivesTheSameTable) {
    SymbolTable shipped;
    ExpectStatus(shipped.Load(DataPath("NXLSsym.tbl").c_str()), 1, 0, 0);
    // Stops the test if the table is nearly empty, since equal counts would then say little about
    // the converted copies.
    ASSERT_GT(shipped.Count(), 100u);
    std::string text;
    // Reads the raw text apart from Load, so that the line ends can be replaced before parsing.
    ASSERT_TRUE(HostReadRegularFile(DataPath("NXLSsym.tbl"), VXsym_maxTableFileBytes, text));
    for (const char* lineEnd : {"\r", "\r\n"}) {
        // The std::string makes this a comparison of characters; two const char* would be compared
        // by address.
        SCOPED_TRACE(lineEnd == std::string("\r") ? "CR" : "CRLF");
        std::string converted;
        // Each \n is replaced and every other character copied, so "a\nb" becomes "a\r\nb" in the
        // second round. Both branches build a std::string to give the conditional one type.
        for (const char c : text) converted += c == '\n' ? std::string(lineEnd) : std::string(1, c);
        SymbolTable table;
        ExpectStatus(table.Parse(converted), 1, 0, 0);
        EXPECT_EQ(table.Count(), shipped.Count());
        // A known symbol is checked besides the count, because equal counts alone would not show
        // that values survive a \r at the end of their line.
        CTkey key = 0;
        ExpectStatus(table.NameToSymbol("Kvs_keyEnd", &key), 1, 0, 0);
        EXPECT_EQ(key, 0x00800401u);
    }
}

// A FIFO, a device and a file longer than the bound are refused unread, and
// the load does not wait for a FIFO's writer.
TEST(SymbolTableLoad, RefusesWhatIsNotARegularFileWithinTheBound) {
    // Makes the new folder the working folder, so the relative paths below name files inside it
    // until the test ends.
    TempFolder folder;
    ASSERT_EQ(mkfifo("fifo.tbl", 0600), 0);
    // One byte over the bound. The text is a single comment and would parse, so its length is the
    // only ground for refusing it.
    TempFolder::Write("long.tbl", std::string(VXsym_maxTableFileBytes + 1, '#'));
    // Exactly at the bound, which is still accepted. It loads as an empty table with status 1.
    TempFolder::Write("longest.tbl", std::string(VXsym_maxTableFileBytes, '#'));
    struct Case {
        const char* path;
        std::string status;
    };
    // The expected answer in the form the lambda below builds: status, error and suberror with a
    // blank between them.
    const std::string cannotRead = "0 " + std::to_string(VXsym_errCannotReadTable) + " 0";
    const Case cases[] = {
        {"fifo.tbl", cannotRead},
        {"/dev/zero", cannotRead},
        {"long.tbl", cannotRead},
        {"longest.tbl", "1 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A plain blocking open of a FIFO waits for a writer, and /dev/zero has no end to read to,
        // so a wrong Load could hang here. It therefore runs through InBoundedChild, and the
        // status comes back as text such as "1 0 0".
        const std::string answer = InBoundedChild([&c] {
            SymbolTable table;
            const VX_Status status = table.Load(c.path);
            return std::to_string(status.status) + " " + std::to_string(status.error) + " " +
                   std::to_string(status.suberror);
        });
        EXPECT_EQ(answer, c.status);
    }
}

TEST(SymbolTableLoad, ReportsUnreadableFiles) {
    SymbolTable table;
    ExpectStatus(table.Parse("uint Before 1"), 1, 0, 0);
    // There is no line to blame when the file cannot be read, so the suberror is 0. The entry
    // Before must be gone afterwards, just as after a refused parse.
    ExpectStatus(table.Load(DataPath("no_such_table.tbl").c_str()), 0, VXsym_errCannotReadTable, 0);
    EXPECT_EQ(table.Count(), 0u);
    // A folder is no regular file.
    ExpectStatus(table.Load(DataPath("").c_str()), 0, VXsym_errCannotReadTable, 0);
}

// One entry of each kind, all with different values, so an answer taken from the wrong entry
// cannot look right by chance.
const char* const kKindsText =
    "symbol Sym 11\n"
    "uint   Uns 12\n"
    "int    Int -13\n"
    "string Str \"14\"\n";

// Tries each of the four names through each of the four kinds, 16 lookups a round, of which only
// the 4 with matching kinds may succeed. The other 12 must answer CTerr_NotFound, not convert the
// value or report another error.
TEST(SymbolTableLookup, FindsEachNameOnlyThroughItsOwnKind) {
    struct Named {
        const char* name;
        Kind kind;
    };
    const Named names[] = {{"Sym", Kind::Symbol}, {"Uns", Kind::Uint}, {"Int", Kind::Int}, {"Str", Kind::String}};
    const Kind kinds[] = {Kind::Symbol, Kind::Uint, Kind::Int, Kind::String};
    SymbolTable table;
    ExpectStatus(table.Parse(kKindsText), 1, 0, 0);
    // The unsorted round has to come first, because the same table is used for both and sorting is
    // not undone.
    for (bool sorted : {false, true}) {
        if (sorted) table.Sort();
        for (const Named& named : names) {
            for (Kind kind : kinds) {
                SCOPED_TRACE(testing::Message() << named.name << " as kind " << static_cast<int>(kind)
                                                << (sorted ? ", sorted" : ""));
                std::int64_t number = 0;
                std::string text;
                const VX_Status status = Lookup(table, kind, named.name, number, text);
                if (kind == named.kind) {
                    ExpectStatus(status, 1, 0, 0);
                } else {
                    ExpectStatus(status, 0, CTerr_NotFound, 0);
                }
            }
        }
        CTkey symbol = 0;
        ExpectStatus(table.NameToSymbol("sym", &symbol), 0, CTerr_NotFound, 0);  // case counts
        // A mere prefix of Sym must not match, which a comparison over the length of the given
        // name alone would allow.
        ExpectStatus(table.NameToSymbol("Sy", &symbol), 0, CTerr_NotFound, 0);
        const char* name = nullptr;
        ExpectStatus(table.SymbolToName(11, &name), 1, 0, 0);
        EXPECT_STREQ(name, "Sym");
        ExpectStatus(table.SymbolToName(12, &name), 0, CTerr_NotFound, 0);  // a uint is no symbol
    }
}

// Zeta, Alpha and Mid share the value 5, and Zeta stands first in the file. By name Alpha would
// come first, so the sorted round shows that Sort keeps the file order for lookups by value. Aaa
// also has the value 5 and stands before them all, but it is a uint and must be passed over.
TEST(SymbolTableLookup, SharedValueNamesTheFirstSymbolInFileOrder) {
    SymbolTable table;
    ExpectStatus(table.Parse("uint Aaa 5\n"
                             "symbol Zeta 5\n"
                             "symbol Alpha 5\n"
                             "symbol Beta 4\n"
                             "symbol Mid 5\n"),
                 1, 0, 0);
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        if (sorted) table.Sort();
        const char* name = nullptr;
        ExpectStatus(table.SymbolToName(5, &name), 1, 0, 0);
        EXPECT_STREQ(name, "Zeta");
        ExpectStatus(table.SymbolToName(4, &name), 1, 0, 0);
        EXPECT_STREQ(name, "Beta");
    }
}

// Mixes constants added before Sort with ones added after it. The later ones must be found without
// another Sort, and entries already there must stay reachable.
TEST(SymbolTableAddUint, AddedConstantsAreFoundBeforeAndAfterSort) {
    SymbolTable table;
    ExpectStatus(table.Parse("uint Mmm 1\nsymbol Kkk 2\n"), 1, 0, 0);
    // Has the same value as Mmm: a value may be shared, only a name within one kind may not.
    ExpectStatus(table.AddUint("CT_boolTrue", 1), 1, 0, 0);
    table.Sort();
    // Names that order before, between and after the sorted ones.
    ExpectStatus(table.AddUint("Aaa", 10), 1, 0, 0);
    ExpectStatus(table.AddUint("Nnn", 11), 1, 0, 0);
    ExpectStatus(table.AddUint("zzz", 12), 1, 0, 0);
    ExpectStatus(table.AddUint("Kkk", 13), 1, 0, 0);  // the symbol Kkk is another kind
    const struct {
        const char* name;
        CTuint32 value;
    } expected[] = {{"Mmm", 1}, {"CT_boolTrue", 1}, {"Aaa", 10}, {"Nnn", 11}, {"zzz", 12}, {"Kkk", 13}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        CTuint32 value = 0;
        ExpectStatus(table.NameToUint(e.name, &value), 1, 0, 0);
        EXPECT_EQ(value, e.value);
    }
    CTkey symbol = 0;
    // The uint Kkk with 13 must not hide or overwrite the symbol Kkk with 2.
    ExpectStatus(table.NameToSymbol("Kkk", &symbol), 1, 0, 0);
    EXPECT_EQ(symbol, 2u);
    const char* name = nullptr;
    // 13 exists only as a uint, so adding it must not make it a value that prints as a symbol.
    ExpectStatus(table.SymbolToName(13, &name), 0, CTerr_NotFound, 0);

    // A second constant of one name is refused and the first keeps its value.
    ExpectStatus(table.AddUint("Nnn", 99), 0, VXsym_errDuplicateName, 0);
    // A name may not start with a digit here any more than in a file. The error is
    // CTerr_BadArgument instead of the table file error, as no file is being read.
    ExpectStatus(table.AddUint("9bad", 1), 0, CTerr_BadArgument, 0);
    CTuint32 value = 0;
    ExpectStatus(table.NameToUint("Nnn", &value), 1, 0, 0);
    EXPECT_EQ(value, 11u);
    // Two entries from the text, one added before Sort and four after it make 7. The two refused
    // calls add nothing.
    EXPECT_EQ(table.Count(), 7u);
}

// Each lookup by name gets one null pointer while its other argument is valid and names an entry
// that exists, so the null alone can be the cause of the refusal.
TEST(SymbolTableLookup, RefusesNullPointers) {
    SymbolTable table;
    ExpectStatus(table.Parse(kKindsText), 1, 0, 0);
    CTkey symbol = 0;
    CTuint32 uns = 0;
    CTint32 sig = 0;
    const char* text = nullptr;
    ExpectStatus(table.NameToSymbol(nullptr, &symbol), 0, CTerr_BadArgument, 0);
    ExpectStatus(table.NameToSymbol("Sym", nullptr), 0, CTerr_BadArgument, 0);
    ExpectStatus(table.NameToUint(nullptr, &uns), 0, CTerr_BadArgument, 0);
    ExpectStatus(table.NameToUint("Uns", nullptr), 0, CTerr_BadArgument, 0);
    ExpectStatus(table.NameToInt(nullptr, &sig), 0, CTerr_BadArgument, 0);
    ExpectStatus(table.NameToInt("Int", nullptr), 0, CTerr_BadArgument, 0);
    ExpectStatus(table.NameToString(nullptr, &text), 0, CTerr_BadArgument, 0);
    ExpectStatus(table.NameToString("Str", nullptr), 0, CTerr_BadArgument, 0);
    ExpectStatus(table.SymbolToName(11, nullptr), 0, CTerr_BadArgument, 0);
    ExpectStatus(table.AddUint(nullptr, 1), 0, CTerr_BadArgument, 0);
    ExpectStatus(table.Load(nullptr), 0, CTerr_BadArgument, 0);
    ExpectStatus(VXsym_Initialize(nullptr), 0, CTerr_BadArgument, 0);
    // The tests that fill the global table also shut it down, so a table found here would come
    // from the refused call.
    EXPECT_EQ(pNXLSSymbolTable, nullptr);
}

// Walks the global table through its states in order: a failed start, a good one, a restart, a
// failed restart, and a good start followed by a shutdown. Each step relies on what the one before
// it left.
TEST(SymbolTableService, InitializeAndShutdownManageTheGlobalTable) {
    const std::string shipped = DataPath("NXLSsym.tbl");
    ExpectStatus(VXsym_Initialize(DataPath("no_such_table.tbl").c_str()), 0, VXsym_errCannotReadTable, 0);
    EXPECT_EQ(pNXLSSymbolTable, nullptr);

    ExpectStatus(VXsym_Initialize(shipped.c_str()), 1, 0, 0);
    ASSERT_NE(pNXLSSymbolTable, nullptr);
    // Serves as a mark: the shipped file has no uint of this name, so finding it after the next
    // call would mean that the old table had been kept.
    ExpectStatus(pNXLSSymbolTable->AddUint("NULL", 0), 1, 0, 0);

    // A second call starts from the file again.
    ExpectStatus(VXsym_Initialize(shipped.c_str()), 1, 0, 0);
    ASSERT_NE(pNXLSSymbolTable, nullptr);
    CTuint32 value = 0;
    ExpectStatus(pNXLSSymbolTable->NameToUint("NULL", &value), 0, CTerr_NotFound, 0);

    // A failed call leaves no table behind.
    ExpectStatus(VXsym_Initialize(DataPath("no_such_table.tbl").c_str()), 0, VXsym_errCannotReadTable, 0);
    EXPECT_EQ(pNXLSSymbolTable, nullptr);

    // The failed call above left no table, so a new one is loaded to give the shutdown something
    // to remove.
    ExpectStatus(VXsym_Initialize(shipped.c_str()), 1, 0, 0);
    VXsym_Shutdown();
    EXPECT_EQ(pNXLSSymbolTable, nullptr);
}

// A name with the value the shipped table must give it. The error list takes its values from the
// headers' constants, which shows that header and table agree. The protocol list writes all but
// its first two as numbers, so a change made in the header and the table alike would still be
// noticed.
struct NamedSymbol {
    const char* name;
    CTkey value;
};

// Every error symbol that the client libraries report.
const NamedSymbol kErrorSymbols[] = {
    {"CTerr_BadArgument", CTerr_BadArgument},
    {"CTerr_BadHandle", CTerr_BadHandle},
    {"CTerr_NotFound", CTerr_NotFound},
    {"CTerr_KeyNotFound", CTerr_KeyNotFound},
    {"CTerr_WrongType", CTerr_WrongType},
    {"CTerr_WrongState", CTerr_WrongState},
    {"CTerr_NotInitialized", CTerr_NotInitialized},
    {"CTerr_BufferTooSmall", CTerr_BufferTooSmall},
    {"CTerr_LimitReached", CTerr_LimitReached},
    {"CTerr_NoServer", CTerr_NoServer},
    {"CTerr_Timeout", CTerr_Timeout},
    {"CTerr_NotSupported", CTerr_NotSupported},
    {"CTerr_AlreadyRegistered", CTerr_AlreadyRegistered},
    {"CTerr_NotOwner", CTerr_NotOwner},
    {"CTerr_UnknownTransaction", CTerr_UnknownTransaction},
    {"CTerr_UnknownChannel", CTerr_UnknownChannel},
    {"CTerr_NoActiveCommand", CTerr_NoActiveCommand},
    {"CTerr_CallPresent", CTerr_CallPresent},
    {"CTerr_NoCall", CTerr_NoCall},
    {"CTerr_ResourceBusy", CTerr_ResourceBusy},
    {"CTerr_ResourceUnavailable", CTerr_ResourceUnavailable},
    {"CTerr_UnknownResource", CTerr_UnknownResource},
    {"VXsym_errBadTableFile", VXsym_errBadTableFile},
    {"VXsym_errCannotReadTable", VXsym_errCannotReadTable},
    {"VXsym_errDuplicateName", VXsym_errDuplicateName},
    {"CTgrp_errUnknownResourceWord", CTgrp_errUnknownResourceWord},
    {"CTgrp_errBadConfiguration", CTgrp_errBadConfiguration},
    {"CTgrp_errNoFreeChannel", CTgrp_errNoFreeChannel},
    {"CTgrp_errChannelInUse", CTgrp_errChannelInUse},
    {"CTgrp_errNotInGroup", CTgrp_errNotInGroup},
    {"CTgrp_errGroupBusy", CTgrp_errGroupBusy},
    {"CTgrp_errInteractiveSync", CTgrp_errInteractiveSync},
    {"CTgrp_errDisconnected", CTgrp_errDisconnected},
    {"CTgrp_errHandedOff", CTgrp_errHandedOff},
    {"CTgrp_errNoPreviousOwner", CTgrp_errNoPreviousOwner},
    {"CTgrp_errConditionNotSet", CTgrp_errConditionNotSet},
    {"Plyr_errNoPlay", Plyr_errNoPlay},
};

// The symbols of the key walk, the signal detector, call control and the
// simulator protocol, whose values travel and therefore bind.
const NamedSymbol kProtocolSymbols[] = {
    {"Kvs_keyStart", Kvs_keyStart},
    {"Kvs_keyEnd", Kvs_keyEnd},
    {"Sd_keySignals", 0x00E00404},
    {"CCR_cmdMakeCall", 0x00C00409},
    {"CCR_cmdMakeConsultationCall", 0x00C00411},
    {"Sim_msgSucceedCommand", 0x10000820},
    {"Sim_msgFailCommand", 0x10000821},
    {"Sim_msgGenerateInbound", 0x10000822},
    {"Sim_msgGenerateDisconnect", 0x10000823},
    {"Sim_msgTriggerRTC", 0x10000824},
    {"Sim_msgBufferSignals", 0x10000825},
    {"Sim_msgGetState", 0x10000826},
    {"Sim_msgSetOperatingMode", 0x10000827},
    {"Sim_msgFlushBuffer", 0x10000828},
    {"Sim_msgSetResourcesAvailable", 0x10000829},
    {"Sim_keyStatus", 0x10000852},
    {"Sim_keyError", 0x10000853},
    {"Sim_keySubError", 0x10000854},
    {"Sim_keyQualifier", 0x10000855},
    {"Sim_keyCallerID", 0x10000856},
    {"Sim_keyCalledID", 0x10000857},
    {"Sim_keyResourcesInGroup", 0x10000858},
    {"Sim_keyResourcesAvailable", 0x10000859},
    {"Sim_keySignals", 0x1000085A},
    {"Sim_keyCondition", 0x1000085C},
    {"Sim_keyOperatingMode", 0x1000085E},
    {"Sim_modeInteractive", 0x1000085F},
    {"Sim_modeAutomated", 0x10000860},
    {"Sim_stateIdle", 0x10000864},
    {"Sim_stateActive", 0x10000865},
    {"Sim_statePaused", 0x10000866},
    {"Sim_keyCurrentCommand", 0x10000867},
    {"Sim_keyChannelActive", 0x10000868},
    {"Sim_keyDestinationAddress", 0x10000869},
    {"Sim_keyTVM", 0x1000086A},
    {"Sim_keyTVMList", 0x1000086B},
    {"Sim_keyStartingOffset", 0x1000086C},
    {"Sim_keySignalsSent", 0x1000086D},
    {"Sim_keyNumToRetrieve", 0x1000086E},
    {"Sim_keyCCRState", 0x10000890},
    {"Sim_keyPlayerState", 0x10000891},
    {"Sim_keyRecorderState", 0x10000892},
    {"Sim_keySigDetectorState", 0x10000893},
    {"Sim_keySigGeneratorState", 0x10000894},
    {"Sim_cmdPlay", 0x00A00400},
    {"Sim_cmdRecord", 0x00B00400},
    {"Sim_cmdRetrieveSignals", 0x00E00400},
    {"Sim_cmdSendSignals", 0x00F00400},
    {"Sim_qualCondition", 0x0070041C},
    {"Sim_symNone", 0x00000400},
    {"Sim_keyServerName", 0x00D00400},
};

// Each name has its value, and each value prints as that name, which also
// shows that no two of them share a value.
void ExpectNamed(const SymbolTable& table, const NamedSymbol& symbol) {
    SCOPED_TRACE(symbol.name);
    CTkey value = 0;
    ExpectStatus(table.NameToSymbol(symbol.name, &value), 1, 0, 0);
    EXPECT_EQ(value, symbol.value);
    const char* name = nullptr;
    // Searches with the expected value, not with the one just found. Were two symbols to share it,
    // the table would answer with the first in file order, and the check of the other would fail
    // on the name.
    ExpectStatus(table.SymbolToName(symbol.value, &name), 1, 0, 0);
    EXPECT_STREQ(name, symbol.name);
}

TEST(SymbolTableShipped, HoldsEveryErrorAndProtocolSymbol) {
    ExpectStatus(VXsym_Initialize(DataPath("NXLSsym.tbl").c_str()), 1, 0, 0);
    // Stops here on a failed load, as the next line dereferences the pointer.
    ASSERT_NE(pNXLSSymbolTable, nullptr);
    SymbolTable& table = *pNXLSSymbolTable;
    // The program's own constants are added at start and would clash.
    for (const char* added : {"CT_boolFalse", "CT_boolTrue", "NULL"}) {
        // Succeeds only while the table holds no uint of that name; otherwise the answer would be
        // VXsym_errDuplicateName. The value 0 plays no part in the check.
        ExpectStatus(table.AddUint(added, 0), 1, 0, 0);
    }
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        // Sorts the table with the three added constants already in it, then all symbols are
        // checked a second time in both directions.
        if (sorted) table.Sort();
        for (const NamedSymbol& symbol : kErrorSymbols) ExpectNamed(table, symbol);
        for (const NamedSymbol& symbol : kProtocolSymbols) ExpectNamed(table, symbol);
    }
    // The reference taken above must not be used after this call.
    VXsym_Shutdown();
}

}  // namespace
