// Shell variables: named, typed values that carry handles, sets, records,
// statuses, numbers and strings from one command to the next. One table of
// them serves a whole run, shared by every shell.
#pragma once

#include "ct_types.h"
#include "io/text.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

class W1T_Variable {
public:
    // The value area is large enough for every value type (a transaction
    // record, the largest, takes 52 bytes); its address is handed to client
    // calls as an out-argument, so it stays in place for the variable's life.
    static constexpr std::size_t kValueSize = 256;
    // A STRING variable's own text: at most 256 characters and a terminator.
    static constexpr std::size_t kStringBufferSize = 257;

    W1T_Variable(const char* name, CTuint32 type);
    virtual ~W1T_Variable();
    W1T_Variable(const W1T_Variable&) = delete;
    W1T_Variable& operator=(const W1T_Variable&) = delete;

    const char* GetName() const { return name.c_str(); }
    CTuint32 GetType() const { return type; }
    // The value area. For a STRING it holds the address of the text buffer.
    void* GetPtr() { return value; }
    // The text buffer of a STRING variable; none for every other type.
    char* GetText() { return text.get(); }
    // Retypes the variable and answers the previous type. A STRING gets a new,
    // empty text (also when it was a STRING already); every other byte of the
    // value area stays as it was.
    CTuint32 SetType(CTuint32 newType);

private:
    void MakeText();

    std::string name;
    CTuint32 type;
    alignas(8) unsigned char value[kValueSize] = {};
    std::unique_ptr<char[]> text;
};

class W1T_VariablesTable {
public:
    static constexpr std::size_t kSlots = 256;

    // Holds "%empty", a set variable with an empty set, in slot 0.
    W1T_VariablesTable();
    virtual ~W1T_VariablesTable();
    W1T_VariablesTable(const W1T_VariablesTable&) = delete;
    W1T_VariablesTable& operator=(const W1T_VariablesTable&) = delete;

    // Names are compared ignoring letter case.
    W1T_Variable* GetVariable(const char* name) const;
    // An existing variable of that name is retyped and reused; otherwise a new
    // one takes the lowest empty slot. None when the table is full.
    W1T_Variable* NewVariable(const char* name, CTuint32 type);
    void RemoveVariable(const char* name);
    // The walk in slot order: none starts it, none ends it. Empty slots left
    // between variables are passed over.
    W1T_Variable* NextVariable(const W1T_Variable* previous) const;

private:
    std::array<std::unique_ptr<W1T_Variable>, kSlots> slots;
    // The slot of every variable, by its name lower-cased.
    TextMap<std::size_t> byName;
};
