#include "values/ctfunction.h"

#include "commands/command_tables.h"
#include "ct_kvs.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "test_shell.h"
#include "values/conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An API command whose body binds one argument at position 1 with the binder
// under test and records what it got; the call answers OK.
class BinderProbe : public W1T_CTfunction {
public:
    enum class Binder {
        InInt,
        InUint,
        InStatus,
        InKvs,
        OutInt,
        OutStatus,
        InString,
        OutString,
        CreateKvs,
        OutTranInfo,
        InMode,
        InGroup
    };

    BinderProbe(W1T_Shell* shell, const char* name, Binder binder)
        : W1T_CTfunction(shell), name(name), binder(binder) {}
    const char* Name() override { return name; }
    const char* Help() override { return "Probe the binders"; }

    bool bound = false;
    CTuint32 number = 0;
    std::string text;
    void* address = nullptr;
    int calls = 0;

protected:
    CTuint32 ExecuteCTfunction() override {
        bound = false;
        switch (binder) {
            case Binder::InInt: {
                CTint32 v = -1;
                ArgIn_CTint32(1, v, "Enter 'Int'");
                number = static_cast<CTuint32>(v);
                break;
            }
            case Binder::InUint: {
                CTuint32 v = 0xFFFFFFFF;
                ArgIn_CTuint32(1, v, "Enter 'UInt'");
                number = v;
                break;
            }
            case Binder::InStatus: {
                CTstatus v = CT_statusFatal;
                ArgIn_CTstatus(1, v, "Enter 'Status'");
                number = v;
                break;
            }
            case Binder::InKvs: {
                CTkvs_ct v = 0;
                ArgIn_CTkvs_ct(1, v, "Enter 'KVSet'");
                number = v;
                break;
            }
            case Binder::OutInt: {
                CTint32* p = nullptr;
                ArgOut_CTint32(1, p, "Enter 'Int returned'");
                address = p;
                break;
            }
            case Binder::OutStatus: {
                CTstatus* p = nullptr;
                ArgOut_CTstatus(1, p, "Enter 'status returned'");
                address = p;
                break;
            }
            case Binder::InString: {
                const char* p = nullptr;
                ArgIn_CTstring(1, p, "Enter 'String'");
                if (p) text = p;
                break;
            }
            case Binder::OutString: {
                char** p = nullptr;
                ArgOut_CTstring(1, p, "Enter 'String returned'");
                address = p;
                break;
            }
            case Binder::CreateKvs: {
                CTkvs_ct* p = nullptr;
                ArgCreate_CTkvs_ct(1, p, "Enter 'KVSet'");
                address = p;
                break;
            }
            case Binder::OutTranInfo: {
                CTtranInfo* p = nullptr;
                ArgOut_CTtranInfo(1, p, "Enter 'Transaction Info' variable name");
                address = p;
                break;
            }
            case Binder::InMode: {
                CTmode v = static_cast<CTmode>(7);
                ArgIn_CTmode(1, v, "Enter 'Mode' ");
                number = v;
                break;
            }
            case Binder::InGroup: {
                CTgrp_ct v = 0;
                ArgIn_CTgrp_ct(1, v, "Enter 'Group'");
                number = v;
                break;
            }
        }
        if (!CanExecute()) return CT_statusFail;
        bound = true;
        ++calls;
        return CT_statusOK;
    }

private:
    const char* name;
    Binder binder;
};

using Binder = BinderProbe::Binder;

class CTfunctionTest : public ::testing::Test {
protected:
    void SetUp() override { shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit"); }
    void TearDown() override { shell.reset(); }

    W1T_VariablesTable& Table() { return *shell->GetVarTab(); }
    W1T_Variable* Make(const char* name, CTuint32 type, CTuint32 value) {
        W1T_Variable* variable = Table().NewVariable(name, type);
        std::memcpy(variable->GetPtr(), &value, sizeof value);
        return variable;
    }
    W1T_EndResult_e Run(BinderProbe& probe, const std::string& line) {
        std::string copy = line;
        return probe.Execute(copy.data(), Exec_Run);
    }
    CTuint32 Return() {
        CTuint32 status = 99;
        std::memcpy(&status, Table().GetVariable("%return")->GetPtr(), sizeof status);
        return status;
    }

    ScriptedInput input;
    RecordingOutput output;
    std::unique_ptr<W1T_Shell> shell;
};

// What a binder does with a token: binds it, asks again without a message, or
// reports the incompatible type and asks again.
TEST_F(CTfunctionTest, BindersBindPromptOrReportByTheGivenTypes) {
    Make("%i", CTkvs_valtypInt, 5);
    Make("%u", CTkvs_valtypUInt, 6);
    Make("%st", CTkvs_valtypStatus, 1);
    Make("%b", CTkvs_valtypBool, 1);
    Make("%conf", CTkvs_valtypConference, 77);
    struct Case {
        Binder binder;
        const char* token;
        bool bound;         // bound without a prompt
        bool incompatible;  // the incompatible-type message was shown
        CTuint32 number;    // the value bound, for In binders
    };
    const std::vector<Case> cases = {
        {Binder::InInt, "%i", true, false, 5},
        {Binder::InInt, "%u", true, false, 6},  // INT and UINT mix
        {Binder::InUint, "%i", true, false, 5},
        {Binder::InInt, "%st", false, true, 0},  // STATUS is no INT
        {Binder::InInt, "%b", false, true, 0},   // nor is BOOL
        {Binder::InInt, "-42", true, false, static_cast<CTuint32>(-42)},
        {Binder::InInt, "abc", false, false, 0},      // no constant: asked again
        {Binder::InInt, "%nosuch", false, false, 0},  // no variable: asked again
        {Binder::InStatus, "%u", false, true, 0},     // UINT is no STATUS
        {Binder::InStatus, "Fail", true, false, CT_statusFail},
        {Binder::InKvs, "%empty", true, false, 0},
        {Binder::InKvs, "5", false, false, 0},  // a set is never a constant
        {Binder::InMode, "ASYNC", true, false, CT_modeAsync},
        {Binder::InMode, "%i", false, true, 0},      // no variable holds a mode
        {Binder::InGroup, "%conf", false, true, 0},  // a conference is no group here
    };
    for (const Case& c : cases) {
        BinderProbe probe(shell.get(), "CTprobe_Bind", c.binder);
        output.messages.clear();
        input.asked.clear();
        input.answers.clear();
        Run(probe, std::string("CTprobe_Bind ") + c.token);
        EXPECT_EQ(probe.bound, c.bound) << c.token;
        EXPECT_EQ(input.asked.size(), c.bound ? 0u : 1u) << c.token;
        const bool reported =
            !output.messages.empty() && output.messages[0].find("has incompatible type.") != std::string::npos;
        EXPECT_EQ(reported, c.incompatible) << c.token;
        if (c.bound && c.binder != Binder::InKvs) {
            EXPECT_EQ(probe.number, c.number) << c.token;
        }
    }
}

TEST_F(CTfunctionTest, TheIncompatibleTypeMessageNamesTheStoredNameAndPosition) {
    Make("%Status", CTkvs_valtypStatus, 1);
    Make("%n", CTkvs_valtypInt, 3);
    BinderProbe probe(shell.get(), "CTprobe_Bind", Binder::InInt);
    input.answers = {std::string("%n")};
    Run(probe, "CTprobe_Bind %status");
    ASSERT_EQ(output.messages.size(), 1u);
    EXPECT_EQ(output.messages[0], "ERROR: Variable '%Status' at position 1 has incompatible type.");
    EXPECT_EQ(input.asked, std::vector<std::string>{"CTprobe_Bind( Arg1 ) Enter 'Int'"});
    EXPECT_TRUE(probe.bound);
    EXPECT_EQ(probe.number, 3u);
    EXPECT_EQ(output.echoes, std::vector<std::string>{"CTprobe_Bind(%n)"});
}

TEST_F(CTfunctionTest, AConferenceStandsForAGroupOnlyInTheThreeConnectionCommands) {
    Make("%conf", CTkvs_valtypConference, 77);
    for (const char* name :
         {"CTconn_Attach", "CTconn_Bridge", "CTconn_Loopback", "CTconn_SetDataFlow", "ctconn_bridge"}) {
        BinderProbe probe(shell.get(), name, Binder::InGroup);
        const bool expected = std::string(name).rfind("CTconn_", 0) == 0 && std::string(name) != "CTconn_SetDataFlow";
        EXPECT_EQ(probe.TypesAreCompatible(CTkvs_valtypGroup, CTkvs_valtypConference), expected ? 1 : 0) << name;
        Run(probe, std::string(name) + " %conf");
        EXPECT_EQ(probe.bound, expected) << name;
        if (expected) {
            EXPECT_EQ(probe.number, 77u) << name;
        }
    }
}

TEST_F(CTfunctionTest, OutBindersCreateOrRetypeSilently) {
    Make("%x", CTkvs_valtypString, 0);
    BinderProbe probe(shell.get(), "CTprobe_Out", Binder::OutStatus);
    Run(probe, "CTprobe_Out %x");
    EXPECT_TRUE(probe.bound);
    EXPECT_TRUE(output.messages.empty());
    W1T_Variable* x = Table().GetVariable("%x");
    EXPECT_EQ(x->GetType(), CTkvs_valtypStatus);
    EXPECT_EQ(probe.address, x->GetPtr());

    BinderProbe create(shell.get(), "CTprobe_Create", Binder::CreateKvs);
    Run(create, "CTprobe_Create %newset");
    ASSERT_NE(Table().GetVariable("%newset"), nullptr);
    EXPECT_EQ(Table().GetVariable("%newset")->GetType(), CTkvs_valtypKVSet);

    // A record must exist already: a constant or an unknown name is asked again.
    BinderProbe record(shell.get(), "CTprobe_Tran", Binder::OutTranInfo);
    Run(record, "CTprobe_Tran %nosuch");
    EXPECT_FALSE(record.bound);
    EXPECT_EQ(Table().GetVariable("%nosuch"), nullptr);
}

TEST_F(CTfunctionTest, StringConstantsMustBeQuotedAndAreHeldToTheirSlot) {
    struct Case {
        const char* token;
        bool bound;
        std::string text;
    };
    const std::string longText(300, 'x');
    const std::vector<Case> cases = {
        {"\"hello\"", true, "hello"},
        {"\"\"", true, ""},
        {"hello", false, ""},
        {"\"with blank\"", true, "with blank"},
    };
    for (const Case& c : cases) {
        BinderProbe probe(shell.get(), "CTprobe_Str", Binder::InString);
        input.asked.clear();
        Run(probe, std::string("CTprobe_Str ") + c.token);
        EXPECT_EQ(probe.bound, c.bound) << c.token;
        if (c.bound) {
            EXPECT_EQ(probe.text, c.text) << c.token;
        }
    }
    BinderProbe probe(shell.get(), "CTprobe_Str", Binder::InString);
    Run(probe, "CTprobe_Str \"" + longText + "\"");
    EXPECT_TRUE(probe.bound);
    EXPECT_EQ(probe.text, std::string(W1T_CTfunction::kMaxStringConstant, 'x'));

    W1T_Variable* s = Table().NewVariable("%s", CTkvs_valtypString);
    std::strcpy(s->GetText(), "from a variable");
    Run(probe, "CTprobe_Str %s");
    EXPECT_EQ(probe.text, "from a variable");

    BinderProbe out(shell.get(), "CTprobe_StrOut", Binder::OutString);
    Run(out, "CTprobe_StrOut %s");
    char** textAddress = static_cast<char**>(out.address);
    ASSERT_NE(textAddress, nullptr);
    EXPECT_EQ(*textAddress, s->GetText());
    EXPECT_STREQ(*textAddress, "");  // the Out binder gives a new, empty buffer
}

TEST_F(CTfunctionTest, ReturnHoldsTheStatusAndAnAbandonedCommandKeepsIt) {
    BinderProbe probe(shell.get(), "CTprobe_Bind", Binder::InInt);
    Run(probe, "CTprobe_Bind 5");
    EXPECT_EQ(Return(), static_cast<CTuint32>(CT_statusOK));
    EXPECT_EQ(Table().GetVariable("%return")->GetType(), CTkvs_valtypStatus);

    // No answer to the prompt: no call, %return unchanged, nothing echoed,
    // and FAIL goes to On.
    Table().NewVariable("%return", CTkvs_valtypStatus);
    const CTuint32 warning = CT_statusWarning;
    std::memcpy(Table().GetVariable("%return")->GetPtr(), &warning, sizeof warning);
    output.echoes.clear();
    input.answers = {std::nullopt};
    Run(probe, "CTprobe_Bind");
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(Return(), static_cast<CTuint32>(CT_statusWarning));
    EXPECT_TRUE(output.echoes.empty());
}

TEST_F(CTfunctionTest, TheEchoIsTheCallFormAndOnDecidesTheEndResult) {
    BinderProbe probe(shell.get(), "CTprobe_Bind", Binder::InInt);
    EXPECT_EQ(Run(probe, "ctprobe_bind   7"), W1T_Continue);
    EXPECT_EQ(output.echoes, std::vector<std::string>{"CTprobe_Bind(7)"});

    // With On Fail Quit, an abandoned command (FAIL) ends with W1T_Quit.
    std::string on = "On Fail Quit";
    shell->ExecuteSingleCommand(on.data(), Exec_Run);
    output.messages.clear();
    input.answers = {std::nullopt};
    EXPECT_EQ(Run(probe, "CTprobe_Bind"), W1T_Quit);
    EXPECT_EQ(output.messages.back(), "ON FAIL QUIT occured...");
}

TEST_F(CTfunctionTest, InNoRunModeArgumentsAreBoundAndEchoedButNothingRuns) {
    BinderProbe probe(shell.get(), "CTprobe_Out", Binder::OutInt);
    std::string line = "CTprobe_Out";
    input.answers = {std::string("%made")};
    probe.Execute(line.data(), Exec_NoRun);
    EXPECT_EQ(probe.calls, 0);
    EXPECT_NE(Table().GetVariable("%made"), nullptr);  // Out variables are made all the same
    EXPECT_EQ(Table().GetVariable("%return"), nullptr);
    EXPECT_EQ(output.echoes, std::vector<std::string>{"CTprobe_Out(%made)"});
}

// One variable at two positions of one call. The later position cannot retype
// the variable that the earlier one holds (or give it a new text): it reports
// the incompatible type and asks again, like any incompatible variable; the
// call then runs with the answer, and what the earlier position points into
// is still the variable's. A later position of a compatible type takes the
// variable as it is.
class TwoPositionsTest : public CTfunctionTest {
protected:
    void SetUp() override {
        CTfunctionTest::SetUp();
        for (const char* line : {"CTkvs_Create %k %e0", "CTkvs_PutInt %k @1 42 %e0", "CTkvs_PutString %k @8 \"text\" %e0",
                                 "CTkvs_Create %n %e0", "CTtran_Initialize %t %empty", "Assign %s CTstring \"name\""}) {
            Execute(line);
        }
        output.messages.clear();
        output.echoes.clear();
    }
    W1T_EndResult_e Execute(const std::string& line) {
        std::string copy = line;
        return shell->ExecuteSingleCommand(copy.data(), Exec_Run);
    }
    // The echo of the line with the token at the position (0: none) replaced.
    static std::string EchoOf(const std::string& line, long position, const std::string& answer) {
        std::istringstream words(line);
        std::string word;
        std::string echo;
        for (long index = 0; words >> word; ++index) {
            if (position > 0 && index == position) word = answer;
            echo += index == 0 ? word + "(" : (index == 1 ? "" : ",") + word;
        }
        return echo + ")";
    }
};

TEST_F(TwoPositionsTest, ALaterPositionCannotRetypeAVariableThatAnEarlierOneHolds) {
    struct Case {
        const char* line;
        const char* variable;  // the variable at two positions
        long position;         // the later one, reported and asked again; 0 when it is accepted
        CTuint32 kept;         // the variable's type after the call
        const char* answer;    // what the tester answers for the later position
    };
    constexpr CTuint32 kKvs = CTkvs_valtypKVSet;
    constexpr CTuint32 kTran = W1T_typeTranInfo;
    const std::vector<Case> cases = {
        // Key-value sets: every function with two outputs, and an In set
        // followed by an Out on the same variable.
        {"CTkvs_Create %v %v", "%v", 2, kKvs, "%spare"},
        {"CTkvs_Clear %k %k", "%k", 2, kKvs, "%spare"},
        {"CTkvs_Copy %n %k %k", "%k", 3, kKvs, "%spare"},
        {"CTkvs_GetNextKey %k %v %v %e", "%v", 3, CTkvs_valtypSymbol, "%spare"},
        {"CTkvs_GetType %k @1 %v %v", "%v", 4, W1T_typeValtyp, "%spare"},
        {"CTkvs_NumElements %k %v %v", "%v", 3, CTkvs_valtypUInt, "%spare"},
        {"CTkvs_GetBool %k @1 %v %v", "%v", 4, CTkvs_valtypBool, "%spare"},
        {"CTkvs_GetError %k @1 %v %v", "%v", 0, CTkvs_valtypError, ""},
        {"CTkvs_GetFloat %k @1 %v %v", "%v", 4, CTkvs_valtypFloat, "%spare"},
        {"CTkvs_GetFRange %k @1 %v %v", "%v", 4, CTkvs_valtypFRange, "%spare"},
        {"CTkvs_GetInt %k @1 %v %v", "%v", 4, CTkvs_valtypInt, "%spare"},
        {"CTkvs_GetIRange %k @1 %v %v", "%v", 4, CTkvs_valtypIRange, "%spare"},
        {"CTkvs_GetKVSet %k @1 %n %n", "%n", 4, kKvs, "%spare"},
        {"CTkvs_GetObject %k @1 %v %v", "%v", 4, CTkvs_valtypSession, "%spare"},
        {"CTkvs_GetStatus %k @1 %v %v", "%v", 4, CTkvs_valtypStatus, "%spare"},
        {"CTkvs_GetString %k @8 %v %v", "%v", 4, CTkvs_valtypString, "%spare"},
        {"CTkvs_GetSymbol %k @1 %v %v", "%v", 4, CTkvs_valtypSymbol, "%spare"},
        {"CTkvs_GetUInt %k @1 %v %v", "%v", 4, CTkvs_valtypUInt, "%spare"},
        // Sessions and their records.
        {"CTses_Create %v \"NoSuchServer\" 0 %empty %v SYNC", "%v", 5, CTkvs_valtypSession, "%t"},
        {"CTses_FindService %v 0 \"svc\" %empty %v SYNC", "%v", 5, CTkvs_valtypService, "%t"},
        {"CTses_SendMessage %t %t SYNC", "%t", 0, kTran, ""},
        // Groups.
        {"CTgrp_Create %v 0 \"player\" 0 0 %empty %v SYNC", "%v", 7, CTkvs_valtypGroup, "%t"},
        {"CTgrp_GetGroupInfo 0 @1 0 %n %n SYNC", "%n", 5, kKvs, "%t"},
        {"CTgrp_GetParameters 0 @1 0 %n %n SYNC", "%n", 5, kKvs, "%t"},
        {"CTgrp_GetParameterNames 0 @1 0 %n %n SYNC", "%n", 5, kKvs, "%t"},
        {"CTgrp_GetParameterRange 0 @1 0 %n %n SYNC", "%n", 5, kKvs, "%t"},
        {"CTgrp_GetRTC 0 %n %n SYNC", "%n", 3, kKvs, "%t"},
        {"CTgrp_Retrieve 0 @1 0 %n %n SYNC", "%n", 5, kKvs, "%t"},
        {"CTgrp_Return 0 \"x\" 0 %n %n SYNC", "%n", 5, kKvs, "%t"},
        {"CTgrp_WaitGroup 0 %v %v 0 %n %t", "%v", 3, CTkvs_valtypGroup, "%spare"},
        // Resources, call routing (an In text followed by the record), conferences.
        {"CTsd_RetrieveSignals 0 1 1 %v %empty %empty %v SYNC", "%v", 7, CTkvs_valtypString, "%t"},
        {"CTscr_MakeCall 0 %s %s %s 0 %empty %s SYNC", "%s", 7, CTkvs_valtypString, "%t"},
        {"CTconf_Create %v 0 \"cfg\" 0 0 0 %empty %v SYNC", "%v", 8, CTkvs_valtypConference, "%t"},
        // Containers.
        {"CTcont_Create \"c\" 0 0 %n %n SYNC", "%n", 5, kKvs, "%t"},
        {"CTcont_GetParameters \"c\" 0 @1 0 %n %n SYNC", "%n", 6, kKvs, "%t"},
        {"CTcont_OpenObject \"c\" 0 @1 0 %empty %v %v SYNC", "%v", 7, CTkvs_valtypUInt, "%t"},
        {"CTcont_ReadContents 1 1 %v %v SYNC", "%v", 4, CTkvs_valtypString, "%t"},
        // Administration.
        {"CTadm_AddProfile 0 \"a\" \"b\" %n %n SYNC", "%n", 5, kKvs, "%t"},
        {"CTadm_UpdateProfile 0 \"a\" \"b\" %n %n SYNC", "%n", 5, kKvs, "%t"},
        {"CTadm_GetProfileInfo 0 \"a\" \"b\" 0 %n %n SYNC", "%n", 6, kKvs, "%t"},
        {"CTadm_GetSPState 0 \"sp\" %v %v SYNC", "%v", 4, CTkvs_valtypSymbol, "%t"},
        {"CTadm_GetServerLevel 0 %v %v SYNC", "%v", 3, CTkvs_valtypInt, "%t"},
        // Symbols: two outputs, and an In text followed by an Out on its variable.
        {"CTsym_NameToSymbol 0 \"x\" %v %v", "%v", 4, CTkvs_valtypSymbol, "%spare"},
        {"CTsym_NameToSymbol 0 %s %s %e", "%s", 3, CTkvs_valtypString, "%spare"},
        {"CTsym_SymbolToName 0 @1 %v 10 %v", "%v", 5, CTkvs_valtypString, "%spare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Table().RemoveVariable("%v");
        Table().RemoveVariable("%spare");
        output.messages.clear();
        output.echoes.clear();
        input.asked.clear();
        input.answers = {std::string(c.answer)};
        Execute(c.line);

        std::vector<std::string> messages;
        std::vector<std::string> asked;
        if (c.position != 0) {
            messages.push_back(std::string("ERROR: Variable '") + c.variable + "' at position " +
                               std::to_string(c.position) + " has incompatible type.");
            asked.push_back("( Arg" + std::to_string(c.position) + " ) ");
        }
        EXPECT_EQ(output.messages, messages);
        ASSERT_EQ(input.asked.size(), asked.size());
        if (!asked.empty()) {
            EXPECT_NE(input.asked[0].find(asked[0]), std::string::npos) << input.asked[0];
        }
        // The call ran with the answer in the later position's place.
        EXPECT_EQ(output.echoes, std::vector<std::string>{EchoOf(c.line, c.position, c.answer)});
        ASSERT_NE(Table().GetVariable(c.variable), nullptr);
        EXPECT_EQ(Table().GetVariable(c.variable)->GetType(), c.kept);
    }
}

// The line that ended the process: the text lands in %e's own buffer, and the
// error in the variable given for the fourth position.
TEST_F(TwoPositionsTest, AStringAndItsErrorInOneVariableAskForTheError) {
    input.answers = {std::string("%err")};
    Execute("CTkvs_GetString %k @8 %e %e");
    EXPECT_EQ(output.messages, std::vector<std::string>{"ERROR: Variable '%e' at position 4 has incompatible type."});
    W1T_Variable* text = Table().GetVariable("%e");
    ASSERT_EQ(text->GetType(), CTkvs_valtypString);
    EXPECT_STREQ(text->GetText(), "text");
    EXPECT_EQ(Table().GetVariable("%err")->GetType(), CTkvs_valtypError);
    EXPECT_EQ(Return(), CT_statusOK);

    // Unanswered, the command is abandoned: no call, and %e stays the string.
    input.answers = {std::nullopt};
    output.messages.clear();
    Execute("CTkvs_GetString %k @8 %e %e");
    EXPECT_EQ(output.messages, std::vector<std::string>{"ERROR: Variable '%e' at position 4 has incompatible type."});
    EXPECT_EQ(Table().GetVariable("%e")->GetType(), CTkvs_valtypString);
}

// A text that an In position hands on is not freed by a later Out position
// of the same variable, also when that one asks for the same type.
TEST_F(TwoPositionsTest, AnOutPositionKeepsTheTextThatAnInPositionHandsOn) {
    const char* before = Table().GetVariable("%s")->GetText();
    input.answers = {std::string("%key")};
    Execute("CTsym_NameToSymbol 0 %s %s %e");
    EXPECT_EQ(Table().GetVariable("%s")->GetText(), before);
    EXPECT_STREQ(Table().GetVariable("%s")->GetText(), "name");
}

}  // namespace
