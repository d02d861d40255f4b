// The key-value-set library of the stand-in client: sets of typed entries
// under symbol keys, named by handles of the handle registry.
//
// Rules every call keeps:
// - A set keeps its entries in the order in which each key was first put;
//   putting a present key replaces its type and value in place.
// - Types are strict: a Get reads only an entry of its own type (GetObject
//   any object class, GetObjectArray any object-array type), else
//   CTerr_WrongType.
// - A nested set is a deep copy with a handle of its own, owned by its entry
//   and read-only (like CT_kvsEmpty): changing, clearing or destroying it is
//   refused with CTerr_WrongState, since the outer set owns it. Replacing or
//   removing the entry, or releasing the outer set, releases it and its handle.
// - The cursor values Kvs_keyStart and Kvs_keyEnd are no keys: putting them is
//   refused (CTerr_BadArgument), so that a key walk always ends.
// - A failed call changes nothing and writes its error; success writes 0.
// - Every live entry and set is charged against one memory budget, so that
//   copying sets into themselves cannot exhaust the process (CTerr_LimitReached).

#include "ct_errors.h"
#include "ct_kvs.h"
#include "handles.h"
#include "journal.h"
#include "kvs_message.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

const CTkvs_ct CT_kvsEmpty = kEmptySetHandle;

namespace {

// The most memory all live sets together may hold, and what is charged for
// the bookkeeping of one set, of one entry and of one string-array item
// beside their texts and items.
constexpr std::size_t kMaxLiveBytes = std::size_t{64} << 20;
constexpr std::size_t kSetCharge = 256;
constexpr std::size_t kEntryCharge = 128;
constexpr std::size_t kStringItemCharge = sizeof(std::string) + sizeof(const char*);

class KvsSet;

// The items of a string array; a null item stays null.
struct StringItems {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;  // into texts, null where the item was null
};

// The value of an entry, by type: CTuint32 for Bool, Error, Status, Symbol,
// UInt and object handles; CTint32 for Int; float; the two ranges; the text;
// the nested set; the items of UInt, Symbol and object arrays, of Int arrays
// and of string arrays.
using Payload = std::variant<std::monostate, CTuint32, CTint32, float, CTirange, CTfrange, std::string,
                             std::unique_ptr<KvsSet>, std::vector<CTuint32>, std::vector<CTint32>, StringItems>;

struct Entry {
    Entry(CTkey entryKey, CTvaltyp entryType, Payload entryPayload, std::size_t entryCharge)
        : key(entryKey), type(entryType), payload(std::move(entryPayload)), charge(entryCharge) {}
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    CTkey key;
    CTvaltyp type;
    Payload payload;
    std::size_t charge;  // its share of the budget; a nested set holds its own
};

class KvsSet {
public:
    KvsSet(CTkvs_ct setHandle, bool setReadOnly, std::size_t setCharge)
        : handle(setHandle), readOnly(setReadOnly), charge(setCharge) {}
    ~KvsSet();
    KvsSet(const KvsSet&) = delete;
    KvsSet& operator=(const KvsSet&) = delete;

    const Entry* Find(CTkey key) const {
        const auto found = positions.find(key);
        return found == positions.end() ? nullptr : entries[found->second].get();
    }
    // The position of the key, or the number of entries when it is absent.
    std::size_t PositionOf(CTkey key) const {
        const auto found = positions.find(key);
        return found == positions.end() ? entries.size() : found->second;
    }
    // Puts the entry in the place of the key's present one, or behind the
    // others; the nesting bound has been checked by the caller.
    void Place(std::unique_ptr<Entry> entry);
    // Removes the entries of the keys of the list that are present.
    void RemoveKeys(const CTkey* keys, CTuint32 count);
    void Clear();

    const CTkvs_ct handle;
    const bool readOnly;
    const std::size_t charge;
    std::vector<std::unique_ptr<Entry>> entries;
    std::unordered_map<CTkey, std::size_t> positions;  // key -> index in entries
    CTuint32 levels = 1;                               // this set and the sets nested in it

private:
    void Reindex();
    void RecountLevels();
};

// Every live set by handle (created, nested and the empty set), the sets
// owned by their creators, and the budget in use.
struct SetRegistry {
    SetRegistry() : emptySet(std::make_unique<KvsSet>(kEmptySetHandle, true, 0)) {
        live.emplace(kEmptySetHandle, emptySet.get());
    }

    bool Reserve(std::size_t bytes) {
        if (bytes > kMaxLiveBytes - liveBytes) return false;
        liveBytes += bytes;
        return true;
    }
    void Refund(std::size_t bytes) { liveBytes -= std::min(bytes, liveBytes); }

    std::unordered_map<CTkvs_ct, KvsSet*> live;
    std::unordered_map<CTkvs_ct, std::unique_ptr<KvsSet>> created;
    std::unique_ptr<KvsSet> emptySet;
    std::size_t liveBytes = 0;
};

// Built on first use and never destroyed, so that no set outlives it.
SetRegistry& Registry() {
    static SetRegistry* registry = new SetRegistry();
    return *registry;
}

Entry::~Entry() { Registry().Refund(charge); }

KvsSet::~KvsSet() {
    entries.clear();  // releases the nested sets first
    SetRegistry& registry = Registry();
    registry.live.erase(handle);
    ReleaseHandle(handle);
    registry.Refund(charge);
}

CTuint32 NestedLevels(const Entry& entry) {
    const auto* nested = std::get_if<std::unique_ptr<KvsSet>>(&entry.payload);
    return nested != nullptr && *nested != nullptr ? (*nested)->levels : 0;
}

void KvsSet::Place(std::unique_ptr<Entry> entry) {
    const CTuint32 newLevels = NestedLevels(*entry) + 1;
    const auto found = positions.find(entry->key);
    if (found == positions.end()) {
        positions.emplace(entry->key, entries.size());
        entries.push_back(std::move(entry));
        levels = std::max(levels, newLevels);
        return;
    }
    const bool replacedSet = NestedLevels(*entries[found->second]) != 0;
    entries[found->second] = std::move(entry);
    if (replacedSet) {
        RecountLevels();
    } else {
        levels = std::max(levels, newLevels);
    }
}

void KvsSet::RemoveKeys(const CTkey* keys, CTuint32 count) {
    std::vector<bool> doomed(entries.size(), false);
    for (CTuint32 i = 0; i < count; ++i) {
        const auto found = positions.find(keys[i]);
        if (found != positions.end()) doomed[found->second] = true;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!doomed[i]) entries[kept++] = std::move(entries[i]);
    }
    entries.resize(kept);
    Reindex();
    RecountLevels();
}

void KvsSet::Clear() {
    entries.clear();
    positions.clear();
    levels = 1;
}

void KvsSet::Reindex() {
    positions.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) positions.emplace(entries[i]->key, i);
}

void KvsSet::RecountLevels() {
    levels = 1;
    for (const auto& entry : entries) levels = std::max(levels, NestedLevels(*entry) + 1);
}

// ---- Statuses -------------------------------------------------------------

CTstatus Fail(CTerror* error, CTerror code) {
    if (error != nullptr) *error = code;
    return CT_statusFail;
}

CTstatus Succeed(CTerror* error) {
    if (error != nullptr) *error = 0;
    return CT_statusOK;
}

// ---- Sets and entries -----------------------------------------------------

KvsSet* FindSet(CTkvs_ct kvs) {
    const SetRegistry& registry = Registry();
    const auto found = registry.live.find(kvs);
    return found == registry.live.end() ? nullptr : found->second;
}

// The set of the handle for a change: live (else CTerr_BadHandle) and not
// read-only (else CTerr_WrongState).
KvsSet* SetToChange(CTkvs_ct kvs, CTerror& code) {
    KvsSet* set = FindSet(kvs);
    if (set == nullptr) {
        code = CTerr_BadHandle;
        return nullptr;
    }
    if (set->readOnly) {
        code = CTerr_WrongState;
        return nullptr;
    }
    return set;
}

// The set for a Put of the key: changeable, and the key no cursor value.
KvsSet* SetToPut(CTkvs_ct kvs, CTkey key, CTerror& code) {
    KvsSet* set = SetToChange(kvs, code);
    if (set != nullptr && (key == Kvs_keyStart || key == Kvs_keyEnd)) {
        code = CTerr_BadArgument;
        return nullptr;
    }
    return set;
}

// A new empty set with a handle of its own, charged to the budget.
std::unique_ptr<KvsSet> NewSet(bool readOnly, CTerror& code) {
    SetRegistry& registry = Registry();
    if (!registry.Reserve(kSetCharge)) {
        code = CTerr_LimitReached;
        return nullptr;
    }
    const CTkvs_ct handle = IssueHandle(CTkvs_valtypKVSet);
    if (handle == 0) {
        registry.Refund(kSetCharge);
        code = CTerr_LimitReached;
        return nullptr;
    }
    auto set = std::make_unique<KvsSet>(handle, readOnly, kSetCharge);
    registry.live.emplace(handle, set.get());
    return set;
}

std::size_t PayloadBytes(const Payload& payload) {
    if (const auto* text = std::get_if<std::string>(&payload)) return text->size();
    if (const auto* words = std::get_if<std::vector<CTuint32>>(&payload)) return words->size() * sizeof(CTuint32);
    if (const auto* ints = std::get_if<std::vector<CTint32>>(&payload)) return ints->size() * sizeof(CTint32);
    if (const auto* strings = std::get_if<StringItems>(&payload)) {
        std::size_t bytes = strings->texts.size() * kStringItemCharge;
        for (const std::string& text : strings->texts) bytes += text.size();
        return bytes;
    }
    return 0;
}

// A new entry charged to the budget, or null with CTerr_LimitReached.
std::unique_ptr<Entry> NewEntry(CTkey key, CTvaltyp type, Payload payload, CTerror& code) {
    const std::size_t charge = kEntryCharge + PayloadBytes(payload);
    if (!Registry().Reserve(charge)) {
        code = CTerr_LimitReached;
        return nullptr;
    }
    return std::make_unique<Entry>(key, type, std::move(payload), charge);
}

// The items of a string array, copied; the texts have been measured.
StringItems CopyStrings(const char* const* items, std::size_t count) {
    StringItems strings;
    strings.texts.resize(count);
    strings.pointers.assign(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        if (items[i] == nullptr) continue;
        strings.texts[i] = items[i];
        strings.pointers[i] = strings.texts[i].c_str();
    }
    return strings;
}

std::unique_ptr<KvsSet> CopyTree(const KvsSet& source, CTerror& code);

// A deep copy of the entry, nested sets included.
std::unique_ptr<Entry> CloneEntry(const Entry& entry, CTerror& code) {
    Payload payload;
    if (const auto* nested = std::get_if<std::unique_ptr<KvsSet>>(&entry.payload)) {
        if (*nested == nullptr) return nullptr;
        std::unique_ptr<KvsSet> copy = CopyTree(**nested, code);
        if (copy == nullptr) return nullptr;
        payload = std::move(copy);
    } else if (const auto* strings = std::get_if<StringItems>(&entry.payload)) {
        payload = CopyStrings(strings->pointers.data(), strings->pointers.size());
    } else if (const auto* word = std::get_if<CTuint32>(&entry.payload)) {
        payload = *word;
    } else if (const auto* number = std::get_if<CTint32>(&entry.payload)) {
        payload = *number;
    } else if (const auto* real = std::get_if<float>(&entry.payload)) {
        payload = *real;
    } else if (const auto* irange = std::get_if<CTirange>(&entry.payload)) {
        payload = *irange;
    } else if (const auto* frange = std::get_if<CTfrange>(&entry.payload)) {
        payload = *frange;
    } else if (const auto* text = std::get_if<std::string>(&entry.payload)) {
        payload = *text;
    } else if (const auto* words = std::get_if<std::vector<CTuint32>>(&entry.payload)) {
        payload = *words;
    } else if (const auto* ints = std::get_if<std::vector<CTint32>>(&entry.payload)) {
        payload = *ints;
    }
    return NewEntry(entry.key, entry.type, std::move(payload), code);
}

// A read-only deep copy of the set, with handles of its own; null (and
// nothing left behind) when the budget or the handles run out.
std::unique_ptr<KvsSet> CopyTree(const KvsSet& source, CTerror& code) {
    std::unique_ptr<KvsSet> copy = NewSet(true, code);
    if (copy == nullptr) return nullptr;
    copy->entries.reserve(source.entries.size());
    for (const auto& entry : source.entries) {
        std::unique_ptr<Entry> clone = CloneEntry(*entry, code);
        if (clone == nullptr) return nullptr;
        copy->Place(std::move(clone));
    }
    return copy;
}

// Puts a new entry of the type and value under the key of a set that
// SetToPut has passed.
CTstatus Store(KvsSet& set, CTkey key, CTvaltyp type, Payload payload, CTerror* error) {
    CTerror code = 0;
    std::unique_ptr<Entry> entry = NewEntry(key, type, std::move(payload), code);
    if (entry == nullptr) return Fail(error, code);
    set.Place(std::move(entry));
    return Succeed(error);
}

// Puts a single value: the set checks, then the store.
CTstatus PutSingle(CTkvs_ct kvs, CTkey key, CTvaltyp type, Payload payload, CTerror* error) {
    CTerror code = 0;
    KvsSet* set = SetToPut(kvs, key, code);
    if (set == nullptr) return Fail(error, code);
    return Store(*set, key, type, std::move(payload), error);
}

// Puts an array of 32-bit items: the set checks, the count bound, the items.
template <typename Item>
CTstatus PutWords(CTkvs_ct kvs, CTkey key, CTvaltyp type, const Item* items, CTuint32 count, CTerror* error) {
    CTerror code = 0;
    KvsSet* set = SetToPut(kvs, key, code);
    if (set == nullptr) return Fail(error, code);
    if (count > CTkvs_maxItems || (count != 0 && items == nullptr)) return Fail(error, CTerr_BadArgument);
    std::vector<Item> copy;
    if (count != 0) copy.assign(items, items + count);
    return Store(*set, key, type, std::move(copy), error);
}

// ---- Types ----------------------------------------------------------------

using TypeTest = bool (*)(CTvaltyp);

template <CTvaltyp kType>
bool IsType(CTvaltyp type) {
    return type == kType;
}

// An object class and the type of an array of its objects (Null: none).
struct ObjectKind {
    CTvaltyp objectClass;
    CTvaltyp arrayType;
};
constexpr ObjectKind kObjectKinds[] = {
    {CTkvs_valtypSession, CTkvs_valtypSessionArray},
    {CTkvs_valtypGroup, CTkvs_valtypGroupArray},
    {CTkvs_valtypConnection, CTkvs_valtypConnectionArray},
    {CTkvs_valtypConference, CTkvs_valtypConferenceArray},
    {CTkvs_valtypContainer, CTkvs_valtypNull},
    {CTkvs_valtypDataObject, CTkvs_valtypNull},
    {CTkvs_valtypService, CTkvs_valtypServiceArray},
};

const ObjectKind* KindOfClass(CTvaltyp objectClass) {
    for (const ObjectKind& kind : kObjectKinds) {
        if (kind.objectClass == objectClass) return &kind;
    }
    return nullptr;
}

const ObjectKind* KindOfArray(CTvaltyp arrayType) {
    if (arrayType == CTkvs_valtypNull) return nullptr;
    for (const ObjectKind& kind : kObjectKinds) {
        if (kind.arrayType == arrayType) return &kind;
    }
    return nullptr;
}

bool IsObjectType(CTvaltyp type) { return KindOfClass(type) != nullptr; }
bool IsObjectArrayType(CTvaltyp type) { return KindOfArray(type) != nullptr; }

// ---- Reading --------------------------------------------------------------

// The entry of the key for a Get: the set live (else CTerr_BadHandle), the
// destinations non-null (else CTerr_BadArgument), the key present (else
// CTerr_KeyNotFound) and of an accepted type (else CTerr_WrongType).
const Entry* EntryToGet(CTkvs_ct kvs, CTkey key, bool destinationsGiven, TypeTest accepts, CTerror& code) {
    const KvsSet* set = FindSet(kvs);
    if (set == nullptr) {
        code = CTerr_BadHandle;
        return nullptr;
    }
    if (!destinationsGiven) {
        code = CTerr_BadArgument;
        return nullptr;
    }
    const Entry* entry = set->Find(key);
    if (entry == nullptr) {
        code = CTerr_KeyNotFound;
        return nullptr;
    }
    if (!accepts(entry->type)) {
        code = CTerr_WrongType;
        return nullptr;
    }
    return entry;
}

// Reads a single value held as Held into the destination.
template <typename Held, typename Value>
CTstatus GetSingle(CTkvs_ct kvs, CTkey key, Value* value, TypeTest accepts, CTerror* error) {
    CTerror code = 0;
    const Entry* entry = EntryToGet(kvs, key, value != nullptr, accepts, code);
    if (entry == nullptr) return Fail(error, code);
    const Held* held = std::get_if<Held>(&entry->payload);
    if (held == nullptr) return Fail(error, CTerr_WrongType);
    *value = static_cast<Value>(*held);
    return Succeed(error);
}

// Hands out the items of an array entry and their count; an empty array
// hands out a valid pointer to no items.
template <typename Item>
CTstatus GetWords(CTkvs_ct kvs, CTkey key, const Item** items, CTuint32* count, TypeTest accepts, CTerror* error) {
    static const Item kNoItems[1] = {};
    CTerror code = 0;
    const Entry* entry = EntryToGet(kvs, key, items != nullptr && count != nullptr, accepts, code);
    if (entry == nullptr) return Fail(error, code);
    const auto* held = std::get_if<std::vector<Item>>(&entry->payload);
    if (held == nullptr) return Fail(error, CTerr_WrongType);
    *items = held->empty() ? kNoItems : held->data();
    *count = static_cast<CTuint32>(held->size());
    return Succeed(error);
}

// The length of the text, or CTkvs_maxStringLength + 1 for a longer one
// (which is not read to its end).
std::size_t MeasuredLength(const char* text) {
    std::size_t length = 0;
    while (length <= CTkvs_maxStringLength && text[length] != '\0') ++length;
    return length;
}

// Puts an object array of the given type, or when none is given of the
// array type of the items' class.
CTstatus PutObjects(CTkvs_ct kvs, CTkey key, bool typeGiven, CTvaltyp arrayType, const CTuint32* items, CTuint32 count,
                    CTerror* error) {
    CTerror code = 0;
    KvsSet* set = SetToPut(kvs, key, code);
    if (set == nullptr) return Fail(error, code);
    if (count > CTkvs_maxItems || (count != 0 && items == nullptr)) return Fail(error, CTerr_BadArgument);
    const ObjectKind* kind = nullptr;
    if (typeGiven) {
        kind = KindOfArray(arrayType);
        if (kind == nullptr) return Fail(error, CTerr_BadArgument);
    } else if (count == 0) {
        return Fail(error, CTerr_BadArgument);  // no item to tell the kind
    }
    for (CTuint32 i = 0; i < count; ++i) {
        if (!IsObjectType(HandleClass(items[i]))) return Fail(error, CTerr_BadHandle);
    }
    if (kind == nullptr) kind = KindOfClass(HandleClass(items[0]));
    if (kind->arrayType == CTkvs_valtypNull) return Fail(error, CTerr_BadArgument);
    for (CTuint32 i = 0; i < count; ++i) {
        if (HandleClass(items[i]) != kind->objectClass) return Fail(error, CTerr_BadArgument);
    }
    std::vector<CTuint32> copy;
    if (count != 0) copy.assign(items, items + count);
    return Store(*set, key, kind->arrayType, std::move(copy), error);
}

}  // namespace

// ---- Set management -------------------------------------------------------

CTstatus CTkvs_Create(CTkvs_ct* kvs, CTerror* error) {
    const ClientCallGuard call("CTkvs_Create", Out(kvs), Out(error));
    if (kvs == nullptr) return Fail(error, CTerr_BadArgument);
    CTerror code = 0;
    std::unique_ptr<KvsSet> set = NewSet(false, code);
    if (set == nullptr) return Fail(error, code);
    *kvs = set->handle;
    Registry().created.emplace(set->handle, std::move(set));
    return Succeed(error);
}

CTstatus CTkvs_Destroy(CTkvs_ct kvs, CTerror* error) {
    const ClientCallGuard call("CTkvs_Destroy", kvs, Out(error));
    CTerror code = 0;
    if (SetToChange(kvs, code) == nullptr) return Fail(error, code);
    Registry().created.erase(kvs);
    return Succeed(error);
}

CTstatus CTkvs_Clear(CTkvs_ct kvs, CTerror* error) {
    const ClientCallGuard call("CTkvs_Clear", kvs, Out(error));
    CTerror code = 0;
    KvsSet* set = SetToChange(kvs, code);
    if (set == nullptr) return Fail(error, code);
    set->Clear();
    return Succeed(error);
}

CTstatus CTkvs_Copy(CTkvs_ct destination, CTkvs_ct source, CTerror* error) {
    const ClientCallGuard call("CTkvs_Copy", destination, source, Out(error));
    CTerror code = 0;
    KvsSet* target = SetToChange(destination, code);
    if (target == nullptr) return Fail(error, code);
    const KvsSet* origin = FindSet(source);
    if (origin == nullptr) return Fail(error, CTerr_BadHandle);
    if (origin == target) return Succeed(error);
    // Copy everything first and place it after, so that a failure leaves the
    // destination as it was, and a source nested in the destination is read
    // in full before its entry is replaced.
    std::vector<std::unique_ptr<Entry>> copies;
    copies.reserve(origin->entries.size());
    for (const auto& entry : origin->entries) {
        std::unique_ptr<Entry> clone = CloneEntry(*entry, code);
        if (clone == nullptr) return Fail(error, code);
        copies.push_back(std::move(clone));
    }
    for (auto& copy : copies) target->Place(std::move(copy));
    return Succeed(error);
}

CTstatus CTkvs_NumElements(CTkvs_ct kvs, CTuint32* count, CTerror* error) {
    const ClientCallGuard call("CTkvs_NumElements", kvs, Out(count), Out(error));
    const KvsSet* set = FindSet(kvs);
    if (set == nullptr) return Fail(error, CTerr_BadHandle);
    if (count == nullptr) return Fail(error, CTerr_BadArgument);
    *count = static_cast<CTuint32>(set->entries.size());
    return Succeed(error);
}

CTstatus CTkvs_GetNextKey(CTkvs_ct kvs, CTkey* key, CTvaltyp* type, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetNextKey", kvs, Cursor(key), Out(type), Out(error));
    const KvsSet* set = FindSet(kvs);
    if (set == nullptr) return Fail(error, CTerr_BadHandle);
    if (key == nullptr || type == nullptr) return Fail(error, CTerr_BadArgument);
    std::size_t next = 0;
    if (*key != Kvs_keyStart) {
        const std::size_t position = set->PositionOf(*key);
        if (position == set->entries.size()) return Fail(error, CTerr_KeyNotFound);  // Kvs_keyEnd too
        next = position + 1;
    }
    if (next == set->entries.size()) {
        *key = Kvs_keyEnd;
        *type = CTkvs_valtypNull;
    } else {
        *key = set->entries[next]->key;
        *type = set->entries[next]->type;
    }
    return Succeed(error);
}

CTstatus CTkvs_GetType(CTkvs_ct kvs, CTkey key, CTvaltyp* type, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetType", kvs, key, Out(type), Out(error));
    const KvsSet* set = FindSet(kvs);
    if (set == nullptr) return Fail(error, CTerr_BadHandle);
    if (type == nullptr) return Fail(error, CTerr_BadArgument);
    const Entry* entry = set->Find(key);
    if (entry == nullptr) return Fail(error, CTerr_KeyNotFound);
    *type = entry->type;
    return Succeed(error);
}

CTstatus CTkvs_Remove(CTkvs_ct kvs, const CTkey* keys, CTuint32 count, CTerror* error) {
    const ClientCallGuard call("CTkvs_Remove", kvs, List(keys, count), count, Out(error));
    CTerror code = 0;
    KvsSet* set = SetToChange(kvs, code);
    if (set == nullptr) return Fail(error, code);
    if (count > CTkvs_maxItems || (count != 0 && keys == nullptr)) return Fail(error, CTerr_BadArgument);
    // All or nothing: a missing key removes none.
    for (CTuint32 i = 0; i < count; ++i) {
        if (set->Find(keys[i]) == nullptr) return Fail(error, CTerr_KeyNotFound);
    }
    if (count != 0) set->RemoveKeys(keys, count);
    return Succeed(error);
}

// ---- Single values --------------------------------------------------------

CTstatus CTkvs_GetBool(CTkvs_ct kvs, CTkey key, CTbool* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetBool", kvs, key, Out(value), Out(error));
    return GetSingle<CTuint32>(kvs, key, value, IsType<CTkvs_valtypBool>, error);
}

CTstatus CTkvs_GetError(CTkvs_ct kvs, CTkey key, CTerror* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetError", kvs, key, Out(value), Out(error));
    return GetSingle<CTuint32>(kvs, key, value, IsType<CTkvs_valtypError>, error);
}

CTstatus CTkvs_GetFloat(CTkvs_ct kvs, CTkey key, float* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetFloat", kvs, key, Out(value), Out(error));
    return GetSingle<float>(kvs, key, value, IsType<CTkvs_valtypFloat>, error);
}

CTstatus CTkvs_GetFRange(CTkvs_ct kvs, CTkey key, CTfrange* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetFRange", kvs, key, Out(value), Out(error));
    return GetSingle<CTfrange>(kvs, key, value, IsType<CTkvs_valtypFRange>, error);
}

CTstatus CTkvs_GetInt(CTkvs_ct kvs, CTkey key, CTint32* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetInt", kvs, key, Out(value), Out(error));
    return GetSingle<CTint32>(kvs, key, value, IsType<CTkvs_valtypInt>, error);
}

CTstatus CTkvs_GetIRange(CTkvs_ct kvs, CTkey key, CTirange* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetIRange", kvs, key, Out(value), Out(error));
    return GetSingle<CTirange>(kvs, key, value, IsType<CTkvs_valtypIRange>, error);
}

CTstatus CTkvs_GetKVSet(CTkvs_ct kvs, CTkey key, CTkvs_ct* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetKVSet", kvs, key, Out(value), Out(error));
    CTerror code = 0;
    const Entry* entry = EntryToGet(kvs, key, value != nullptr, IsType<CTkvs_valtypKVSet>, code);
    if (entry == nullptr) return Fail(error, code);
    const auto* nested = std::get_if<std::unique_ptr<KvsSet>>(&entry->payload);
    if (nested == nullptr || *nested == nullptr) return Fail(error, CTerr_WrongType);
    *value = (*nested)->handle;
    return Succeed(error);
}

CTstatus CTkvs_GetObject(CTkvs_ct kvs, CTkey key, CTuint32* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetObject", kvs, key, Out(value), Out(error));
    return GetSingle<CTuint32>(kvs, key, value, IsObjectType, error);
}

CTstatus CTkvs_GetStatus(CTkvs_ct kvs, CTkey key, CTstatus* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetStatus", kvs, key, Out(value), Out(error));
    return GetSingle<CTuint32>(kvs, key, value, IsType<CTkvs_valtypStatus>, error);
}

CTstatus CTkvs_GetString(CTkvs_ct kvs, CTkey key, const char** value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetString", kvs, key, Out(value), Out(error));
    CTerror code = 0;
    const Entry* entry = EntryToGet(kvs, key, value != nullptr, IsType<CTkvs_valtypString>, code);
    if (entry == nullptr) return Fail(error, code);
    const auto* text = std::get_if<std::string>(&entry->payload);
    if (text == nullptr) return Fail(error, CTerr_WrongType);
    *value = text->c_str();
    return Succeed(error);
}

CTstatus CTkvs_GetSymbol(CTkvs_ct kvs, CTkey key, CTkey* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetSymbol", kvs, key, Out(value), Out(error));
    return GetSingle<CTuint32>(kvs, key, value, IsType<CTkvs_valtypSymbol>, error);
}

CTstatus CTkvs_GetUInt(CTkvs_ct kvs, CTkey key, CTuint32* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetUInt", kvs, key, Out(value), Out(error));
    return GetSingle<CTuint32>(kvs, key, value, IsType<CTkvs_valtypUInt>, error);
}

CTstatus CTkvs_PutBool(CTkvs_ct kvs, CTkey key, CTbool value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutBool", kvs, key, value, Out(error));
    return PutSingle(kvs, key, CTkvs_valtypBool, CTuint32{value}, error);
}

CTstatus CTkvs_PutError(CTkvs_ct kvs, CTkey key, CTerror value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutError", kvs, key, value, Out(error));
    return PutSingle(kvs, key, CTkvs_valtypError, CTuint32{value}, error);
}

CTstatus CTkvs_PutFloat(CTkvs_ct kvs, CTkey key, float value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutFloat", kvs, key, value, Out(error));
    return PutSingle(kvs, key, CTkvs_valtypFloat, value, error);
}

CTstatus CTkvs_PutFRange(CTkvs_ct kvs, CTkey key, const CTfrange* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutFRange", kvs, key, value, Out(error));
    CTerror code = 0;
    KvsSet* set = SetToPut(kvs, key, code);
    if (set == nullptr) return Fail(error, code);
    if (value == nullptr) return Fail(error, CTerr_BadArgument);
    return Store(*set, key, CTkvs_valtypFRange, *value, error);
}

CTstatus CTkvs_PutInt(CTkvs_ct kvs, CTkey key, CTint32 value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutInt", kvs, key, value, Out(error));
    return PutSingle(kvs, key, CTkvs_valtypInt, value, error);
}

CTstatus CTkvs_PutIRange(CTkvs_ct kvs, CTkey key, const CTirange* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutIRange", kvs, key, value, Out(error));
    CTerror code = 0;
    KvsSet* set = SetToPut(kvs, key, code);
    if (set == nullptr) return Fail(error, code);
    if (value == nullptr) return Fail(error, CTerr_BadArgument);
    return Store(*set, key, CTkvs_valtypIRange, *value, error);
}

CTstatus CTkvs_PutKVSet(CTkvs_ct kvs, CTkey key, CTkvs_ct value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutKVSet", kvs, key, value, Out(error));
    CTerror code = 0;
    KvsSet* set = SetToPut(kvs, key, code);
    if (set == nullptr) return Fail(error, code);
    const KvsSet* source = FindSet(value);
    if (source == nullptr) return Fail(error, CTerr_BadHandle);
    if (source->levels >= CTkvs_maxNestingLevels) return Fail(error, CTerr_LimitReached);
    // The copy is made before the entry is placed, so a set may be put into
    // itself, or the set of the entry it replaces may be put.
    std::unique_ptr<KvsSet> copy = CopyTree(*source, code);
    if (copy == nullptr) return Fail(error, code);
    return Store(*set, key, CTkvs_valtypKVSet, std::move(copy), error);
}

CTstatus CTkvs_PutObject(CTkvs_ct kvs, CTkey key, CTuint32 value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutObject", kvs, key, value, Out(error));
    CTerror code = 0;
    KvsSet* set = SetToPut(kvs, key, code);
    if (set == nullptr) return Fail(error, code);
    const CTvaltyp objectClass = HandleClass(value);
    if (!IsObjectType(objectClass)) return Fail(error, CTerr_BadHandle);
    return Store(*set, key, objectClass, CTuint32{value}, error);
}

CTstatus CTkvs_PutStatus(CTkvs_ct kvs, CTkey key, CTstatus value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutStatus", kvs, key, value, Out(error));
    return PutSingle(kvs, key, CTkvs_valtypStatus, CTuint32{value}, error);
}

CTstatus CTkvs_PutString(CTkvs_ct kvs, CTkey key, const char* value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutString", kvs, key, value, Out(error));
    CTerror code = 0;
    KvsSet* set = SetToPut(kvs, key, code);
    if (set == nullptr) return Fail(error, code);
    if (value == nullptr) return Fail(error, CTerr_BadArgument);
    const std::size_t length = MeasuredLength(value);
    if (length > CTkvs_maxStringLength) return Fail(error, CTerr_BadArgument);
    return Store(*set, key, CTkvs_valtypString, std::string(value, length), error);
}

CTstatus CTkvs_PutSymbol(CTkvs_ct kvs, CTkey key, CTkey value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutSymbol", kvs, key, value, Out(error));
    return PutSingle(kvs, key, CTkvs_valtypSymbol, CTuint32{value}, error);
}

CTstatus CTkvs_PutUInt(CTkvs_ct kvs, CTkey key, CTuint32 value, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutUInt", kvs, key, value, Out(error));
    return PutSingle(kvs, key, CTkvs_valtypUInt, CTuint32{value}, error);
}

// ---- Arrays ---------------------------------------------------------------

CTstatus CTkvs_PutStringArray(CTkvs_ct kvs, CTkey key, const char* const* items, CTuint32 count, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutStringArray", kvs, key, List(items, count), count, Out(error));
    CTerror code = 0;
    KvsSet* set = SetToPut(kvs, key, code);
    if (set == nullptr) return Fail(error, code);
    if (count > CTkvs_maxItems || (count != 0 && items == nullptr)) return Fail(error, CTerr_BadArgument);
    for (CTuint32 i = 0; i < count; ++i) {
        if (items[i] != nullptr && MeasuredLength(items[i]) > CTkvs_maxStringLength) {
            return Fail(error, CTerr_BadArgument);
        }
    }
    return Store(*set, key, CTkvs_valtypStringArray, CopyStrings(items, count), error);
}

CTstatus CTkvs_GetStringArray(CTkvs_ct kvs, CTkey key, const char* const** items, CTuint32* count, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetStringArray", kvs, key, Out(items), Out(count), Out(error));
    static const char* const kNoStrings[1] = {nullptr};
    CTerror code = 0;
    const Entry* entry =
        EntryToGet(kvs, key, items != nullptr && count != nullptr, IsType<CTkvs_valtypStringArray>, code);
    if (entry == nullptr) return Fail(error, code);
    const auto* strings = std::get_if<StringItems>(&entry->payload);
    if (strings == nullptr) return Fail(error, CTerr_WrongType);
    *items = strings->pointers.empty() ? kNoStrings : strings->pointers.data();
    *count = static_cast<CTuint32>(strings->pointers.size());
    return Succeed(error);
}

CTstatus CTkvs_PutUIntArray(CTkvs_ct kvs, CTkey key, const CTuint32* items, CTuint32 count, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutUIntArray", kvs, key, List(items, count), count, Out(error));
    return PutWords(kvs, key, CTkvs_valtypUIntArray, items, count, error);
}

CTstatus CTkvs_GetUIntArray(CTkvs_ct kvs, CTkey key, const CTuint32** items, CTuint32* count, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetUIntArray", kvs, key, Out(items), Out(count), Out(error));
    return GetWords(kvs, key, items, count, IsType<CTkvs_valtypUIntArray>, error);
}

CTstatus CTkvs_PutIntArray(CTkvs_ct kvs, CTkey key, const CTint32* items, CTuint32 count, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutIntArray", kvs, key, List(items, count), count, Out(error));
    return PutWords(kvs, key, CTkvs_valtypIntArray, items, count, error);
}

CTstatus CTkvs_GetIntArray(CTkvs_ct kvs, CTkey key, const CTint32** items, CTuint32* count, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetIntArray", kvs, key, Out(items), Out(count), Out(error));
    return GetWords(kvs, key, items, count, IsType<CTkvs_valtypIntArray>, error);
}

CTstatus CTkvs_PutSymbolArray(CTkvs_ct kvs, CTkey key, const CTkey* items, CTuint32 count, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutSymbolArray", kvs, key, List(items, count), count, Out(error));
    return PutWords(kvs, key, CTkvs_valtypSymbolArray, items, count, error);
}

CTstatus CTkvs_GetSymbolArray(CTkvs_ct kvs, CTkey key, const CTkey** items, CTuint32* count, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetSymbolArray", kvs, key, Out(items), Out(count), Out(error));
    return GetWords(kvs, key, items, count, IsType<CTkvs_valtypSymbolArray>, error);
}

CTstatus CTkvs_PutObjectArray(CTkvs_ct kvs, CTkey key, const CTuint32* items, CTuint32 count, CTerror* error) {
    const ClientCallGuard call("CTkvs_PutObjectArray", kvs, key, List(items, count), count, Out(error));
    return PutObjects(kvs, key, false, CTkvs_valtypNull, items, count, error);
}

CTstatus CTkvs_PutObjectArrayOfType(CTkvs_ct kvs, CTkey key, CTvaltyp arrayType, const CTuint32* items, CTuint32 count,
                                    CTerror* error) {
    const ClientCallGuard call("CTkvs_PutObjectArrayOfType", kvs, key, arrayType, List(items, count), count,
                               Out(error));
    return PutObjects(kvs, key, true, arrayType, items, count, error);
}

CTstatus CTkvs_GetObjectArray(CTkvs_ct kvs, CTkey key, const CTuint32** items, CTuint32* count, CTerror* error) {
    const ClientCallGuard call("CTkvs_GetObjectArray", kvs, key, Out(items), Out(count), Out(error));
    return GetWords(kvs, key, items, count, IsObjectArrayType, error);
}

// ---- Sets as the boundary's messages ---------------------------------------

namespace {

namespace wire = kalder::sim::v1;

void EntryToMessage(const Entry& entry, wire::KvEntry& out);

void SetToMessage(const KvsSet& set, wire::KvSet& out) {
    out.Clear();
    for (const auto& entry : set.entries) EntryToMessage(*entry, *out.add_entries());
}

void EntryToMessage(const Entry& entry, wire::KvEntry& out) {
    out.set_key(entry.key);
    out.set_type(entry.type);
    const Payload& payload = entry.payload;
    if (const auto* word = std::get_if<CTuint32>(&payload)) {
        if (IsObjectType(entry.type)) {
            out.mutable_object()->set_object_class(entry.type);
            out.mutable_object()->set_id(*word);
        } else {
            out.set_word(*word);
        }
    } else if (const auto* number = std::get_if<CTint32>(&payload)) {
        out.set_number(*number);
    } else if (const auto* real = std::get_if<float>(&payload)) {
        out.set_real(*real);
    } else if (const auto* irange = std::get_if<CTirange>(&payload)) {
        out.mutable_irange()->set_lower(irange->lower);
        out.mutable_irange()->set_upper(irange->upper);
    } else if (const auto* frange = std::get_if<CTfrange>(&payload)) {
        out.mutable_frange()->set_lower(frange->lower);
        out.mutable_frange()->set_upper(frange->upper);
    } else if (const auto* text = std::get_if<std::string>(&payload)) {
        out.set_text(*text);
    } else if (const auto* nested = std::get_if<std::unique_ptr<KvsSet>>(&payload)) {
        if (*nested != nullptr) SetToMessage(**nested, *out.mutable_set());
    } else if (const auto* words = std::get_if<std::vector<CTuint32>>(&payload)) {
        if (const ObjectKind* kind = KindOfArray(entry.type)) {
            wire::ObjectRefs& refs = *out.mutable_objects();
            for (const CTuint32 item : *words) {
                wire::ObjectRef& ref = *refs.add_items();
                ref.set_object_class(kind->objectClass);
                ref.set_id(item);
            }
        } else {
            out.mutable_words()->mutable_items()->Add(words->begin(), words->end());
        }
    } else if (const auto* ints = std::get_if<std::vector<CTint32>>(&payload)) {
        out.mutable_numbers()->mutable_items()->Add(ints->begin(), ints->end());
    } else if (const auto* strings = std::get_if<StringItems>(&payload)) {
        wire::Strings& items = *out.mutable_strings();
        for (std::size_t i = 0; i < strings->pointers.size(); ++i) {
            items.add_items(strings->texts[i]);
            if (strings->pointers[i] == nullptr) items.add_null_items(static_cast<CTuint32>(i));
        }
    }
}

std::unique_ptr<KvsSet> MessageToTree(const wire::KvSet& message, CTuint32 depth, CTerror& code);

// The entry of a message as a new entry of the library, charged to the
// budget; null with the error when it cannot be made.
std::unique_ptr<Entry> MessageToEntry(const wire::KvEntry& in, CTuint32 depth, CTerror& code) {
    const CTvaltyp type = in.type();
    if (in.key() == Kvs_keyStart || in.key() == Kvs_keyEnd) {
        code = CTerr_BadArgument;
        return nullptr;
    }
    Payload payload;
    switch (in.value_case()) {
        case wire::KvEntry::kWord:
            payload = CTuint32{in.word()};
            break;
        case wire::KvEntry::kObject:
            payload = CTuint32{in.object().id()};
            break;
        case wire::KvEntry::kNumber:
            payload = CTint32{in.number()};
            break;
        case wire::KvEntry::kReal:
            payload = in.real();
            break;
        case wire::KvEntry::kIrange:
            payload = CTirange{in.irange().lower(), in.irange().upper()};
            break;
        case wire::KvEntry::kFrange:
            payload = CTfrange{in.frange().lower(), in.frange().upper()};
            break;
        case wire::KvEntry::kText:
            if (in.text().size() > CTkvs_maxStringLength || in.text().find('\0') != std::string::npos) {
                code = CTerr_BadArgument;
                return nullptr;
            }
            payload = in.text();
            break;
        case wire::KvEntry::kSet: {
            std::unique_ptr<KvsSet> nested = MessageToTree(in.set(), depth + 1, code);
            if (nested == nullptr) return nullptr;
            payload = std::move(nested);
            break;
        }
        case wire::KvEntry::kWords:
            payload = std::vector<CTuint32>(in.words().items().begin(), in.words().items().end());
            break;
        case wire::KvEntry::kObjects: {
            std::vector<CTuint32> ids;
            for (const wire::ObjectRef& ref : in.objects().items()) ids.push_back(ref.id());
            payload = std::move(ids);
            break;
        }
        case wire::KvEntry::kNumbers:
            payload = std::vector<CTint32>(in.numbers().items().begin(), in.numbers().items().end());
            break;
        case wire::KvEntry::kStrings: {
            const wire::Strings& items = in.strings();
            if (static_cast<CTuint32>(items.items_size()) > CTkvs_maxItems) {
                code = CTerr_BadArgument;
                return nullptr;
            }
            StringItems strings;
            strings.texts.assign(items.items().begin(), items.items().end());
            strings.pointers.resize(strings.texts.size());
            for (std::size_t i = 0; i < strings.texts.size(); ++i) strings.pointers[i] = strings.texts[i].c_str();
            for (const CTuint32 position : items.null_items()) {
                if (position < strings.pointers.size()) strings.pointers[position] = nullptr;
            }
            payload = std::move(strings);
            break;
        }
        case wire::KvEntry::VALUE_NOT_SET:
            code = CTerr_BadArgument;
            return nullptr;
    }
    return NewEntry(in.key(), type, std::move(payload), code);
}

// A read-only set of the message's entries with handles of its own, nested
// at the depth given; null (and nothing left behind) on failure.
std::unique_ptr<KvsSet> MessageToTree(const wire::KvSet& message, CTuint32 depth, CTerror& code) {
    // A bound on the recursion for a message from elsewhere: the sets the
    // library makes never come near it.
    if (depth > CTkvs_maxNestingLevels + 1) {
        code = CTerr_LimitReached;
        return nullptr;
    }
    std::unique_ptr<KvsSet> set = NewSet(true, code);
    if (set == nullptr) return nullptr;
    for (const wire::KvEntry& in : message.entries()) {
        std::unique_ptr<Entry> entry = MessageToEntry(in, depth, code);
        if (entry == nullptr) return nullptr;
        set->Place(std::move(entry));
    }
    return set;
}

}  // namespace

CTerror KvsToMessage(CTkvs_ct kvs, kalder::sim::v1::KvSet& message) {
    const KvsSet* set = FindSet(kvs);
    if (set == nullptr) return CTerr_BadHandle;
    SetToMessage(*set, message);
    return 0;
}

CTerror KvsPutMessage(CTkvs_ct destination, const kalder::sim::v1::KvSet& message) {
    CTerror code = 0;
    KvsSet* target = SetToChange(destination, code);
    if (target == nullptr) return code;
    if (message.entries_size() == 0) return 0;
    // Everything is made first and placed after, so that a failure leaves
    // the destination as it was.
    std::vector<std::unique_ptr<Entry>> made;
    made.reserve(static_cast<std::size_t>(message.entries_size()));
    for (const kalder::sim::v1::KvEntry& in : message.entries()) {
        std::unique_ptr<Entry> entry = MessageToEntry(in, 1, code);
        if (entry == nullptr) return code;
        made.push_back(std::move(entry));
    }
    for (auto& entry : made) target->Place(std::move(entry));
    return 0;
}
