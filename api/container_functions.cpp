/*
 * Makes the container calls of the client library available as shell commands, one class per call.
 * Each ExecuteCTfunction binds its numbered arguments to locals, asks CanExecute once after the
 * last binding, and then returns either CT_statusFail without reaching the client or the client's
 * own status. Inputs are bound by value and outputs as pointers, so the client writes results
 * straight to where they belong. The classes declare no data members: an object handle passes from
 * the open command to seek, read, write and close through a shell variable. The factories at the
 * end are the way in from outside, as the classes have internal linkage.
 */
#include "api/container_functions.h"

#include "ct_cont.h"
#include "io/output.h"
#include "values/ctfunction.h"

#include <cstdio>

namespace {

// The most bytes a read brings into a string variable's text buffer.
constexpr CTuint32 kMaxContentsRead = 256;

// A read asked for more than the buffer holds: the amount is cut to
// kMaxContentsRead and the tester told so, on the console and in the
// standard log. Answers the amount to pass on.
CTuint32 BoundReadAmount(W1T_Output* output, CTuint32 amount) {
    // An amount of 256 or less, 0 included, goes through silently, so the message appears just
    // when the amount really changes: 256 stays 256, while 257 and 4000 both become 256.
    if (amount <= kMaxContentsRead) return amount;
    // The finished text is 45 characters plus its terminator, so 64 bytes hold it. snprintf would
    // cut a longer wording rather than run past the array.
    char line[64];
    // The number comes from kMaxContentsRead, so message and limit stay in step if the constant
    // changes. %d expects an int, hence the cast from the unsigned type.
    std::snprintf(line, sizeof line, "Read size modified.  Maximum size = %d bytes",
                  static_cast<int>(kMaxContentsRead));
    output->StdOutAndStandardLog(line, 1);
    return kMaxContentsRead;
}

class W1T_CTcont_Create : public W1T_NamedFunction<"CTcont_Create", "Create a new Container"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The options are an existing set variable; the client gets its set.
    CTuint32 ExecuteCTfunction() override {
        // The locals start at zero or null and are filled by the bindings below. Until CanExecute
        // has agreed they may still hold these starting values, so nothing may use them earlier.
        const char* name{};
        CTses_ct session{};
        CTuint32 flags{};
        CTkvs_ct* options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTstring(1, name, "Full Name");
        ArgIn_CTses_ct(2, session, "Session handle");
        ArgIn_CTuint32(3, flags, "Create flags");
        // Bound through the output form, which yields a pointer to the set, although the client is
        // handed the set itself. The other commands here that take options bind them by value with
        // ArgIn_CTkvs_ct.
        ArgOut_CTkvs_ct(4, options, "Optional Arguments");
        ArgOut_CTtranInfo(5, tran, "Transaction Information");
        ArgIn_CTmode(6, mode, "Mode");
        // Has to stay between the last binding and the client call. No binding is checked on its
        // own, so this is the one point at which the command can stop, and the next line
        // dereferences options, which starts out null.
        if (!CanExecute()) return CT_statusFail;
        return CTcont_Create(name, session, flags, *options, tran, mode);
    }
};

// The options are a plain input here and need no dereference. The positions 1 to 6 follow the
// order of the client's parameters, so an argument added in the middle means renumbering every
// binding after it.
class W1T_CTcont_Destroy : public W1T_NamedFunction<"CTcont_Destroy", "Destroy a Container"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        const char* name{};
        CTses_ct session{};
        CTuint32 flags{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTstring(1, name, "'Full name'");
        ArgIn_CTses_ct(2, session, "'Session' to server on which to destroy it");
        ArgIn_CTuint32(3, flags, "Destroy Flags");
        ArgIn_CTkvs_ct(4, options, "Destroy Options");
        ArgOut_CTtranInfo(5, tran, "'Transaction Information'");
        ArgIn_CTmode(6, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTcont_Destroy(name, session, flags, options, tran, mode);
    }
};

// No argument receives the list: all that comes back through this command is the status and the
// transaction record, so a script has to go on from those to reach the objects.
class W1T_CTcont_GetObjectList : public W1T_NamedFunction<"CTcont_GetObjectList", "Get a list of container objects"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        const char* container{};
        CTses_ct session{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTstring(1, container, "'Container name'");
        ArgIn_CTses_ct(2, session, "Session handle");
        ArgOut_CTtranInfo(3, tran, "Transaction Information");
        ArgIn_CTmode(4, mode, "mode of operation");
        if (!CanExecute()) return CT_statusFail;
        return CTcont_GetObjectList(container, session, tran, mode);
    }
};

// The size is signed, unlike the amounts of the read and write commands, so a negative value can
// be given. Size and flag reach the client just as they were bound.
class W1T_CTcont_Seek : public W1T_NamedFunction<"CTcont_Seek", "Sets the current position of a Data Object Handle"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTuint32 object{};
        CTint32 size{};
        CTuint32 flag{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTuint32(1, object, "Object Handle");
        ArgIn_CTint32(2, size, "Size");
        ArgIn_CTuint32(3, flag, "Flag");
        ArgOut_CTtranInfo(4, tran, "'Transaction Information' variable");
        ArgIn_CTmode(5, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTcont_Seek(object, size, flag, tran, mode);
    }
};

// The set comes second and the session third, while the get command takes the session second. The
// argument list of one therefore cannot be reused for the other in a script.
class W1T_CTcont_SetParameters
    : public W1T_NamedFunction<"CTcont_SetParameters", "Set parameters on a container object"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        const char* name{};
        CTkvs_ct parameters{};
        CTses_ct session{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTstring(1, name, "Name of container or object");
        ArgIn_CTkvs_ct(2, parameters, "Parameter");
        ArgIn_CTses_ct(3, session, "Session");
        ArgOut_CTtranInfo(4, tran, "'Transaction Information' variable");
        ArgIn_CTmode(5, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTcont_SetParameters(name, parameters, session, tran, mode);
    }
};

class W1T_CTcont_GetParameters
    : public W1T_NamedFunction<"CTcont_GetParameters", "Get parameters on a container object"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // One key, its count handed on as 0 or 1; the results go into the set
    // that the existing "Parameter" variable holds.
    CTuint32 ExecuteCTfunction() override {
        const char* name{};
        CTses_ct session{};
        CTkey key{};
        CTuint32 count{};
        CTkvs_ct* parameters{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTstring(1, name, "Name of container or object");
        ArgIn_CTses_ct(2, session, "Session");
        ArgIn_CTkey(3, key, "Enter a key");
        ArgIn_CTuint32(4, count, "Enter key Count");
        ArgOut_CTkvs_ct(5, parameters, "Parameter");
        ArgOut_CTtranInfo(6, tran, "'Transaction Information' variable");
        ArgIn_CTmode(7, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        // The client wants a list of keys, so the single key is wrapped in an array of one. No end
        // marker follows it, which leaves the count as the only bound: OneOrNone keeps an entered
        // count of 5 from sending the client past keys[0].
        const CTkey keys[] = {key};
        return CTcont_GetParameters(name, session, keys, OneOrNone(count), *parameters, tran, mode);
    }
};

class W1T_CTcont_OpenObject : public W1T_NamedFunction<"CTcont_OpenObject", "Open a new container object"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        const char* name{};
        CTses_ct session{};
        CTkey access{};
        CTuint32 flags{};
        CTkvs_ct options{};
        CTuint32* object{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTstring(1, name, "Full Name");
        ArgIn_CTses_ct(2, session, "Session handle");
        ArgIn_CTkey(3, access, "Access Mode");
        ArgIn_CTuint32(4, flags, "Flags");
        ArgIn_CTkvs_ct(5, options, "Options");
        // The pointer itself goes to the client, which writes the new handle through it; there is
        // nothing to dereference as with a set. The stored number is what seek, read, write and
        // close expect as their argument 1.
        ArgOut_CTuint32(6, object, "Object Handle variable name");
        ArgOut_CTtranInfo(7, tran, "Transaction Information");
        ArgIn_CTmode(8, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTcont_OpenObject(name, session, access, flags, options, object, tran, mode);
    }
};

// The handle is bound by value, so this command does not clear the variable it came from. After a
// successful close a script must not use the old number again.
class W1T_CTcont_CloseObject : public W1T_NamedFunction<"CTcont_CloseObject", "Close a container object"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTuint32 object{};
        CTuint32 flags{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTuint32(1, object, "Object Handle");
        ArgIn_CTuint32(2, flags, "Flags");
        ArgOut_CTtranInfo(3, tran, "Transaction Information");
        ArgIn_CTmode(4, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTcont_CloseObject(object, flags, tran, mode);
    }
};

// The order of the names decides the direction: the current one first, the new one second. A
// single session serves both.
class W1T_CTcont_Rename : public W1T_NamedFunction<"CTcont_Rename", "Rename a a container object"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        const char* from{};
        const char* to{};
        CTses_ct session{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTstring(1, from, "Current Full name");
        ArgIn_CTstring(2, to, "New Full name");
        ArgIn_CTses_ct(3, session, "Session handle");
        ArgOut_CTtranInfo(4, tran, "Transaction Information");
        ArgIn_CTmode(5, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTcont_Rename(from, to, session, tran, mode);
    }
};

class W1T_CTcont_ReadContents : public W1T_NamedFunction<"CTcont_ReadContents", "Read the contents of a data object"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The data lands in the "Buffer variable" (made, or emptied, by the
    // binding), at most the 256 characters its buffer holds.
    CTuint32 ExecuteCTfunction() override {
        CTuint32 object{};
        CTuint32 amount{};
        // Two levels of pointer: the binding delivers the address of the variable's text pointer,
        // and the client call below passes on the text pointer itself.
        char** buffer{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTuint32(1, object, "Object handle");
        ArgIn_CTuint32(2, amount, "Amount of data to read");
        ArgOut_CTstring(3, buffer, "Buffer variable");
        ArgOut_CTtranInfo(4, tran, "Transaction information");
        ArgIn_CTmode(5, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        // The cut comes after the CanExecute check, so a command that stops there prints no
        // message about the size. An entered amount of 1000 is not an error: the client is asked
        // for 256, and a script that wants more has to issue further reads.
        return CTcont_ReadContents(object, BoundReadAmount(ShellOut(), amount), *buffer, tran, mode);
    }
};

class W1T_CTcont_WriteContents
    : public W1T_NamedFunction<"CTcont_WriteContents", "Write the contents of a data object"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The "Buffer pointer" is the text to write: a string variable keeps its
    // text, or a quoted constant. (Bound as an output it would always be
    // new and empty, and nothing could ever be written.) The amount goes on
    // unchanged; the client takes no more than the text.
    CTuint32 ExecuteCTfunction() override {
        CTuint32 object{};
        CTuint32 amount{};
        const char* buffer{};
        CTkvs_ct mediaInfo{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTuint32(1, object, "Object handle");
        ArgIn_CTuint32(2, amount, "Amount of data to write");
        // The input form yields the text pointer directly, so it is passed as it is, whereas the
        // read command has to dereference its char** first.
        ArgIn_CTstring(3, buffer, "Buffer pointer");
        ArgIn_CTkvs_ct(4, mediaInfo, "Media Info");
        ArgOut_CTtranInfo(5, tran, "Transaction information");
        ArgIn_CTmode(6, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTcont_WriteContents(object, amount, buffer, mediaInfo, tran, mode);
    }
};

// Flags and options stand between the names and the session, which makes the session argument 5
// here; in the other container commands that take one it is argument 2 or 3.
class W1T_CTcont_Copy : public W1T_NamedFunction<"CTcont_Copy", "Copy an container"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        const char* source{};
        const char* target{};
        CTuint32 flags{};
        CTkvs_ct options{};
        CTses_ct session{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTstring(1, source, "Full source Container name");
        ArgIn_CTstring(2, target, "Full Target Container name");
        ArgIn_CTuint32(3, flags, "Flags");
        ArgIn_CTkvs_ct(4, options, "Options");
        ArgIn_CTses_ct(5, session, "Session");
        ArgOut_CTtranInfo(6, tran, "Transaction information");
        ArgIn_CTmode(7, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTcont_Copy(source, target, flags, options, session, tran, mode);
    }
};

}  // namespace

// Each factory merely names the class that MakeInstruction is to build for the given shell. A new
// command needs its class above, a factory here, a declaration in the header and an entry in the
// command tables, or it cannot be reached.
W1T_InstructionPtr MakeCTcont_Create(W1T_Shell* shell) { return MakeInstruction<W1T_CTcont_Create>(shell); }
W1T_InstructionPtr MakeCTcont_Destroy(W1T_Shell* shell) { return MakeInstruction<W1T_CTcont_Destroy>(shell); }
W1T_InstructionPtr MakeCTcont_GetObjectList(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTcont_GetObjectList>(shell);
}
W1T_InstructionPtr MakeCTcont_Seek(W1T_Shell* shell) { return MakeInstruction<W1T_CTcont_Seek>(shell); }
W1T_InstructionPtr MakeCTcont_SetParameters(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTcont_SetParameters>(shell);
}
W1T_InstructionPtr MakeCTcont_GetParameters(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTcont_GetParameters>(shell);
}
W1T_InstructionPtr MakeCTcont_OpenObject(W1T_Shell* shell) { return MakeInstruction<W1T_CTcont_OpenObject>(shell); }
W1T_InstructionPtr MakeCTcont_CloseObject(W1T_Shell* shell) { return MakeInstruction<W1T_CTcont_CloseObject>(shell); }
W1T_InstructionPtr MakeCTcont_Rename(W1T_Shell* shell) { return MakeInstruction<W1T_CTcont_Rename>(shell); }
W1T_InstructionPtr MakeCTcont_ReadContents(W1T_Shell* shell) { return MakeInstruction<W1T_CTcont_ReadContents>(shell); }
W1T_InstructionPtr MakeCTcont_WriteContents(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTcont_WriteContents>(shell);
}
W1T_InstructionPtr MakeCTcont_Copy(W1T_Shell* shell) { return MakeInstruction<W1T_CTcont_Copy>(shell); }
