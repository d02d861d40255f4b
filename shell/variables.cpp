/*
 * Keeps variables in a fixed array of slots, with an index from lower-cased name to slot number.
 * Lookups go through the index and walks through the slots, so adding or removing a variable must
 * change both together. A STRING's text lives in its own buffer, whose address is copied into the
 * value area.
 */
#include "shell/variables.h"

#include "ct_kvs.h"
#include "io/text.h"

#include <cstring>

namespace {

constexpr const char* kEmptySetName = "%empty";

}  // namespace

W1T_Variable::W1T_Variable(const char* name, CTuint32 type) : name(name != nullptr ? name : ""), type(type) {
    if (type == CTkvs_valtypString) MakeText();
}

W1T_Variable::~W1T_Variable() = default;

CTuint32 W1T_Variable::SetType(CTuint32 newType) {
    const CTuint32 previous = type;
    type = newType;
    if (newType == CTkvs_valtypString) {
        // Replaces the buffer even when the type was STRING already, so a pointer taken earlier
        // from GetText is then dangling.
        MakeText();
    } else if (text) {
        // The text goes with the STRING type; its address is not left behind
        // in the value area.
        text.reset();
        std::memset(value, 0, sizeof(char*));
    }
    return previous;
}

void W1T_Variable::MakeText() {
    text = std::make_unique<char[]>(kStringBufferSize);  // zero-filled: empty
    char* address = text.get();
    std::memcpy(value, &address, sizeof address);
}

W1T_VariablesTable::W1T_VariablesTable() {
    if (W1T_Variable* empty = NewVariable(kEmptySetName, CTkvs_valtypKVSet)) {
        CTerror error = 0;
        CTkvs_Create(static_cast<CTkvs_ct*>(empty->GetPtr()), &error);
    }
}

W1T_VariablesTable::~W1T_VariablesTable() = default;

W1T_Variable* W1T_VariablesTable::GetVariable(const char* name) const {
    if (name == nullptr) return nullptr;
    const auto found = byName.find(FoldedName(name).View());
    return found != byName.end() ? slots[found->second].get() : nullptr;
}

W1T_Variable* W1T_VariablesTable::NewVariable(const char* name, CTuint32 type) {
    if (name == nullptr) return nullptr;
    // Reuse keeps the object and its address, so variable pointers that callers hold stay valid
    // across the retyping.
    if (W1T_Variable* existing = GetVariable(name)) {
        existing->SetType(type);
        return existing;
    }
    for (std::size_t place = 0; place < kSlots; ++place) {
        auto& slot = slots[place];
        if (!slot) {
            slot = std::make_unique<W1T_Variable>(name, type);
            byName.emplace(ToLower(name), place);
            return slot.get();
        }
    }
    return nullptr;  // the table is full
}

void W1T_VariablesTable::RemoveVariable(const char* name) {
    if (name == nullptr) return;
    const auto found = byName.find(FoldedName(name).View());
    if (found == byName.end()) return;
    // Destroys the variable and with it every pointer to it; the index entry goes last because it
    // supplies the slot number.
    slots[found->second].reset();
    byName.erase(found);
}

W1T_Variable* W1T_VariablesTable::NextVariable(const W1T_Variable* previous) const {
    std::size_t next = 0;
    // The place is found again by address, so a caller that removes variables while walking must
    // fetch the next one first. With slots 0 and 2 filled, passing slot 0's variable answers slot
    // 2's.
    if (previous != nullptr) {
        while (next < kSlots && slots[next].get() != previous) ++next;
        if (next == kSlots) return nullptr;  // not a variable of this table
        ++next;
    }
    for (; next < kSlots; ++next) {
        if (slots[next]) return slots[next].get();
    }
    return nullptr;
}
