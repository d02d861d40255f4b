// Micro-benchmarks of the work every command line costs: splitting it into
// tokens, binding the arguments of an API-function command, running a whole
// command, running a loop, and printing values.
#include "commands/command_tables.h"
#include "ct_kvs.h"
#include "io/input.h"
#include "io/output.h"
#include "shell/capabilities.h"
#include "shell/instruction.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "values/conversions.h"
#include "values/ctfunction.h"
#include "vx_symbols.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A typical line of each shape: a function in blank-separated form, the same
// in call form, and a shell command with a quoted text.
constexpr const char* kPutLine = "CTkvs_PutInt %k @1 42 %e";
constexpr const char* kCallLine = "CTkvs_PutString(%k,@2,\"some text\",%e)";
constexpr const char* kAssignLine = "Assign %s CTstring \"a \\\"quoted\\\" text\"";
// Room for a printed value: the largest a value of any type prints to.
constexpr int kPrintSize = 4096;

// The input of the shell the commands belong to: never asked.
class NoInput : public W1T_Input {
public:
    char* GetLine(long /*promptFlag*/) override { return nullptr; }
    std::optional<std::string> PromptForItem(const char*, const char*, const char*) override { return std::nullopt; }
};

// A sink that drops everything, so that nothing piles up in a history.
class NoOutput : public W1T_Output {
public:
    unsigned FullErrorLog(const char*, long) override { return 1; }
    unsigned StandardLogAndHistoryLog(const char*) override { return 1; }
    unsigned StdOutAndStandardLog(const char*, long) override { return 1; }
    unsigned StdOut(const char*, long) override { return 1; }
};

// The shipped symbol table, loaded as the program loads it, and a shell with
// a set %k and an error %e, as a script has them after CTkvs_Create.
class Fixture {
public:
    Fixture() {
        if (VXsym_Initialize(KALDER_SYMBOL_TABLE).status != 1) {
            std::fprintf(stderr, "cannot read the symbol table %s\n", KALDER_SYMBOL_TABLE);
            return;
        }
        pNXLSSymbolTable->AddUint("CT_boolFalse", 0);
        pNXLSSymbolTable->AddUint("CT_boolTrue", 1);
        pNXLSSymbolTable->AddUint("NULL", 0);
        pNXLSSymbolTable->Sort();
        shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
        W1T_VariablesTable* table = shell->GetVarTab();
        CTerror error = 0;
        CTkvs_Create(static_cast<CTkvs_ct*>(table->NewVariable("%k", CTkvs_valtypKVSet)->GetPtr()), &error);
        table->NewVariable("%e", CTkvs_valtypError);
        table->NewVariable("%s", CTkvs_valtypString);
    }
    W1T_Shell* Shell() const { return shell.get(); }

private:
    NoInput input;
    NoOutput output;
    std::unique_ptr<W1T_Shell> shell;
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Opens the tokenizer of an instruction to the benchmarks.
class TokenProbe : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "CTkvs_PutString"; }
    const char* Help() override { return "tokenizer probe"; }
    int Split(const char* line) {
        const int highest = TokensIn(line);
        WipeTokens();
        return highest;
    }

protected:
    W1T_EndResult_e ExecuteCommand() override { return W1T_Continue; }
};

// The binders of the integer put command on its line, without the call and
// without the echo.
class BindingProbe : public W1T_NamedFunction<"CTkvs_PutInt", "binding probe"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;
    bool Bind(const char* line) {
        ResetCanExecute(Exec_Run);
        TokensIn(line);
        CTkvs_ct kvs{};
        CTkey key{};
        CTint32 value{};
        CTerror* error{};
        ArgIn_CTkvs_ct(1, kvs, "Enter 'KVSet Handle' variable name");
        ArgIn_CTkey(2, key, "Enter 'Key'");
        ArgIn_CTint32(3, value, "Enter 'Int'");
        ArgOut_CTerror(4, error, "Enter 'error code'");
        const bool bound = !Abandoned();
        WipeTokens();
        return bound;
    }

protected:
    CTuint32 ExecuteCTfunction() override { return CT_statusOK; }
};

void BM_ParseLine(benchmark::State& state, const char* line) {
    for (auto _ : state) {
        for (short index = 0; index < static_cast<short>(W1T_Instruction::kMaxTokens); ++index) {
            benchmark::DoNotOptimize(W1T_Instruction::ParseLine(line, index));
        }
    }
}
BENCHMARK_CAPTURE(BM_ParseLine, put, kPutLine);
BENCHMARK_CAPTURE(BM_ParseLine, call_form, kCallLine);
BENCHMARK_CAPTURE(BM_ParseLine, quoted, kAssignLine);

void BM_TokensIn(benchmark::State& state, const char* line) {
    TokenProbe probe(nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(probe.Split(line));
}
BENCHMARK_CAPTURE(BM_TokensIn, put, kPutLine);
BENCHMARK_CAPTURE(BM_TokensIn, call_form, kCallLine);
BENCHMARK_CAPTURE(BM_TokensIn, quoted, kAssignLine);

void BM_Binding(benchmark::State& state) {
    BindingProbe probe(TheFixture().Shell());
    if (!probe.Bind(kPutLine)) state.SkipWithError("the line does not bind");
    for (auto _ : state) benchmark::DoNotOptimize(probe.Bind(kPutLine));
}
BENCHMARK(BM_Binding);

// A whole command as the shell runs it: found by its word, tokens in, bound,
// called, %return set, echoed (into a sink that drops it).
void BM_Command(benchmark::State& state, const char* word, const char* text) {
    W1T_Shell* shell = TheFixture().Shell();
    W1T_Instruction* instruction = shell->CapabilitiesFind(word);
    std::string line = text;
    for (auto _ : state) {
        line.assign(text);
        benchmark::DoNotOptimize(instruction->Execute(line.data(), Exec_Run));
    }
}
BENCHMARK_CAPTURE(BM_Command, put_int, "CTkvs_PutInt", kPutLine);
BENCHMARK_CAPTURE(BM_Command, get_int, "CTkvs_GetInt", "CTkvs_GetInt %k @1 %i %e");
BENCHMARK_CAPTURE(BM_Command, put_string, "CTkvs_PutString", kCallLine);

// An input whose every line is "Next": a loop's body as the tester ends it
// at once.
class NextInput : public W1T_Input {
public:
    char* GetLine(long /*promptFlag*/) override {
        std::snprintf(lineBuffer, sizeof lineBuffer, "Next");
        return lineBuffer;
    }
    std::optional<std::string> PromptForItem(const char*, const char*, const char*) override { return std::nullopt; }
};

// One "For 1" with an empty body, as a shell runs it: the body recorded up to
// its Next, then replayed once; the nested shells of both are built and torn
// down each time.
void BM_ForEmptyBody(benchmark::State& state) {
    TheFixture();  // the symbol table
    NextInput input;
    NoOutput output;
    W1T_Shell shell(KalderRegistry(), &input, &output, "Quit");
    W1T_Instruction* loop = shell.CapabilitiesFind("For");
    std::string line;
    for (auto _ : state) {
        line.assign("For 1");
        benchmark::DoNotOptimize(loop->Execute(line.data(), Exec_Run));
    }
}
BENCHMARK(BM_ForEmptyBody);

void BM_Find(benchmark::State& state, const char* word) {
    W1T_Shell* shell = TheFixture().Shell();
    for (auto _ : state) benchmark::DoNotOptimize(shell->CapabilitiesFind(word));
}
BENCHMARK_CAPTURE(BM_Find, function, "CTkvs_NumElements");
BENCHMARK_CAPTURE(BM_Find, shortened, "kvs_numelements");
BENCHMARK_CAPTURE(BM_Find, command, "Assign");
BENCHMARK_CAPTURE(BM_Find, unknown, "NoSuchCommand");

void PrintValue(benchmark::State& state, const void* value, CTuint32 type) {
    TheFixture();  // the symbol table
    char text[kPrintSize];
    for (auto _ : state) {
        text[0] = '\0';
        Var2Str(value, type, text, static_cast<int>(sizeof text));
        benchmark::DoNotOptimize(text);
    }
}

void BM_Var2Str_Int(benchmark::State& state) {
    const CTint32 value = -42;
    PrintValue(state, &value, CTkvs_valtypInt);
}
BENCHMARK(BM_Var2Str_Int);

void BM_Var2Str_UInt(benchmark::State& state) {
    const CTuint32 value = 4000000000u;
    PrintValue(state, &value, CTkvs_valtypUInt);
}
BENCHMARK(BM_Var2Str_UInt);

void BM_Var2Str_String(benchmark::State& state) {
    const char* value = "a string of some length";
    PrintValue(state, &value, CTkvs_valtypString);
}
BENCHMARK(BM_Var2Str_String);

void BM_Var2Str_Status(benchmark::State& state) {
    const CTuint32 value = CT_statusOK;
    PrintValue(state, &value, CTkvs_valtypStatus);
}
BENCHMARK(BM_Var2Str_Status);

void BM_Var2Str_Symbol(benchmark::State& state) {
    TheFixture();
    CTkey value = 0;
    if (pNXLSSymbolTable != nullptr) pNXLSSymbolTable->NameToSymbol("Sd_keySignals", &value);
    PrintValue(state, &value, CTkvs_valtypSymbol);
}
BENCHMARK(BM_Var2Str_Symbol);

void BM_Var2Str_KVSet(benchmark::State& state) {
    TheFixture();
    CTkvs_ct set = 0;
    CTerror error = 0;
    CTkvs_Create(&set, &error);
    CTkvs_PutInt(set, 1, -42, &error);
    CTkvs_PutUInt(set, 2, 4000000000u, &error);
    CTkvs_PutString(set, 3, "text", &error);
    PrintValue(state, &set, CTkvs_valtypKVSet);
    CTkvs_Destroy(set, &error);
}
BENCHMARK(BM_Var2Str_KVSet);

}  // namespace

BENCHMARK_MAIN();
