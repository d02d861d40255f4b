// Key-value sets of the server model: the data of queued events, session
// parameters, a group's run-time controls and information, container and
// object parameters, administration stores, request and reply entries. They
// are the model's own plain values (entries in the order each key was first
// put, each with its value-type code and value, ct_kvs.h), held in the
// boundary's KvSet message (platform/link/kalder_sim.proto), so that they
// cross to the client library as they are; the model never holds the client
// library's sets or their handles. The rules are the library's: putting a
// present key replaces its type and value in place; a read names its type
// and finds only an entry of that type.
#pragma once

#include "ct_kvs.h"
#include "ct_types.h"
#include "platform/link/kalder_sim.pb.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The most bytes of entries one set may bring into the model from a client
// (its encoded size); a larger one is refused with CTerr_LimitReached.
inline constexpr std::size_t kSimMaxSetBytes = std::size_t{16} << 20;

class SimSet {
public:
    using Entry = kalder::sim::v1::KvEntry;

    SimSet() = default;
    explicit SimSet(kalder::sim::v1::KvSet entries) : message(std::move(entries)) {}

    CTuint32 Count() const { return static_cast<CTuint32>(message.entries_size()); }
    bool Empty() const { return message.entries_size() == 0; }
    // The entry of the key, or null.
    const Entry* Find(CTkey key) const;
    void Clear() { message.Clear(); }

    void PutBool(CTkey key, CTbool value) { PutWord(key, CTkvs_valtypBool, value != 0 ? 1 : 0); }
    void PutUInt(CTkey key, CTuint32 value) { PutWord(key, CTkvs_valtypUInt, value); }
    void PutSymbol(CTkey key, CTkey value) { PutWord(key, CTkvs_valtypSymbol, value); }
    void PutInt(CTkey key, CTint32 value);
    void PutIRange(CTkey key, CTint32 lower, CTint32 upper);
    void PutString(CTkey key, std::string_view value);
    void PutStringArray(CTkey key, const std::vector<std::string>& items);
    void PutUIntArray(CTkey key, const std::vector<CTuint32>& items);
    void PutSet(CTkey key, const SimSet& value);
    // Puts a copy of the entry, as putting its value would.
    void PutEntry(const Entry& entry);
    // Puts every entry of the other set into this one, in its order, as
    // putting each would.
    void Merge(const SimSet& other);
    // Removes the entries of the keys that are present.
    void Remove(const std::vector<CTkey>& keys);
    // Keeps only the entries of the listed keys, in the set's own order.
    void KeepOnly(const std::vector<CTkey>& keys);

    // Reads answer 0, CTerr_KeyNotFound or CTerr_WrongType (an entry of
    // another type).
    CTerror GetType(CTkey key, CTvaltyp& type) const;
    CTerror GetSymbol(CTkey key, CTkey& value) const;
    CTerror GetStatus(CTkey key, CTuint32& value) const;
    CTerror GetInt(CTkey key, CTint32& value) const;
    // A string array's items; a null item is none.
    CTerror GetString(CTkey key, std::string& value) const;
    CTerror GetStringArray(CTkey key, std::vector<std::optional<std::string>>& items) const;
    CTerror GetUIntArray(CTkey key, std::vector<CTuint32>& items) const;

    const kalder::sim::v1::KvSet& Message() const { return message; }
    kalder::sim::v1::KvSet& Message() { return message; }

private:
    void PutWord(CTkey key, CTvaltyp type, CTuint32 value);
    // The entry of the key to overwrite in place, or a new one behind the others.
    Entry& Slot(CTkey key);
    // The entry of the key and type for a read: 0, or the read's error.
    CTerror Typed(CTkey key, CTvaltyp type, const Entry*& entry) const;

    kalder::sim::v1::KvSet message;
};
