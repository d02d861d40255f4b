/*
 * Provides two kinds of symbol command. Four of them bind their arguments and pass them to the
 * client, which loads or unloads a session's table or converts between a name and a symbol. The
 * others need no session or table: they split or build a symbol with SymbolField and BuildSymbol
 * and print the result through ShowSymbolLine. Both kinds return CT_statusFail without acting when
 * CanExecute refuses. For the conversions, a script loads the table of a session first and passes
 * the same session handle.
 */
#include "api/symbol_functions.h"

#include "ct_sym.h"
#include "io/output.h"
#include "values/ctfunction.h"

#include <cstddef>
#include <cstdio>

namespace {

// The room of a printed line, terminator included.
constexpr std::size_t kSymbolLineSize = 1000;

// The most a name handed back may take, terminator included.
constexpr CTint32 kSymbolNameRoom = 33;

// Prints a line of the format with the value as a signed decimal, on the
// console and in the standard log.
void ShowSymbolLine(W1T_Output* output, const char* format, CTuint32 value) {
    char line[kSymbolLineSize];
    // The format must hold exactly one %d, which is why the value is cast to int. Fields reach at
    // most 1023 and a built symbol at most 1073741823, so the callers here never print a negative
    // number. A longer line would be cut at 999 characters.
    std::snprintf(line, sizeof line, format, static_cast<int>(static_cast<CTint32>(value)));
    output->StdOutAndStandardLog(line, 1);
}

// The table belongs to a session, so the handle is the only input besides the mode. The outcome is
// reported in a transaction record, unlike the other three client commands here, which use an
// error variable.
class W1T_CTsym_LoadTable
    : public W1T_NamedFunction<"CTsym_LoadTable", "Create symbol table manager from a given session."> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, "Session handle");
        ArgOut_CTtranInfo(2, tran, "Transaction Event");
        ArgIn_CTmode(3, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTsym_LoadTable(session, tran, mode);
    }
};

// Takes no mode and no record. The command word is spelled with a capital L in UnLoad, while the
// client function it calls is CTsym_UnloadTable.
class W1T_CTsym_UnLoadTable : public W1T_NamedFunction<"CTsym_UnLoadTable", "Destroys the symbol table manager."> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTerror* error{};
        ArgIn_CTses_ct(1, session, "Session handle");
        ArgOut_CTerror(2, error, "Error");
        if (!CanExecute()) return CT_statusFail;
        return CTsym_UnloadTable(session, error);
    }
};

// The symbol is written straight into the script's key variable through the pointer bound at
// position 3, while the returned status and the error variable tell whether it can be used.
class W1T_CTsym_NameToSymbol
    : public W1T_NamedFunction<"CTsym_NameToSymbol", "Converting Name to corresponding Symbol"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* name{};
        CTkey* symbol{};
        CTerror* error{};
        ArgIn_CTses_ct(1, session, "Session handle");
        ArgIn_CTstring(2, name, "Name to Convert");
        ArgOut_CTkey(3, symbol, "Symbol returned");
        ArgOut_CTerror(4, error, "Error");
        if (!CanExecute()) return CT_statusFail;
        return CTsym_NameToSymbol(session, name, symbol, error);
    }
};

class W1T_CTsym_SymbolToName
    : public W1T_NamedFunction<"CTsym_SymbolToName", "Converting Symbol to corresponding Name"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The name goes into the variable's own buffer; the length handed on is
    // bounded at kSymbolNameRoom (a negative one passes unchanged).
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTkey symbol{};
        // A pointer to the variable's string pointer; following it once gives the buffer the
        // client fills. It is null until bound, so it may be followed only after the CanExecute
        // check.
        char** name{};
        CTint32 length{};
        CTerror* error{};
        ArgIn_CTses_ct(1, session, "Session handle");
        ArgIn_CTkey(2, symbol, "Symbol to Convert");
        ArgOut_CTstring(3, name, "Name returned");
        ArgIn_CTint32(4, length, "Buffer length");
        ArgOut_CTerror(5, error, "Error");
        if (!CanExecute()) return CT_statusFail;
        // A typed length of 20 goes on as 20, and 100 goes on as 33.
        return CTsym_SymbolToName(session, symbol, *name, length <= kSymbolNameRoom ? length : kSymbolNameRoom, error);
    }
};

// Prints one field of a symbol; no client call.
template <FixedText kName, FixedText kHelp, FixedText kFormat, unsigned kShift>
class W1T_SymbolFieldCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // The shift picks the field and the mask in SymbolField drops the rest. Symbol 3147781 is 3 *
    // 1048576 + 2 * 1024 + 5, so it shows object 3, vendor 2 and item 5.
    CTuint32 ExecuteCTfunction() override {
        CTkey symbol{};
        this->ArgIn_CTkey(1, symbol, "Symbol");
        if (!this->CanExecute()) return CT_statusFail;
        ShowSymbolLine(this->ShellOut(), kFormat.text, SymbolField(symbol, kShift));
        return CT_statusOK;
    }
};

// The word typed in the shell is CTsym_Object, without the Sym of the class and factory names; the
// vendor and item commands follow the same pattern.
class W1T_CTsym_SymObject : public W1T_SymbolFieldCommand<"CTsym_Object", "Displays the object component of the symbol",
                                                          "Object = %d", kSymbolObjectShift> {
public:
    using W1T_SymbolFieldCommand::W1T_SymbolFieldCommand;
};

class W1T_CTsym_SymVendor : public W1T_SymbolFieldCommand<"CTsym_Vendor", "Displays the vendor component of the symbol",
                                                          "Vendor = %d", kSymbolVendorShift> {
public:
    using W1T_SymbolFieldCommand::W1T_SymbolFieldCommand;
};

class W1T_CTsym_SymItem : public W1T_SymbolFieldCommand<"CTsym_Item", "Displays the item component of the symbol",
                                                        "Item = %d", kSymbolItemShift> {
public:
    using W1T_SymbolFieldCommand::W1T_SymbolFieldCommand;
};

class W1T_CTsym_Build : public W1T_NamedFunction<"CTsym_Build", "Displays the built symbol"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTuint32 object{};
        CTuint32 vendor{};
        CTuint32 item{};
        ArgIn_CTuint32(1, object, "Object");
        ArgIn_CTuint32(2, vendor, "Vendor");
        ArgIn_CTuint32(3, item, "Item");
        if (!CanExecute()) return CT_statusFail;
        // BuildSymbol keeps the low 10 bits of each part, so 1, 2 and 3 print as @1050627, while
        // an object of 1024 counts as 0 and gives no error. The @ matches the way a key is typed
        // as an argument, so the result can be used in another command.
        ShowSymbolLine(ShellOut(), "Symbol = @%d", BuildSymbol(object, vendor, item));
        return CT_statusOK;
    }
};

}  // namespace

// The header declares these in the same order, and they are the only access to the classes above.
W1T_InstructionPtr MakeCTsym_LoadTable(W1T_Shell* shell) { return MakeInstruction<W1T_CTsym_LoadTable>(shell); }
W1T_InstructionPtr MakeCTsym_UnLoadTable(W1T_Shell* shell) { return MakeInstruction<W1T_CTsym_UnLoadTable>(shell); }
W1T_InstructionPtr MakeCTsym_NameToSymbol(W1T_Shell* shell) { return MakeInstruction<W1T_CTsym_NameToSymbol>(shell); }
W1T_InstructionPtr MakeCTsym_SymbolToName(W1T_Shell* shell) { return MakeInstruction<W1T_CTsym_SymbolToName>(shell); }
W1T_InstructionPtr MakeCTsym_SymObject(W1T_Shell* shell) { return MakeInstruction<W1T_CTsym_SymObject>(shell); }
W1T_InstructionPtr MakeCTsym_SymVendor(W1T_Shell* shell) { return MakeInstruction<W1T_CTsym_SymVendor>(shell); }
W1T_InstructionPtr MakeCTsym_SymItem(W1T_Shell* shell) { return MakeInstruction<W1T_CTsym_SymItem>(shell); }
W1T_InstructionPtr MakeCTsym_Build(W1T_Shell* shell) { return MakeInstruction<W1T_CTsym_Build>(shell); }
