// The model's key-value sets.

#include "platform/mediasim/data_sets.h"

#include "ct_errors.h"

#include <algorithm>

// A set built from a message is taken as it came; should a key be repeated in it, the first entry
// is the one found.
const SimSet::Entry* SimSet::Find(CTkey key) const {
    for (const Entry& entry : message.entries()) {
        if (entry.key() == key) return &entry;
    }
    return nullptr;
}

// Every put goes through here, so a key put again keeps its place. Putting 1, 2 and then 1 again
// leaves the order 1, 2.
SimSet::Entry& SimSet::Slot(CTkey key) {
    for (Entry& entry : *message.mutable_entries()) {
        if (entry.key() == key) {
            // Clearing removes the old value whatever its type, so no field of it is left beside
            // the new one.
            entry.Clear();
            entry.set_key(key);
            return entry;
        }
    }
    Entry& added = *message.add_entries();
    added.set_key(key);
    return added;
}

void SimSet::PutWord(CTkey key, CTvaltyp type, CTuint32 value) {
    Entry& entry = Slot(key);
    // Bool, unsigned, symbol and status values share the word field; the type code alone tells
    // them apart on a read.
    entry.set_type(type);
    entry.set_word(value);
}

void SimSet::PutInt(CTkey key, CTint32 value) {
    Entry& entry = Slot(key);
    entry.set_type(CTkvs_valtypInt);
    entry.set_number(value);
}

void SimSet::PutIRange(CTkey key, CTint32 lower, CTint32 upper) {
    Entry& entry = Slot(key);
    entry.set_type(CTkvs_valtypIRange);
    entry.mutable_irange()->set_lower(lower);
    entry.mutable_irange()->set_upper(upper);
}

void SimSet::PutString(CTkey key, std::string_view value) {
    Entry& entry = Slot(key);
    entry.set_type(CTkvs_valtypString);
    entry.set_text(std::string(value));
}

void SimSet::PutStringArray(CTkey key, const std::vector<std::string>& items) {
    Entry& entry = Slot(key);
    entry.set_type(CTkvs_valtypStringArray);
    // Asking for the mutable list creates it, so an empty vector is stored as an empty array and
    // not as a missing value.
    auto* strings = entry.mutable_strings();
    for (const std::string& item : items) strings->add_items(item);
}

void SimSet::PutUIntArray(CTkey key, const std::vector<CTuint32>& items) {
    Entry& entry = Slot(key);
    entry.set_type(CTkvs_valtypUIntArray);
    auto* words = entry.mutable_words();
    for (const CTuint32 item : items) words->add_items(item);
}

// Putting a set into itself nests its state from before the put, without the new entry.
void SimSet::PutSet(CTkey key, const SimSet& value) {
    // Copied first: the value may be this set itself.
    const kalder::sim::v1::KvSet copy = value.message;
    Entry& entry = Slot(key);
    entry.set_type(CTkvs_valtypKVSet);
    *entry.mutable_set() = copy;
}

void SimSet::PutEntry(const Entry& entry) {
    const Entry copy = entry;  // the entry may be one of this set's
    // Slot clears the entry it finds, which would wipe the source too if it belonged to this set.
    Slot(copy.key()) = copy;
}

// Merging {2: c, 3: d} into {1: a, 2: b} gives {1: a, 2: c, 3: d}: present keys change in place
// and new ones go to the end.
void SimSet::Merge(const SimSet& other) {
    if (&other == this) return;  // every key is present already, with its own value
    for (const Entry& entry : other.message.entries()) PutEntry(entry);
}

void SimSet::Remove(const std::vector<CTkey>& keys) {
    auto* entries = message.mutable_entries();
    // The entries that stay keep their order; a listed key that is not in the set is passed over.
    entries->erase(std::remove_if(entries->begin(), entries->end(),
                                  [&keys](const Entry& entry) {
                                      return std::find(keys.begin(), keys.end(), entry.key()) != keys.end();
                                  }),
                   entries->end());
}

void SimSet::KeepOnly(const std::vector<CTkey>& keys) {
    auto* entries = message.mutable_entries();
    entries->erase(std::remove_if(entries->begin(), entries->end(),
                                  [&keys](const Entry& entry) {
                                      // The opposite test to Remove: an empty list of keys empties
                                      // the set.
                                      return std::find(keys.begin(), keys.end(), entry.key()) == keys.end();
                                  }),
                   entries->end());
}

// The entry is handed out even when the type is wrong, so the readers look at the error before
// they use it.
CTerror SimSet::Typed(CTkey key, CTvaltyp type, const Entry*& entry) const {
    entry = Find(key);
    if (entry == nullptr) return CTerr_KeyNotFound;
    return entry->type() == type ? 0 : CTerr_WrongType;
}

// This read takes an entry of whatever type, so a caller can learn the type before choosing a
// typed read.
CTerror SimSet::GetType(CTkey key, CTvaltyp& type) const {
    const Entry* entry = Find(key);
    if (entry == nullptr) return CTerr_KeyNotFound;
    type = entry->type();
    return 0;
}

CTerror SimSet::GetSymbol(CTkey key, CTkey& value) const {
    const Entry* entry = nullptr;
    const CTerror error = Typed(key, CTkvs_valtypSymbol, entry);
    // On an error the caller's value is left as it was; the other typed reads do the same.
    if (error == 0) value = entry->word();
    return error;
}

CTerror SimSet::GetStatus(CTkey key, CTuint32& value) const {
    const Entry* entry = nullptr;
    const CTerror error = Typed(key, CTkvs_valtypStatus, entry);
    if (error == 0) value = entry->word();
    return error;
}

CTerror SimSet::GetInt(CTkey key, CTint32& value) const {
    const Entry* entry = nullptr;
    const CTerror error = Typed(key, CTkvs_valtypInt, entry);
    if (error == 0) value = entry->number();
    return error;
}

CTerror SimSet::GetString(CTkey key, std::string& value) const {
    const Entry* entry = nullptr;
    const CTerror error = Typed(key, CTkvs_valtypString, entry);
    if (error == 0) value = entry->text();
    return error;
}

CTerror SimSet::GetStringArray(CTkey key, std::vector<std::optional<std::string>>& items) const {
    const Entry* entry = nullptr;
    const CTerror error = Typed(key, CTkvs_valtypStringArray, entry);
    if (error != 0) return error;
    // The message holds plain strings and lists the positions of the null ones apart, which keeps
    // a null item distinct from an empty string.
    const auto& strings = entry->strings();
    items.assign(strings.items().begin(), strings.items().end());
    for (const CTuint32 position : strings.null_items()) {
        // Items "a", "", "c" with null position 1 read as "a", none, "c". A position past the end
        // is ignored.
        if (position < items.size()) items[position].reset();
    }
    return 0;
}

CTerror SimSet::GetUIntArray(CTkey key, std::vector<CTuint32>& items) const {
    const Entry* entry = nullptr;
    const CTerror error = Typed(key, CTkvs_valtypUIntArray, entry);
    if (error == 0) items.assign(entry->words().items().begin(), entry->words().items().end());
    return error;
}
