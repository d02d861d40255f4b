// The symbol commands and the symbol-table manager of the client library:
// taking symbols apart and building them, loading a session's table, and the
// conversions with their errors and bounds.

#include "api/symbol_functions.h"

#include "commands/command_tables.h"
#include "ct_errors.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "ct_sym.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "shipped_symbols.h"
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

// Names of 9, 10, 32 and 33 characters, for the bounds of a name handed back.
const std::string kName32(32, 'A');
const std::string kName33(33, 'B');
// The two long names are concatenated here at static initialisation, so this string has to stay
// below both of them in the file. The values follow the bit layout the tests rely on: 0x00800401
// is object 8, vendor 1, item 1.
const std::string kTableText = "symbol Kvs_keyEnd 0x00800401\n"
                               "symbol NineChars 0x00400409\n"
                               "symbol " + kName32 + " 0x00400420\n"
                               "symbol " + kName33 + " 0x00400421\n";

// A table of its own in place of the shell's, a shell with recording sinks,
// and a session; all restored or ended after each test.
class SymbolFunctionsTest : public ::testing::Test {
protected:
    // The old table pointer is saved before the first ASSERT because GoogleTest runs TearDown even
    // when SetUp fails; saved later, a failed parse would make TearDown install a null pointer.
    void SetUp() override {
        previousTable = pNXLSSymbolTable;
        ASSERT_EQ(table.Parse(kTableText).status, 1u);
        // The global only borrows the fixture's member, so it must be pointed elsewhere before the
        // fixture is destroyed.
        pNXLSSymbolTable = &table;
        shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
        CTtranInfo tran{};
        ASSERT_EQ(CTses_Create(&session, "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    }
    // The session is ended while the fixture's table is still installed, and the old pointer goes
    // back last, before the members are destroyed.
    void TearDown() override {
        CTtranInfo tran{};
        CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync);
        shell.reset();
        pNXLSSymbolTable = previousTable;
    }

    // Creates a shell variable and copies the four bytes of value to the start of its storage, so
    // the type must have room for at least four. For a W1T_typeTranInfo variable this sets only
    // the leading four bytes.
    W1T_Variable* Make(const char* name, CTuint32 type, CTuint32 value) {
        W1T_Variable* variable = shell->GetVarTab()->NewVariable(name, type);
        std::memcpy(variable->GetPtr(), &value, sizeof value);
        return variable;
    }
    // Reads the first four bytes of a variable. A missing variable is a non-fatal failure that
    // returns 0xDEADBEEF, so the caller's comparison normally fails as well and the test carries
    // on instead of dereferencing null.
    CTuint32 ValueOf(const char* name) {
        CTuint32 value = 0xDEADBEEF;
        W1T_Variable* variable = shell->GetVarTab()->GetVariable(name);
        EXPECT_NE(variable, nullptr) << name;
        if (variable != nullptr) std::memcpy(&value, variable->GetPtr(), sizeof value);
        return value;
    }
    // Runs the line with a new object of the command that the factory makes.
    W1T_EndResult_e Run(W1T_InstructionFactory make, const std::string& line, Exec_e mode = Exec_Run) {
        const W1T_InstructionPtr command = make(shell.get());
        // Execute is given a mutable character pointer, so it works on a copy that lives until the
        // call returns and the caller's line stays unchanged.
        std::string copy = line;
        return command->Execute(copy.data(), mode);
    }
    // Loads synchronously through the library, not through a shell command, and returns a bool so
    // that a test can stop with ASSERT_TRUE when its precondition is not met.
    bool Load() {
        CTtranInfo tran{};
        return CTsym_LoadTable(session, &tran, CT_modeSync) == CT_statusOK;
    }

    SymbolTable* previousTable = nullptr;
    SymbolTable table;
    ScriptedInput input;
    RecordingOutput output;
    // Declared after input and output, whose addresses it is given, so that it would be destroyed
    // before them even without the explicit reset in TearDown.
    std::unique_ptr<W1T_Shell> shell;
    CTses_ct session = 0;
};

// No session table is loaded here, so the row that passes Kvs_keyEnd by name also shows that these
// commands need none.
TEST_F(SymbolFunctionsTest, LocalCommandsPrintTheFieldsAndTheBuiltSymbol) {
    struct Case {
        std::string line;
        std::string shown;
    };
    // A symbol holds three ten-bit fields: object from bit 20, vendor from bit 10, item from bit
    // 0. So 8 * 1048576 + 1 * 1024 + 1 gives 8389633, and 1073741823 has all thirty bits set,
    // making each field 1023. A field value above 1023 keeps only its low ten bits: vendor 1025
    // becomes 1, and 1048576 + 1024 gives 1049600.
    const std::vector<Case> cases = {
        {"CTsym_Object @8389633", "Object = 8"},
        {"CTsym_Vendor @8389633", "Vendor = 1"},
        {"CTsym_Item @8389633", "Item = 1"},
        {"CTsym_Object Kvs_keyEnd", "Object = 8"},
        // Bits 30 and 31 belong to no field.
        {"CTsym_Object @3229615105", "Object = 8"},
        {"CTsym_Vendor @3229615105", "Vendor = 1"},
        {"CTsym_Item @3229615105", "Item = 1"},
        {"CTsym_Object @1073741823", "Object = 1023"},
        {"CTsym_Vendor @1073741823", "Vendor = 1023"},
        {"CTsym_Item @1073741823", "Item = 1023"},
        {"CTsym_Build 8 1 1", "Symbol = @8389633"},
        {"CTsym_Build 1024 1 1", "Symbol = @1025"},  // the object wraps to 0
        {"CTsym_Build 1 1025 0", "Symbol = @1049600"},
        {"CTsym_Build 0 0 1024", "Symbol = @0"},
        {"CTsym_Build 1023 1023 1023", "Symbol = @1073741823"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The sink keeps messages from one run to the next, so without this the second row would
        // also see the first row's output.
        output.messages.clear();
        // The first word of the line picks the factory. A row for another command needs its own
        // branch below, or nothing runs and the message check fails.
        const std::string name = c.line.substr(0, c.line.find(' '));
        if (name == "CTsym_Object") Run(&MakeCTsym_SymObject, c.line);
        if (name == "CTsym_Vendor") Run(&MakeCTsym_SymVendor, c.line);
        if (name == "CTsym_Item") Run(&MakeCTsym_SymItem, c.line);
        if (name == "CTsym_Build") Run(&MakeCTsym_Build, c.line);
        // Comparing the whole list also catches an extra message, not just a wrong one.
        EXPECT_EQ(output.messages, std::vector<std::string>{c.shown});
        EXPECT_EQ(ValueOf("%return"), static_cast<CTuint32>(CT_statusOK));
    }
}

TEST_F(SymbolFunctionsTest, ABuiltSymbolTakesApartIntoItsFields) {
    EXPECT_EQ(BuildSymbol(8, 1, 1), 8389633u);
    // The samples are all below 2^30, so the mask leaves them unchanged and each must come back
    // exactly; 0x12345678 fills the three fields with different values.
    for (const CTuint32 symbol : {0u, 8389633u, 1073741823u, 0x12345678u}) {
        EXPECT_EQ(BuildSymbol(SymbolField(symbol, kSymbolObjectShift), SymbolField(symbol, kSymbolVendorShift),
                              SymbolField(symbol, kSymbolItemShift)),
                  symbol & 0x3FFFFFFFu)
            << symbol;
    }
}

TEST_F(SymbolFunctionsTest, AClosedGatePrintsNothingAndFails) {
    Run(&MakeCTsym_Build, "CTsym_Build 8 1 1", Exec_NoRun);
    Run(&MakeCTsym_SymItem, "CTsym_Item @8389633", Exec_NoRun);
    EXPECT_TRUE(output.messages.empty());
    // Nothing loaded either.
    Make("%s", CTkvs_valtypSession, session);
    Make("%t", W1T_typeTranInfo, 0);
    Run(&MakeCTsym_LoadTable, "CTsym_LoadTable %s %t SYNC", Exec_NoRun);
    // The library is called directly, because a command run with the gate closed would show
    // nothing about whether the load had happened.
    CTkey symbol = 0;
    CTerror error = 0;
    EXPECT_EQ(CTsym_NameToSymbol(session, "Kvs_keyEnd", &symbol, &error), CT_statusFail);
    EXPECT_EQ(error, CTsym_errNotLoaded);
}

// Takes one session through its states in order: not loaded, loaded, loaded a second time,
// unloaded. Each step depends on the state left by the one before.
TEST_F(SymbolFunctionsTest, ConversionsNeedTheLoadedTable) {
    CTkey symbol = 0;
    char name[40] = "untouched";
    CTerror error = 0;
    EXPECT_EQ(CTsym_NameToSymbol(session, "Kvs_keyEnd", &symbol, &error), CT_statusFail);
    EXPECT_EQ(error, CTsym_errNotLoaded);
    EXPECT_EQ(CTsym_SymbolToName(session, Kvs_keyEnd, name, sizeof name, &error), CT_statusFail);
    EXPECT_EQ(error, CTsym_errNotLoaded);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(CTsym_UnloadTable(session, &error), CT_statusFail);
    EXPECT_EQ(error, CTsym_errNotLoaded);

    ASSERT_TRUE(Load());
    EXPECT_EQ(CTsym_NameToSymbol(session, "Kvs_keyEnd", &symbol, &error), CT_statusOK);
    EXPECT_EQ(symbol, Kvs_keyEnd);
    // The variable still held CTsym_errNotLoaded from the failed unload, so this shows that a
    // successful call resets the error to 0.
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(CTsym_SymbolToName(session, Kvs_keyEnd, name, sizeof name, &error), CT_statusOK);
    EXPECT_STREQ(name, "Kvs_keyEnd");

    CTtranInfo tran{};
    // A second load is refused, yet the transaction info still carries the load event's ID along
    // with the error.
    EXPECT_EQ(CTsym_LoadTable(session, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTsym_errAlreadyLoaded);
    EXPECT_EQ(tran.eventID, CTsym_evtLoadTableDone);

    EXPECT_EQ(CTsym_UnloadTable(session, &error), CT_statusOK);
    EXPECT_EQ(CTsym_NameToSymbol(session, "Kvs_keyEnd", &symbol, &error), CT_statusFail);
    EXPECT_EQ(error, CTsym_errNotLoaded);
}

TEST_F(SymbolFunctionsTest, ConversionErrors) {
    ASSERT_TRUE(Load());
    // A handle number that SetUp did not hand out, used for the rows that expect CTerr_BadHandle.
    const CTses_ct stale = 0x7FFFFFF0;
    struct ToName {
        const char* what;
        CTses_ct session;
        CTkey symbol;
        // Signed, so that a row can pass a negative length.
        CTint32 length;
        CTerror error;
        const char* result;  // the name handed back, or null for a failed call
    };
    // The length counts the terminator: Kvs_keyEnd has 10 characters, so 11 is enough and 10 is
    // too small. Lengths of zero or less are reported as a bad argument, not as a small buffer.
    const std::vector<ToName> toName = {
        {"unknown symbol", session, 0x00400499, 40, CTsym_errUnknownSymbol, nullptr},
        {"no session", stale, Kvs_keyEnd, 40, CTerr_BadHandle, nullptr},
        {"room for the name and terminator", session, Kvs_keyEnd, 11, 0, "Kvs_keyEnd"},
        {"no room for the terminator", session, Kvs_keyEnd, 10, CTerr_BufferTooSmall, nullptr},
        {"one character", session, Kvs_keyEnd, 1, CTerr_BufferTooSmall, nullptr},
        {"no room", session, Kvs_keyEnd, 0, CTerr_BadArgument, nullptr},
        {"negative room", session, Kvs_keyEnd, -5, CTerr_BadArgument, nullptr},
    };
    for (const ToName& c : toName) {
        SCOPED_TRACE(c.what);
        // The buffer must be at least as long as the largest length in the rows, now 40, since the
        // library is told it may write that much.
        char name[40] = "untouched";
        // Starts at a value no row expects, so a call that never wrote the error would be noticed,
        // even on success.
        CTerror error = 0xDEADBEEF;
        EXPECT_EQ(CTsym_SymbolToName(c.session, c.symbol, name, c.length, &error),
                  c.result != nullptr ? CT_statusOK : CT_statusFail);
        EXPECT_EQ(error, c.error);
        EXPECT_STREQ(name, c.result != nullptr ? c.result : "untouched");
    }
    struct ToSymbol {
        const char* what;
        CTses_ct session;
        const char* name;
        CTerror error;
        CTkey result;
    };
    const std::vector<ToSymbol> toSymbol = {
        {"known", session, "NineChars", 0, 0x00400409},
        {"unknown name", session, "No_such_name", CTsym_errUnknownName, 0},
        {"names are exact", session, "ninechars", CTsym_errUnknownName, 0},
        {"no session", stale, "NineChars", CTerr_BadHandle, 0},
        {"no name", session, nullptr, CTerr_BadArgument, 0},
    };
    for (const ToSymbol& c : toSymbol) {
        SCOPED_TRACE(c.what);
        CTkey symbol = 0;
        CTerror error = 0xDEADBEEF;
        // A row's error of 0 doubles as the mark of success, so the expected status is derived
        // from it.
        EXPECT_EQ(CTsym_NameToSymbol(c.session, c.name, &symbol, &error), c.error == 0 ? CT_statusOK : CT_statusFail);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(symbol, c.result);
    }
    CTerror error = 0;
    EXPECT_EQ(CTsym_NameToSymbol(session, "Kvs_keyEnd", nullptr, &error), CT_statusFail);
    EXPECT_EQ(error, CTerr_BadArgument);
    CTkey symbol = 0;
    // With no place to put the error, the call must still fail, and the status and the unchanged
    // symbol are all that can be checked.
    EXPECT_EQ(CTsym_NameToSymbol(session, "Kvs_keyEnd", &symbol, nullptr), CT_statusFail);
    EXPECT_EQ(symbol, 0u);
}

// The second load has both faults, a bad handle and no table, and expects CTerr_BadHandle, which
// fixes the order of the two checks.
TEST_F(SymbolFunctionsTest, LoadingWithoutAServiceTableFails) {
    pNXLSSymbolTable = nullptr;
    CTtranInfo tran{};
    EXPECT_EQ(CTsym_LoadTable(session, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTsym_errNoTable);
    EXPECT_EQ(CTsym_LoadTable(0x7FFFFFF0, &tran, CT_modeSync), CT_statusFail);
    EXPECT_EQ(tran.error, CTerr_BadHandle);
}

TEST_F(SymbolFunctionsTest, AnAsynchronousLoadCompletesAsAnEvent) {
    CTtranInfo tran{};
    ASSERT_EQ(CTsym_LoadTable(session, &tran, CT_modeAsync), CT_statusStarted);
    // Kept so that the event can be matched to the request that started it.
    const CTuint32 started = tran.tranID;
    CTtranInfo event{};
    CTkvs_ct data = 0;
    ASSERT_EQ(CTkvs_Create(&data, nullptr), CT_statusOK);
    // The size and the key-value set for the event's data are filled in before the wait, as inputs
    // to it.
    event.size = sizeof event;
    event.eventData = data;
    ASSERT_EQ(CTses_WaitEvent(session, 0, &event), CT_statusOK);
    EXPECT_EQ(event.eventID, CTsym_evtLoadTableDone);
    EXPECT_EQ(event.tranID, started);
    EXPECT_EQ(event.status, static_cast<CTuint32>(CT_statusOK));
    CTkey symbol = 0;
    CTerror error = 0;
    // The event marks the point from which conversions work; they are not tried before it arrives.
    EXPECT_EQ(CTsym_NameToSymbol(session, "NineChars", &symbol, &error), CT_statusOK);
    EXPECT_EQ(symbol, 0x00400409u);
    CTkvs_Destroy(data, nullptr);
}

// The command bounds the length it hands on at 33: a name of 32 characters
// comes back, one of 33 does not, whatever larger length is given; a smaller
// length is handed on as it is.
TEST_F(SymbolFunctionsTest, SymbolToNameBoundsTheLengthAt33) {
    ASSERT_TRUE(Load());
    Make("%s", CTkvs_valtypSession, session);
    struct Case {
        const char* line;
        CTuint32 status;
        const char* name;
    };
    // 4195360 is 0x00400420, the name of 32 characters, which needs 33 with its terminator;
    // 4195361 is 0x00400421, whose name needs 34. A given length of 200 or 34 is cut to 33, so the
    // longer name cannot fit, while -1 is below the bound and reaches the library unchanged.
    const std::vector<Case> cases = {
        {"CTsym_SymbolToName %s @4195360 %n 200 %e", CT_statusOK, kName32.c_str()},
        {"CTsym_SymbolToName %s @4195360 %n 33 %e", CT_statusOK, kName32.c_str()},
        {"CTsym_SymbolToName %s @4195360 %n 32 %e", CT_statusFail, ""},
        {"CTsym_SymbolToName %s @4195361 %n 200 %e", CT_statusFail, ""},
        {"CTsym_SymbolToName %s @4195361 %n 34 %e", CT_statusFail, ""},
        {"CTsym_SymbolToName %s NineChars %n 10 %e", CT_statusOK, "NineChars"},
        {"CTsym_SymbolToName %s Kvs_keyEnd %n 10 %e", CT_statusFail, ""},
        {"CTsym_SymbolToName %s Kvs_keyEnd %n -1 %e", CT_statusFail, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(&MakeCTsym_SymbolToName, c.line);
        EXPECT_EQ(ValueOf("%return"), c.status);
        EXPECT_STREQ(shell->GetVarTab()->GetVariable("%n")->GetText(), c.name);
        // The expected error is worked out from the row: 0 on success, a bad argument if the line
        // contains -1, otherwise a small buffer. A row that fails for another reason needs its own
        // case here.
        EXPECT_EQ(ValueOf("%e"), c.status == CT_statusOK ? 0u
                                 : std::string(c.line).find("-1") != std::string::npos ? CTerr_BadArgument
                                                                                       : CTerr_BufferTooSmall);
    }
}

// Runs the load, convert and unload cycle through shell commands alone, reading results from
// variables. Only %s and %t are made beforehand; %k and %e first appear in the command lines.
TEST_F(SymbolFunctionsTest, CommandsCallTheLibrary) {
    Make("%s", CTkvs_valtypSession, session);
    Make("%t", W1T_typeTranInfo, 0);
    Run(&MakeCTsym_NameToSymbol, "CTsym_NameToSymbol %s \"Kvs_keyEnd\" %k %e");
    EXPECT_EQ(ValueOf("%return"), static_cast<CTuint32>(CT_statusFail));
    EXPECT_EQ(ValueOf("%e"), CTsym_errNotLoaded);
    Run(&MakeCTsym_LoadTable, "CTsym_LoadTable %s %t SYNC");
    EXPECT_EQ(ValueOf("%return"), static_cast<CTuint32>(CT_statusOK));
    Run(&MakeCTsym_NameToSymbol, "CTsym_NameToSymbol %s \"Kvs_keyEnd\" %k %e");
    EXPECT_EQ(ValueOf("%return"), static_cast<CTuint32>(CT_statusOK));
    EXPECT_EQ(ValueOf("%k"), Kvs_keyEnd);
    Run(&MakeCTsym_UnLoadTable, "CTsym_UnLoadTable %s %e");
    EXPECT_EQ(ValueOf("%return"), static_cast<CTuint32>(CT_statusOK));
    // The same line as before now fails, because the first unload already dropped the session's
    // table.
    Run(&MakeCTsym_UnLoadTable, "CTsym_UnLoadTable %s %e");
    EXPECT_EQ(ValueOf("%return"), static_cast<CTuint32>(CT_statusFail));
    EXPECT_EQ(ValueOf("%e"), CTsym_errNotLoaded);
}

// A plain TEST, without the fixture, so the small table above is not installed in place of the
// shell's. A symbol added to the manager needs a row here to be covered.
TEST(SymbolManagerSymbols, ShippedTableNamesEachSymbol) {
    const NamedSymbol symbols[] = {
        {"CTsym_evtLoadTableDone", CTsym_evtLoadTableDone}, {"CTsym_errNotLoaded", CTsym_errNotLoaded},
        {"CTsym_errAlreadyLoaded", CTsym_errAlreadyLoaded}, {"CTsym_errNoTable", CTsym_errNoTable},
        {"CTsym_errUnknownName", CTsym_errUnknownName},     {"CTsym_errUnknownSymbol", CTsym_errUnknownSymbol},
    };
    ExpectShippedTableNames(symbols);
}

}  // namespace
