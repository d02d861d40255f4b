// The base of every API-function command. It binds each argument position to
// a shell variable or a constant of a compatible type, prompting for what is
// missing or wrong, lets the command make its one client call, stores the
// status in "%return", echoes the call in function form, and hands the status
// to the shell's On command, whose verdict is the end result: the framework
// finds "On" in its shell's registry and asks it as a W1T_StatusVerdict.
//
// A command's body is its binder calls in position order, the gate and the call:
//
//     CTses_ct session{}; CTkvs_ct options{}; CTtranInfo* tran{}; CTmode mode{};
//     ArgIn_CTses_ct(1, session, "Enter 'Session Handle' variable name");
//     ...
//     if (!CanExecute()) return CT_statusFail;
//     return CTses_Destroy(session, options, tran, mode);
#pragma once

#include "ct_types.h"
#include "shell/instruction.h"
#include "shell/status_verdict.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>

class W1T_Variable;

// A text fixed at compile time, so that a command's name and help text can be
// template arguments of its class.
template <std::size_t N>
struct FixedText {
    char text[N];
    constexpr FixedText(const char (&literal)[N]) {  // NOLINT: implicit by design
        for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
    }
};

enum W1T_Existance_e {
    W1T_MustExist = 0,      // the variable must exist with a compatible type
    W1T_CreateOrReuse = 1,  // created with the wanted type, or retyped and reused
};

class W1T_CTfunction : public W1T_Instruction {
public:
    // A constant slot per token position; a string constant keeps at most
    // kMaxStringConstant characters of its text.
    static constexpr std::size_t kConstantSlotSize = 256;
    static constexpr std::size_t kMaxStringConstant = 251;
    static constexpr long kMaxPosition = 23;

    explicit W1T_CTfunction(W1T_Shell* shell);

    W1T_EndResult_e Execute(char* line, Exec_e mode) override;
    // Echoes in function form: the name, then the arguments in parentheses,
    // separated by commas. The three characters given are not used.
    int TokensOut(char open, char separator, char close) override;

    // Whether a variable of the actual type may stand where the wanted type
    // is asked for.
    int TypesAreCompatible(CTuint32 wanted, CTuint32 actual);

protected:
    // The command's own body; answers the call's status.
    virtual CTuint32 ExecuteCTfunction() = 0;

    // A variable of a compatible type, or a constant.
    void* Init4In(long position, CTuint32 type, const char* prompt);
    // Only an existing variable of a compatible type.
    void* Init4InOut(long position, CTuint32 type, const char* prompt);
    // A variable, created or retyped.
    void* Init4Out(long position, CTuint32 type, const char* prompt);
    // A variable that an earlier position of the same call holds is taken as
    // it is at every later position: it must be of a compatible type there,
    // and is never retyped or given a new text, so that nothing an earlier
    // position points into moves or is freed before the call returns.
    W1T_Variable* GetVarObj(long position, W1T_Existance_e existance, CTuint32 type);
    // Binds the position to the variable, which the position then holds.
    int GetVar(long position, W1T_Existance_e existance, CTuint32 type, void*& pointer);
    int GetConst(long position, CTuint32 type, void*& pointer);
    int IsVariableName(long position);
    // A count handed on as 1 when it is not zero, else 0 (for one-key lists).
    static CTuint32 OneOrNone(CTuint32 count) { return count != 0 ? 1 : 0; }

    // The binders: In binders copy the bound value at once; Out, InOut and
    // Create binders hand out the address of the variable's value area, through
    // which the client call writes its result. An abandoned argument leaves
    // the caller's value as it was (the command then does not run).
    void ArgIn_CTint32(long position, CTint32& value, const char* prompt);
    void ArgOut_CTint32(long position, CTint32*& value, const char* prompt);
    void ArgInOut_CTint32(long position, CTint32*& value, const char* prompt);
    void ArgIn_CTuint32(long position, CTuint32& value, const char* prompt);
    void ArgOut_CTuint32(long position, CTuint32*& value, const char* prompt);
    void ArgIn_CTint8(long position, signed char& value, const char* prompt);
    void ArgOut_CTint8(long position, signed char*& value, const char* prompt);
    void ArgIn_CTuint8(long position, unsigned char& value, const char* prompt);
    void ArgOut_CTuint8(long position, unsigned char*& value, const char* prompt);
    void ArgIn_CTbool(long position, CTbool& value, const char* prompt);
    void ArgOut_CTbool(long position, CTbool*& value, const char* prompt);
    void ArgIn_CTses_ct(long position, CTses_ct& value, const char* prompt);
    void ArgOut_CTses_ct(long position, CTses_ct*& value, const char* prompt);
    void ArgIn_CTgrp_ct(long position, CTgrp_ct& value, const char* prompt);
    void ArgOut_CTgrp_ct(long position, CTgrp_ct*& value, const char* prompt);
    void ArgIn_CTconn_ct(long position, CTconn_ct& value, const char* prompt);
    void ArgOut_CTconn_ct(long position, CTconn_ct*& value, const char* prompt);
    void ArgIn_CTconf_ct(long position, CTconf_ct& value, const char* prompt);
    void ArgOut_CTconf_ct(long position, CTconf_ct*& value, const char* prompt);
    void ArgIn_CTkey(long position, CTkey& value, const char* prompt);
    void ArgOut_CTkey(long position, CTkey*& value, const char* prompt);
    void ArgIn_CTfloat(long position, float& value, const char* prompt);
    void ArgOut_CTfloat(long position, float*& value, const char* prompt);
    void ArgIn_CTerror(long position, CTerror& value, const char* prompt);
    void ArgOut_CTerror(long position, CTerror*& value, const char* prompt);
    void ArgIn_CTstatus(long position, CTstatus& value, const char* prompt);
    void ArgOut_CTstatus(long position, CTstatus*& value, const char* prompt);
    void ArgIn_CTsrv_ct(long position, CTsrv_ct& value, const char* prompt);
    void ArgOut_CTsrv_ct(long position, CTsrv_ct*& value, const char* prompt);
    void ArgIn_CTirange(long position, CTirange& value, const char* prompt);
    void ArgOut_CTirange(long position, CTirange*& value, const char* prompt);
    void ArgIn_CTfrange(long position, CTfrange& value, const char* prompt);
    void ArgOut_CTfrange(long position, CTfrange*& value, const char* prompt);
    // Sets are always variables: In and Out take an existing one, Create
    // makes or retypes one.
    void ArgIn_CTkvs_ct(long position, CTkvs_ct& value, const char* prompt);
    void ArgOut_CTkvs_ct(long position, CTkvs_ct*& value, const char* prompt);
    void ArgCreate_CTkvs_ct(long position, CTkvs_ct*& value, const char* prompt);
    // The text of a string variable or of a quoted constant.
    void ArgIn_CTstring(long position, const char*& value, const char* prompt);
    // The address of the variable's text pointer; its buffer is new and empty,
    // with room for 256 characters and the terminator.
    void ArgOut_CTstring(long position, char**& value, const char* prompt);
    void ArgIn_CTmode(long position, CTmode& value, const char* prompt);
    void ArgIn_CTvaltyp(long position, CTvaltyp& value, const char* prompt);
    void ArgOut_CTvaltyp(long position, CTvaltyp*& value, const char* prompt);
    // Records are always variables: Out takes an existing one, Create makes
    // or retypes one.
    void ArgOut_CTtranInfo(long position, CTtranInfo*& value, const char* prompt);
    void ArgCreate_CTtranInfo(long position, CTtranInfo*& value, const char* prompt);
    // Any type, given by the caller: the address of the value (for a STRING
    // the text).
    void ArgIn_CTvoid(long position, CTuint32 type, void*& value, const char* prompt);
    void ArgOut_CTvoid(long position, CTuint32 type, void*& value, const char* prompt);

    // The shapes every In and Out binder above has, for commands that are
    // written once for several value types.
    template <typename T>
    void ArgIn(long position, CTuint32 type, T& value, const char* prompt) {
        if (const void* bound = Init4In(position, type, prompt)) std::memcpy(&value, bound, sizeof value);
    }
    template <typename T>
    void ArgOut(long position, CTuint32 type, T*& value, const char* prompt) {
        BindAddress(BindKind::Out, position, type, value, prompt);
    }

private:
    enum class BindKind { In, InOut, Out };
    // The On command of this function's shell, which judges every status.
    W1T_StatusVerdict* OnCommand();
    void* Bind(BindKind kind, long position, CTuint32 type, const char* prompt);

    template <typename T>
    void BindAddress(BindKind kind, long position, CTuint32 type, T*& value, const char* prompt) {
        if (void* bound = Bind(kind, position, type, prompt)) value = static_cast<T*>(bound);
    }

    // Whether a position other than this one holds the variable in this call.
    bool HeldElsewhere(const W1T_Variable* variable, long position) const;

    // A constant slot: the value area, or for a string the address of the
    // slot's text followed by the text itself.
    struct ConstantSlot {
        alignas(8) unsigned char value[kConstantSlotSize];
        char text[kMaxStringConstant + 1];
    };
    using ConstantSlots = std::array<ConstantSlot, kMaxTokens>;
    // Made, zero-filled, when the first constant is bound, and kept: the
    // slots take 12 KiB, and most of a shell's 130 functions never run.
    std::unique_ptr<ConstantSlots> constants;
    // The variable each position is bound to in the call under way; emptied
    // when a call begins.
    std::array<const W1T_Variable*, kMaxTokens> held{};
    W1T_StatusVerdict* onCommand = nullptr;  // found on first use
};

// An API command's name and help text; the class adds only its body.
template <FixedText kName, FixedText kHelp>
class W1T_NamedFunction : public W1T_CTfunction {
public:
    using W1T_CTfunction::W1T_CTfunction;
    const char* Name() override { return kName.text; }
    const char* Help() override { return kHelp.text; }
};
