/*
 * Turns shell commands into calls on the key-value-set client. A command binds its numbered
 * arguments into locals, asks CanExecute once and only then calls the client, whose status becomes
 * the command's result. The typed Get and Put commands share two templates and differ only in
 * template arguments; commands with other argument shapes, or with work to do after the call, are
 * written out. The classes have no fields, so whatever one command leaves for the next, such as a
 * set handle, lies in the shell's variables. The factories at the end are the way in, because the
 * classes sit in an unnamed namespace.
 */
#include "api/kvs_functions.h"

#include "ct_kvs.h"
#include "shell/variables.h"
#include "values/ctfunction.h"

#include <cstring>
#include <type_traits>

namespace {

// The set every value command works on, and where its error goes.
constexpr const char* kKvsHandlePrompt = "Enter 'KVSet Handle' variable name";
// Used where a value moves in or out under a key; there the key is argument 2 and the error
// argument 4.
constexpr const char* kKvsKeyPrompt = "Enter 'Key'";
// Goes with the same commands as the key prompt above. The commands that move no value ask for
// their error variable with a text of their own.
constexpr const char* kKvsErrorPrompt = "Enter 'error code'";

// A Get command: the set, the key, the variable that receives the value (its
// value area is handed to the client), the error.
template <FixedText kName, FixedText kHelp, FixedText kPrompt, typename T, CTuint32 kType,
          CTstatus (*Get)(CTkvs_ct, CTkey, T*, CTerror*)>
class W1T_KvsGetCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // The set and key are bound by value, while value and error become pointers that the client
    // writes through, so no copying back follows the call. The this-> prefix is required: the base
    // class depends on the template arguments, and its members are not found by plain name here.
    CTuint32 ExecuteCTfunction() override {
        CTkvs_ct kvs{};
        CTkey key{};
        T* value{};
        CTerror* error{};
        this->ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
        this->ArgIn_CTkey(2, key, kKvsKeyPrompt);
        this->ArgOut(3, kType, value, kPrompt.text);
        this->ArgOut_CTerror(4, error, kKvsErrorPrompt);
        // Both pointers start as null and are passed on only beyond this gate. A refused command
        // returns CT_statusFail without having called the client.
        if (!this->CanExecute()) return CT_statusFail;
        return Get(kvs, key, value, error);
    }
};

// A Put command: the set, the key, the value (a variable or a constant), the
// error. Ranges are handed to the client by address.
template <FixedText kName, FixedText kHelp, FixedText kPrompt, typename T, CTuint32 kType, auto Put>
class W1T_KvsPutCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // Unlike in a Get command, the value is a local filled by ArgIn, so the client receives the
    // command's own copy and only the error is written through a pointer. kType tells ArgIn which
    // kind of value to bind into the T.
    CTuint32 ExecuteCTfunction() override {
        CTkvs_ct kvs{};
        CTkey key{};
        T value{};
        CTerror* error{};
        this->ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
        this->ArgIn_CTkey(2, key, kKvsKeyPrompt);
        this->ArgIn(3, kType, value, kPrompt.text);
        this->ArgOut_CTerror(4, error, kKvsErrorPrompt);
        if (!this->CanExecute()) return CT_statusFail;
        // Put is an auto template parameter because the client's signatures differ: some take the
        // value, others its address. The choice is made at compile time from the signature, and
        // the branch not taken is never instantiated, so it need not compile for that T. With T =
        // CTfrange and a Put that takes const CTfrange*, this branch is chosen.
        if constexpr (std::is_invocable_v<decltype(Put), CTkvs_ct, CTkey, const T*, CTerror*>) {
            return Put(kvs, key, &value, error);
        } else {
            // Strings also come here: T is then const char*, and its address, a const char*
            // const*, does not convert to the const char* that the client takes.
            return Put(kvs, key, value, error);
        }
    }
};

// Empties the set behind the handle but leaves the shell variable in place, so later commands can
// go on using it. Destroy, by contrast, also removes the variable.
class W1T_CTkvs_Clear : public W1T_NamedFunction<"CTkvs_Clear", "Clear a KVSet"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTkvs_ct kvs{};
        CTerror* error{};
        ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
        ArgOut_CTerror(2, error, "Enter 'Error' variable name");
        if (!CanExecute()) return CT_statusFail;
        return CTkvs_Clear(kvs, error);
    }
};

// The destination comes first and the source second, in the client's own order; swapping them
// would overwrite the wrong set. Both are bound with ArgIn, even the destination, because the
// client changes the set behind that handle and not the handle itself.
class W1T_CTkvs_Copy : public W1T_NamedFunction<"CTkvs_Copy", "Copies a KVSet"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTkvs_ct destination{};
        CTkvs_ct source{};
        CTerror* error{};
        ArgIn_CTkvs_ct(1, destination, "Enter destination 'KVSet Handle' variable name");
        ArgIn_CTkvs_ct(2, source, "Enter source 'KVSet Handle' variable name");
        ArgOut_CTerror(3, error, "Enter 'Error' variable name");
        if (!CanExecute()) return CT_statusFail;
        return CTkvs_Copy(destination, source, error);
    }
};

// Uses ArgCreate for argument 1 where the other commands use ArgIn: here the client writes a new
// handle, so a pointer to its place is needed and not the value it holds now.
class W1T_CTkvs_Create : public W1T_NamedFunction<"CTkvs_Create", "Creates an empty KV Set"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTkvs_ct* kvs{};
        CTerror* error{};
        ArgCreate_CTkvs_ct(1, kvs, kKvsHandlePrompt);
        ArgOut_CTerror(2, error, "Enter 'Error' variable name");
        if (!CanExecute()) return CT_statusFail;
        return CTkvs_Create(kvs, error);
    }
};

// Destroys the set and then, whatever the status, removes its variable.
class W1T_CTkvs_Destroy : public W1T_NamedFunction<"CTkvs_Destroy", "Creates an empty KV Set"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override;
};

// One run makes one step of the walk. The position is kept in the shell's key variable and not in
// this class, so a script continues by running the command again with the same variable, and can
// have several walks open by using several variables.
class W1T_CTkvs_GetNextKey : public W1T_NamedFunction<"CTkvs_GetNextKey", "Traverse through keys in a Key Value Set."> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The key variable is the cursor: read, and advanced by the client.
    CTuint32 ExecuteCTfunction() override {
        CTkvs_ct kvs{};
        CTkey* key{};
        CTvaltyp* type{};
        CTerror* error{};
        ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
        ArgOut_CTkey(2, key, "Key variable name");
        ArgOut_CTvaltyp(3, type, "CTvaltyp variable name");
        ArgOut_CTerror(4, error, "Enter 'Error' variable name");
        if (!CanExecute()) return CT_statusFail;
        // Key and type are both written through their pointers, so after a successful step the
        // script has the key's name and the kind of value stored under it.
        return CTkvs_GetNextKey(kvs, key, type, error);
    }
};

// Reports only the kind of value under the key, not the value. The key is bound by value here,
// unlike in GetNextKey, so the script's key variable is not advanced.
class W1T_CTkvs_GetType : public W1T_NamedFunction<"CTkvs_GetType", "Gets the type of a Key Value in a KVSet"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTkvs_ct kvs{};
        CTkey key{};
        CTvaltyp* type{};
        CTerror* error{};
        ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
        ArgIn_CTkey(2, key, "Enter 'Symbol'");
        ArgOut_CTvaltyp(3, type, "Enter CTvaltyp variable name");
        ArgOut_CTerror(4, error, "Enter 'Error' variable name");
        if (!CanExecute()) return CT_statusFail;
        return CTkvs_GetType(kvs, key, type, error);
    }
};

// The count travels through the variable's pointer and the return value is the client's status, so
// a script must read the variable to learn the number.
class W1T_CTkvs_NumElements : public W1T_NamedFunction<"CTkvs_NumElements", "Gets the number of elements in a KVSet"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTkvs_ct kvs{};
        CTuint32* count{};
        CTerror* error{};
        ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
        ArgOut_CTuint32(2, count, "Enter num elements variable name");
        ArgOut_CTerror(3, error, "Enter 'Error' variable name");
        if (!CanExecute()) return CT_statusFail;
        return CTkvs_NumElements(kvs, count, error);
    }
};

// Passes a list of one key and the count reduced to 0 or 1.
class W1T_CTkvs_Remove : public W1T_NamedFunction<"CTkvs_Remove", "Remove a Key Value Pair from a Key Value Set"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTkvs_ct kvs{};
        CTkey key{};
        CTuint32 count{};
        CTerror* error{};
        ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
        ArgIn_CTkey(2, key, "Enter 'key' variable name");
        ArgIn_CTuint32(3, count, "Enter 'Number of Keys'");
        ArgOut_CTerror(4, error, "Enter 'Error' variable name");
        if (!CanExecute()) return CT_statusFail;
        // The client expects an array, and this one has a single element. That is why the count
        // may not go through as entered: 3 becomes 1, which keeps the client inside the array, and
        // 0 stays 0, which names no key at all.
        const CTkey keys[] = {key};
        return CTkvs_Remove(kvs, keys, OneOrNone(count), error);
    }
};

// Everything specific to the command is in the template arguments: name, help, prompt, C++ type,
// variable type and client function. The using line inherits the constructors, which the factory
// needs to build the command for a shell.
class W1T_CTkvs_GetBool : public W1T_KvsGetCommand<"CTkvs_GetBool", "Extracts a Bool from the KVSet",
                                                   "Enter 'Bool returned'", CTbool, CTkvs_valtypBool, CTkvs_GetBool> {
public:
    using W1T_KvsGetCommand::W1T_KvsGetCommand;
};

// Two error values are in play: argument 3 receives the one stored in the set, argument 4 the
// outcome of this very call.
class W1T_CTkvs_GetError
    : public W1T_KvsGetCommand<"CTkvs_GetError", "Extracts a Error type from the KVSet", "Enter 'Error returned'",
                               CTerror, CTkvs_valtypError, CTkvs_GetError> {
public:
    using W1T_KvsGetCommand::W1T_KvsGetCommand;
};

// T and the CTkvs_valtyp constant must be changed together. The compiler checks T against the
// signature of the client function, but nothing at this place checks that the constant names the
// matching kind of variable.
class W1T_CTkvs_GetFloat
    : public W1T_KvsGetCommand<"CTkvs_GetFloat", "Extracts a Float from the KVSet", "Enter 'Float returned'", float,
                               CTkvs_valtypFloat, CTkvs_GetFloat> {
public:
    using W1T_KvsGetCommand::W1T_KvsGetCommand;
};

// The client fills the whole range structure through the pointer, so ranges need no special case
// on the Get side, while the Put template has one.
class W1T_CTkvs_GetFRange
    : public W1T_KvsGetCommand<"CTkvs_GetFRange", "Extracts an FRange from the KVSet", "Enter 'FRange returned'",
                               CTfrange, CTkvs_valtypFRange, CTkvs_GetFRange> {
public:
    using W1T_KvsGetCommand::W1T_KvsGetCommand;
};

// Signed values only: T is CTint32, and unsigned ones have their own command with CTuint32.
class W1T_CTkvs_GetInt : public W1T_KvsGetCommand<"CTkvs_GetInt", "Extracts a Int from the KVSet",
                                                  "Enter 'Int returned'", CTint32, CTkvs_valtypInt, CTkvs_GetInt> {
public:
    using W1T_KvsGetCommand::W1T_KvsGetCommand;
};

// Same form as GetFRange, with the integer range structure and its matching constant.
class W1T_CTkvs_GetIRange
    : public W1T_KvsGetCommand<"CTkvs_GetIRange", "Extracts an IRange from the KVSet", "Enter 'IRange returned'",
                               CTirange, CTkvs_valtypIRange, CTkvs_GetIRange> {
public:
    using W1T_KvsGetCommand::W1T_KvsGetCommand;
};

// Hands out a set of its own: a copy of the nested set, or a new empty set
// when the client found none.
class W1T_CTkvs_GetKVSet : public W1T_NamedFunction<"CTkvs_GetKVSet", "Extracts a KVSet from the KVSet"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override;
};

// Objects land in session-handle variables.
class W1T_CTkvs_GetObject
    : public W1T_KvsGetCommand<"CTkvs_GetObject", "Extracts an Object from the KVSet", "Enter 'Object returned'",
                               CTuint32, CTkvs_valtypSession, CTkvs_GetObject> {
public:
    using W1T_KvsGetCommand::W1T_KvsGetCommand;
};

// The status stored in the set lands in the variable of argument 3. The command's own result is
// still the status of the lookup, so the two may differ.
class W1T_CTkvs_GetStatus
    : public W1T_KvsGetCommand<"CTkvs_GetStatus", "Extracts a Status type from the KVSet", "Enter 'status returned'",
                               CTstatus, CTkvs_valtypStatus, CTkvs_GetStatus> {
public:
    using W1T_KvsGetCommand::W1T_KvsGetCommand;
};

// Copies the client's text into the string variable at once (cut to its 256
// characters); any status but OK leaves the variable empty.
class W1T_CTkvs_GetString : public W1T_NamedFunction<"CTkvs_GetString", "Extracts a String from the KVSet"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override;
};

// The value is itself a CTkey, so the command handles two symbols: argument 2 is the key looked
// up, argument 3 receives the symbol stored under it.
class W1T_CTkvs_GetSymbol
    : public W1T_KvsGetCommand<"CTkvs_GetSymbol", "Extracts a Symbol from the KVSet", "Enter 'Symbol returned'", CTkey,
                               CTkvs_valtypSymbol, CTkvs_GetSymbol> {
public:
    using W1T_KvsGetCommand::W1T_KvsGetCommand;
};

// Shares the C++ type CTuint32 with GetObject; only the variable type constant and the client
// function set the two apart.
class W1T_CTkvs_GetUInt : public W1T_KvsGetCommand<"CTkvs_GetUInt", "Extracts a UInt from the KVSet",
                                                   "Enter 'UInt returned'", CTuint32, CTkvs_valtypUInt, CTkvs_GetUInt> {
public:
    using W1T_KvsGetCommand::W1T_KvsGetCommand;
};

// The client takes the bool by value, so the template's second branch makes the call.
class W1T_CTkvs_PutBool : public W1T_KvsPutCommand<"CTkvs_PutBool", "Deposit a Bool into the KVSet", "Enter 'Bool'",
                                                   CTbool, CTkvs_valtypBool, CTkvs_PutBool> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// Argument 3 is the error to store and is read; argument 4 is where the client reports this call
// and is written.
class W1T_CTkvs_PutError : public W1T_KvsPutCommand<"CTkvs_PutError", "Deposit a Error into the KVSet", "Enter 'Error'",
                                                    CTerror, CTkvs_valtypError, CTkvs_PutError> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// The float is bound into a local first and then passed by value.
class W1T_CTkvs_PutFloat : public W1T_KvsPutCommand<"CTkvs_PutFloat", "Deposit a Float into the KVSet", "Enter 'Float'",
                                                    float, CTkvs_valtypFloat, CTkvs_PutFloat> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// The address handed to the client is that of the template's local value, so it is valid only
// until ExecuteCTfunction returns.
class W1T_CTkvs_PutFRange : public W1T_KvsPutCommand<"CTkvs_PutFRange", "Deposit an FRange into the KVSet",
                                                     "Enter 'frange'", CTfrange, CTkvs_valtypFRange, CTkvs_PutFRange> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// CTint32 lets negative numbers through; for values above 2147483647 PutUInt is the command to
// use.
class W1T_CTkvs_PutInt : public W1T_KvsPutCommand<"CTkvs_PutInt", "Deposit a Int into the KVSet", "Enter 'Int'",
                                                  CTint32, CTkvs_valtypInt, CTkvs_PutInt> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// Takes the by-address branch like PutFRange, chosen from the client's signature and not from
// anything stated here.
class W1T_CTkvs_PutIRange : public W1T_KvsPutCommand<"CTkvs_PutIRange", "Deposit an IRange into the KVSet",
                                                     "Enter 'irange'", CTirange, CTkvs_valtypIRange, CTkvs_PutIRange> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// A set is always a variable.
class W1T_CTkvs_PutKVSet : public W1T_NamedFunction<"CTkvs_PutKVSet", "Deposit a KVSet into the KVSet"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Written out because the value is bound with ArgIn_CTkvs_ct, the handle binding, and not with
    // the typed ArgIn of the Put template. Argument 1 is the outer set and argument 3 the one put
    // into it; both are plain handles, so confusing them would still compile.
    CTuint32 ExecuteCTfunction() override {
        CTkvs_ct kvs{};
        CTkey key{};
        CTkvs_ct value{};
        CTerror* error{};
        ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
        ArgIn_CTkey(2, key, kKvsKeyPrompt);
        ArgIn_CTkvs_ct(3, value, "Enter 'KVSet'");
        ArgOut_CTerror(4, error, kKvsErrorPrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTkvs_PutKVSet(kvs, key, value, error);
    }
};

// Objects are given as session-handle variables or numbers.
class W1T_CTkvs_PutObject : public W1T_KvsPutCommand<"CTkvs_PutObject", "Deposit an object into the KVSet",
                                                     "Enter 'object'", CTuint32, CTkvs_valtypSession, CTkvs_PutObject> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// The stored status is ordinary data here and has no influence on the status that the command
// returns.
class W1T_CTkvs_PutStatus : public W1T_KvsPutCommand<"CTkvs_PutStatus", "Deposit a Status into the KVSet",
                                                     "Enter 'Status'", CTstatus, CTkvs_valtypStatus, CTkvs_PutStatus> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// T is the pointer type itself, so value holds the address of the text and is passed on unchanged.
class W1T_CTkvs_PutString
    : public W1T_KvsPutCommand<"CTkvs_PutString", "Deposit a String into the KVSet", "Enter 'String'", const char*,
                               CTkvs_valtypString, CTkvs_PutString> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// Key and value have the same type, CTkey, so only their positions tell them apart: argument 2
// names the entry, argument 3 is the symbol stored.
class W1T_CTkvs_PutSymbol : public W1T_KvsPutCommand<"CTkvs_PutSymbol", "Deposit a Symbol into the KVSet",
                                                     "Enter 'Symbol'", CTkey, CTkvs_valtypSymbol, CTkvs_PutSymbol> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// Shares CTuint32 with PutObject; the constant decides which kind of variable argument 3 may be.
class W1T_CTkvs_PutUInt : public W1T_KvsPutCommand<"CTkvs_PutUInt", "Deposit a UInt into the KVSet", "Enter 'UInt'",
                                                   CTuint32, CTkvs_valtypUInt, CTkvs_PutUInt> {
public:
    using W1T_KvsPutCommand::W1T_KvsPutCommand;
};

// The handle is copied into a local and the status is kept in another, so the variable can go
// before the command returns.
CTuint32 W1T_CTkvs_Destroy::ExecuteCTfunction() {
    CTkvs_ct kvs{};
    CTerror* error{};
    ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
    ArgOut_CTerror(2, error, "Enter 'Error' variable name");
    if (!CanExecute()) return CT_statusFail;
    const CTstatus status = CTkvs_Destroy(kvs, error);
    // Token 1 is the same argument the handle was bound from. This must follow the gate: a command
    // that did not run has destroyed nothing, and its variable has to stay.
    GetVarTab()->RemoveVariable(GetToken(1));
    return status;
}

// The client first writes the nested set's handle into the variable; that handle is used as the
// source of a copy and then replaced. The status returned is that of the lookup, not of the create
// or copy that follow.
CTuint32 W1T_CTkvs_GetKVSet::ExecuteCTfunction() {
    CTkvs_ct kvs{};
    CTkey key{};
    CTkvs_ct* value{};
    CTerror* error{};
    ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
    ArgIn_CTkey(2, key, kKvsKeyPrompt);
    ArgOut_CTkvs_ct(3, value, "Enter 'KVSet returned'");
    ArgOut_CTerror(4, error, kKvsErrorPrompt);
    if (!CanExecute()) return CT_statusFail;
    const CTstatus status = CTkvs_GetKVSet(kvs, key, value, error);
    // The nested set belongs to the outer one: the variable gets a copy.
    CTerror ignored = 0;
    // The helper calls report into ignored, so the script's error variable keeps what the lookup
    // wrote there.
    CTkvs_ct own = 0;
    CTkvs_Create(&own, &ignored);
    // Must run before the assignment below, while *value still holds the nested handle. When the
    // lookup fails, *value is not used as a source and own stays empty.
    if (status == CT_statusOK) CTkvs_Copy(own, *value, &ignored);
    *value = own;
    return status;
}

// The client hands back a pointer to text, while the shell variable has a buffer of fixed size. So
// the client gets the address of a local pointer, and the characters are moved over afterwards.
CTuint32 W1T_CTkvs_GetString::ExecuteCTfunction() {
    CTkvs_ct kvs{};
    CTkey key{};
    char** value{};
    CTerror* error{};
    ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
    ArgIn_CTkey(2, key, kKvsKeyPrompt);
    ArgOut_CTstring(3, value, "Enter 'String returned'");
    ArgOut_CTerror(4, error, kKvsErrorPrompt);
    if (!CanExecute()) return CT_statusFail;
    const char* text = nullptr;
    const CTstatus status = CTkvs_GetString(kvs, key, &text, error);
    char* buffer = *value;
    // One place is held back for the terminator, so room is the largest number of characters that
    // can be kept.
    const std::size_t room = W1T_Variable::kStringBufferSize - 1;
    // A failed lookup and a null text both count as length 0, so strlen never sees a null pointer
    // and the old content is still replaced.
    const std::size_t length = (status == CT_statusOK && text != nullptr) ? std::strlen(text) : 0;
    // With a room of 256, a text of 300 characters keeps 256 and one of 10 keeps 10.
    const std::size_t kept = length < room ? length : room;
    // Skipped for length 0, where text may be null; memcpy must not be given a null pointer even
    // for zero bytes.
    if (kept > 0) std::memcpy(buffer, text, kept);
    // kept is at most room, so the terminator falls on the last place of the buffer at the latest.
    // For length 0 it goes to index 0, which makes the string empty.
    buffer[kept] = '\0';
    return status;
}

}  // namespace

// Callers get the general W1T_InstructionPtr and never see the class, so a command can be changed
// here without touching its users.
W1T_InstructionPtr MakeCTkvs_Clear(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_Clear>(shell); }
W1T_InstructionPtr MakeCTkvs_Copy(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_Copy>(shell); }
W1T_InstructionPtr MakeCTkvs_Create(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_Create>(shell); }
W1T_InstructionPtr MakeCTkvs_Destroy(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_Destroy>(shell); }
W1T_InstructionPtr MakeCTkvs_GetNextKey(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetNextKey>(shell); }
W1T_InstructionPtr MakeCTkvs_GetType(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetType>(shell); }
W1T_InstructionPtr MakeCTkvs_NumElements(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_NumElements>(shell); }
W1T_InstructionPtr MakeCTkvs_Remove(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_Remove>(shell); }
W1T_InstructionPtr MakeCTkvs_GetBool(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetBool>(shell); }
W1T_InstructionPtr MakeCTkvs_GetError(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetError>(shell); }
W1T_InstructionPtr MakeCTkvs_GetFloat(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetFloat>(shell); }
W1T_InstructionPtr MakeCTkvs_GetFRange(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetFRange>(shell); }
W1T_InstructionPtr MakeCTkvs_GetInt(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetInt>(shell); }
W1T_InstructionPtr MakeCTkvs_GetIRange(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetIRange>(shell); }
W1T_InstructionPtr MakeCTkvs_GetKVSet(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetKVSet>(shell); }
W1T_InstructionPtr MakeCTkvs_GetObject(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetObject>(shell); }
W1T_InstructionPtr MakeCTkvs_GetStatus(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetStatus>(shell); }
W1T_InstructionPtr MakeCTkvs_GetString(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetString>(shell); }
W1T_InstructionPtr MakeCTkvs_GetSymbol(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetSymbol>(shell); }
W1T_InstructionPtr MakeCTkvs_GetUInt(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_GetUInt>(shell); }
W1T_InstructionPtr MakeCTkvs_PutBool(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutBool>(shell); }
W1T_InstructionPtr MakeCTkvs_PutError(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutError>(shell); }
W1T_InstructionPtr MakeCTkvs_PutFloat(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutFloat>(shell); }
W1T_InstructionPtr MakeCTkvs_PutFRange(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutFRange>(shell); }
W1T_InstructionPtr MakeCTkvs_PutInt(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutInt>(shell); }
W1T_InstructionPtr MakeCTkvs_PutIRange(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutIRange>(shell); }
W1T_InstructionPtr MakeCTkvs_PutKVSet(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutKVSet>(shell); }
W1T_InstructionPtr MakeCTkvs_PutObject(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutObject>(shell); }
W1T_InstructionPtr MakeCTkvs_PutStatus(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutStatus>(shell); }
W1T_InstructionPtr MakeCTkvs_PutString(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutString>(shell); }
W1T_InstructionPtr MakeCTkvs_PutSymbol(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutSymbol>(shell); }
W1T_InstructionPtr MakeCTkvs_PutUInt(W1T_Shell* shell) { return MakeInstruction<W1T_CTkvs_PutUInt>(shell); }
