/*
 * Turns typed shell commands into client-library work on start-up, transaction records and
 * sessions. A command class passes its word and help text to W1T_NamedFunction and supplies
 * ExecuteCTfunction, directly or through a shared template. That method binds zero-initialized
 * locals by argument position, gives up with CT_statusFail when CanExecute refuses, and otherwise
 * does its work and returns a status. Inputs are bound as values and outputs as pointers, so
 * results land in the script's own variables. The classes declare no data of their own per run;
 * handles and records held by the script link one command to the next.
 */
#include "api/session_functions.h"

#include "ct_session.h"
#include "values/ctfunction.h"

namespace {

// Binds the error variable; the library is started once before the shell.
class W1T_CT_Initialize : public W1T_NamedFunction<"CT_Initialize", "Initializes the NXLS Client APIs"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // No client call is made here, so a successful run only shows that the argument could be
    // bound. Nothing is written through error after the binding.
    CTuint32 ExecuteCTfunction() override {
        CTerror* error{};
        ArgOut_CTerror(1, error, "Error variable");
        if (!CanExecute()) return CT_statusFail;
        return CT_statusOK;
    }
};

// Binds the error variable; the library is shut down once after the shell.
class W1T_CT_Shutdown : public W1T_NamedFunction<"CT_Shutdown", "Shuts down the NXLS Client APIs"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Like CT_Initialize, this stops at the binding. Sessions that are still open are not
    // destroyed by it, and the handles in the script's variables keep their values.
    CTuint32 ExecuteCTfunction() override {
        CTerror* error{};
        ArgOut_CTerror(1, error, "Error variable");
        if (!CanExecute()) return CT_statusFail;
        return CT_statusOK;
    }
};

// Makes a record variable ready for calls: its size and the set that is to
// receive event data. The other fields stay as they were.
class W1T_CTtran_Initialize : public W1T_NamedFunction<"CTtran_Initialize", "Initialize the TransInfo Data Structure"> {
public:
    // Taken from the structure at compile time, so the value follows any change of the client's
    // header without an edit here.
    static constexpr CTuint32 kRecordSize = sizeof(CTtranInfo);
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTtranInfo* tran{};
        CTkvs_ct event{};
        // The record is bound with ArgCreate here, while the commands that hand a record to the
        // client use ArgOut. The record has to be bound before the event set because the positions
        // follow the typed line.
        ArgCreate_CTtranInfo(1, tran, "Enter 'TranInfo' variable name");
        ArgIn_CTkvs_ct(2, event, "Enter 'KvsEvent' variable name");
        if (!CanExecute()) return CT_statusFail;
        // The record pointer starts null and is followed only after CanExecute has agreed; moving
        // this above the check could write through a null pointer.
        tran->size = kRecordSize;
        // Only the handle is stored, not the contents of the set. The record and the script's
        // variable then name the same set, which has to exist for as long as calls deliver event
        // data through the record.
        tran->eventData = event;
        return CT_statusOK;
    }
};

// Opens a session from a profile name, a number and an options set. The new handle is written
// through the pointer bound at position 1, and the session commands below take it from that
// variable as a plain value.
class W1T_CTses_Create : public W1T_NamedFunction<"CTses_Create", "Create a new Session"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct* session{};
        const char* profile{};
        CTuint32 act{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgOut_CTses_ct(1, session, "Enter 'Session Handle' variable name");
        ArgIn_CTstring(2, profile, "Enter 'Profile Name' variable name");
        ArgIn_CTuint32(3, act, "Enter 'ACT' variable name");
        ArgIn_CTkvs_ct(4, options, "Enter 'Optional Arguments' variable name");
        ArgOut_CTtranInfo(5, tran, "Enter 'Transaction Info' variable name");
        ArgIn_CTmode(6, mode, "Enter 'Mode' ");
        if (!CanExecute()) return CT_statusFail;
        // The arguments go on in the order of their positions, 1 to 6, so the typed line reads
        // like the C call. The status comes back unchanged; in asynchronous mode a started call is
        // therefore reported as started, not as finished.
        return CTses_Create(session, profile, act, options, tran, mode);
    }
};

// Ends a session whose handle is passed by value. Nothing here clears the script's variable, so it
// still holds the old number afterwards and must not be used as a live session.
class W1T_CTses_Destroy : public W1T_NamedFunction<"CTses_Destroy", "Destroy a Session"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, "Enter 'Session Handle' variable name");
        ArgIn_CTkvs_ct(2, options, "Enter 'Optional Arguments' variable name");
        ArgOut_CTtranInfo(3, tran, "Enter 'Transaction Info' variable name");
        ArgIn_CTmode(4, mode, "Enter 'Mode' ");
        if (!CanExecute()) return CT_statusFail;
        return CTses_Destroy(session, options, tran, mode);
    }
};

// Asks for at most one parameter per command, since a shell argument holds one key while the
// client takes an array of keys and a count.
class W1T_CTses_GetParameters : public W1T_NamedFunction<"CTses_GetParameters", "Get Session parameters"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTkey key{};
        CTuint32 count{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, "Enter 'Session Handle' variable name");
        ArgIn_CTkey(2, key, "Enter 'Key' ");
        ArgIn_CTuint32(3, count, "Enter 'Number of Keys'");
        ArgIn_CTkvs_ct(4, options, "Enter 'Optional Arguments' variable name");
        ArgOut_CTtranInfo(5, tran, "Enter 'Transaction Info' variable name");
        ArgIn_CTmode(6, mode, "Enter 'Mode' ");
        if (!CanExecute()) return CT_statusFail;
        // Wraps the single key in an array because the client expects a pointer to the first of
        // several keys. The array lives until the call returns.
        const CTkey keys[] = {key};
        // The typed count passes through OneOrNone because the array has one element: a typed 5
        // handed on as it stands would let the client read four keys beyond its end.
        return CTses_GetParameters(session, keys, OneOrNone(count), options, tran, mode);
    }
};

// Hands an event set to the session named by the handle. The call has no mode argument, so the
// command binds three arguments and the script cannot choose between synchronous and asynchronous.
class W1T_CTses_PutEvent : public W1T_NamedFunction<"CTses_PutEvent", "Put Event on a target session's queue"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTkvs_ct event{};
        CTtranInfo* tran{};
        ArgIn_CTses_ct(1, session, "Enter 'Session Handle' variable name");
        ArgIn_CTkvs_ct(2, event, "Enter 'Event KVSet' variable name");
        ArgOut_CTtranInfo(3, tran, "Enter 'Transaction Info' variable name");
        if (!CanExecute()) return CT_statusFail;
        return CTses_PutEvent(session, event, tran);
    }
};

// Applies a whole set of parameters at once. Keys and values travel together in that set, so
// unlike CTses_GetParameters this needs neither a key array nor a count, and it is not limited to
// one parameter.
class W1T_CTses_SetParameters : public W1T_NamedFunction<"CTses_SetParameters", "Set Session parameters"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTkvs_ct parameters{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, "Enter 'Session Handle' variable name");
        ArgIn_CTkvs_ct(2, parameters, "Enter 'Optional Arguments' variable name");
        ArgOut_CTtranInfo(3, tran, "Enter 'Transaction Info' variable name");
        ArgIn_CTmode(4, mode, "Enter 'Mode' ");
        if (!CanExecute()) return CT_statusFail;
        return CTses_SetParameters(session, parameters, tran, mode);
    }
};

// Stops one transaction, picked by its number, on the given session. The record bound at position
// 3 belongs to the stop call itself; the transaction to be stopped is named by the ID alone.
class W1T_CTses_Stop : public W1T_NamedFunction<"CTses_Stop", "Stops transaction on session"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTuint32 tranID{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, "Enter 'Session Handle' variable name");
        ArgIn_CTuint32(2, tranID, "Enter 'Transaction ID'");
        ArgOut_CTtranInfo(3, tran, "Enter 'Transaction Info' variable name");
        ArgIn_CTmode(4, mode, "Enter 'Mode' ");
        if (!CanExecute()) return CT_statusFail;
        return CTses_Stop(session, tranID, tran, mode);
    }
};

// Waits for an event on the session and receives it in the record, from which a script can read
// fields such as the event ID. A script that started a call in asynchronous mode uses this to
// collect the completion.
class W1T_CTses_WaitEvent : public W1T_NamedFunction<"CTses_WaitEvent", "Wait for next matching Event"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTint32 timeout{};
        CTtranInfo* tran{};
        ArgIn_CTses_ct(1, session, "Enter 'Session Handle' variable name");
        // The time-out is signed and in milliseconds, so 1000 waits for up to one second. It is
        // bound as CTint32 to match the client's parameter, and a negative value is handed on
        // unchanged.
        ArgIn_CTint32(2, timeout, "Enter 'Time Out' value (in ms)");
        ArgOut_CTtranInfo(3, tran, "Enter 'Transaction Info' variable name");
        if (!CanExecute()) return CT_statusFail;
        return CTses_WaitEvent(session, timeout, tran);
    }
};

// A session and an application service ID, the options, the record and the mode.
template <FixedText kName, FixedText kHelp, CTstatus (*Call)(CTses_ct, const char*, CTkvs_ct, CTtranInfo*, CTmode)>
class W1T_SessionServiceCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // Shared by registering and unregistering, which differ only in the client function called.
    // Call is a template argument, fixed at compile time, so its signature must match exactly, and
    // no pointer is stored in the object.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* asi{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        // The base class depends on the template arguments, so its members are found only through
        // this->; without it the names would not be looked up there and the template would not
        // compile.
        this->ArgIn_CTses_ct(1, session, "Enter 'Session Handle' variable name");
        this->ArgIn_CTstring(2, asi, "Enter 'ASI'");
        this->ArgIn_CTkvs_ct(3, options, "Enter 'Optional Arguments'");
        this->ArgOut_CTtranInfo(4, tran, "Enter 'Transaction Info' variable name");
        this->ArgIn_CTmode(5, mode, "Enter 'Mode' ");
        if (!this->CanExecute()) return CT_statusFail;
        return Call(session, asi, options, tran, mode);
    }
};

// Adds only the word, the help text and the client function to the shared template; the inherited
// constructors let MakeInstruction build it like the other commands.
class W1T_CTses_RegisterService
    : public W1T_SessionServiceCommand<"CTses_RegisterService", "Registers a service with NXLS",
                                       CTses_RegisterService> {
public:
    using W1T_SessionServiceCommand::W1T_SessionServiceCommand;
};

// Takes the same five arguments as CTses_RegisterService, so a script can repeat the registration
// line with the other word to undo it.
class W1T_CTses_UnregisterService
    : public W1T_SessionServiceCommand<"CTses_UnregisterService", "Unregisters a service from NXLS",
                                       CTses_UnregisterService> {
public:
    using W1T_SessionServiceCommand::W1T_SessionServiceCommand;
};

// Binds the service handle it creates before the session, in the client's order.
class W1T_CTses_FindService
    : public W1T_NamedFunction<"CTses_FindService", "Finds a service registered by another session"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        // A pointer, because the client writes the found service's handle into the script's
        // variable. CTses_ReleaseService later takes that handle by value.
        CTsrv_ct* service{};
        CTses_ct session{};
        const char* asi{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgOut_CTsrv_ct(1, service, "Enter 'Service Handle' variable name");
        ArgIn_CTses_ct(2, session, "Enter 'Session Handle' variable name");
        ArgIn_CTstring(3, asi, "Enter 'ASI'");
        ArgIn_CTkvs_ct(4, options, "Enter 'Optional Arguments'");
        ArgOut_CTtranInfo(5, tran, "Enter 'Transaction Info' variable name");
        ArgIn_CTmode(6, mode, "Enter 'Mode' ");
        if (!CanExecute()) return CT_statusFail;
        return CTses_FindService(service, session, asi, options, tran, mode);
    }
};

// Gives back a handle obtained from CTses_FindService. No session is passed, as the service handle
// alone identifies what to release, and the script's variable keeps the old number.
class W1T_CTses_ReleaseService : public W1T_NamedFunction<"CTses_ReleaseService", "Releases a service"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTsrv_ct service{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTsrv_ct(1, service, "Enter 'Service Handle' variable name");
        ArgIn_CTkvs_ct(2, options, "Enter 'Optional Arguments'");
        ArgOut_CTtranInfo(3, tran, "Enter 'Transaction Info' variable name");
        ArgIn_CTmode(4, mode, "Enter 'Mode' ");
        if (!CanExecute()) return CT_statusFail;
        return CTses_ReleaseService(service, options, tran, mode);
    }
};

// Takes two records: the message to send and the transaction record.
class W1T_CTses_SendMessage : public W1T_NamedFunction<"CTses_SendMessage", "Sends a message"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTtranInfo* message{};
        CTtranInfo* tran{};
        CTmode mode{};
        // The message is input to the call, yet it is bound with the output binder, because the
        // client takes a pointer to the record and that binder yields one. Position 1 is the
        // message and position 2 the call's own record; swapping them would still compile, as both
        // have the same type.
        ArgOut_CTtranInfo(1, message, "Enter 'Message' tranInfo variable name");
        ArgOut_CTtranInfo(2, tran, "Enter 'Transaction Info' variable name");
        ArgIn_CTmode(3, mode, "Enter 'Mode' ");
        if (!CanExecute()) return CT_statusFail;
        return CTses_SendMessage(message, tran, mode);
    }
};

}  // namespace

// The classes above are local to this source, so other code can create the commands only through
// these factories. A new command needs its class, a factory here, a declaration in the header and
// an entry in the command tables.
W1T_InstructionPtr MakeCT_Initialize(W1T_Shell* shell) { return MakeInstruction<W1T_CT_Initialize>(shell); }
W1T_InstructionPtr MakeCT_Shutdown(W1T_Shell* shell) { return MakeInstruction<W1T_CT_Shutdown>(shell); }
W1T_InstructionPtr MakeCTtran_Initialize(W1T_Shell* shell) { return MakeInstruction<W1T_CTtran_Initialize>(shell); }
W1T_InstructionPtr MakeCTses_Create(W1T_Shell* shell) { return MakeInstruction<W1T_CTses_Create>(shell); }
W1T_InstructionPtr MakeCTses_Destroy(W1T_Shell* shell) { return MakeInstruction<W1T_CTses_Destroy>(shell); }
W1T_InstructionPtr MakeCTses_GetParameters(W1T_Shell* shell) { return MakeInstruction<W1T_CTses_GetParameters>(shell); }
W1T_InstructionPtr MakeCTses_PutEvent(W1T_Shell* shell) { return MakeInstruction<W1T_CTses_PutEvent>(shell); }
W1T_InstructionPtr MakeCTses_SetParameters(W1T_Shell* shell) { return MakeInstruction<W1T_CTses_SetParameters>(shell); }
W1T_InstructionPtr MakeCTses_Stop(W1T_Shell* shell) { return MakeInstruction<W1T_CTses_Stop>(shell); }
W1T_InstructionPtr MakeCTses_WaitEvent(W1T_Shell* shell) { return MakeInstruction<W1T_CTses_WaitEvent>(shell); }
W1T_InstructionPtr MakeCTses_RegisterService(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTses_RegisterService>(shell);
}
W1T_InstructionPtr MakeCTses_UnregisterService(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTses_UnregisterService>(shell);
}
W1T_InstructionPtr MakeCTses_FindService(W1T_Shell* shell) { return MakeInstruction<W1T_CTses_FindService>(shell); }
W1T_InstructionPtr MakeCTses_ReleaseService(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTses_ReleaseService>(shell);
}
W1T_InstructionPtr MakeCTses_SendMessage(W1T_Shell* shell) { return MakeInstruction<W1T_CTses_SendMessage>(shell); }
