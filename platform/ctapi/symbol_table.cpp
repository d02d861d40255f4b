// The symbol-table service: named symbols and constants read from a text file.
//
// The file holds one entry per line:
//
//     kind  name  value     # comment
//
// kind is symbol, uint, int or string (lower case). A name is letters, digits
// and underscores, not starting with a digit, compared exactly. A symbol or
// uint value is an unsigned 32-bit number, an int a signed one (may begin with
// "-"), each in decimal or 0x hexadecimal; a string value is in double quotes,
// with \" and \\ as its only escapes. Blanks and tabs separate the fields;
// "#" outside a string starts a comment; blank lines and leading and trailing
// blanks are ignored. A line ends in a line feed, a carriage return and a line
// feed, or a lone carriage return (a file saved with old Mac line ends). One
// name may be used once per kind. Anything else refuses the whole file,
// naming its line. Only a regular file of at most VXsym_maxTableFileBytes is
// read; anything else cannot be read.

#include "vx_symbols.h"

#include "ct_errors.h"
#include "platform/host/regular_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// A name or a string constant fits a 256-byte string variable with its terminator.
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxStringLength = 255;
constexpr std::uint64_t kMaxUnsigned = std::numeric_limits<CTuint32>::max();
constexpr std::uint64_t kMaxPositiveInt = std::numeric_limits<CTint32>::max();
constexpr std::uint64_t kMaxNegativeInt = kMaxPositiveInt + 1;  // magnitude of the lowest int
// The sub-error is signed 32-bit; a later line is reported as this one.
constexpr std::size_t kMaxReportedLine = std::numeric_limits<CTint32>::max();
constexpr unsigned kDecimalBase = 10;
constexpr unsigned kHexBase = 16;
constexpr unsigned kHexLetterValue = 10;  // value of hex digit "a"

constexpr VX_Status kSuccess{1, 0, 0};
constexpr VX_Status kNotFound{0, CTerr_NotFound, 0};
constexpr VX_Status kBadArgument{0, CTerr_BadArgument, 0};
constexpr VX_Status kCannotRead{0, VXsym_errCannotReadTable, 0};
constexpr VX_Status kDuplicateName{0, VXsym_errDuplicateName, 0};

enum class Kind { Symbol, Uint, Int, String };
constexpr std::size_t kKindCount = 4;
static_assert(static_cast<std::size_t>(Kind::String) + 1 == kKindCount, "one name index per kind");

struct KindWord {
    std::string_view word;
    Kind kind;
};
constexpr KindWord kKindWords[] = {
    {"symbol", Kind::Symbol},
    {"uint", Kind::Uint},
    {"int", Kind::Int},
    {"string", Kind::String},
};

struct Entry {
    Kind kind{};
    std::string name;
    CTuint32 unsignedValue{};  // symbol and uint
    CTint32 signedValue{};     // int
    std::string text;          // string
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || IsDigit(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; });
}

// The value of a digit in the base, or the base itself when c is none.
unsigned DigitValue(char c, unsigned base) {
    unsigned value = base;
    if (IsDigit(c)) {
        value = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
        value = static_cast<unsigned>(c - 'a') + kHexLetterValue;
    } else if (c >= 'A' && c <= 'F') {
        value = static_cast<unsigned>(c - 'A') + kHexLetterValue;
    }
    return value < base ? value : base;
}

// Reads a decimal or 0x-hexadecimal number no larger than limit.
bool ParseMagnitude(std::string_view text, std::uint64_t limit, std::uint64_t& value) {
    unsigned base = kDecimalBase;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = kHexBase;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    std::uint64_t result = 0;
    for (char c : text) {
        const unsigned digit = DigitValue(c, base);
        if (digit == base) return false;
        result = result * base + digit;
        if (result > limit) return false;  // checked per digit, so result never overflows
    }
    value = result;
    return true;
}

bool ParseUnsigned(std::string_view text, CTuint32& value) {
    std::uint64_t magnitude = 0;
    if (!ParseMagnitude(text, kMaxUnsigned, magnitude)) return false;
    value = static_cast<CTuint32>(magnitude);
    return true;
}

bool ParseSigned(std::string_view text, CTint32& value) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    std::uint64_t magnitude = 0;
    if (!ParseMagnitude(text, negative ? kMaxNegativeInt : kMaxPositiveInt, magnitude)) return false;
    const std::int64_t signedMagnitude = static_cast<std::int64_t>(magnitude);
    value = static_cast<CTint32>(negative ? -signedMagnitude : signedMagnitude);
    return true;
}

// Walks one line of the table, field by field.
class LineCursor {
public:
    explicit LineCursor(std::string_view line) : rest(line) {}

    void SkipBlanks() {
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    }
    // Nothing but a comment is left.
    bool AtEnd() const { return rest.empty() || rest.front() == '#'; }
    // Fields are separated by at least one blank, and another field must follow.
    bool SkipSeparator() {
        if (rest.empty() || !IsBlank(rest.front())) return false;
        SkipBlanks();
        return !AtEnd();
    }
    // A word runs to a blank, a comment or the end of the line.
    std::string_view Word() {
        std::size_t length = 0;
        while (length < rest.size() && !IsBlank(rest[length]) && rest[length] != '#') ++length;
        const std::string_view word = rest.substr(0, length);
        rest.remove_prefix(length);
        return word;
    }
    // A double-quoted string with \" and \\ escapes; false when it is not one.
    bool QuotedString(std::string& text) {
        if (rest.empty() || rest.front() != '"') return false;
        rest.remove_prefix(1);
        text.clear();
        while (!rest.empty()) {
            char c = rest.front();
            rest.remove_prefix(1);
            if (c == '"') return true;
            if (c == '\\') {
                if (rest.empty() || (rest.front() != '"' && rest.front() != '\\')) return false;
                c = rest.front();
                rest.remove_prefix(1);
            }
            // A terminator could not be handed out as part of the text.
            if (c == '\0' || text.size() == kMaxStringLength) return false;
            text.push_back(c);
        }
        return false;  // unterminated
    }

private:
    std::string_view rest;
};

enum class LineResult { Empty, Entry, Malformed };

LineResult ParseLine(std::string_view line, Entry& entry) {
    LineCursor cursor(line);
    cursor.SkipBlanks();
    if (cursor.AtEnd()) return LineResult::Empty;

    const std::string_view kindWord = cursor.Word();
    const auto* kindFound = std::find_if(std::begin(kKindWords), std::end(kKindWords),
                                         [kindWord](const KindWord& k) { return k.word == kindWord; });
    if (kindFound == std::end(kKindWords) || !cursor.SkipSeparator()) return LineResult::Malformed;
    entry.kind = kindFound->kind;

    const std::string_view name = cursor.Word();
    if (!IsValidName(name) || !cursor.SkipSeparator()) return LineResult::Malformed;
    entry.name = name;

    bool valueRead = false;
    switch (entry.kind) {
    case Kind::Symbol:
    case Kind::Uint:
        valueRead = ParseUnsigned(cursor.Word(), entry.unsignedValue);
        break;
    case Kind::Int:
        valueRead = ParseSigned(cursor.Word(), entry.signedValue);
        break;
    case Kind::String:
        valueRead = cursor.QuotedString(entry.text);
        break;
    }
    cursor.SkipBlanks();
    return valueRead && cursor.AtEnd() ? LineResult::Entry : LineResult::Malformed;
}

}  // namespace

struct SymbolTable::Impl {
    // In file order, then in order of addition; a deque keeps the texts
    // handed out in place when entries are added.
    std::deque<Entry> entries;
    bool sorted = false;
    std::vector<std::size_t> byValue;  // after Sort: symbol entries, by value, then file order
    // Every entry by its name, one index per kind (a name is used once per
    // kind); the views are of the names in the deque, which stay in place.
    std::array<std::unordered_map<std::string_view, const Entry*>, kKindCount> byName;

    void Clear() {
        entries.clear();
        for (auto& names : byName) names.clear();
        byValue.clear();
        sorted = false;
    }

    // Appends an entry to the file order and the name index.
    const Entry& Push(Entry entry) {
        const Entry& pushed = entries.emplace_back(std::move(entry));
        byName[static_cast<std::size_t>(pushed.kind)].emplace(pushed.name, &pushed);
        return pushed;
    }

    const Entry* FindName(Kind kind, std::string_view name) const {
        // Every name held begins with a letter or an underscore: a number, an
        // "@" symbol or a quoted text is no name, and needs no look-up.
        if (name.empty() || !(IsLetter(name.front()) || name.front() == '_')) return nullptr;
        const auto& names = byName[static_cast<std::size_t>(kind)];
        const auto found = names.find(name);
        return found != names.end() ? found->second : nullptr;
    }

    const Entry* FindSymbol(CTkey value) const {
        if (sorted) {
            // The value index is stable, so the first match is the first in file order.
            const auto position = std::lower_bound(
                byValue.begin(), byValue.end(), value,
                [this](std::size_t index, CTkey key) { return entries[index].unsignedValue < key; });
            if (position == byValue.end() || entries[*position].unsignedValue != value) return nullptr;
            return &entries[*position];
        }
        for (const Entry& entry : entries) {
            if (entry.kind == Kind::Symbol && entry.unsignedValue == value) return &entry;
        }
        return nullptr;
    }

    void BuildIndexes() {
        byValue.clear();
        for (std::size_t index = 0; index < entries.size(); ++index) {
            if (entries[index].kind == Kind::Symbol) byValue.push_back(index);
        }
        std::stable_sort(byValue.begin(), byValue.end(), [this](std::size_t a, std::size_t b) {
            return entries[a].unsignedValue < entries[b].unsignedValue;
        });
        sorted = true;
    }

    // Appends an entry, keeping the value index in order once the table is sorted.
    void Add(Entry entry) {
        const Entry& added = Push(std::move(entry));
        if (!sorted) return;
        if (added.kind == Kind::Symbol) {
            // Last in file order: after every symbol of the same value.
            const auto position = std::upper_bound(
                byValue.begin(), byValue.end(), added.unsignedValue,
                [this](CTkey key, std::size_t index) { return key < entries[index].unsignedValue; });
            byValue.insert(position, entries.size() - 1);
        }
    }
};

SymbolTable::SymbolTable() : impl(std::make_unique<Impl>()) {}

SymbolTable::~SymbolTable() = default;

VX_Status SymbolTable::Load(const char* path) {
    impl->Clear();
    if (path == nullptr) return kBadArgument;
    std::string text;
    if (!HostReadRegularFile(path, VXsym_maxTableFileBytes, text)) return kCannotRead;
    return Parse(text);
}

VX_Status SymbolTable::Parse(const std::string& text) {
    impl->Clear();
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        ++lineNumber;
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        // A carriage return and the line feed after it end one line.
        start = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;

        Entry entry;
        const LineResult result = ParseLine(line, entry);
        if (result == LineResult::Empty) continue;
        if (result == LineResult::Malformed || impl->FindName(entry.kind, entry.name) != nullptr) {
            impl->Clear();
            const auto reported = static_cast<CTint32>(std::min(lineNumber, kMaxReportedLine));
            return VX_Status{0, VXsym_errBadTableFile, reported};
        }
        impl->Push(std::move(entry));
    }
    return kSuccess;
}

VX_Status SymbolTable::NameToSymbol(const char* name, CTkey* symbol) const {
    if (name == nullptr || symbol == nullptr) return kBadArgument;
    const Entry* entry = impl->FindName(Kind::Symbol, name);
    if (entry == nullptr) return kNotFound;
    *symbol = entry->unsignedValue;
    return kSuccess;
}

VX_Status SymbolTable::NameToUint(const char* name, CTuint32* value) const {
    if (name == nullptr || value == nullptr) return kBadArgument;
    const Entry* entry = impl->FindName(Kind::Uint, name);
    if (entry == nullptr) return kNotFound;
    *value = entry->unsignedValue;
    return kSuccess;
}

VX_Status SymbolTable::NameToInt(const char* name, CTint32* value) const {
    if (name == nullptr || value == nullptr) return kBadArgument;
    const Entry* entry = impl->FindName(Kind::Int, name);
    if (entry == nullptr) return kNotFound;
    *value = entry->signedValue;
    return kSuccess;
}

VX_Status SymbolTable::NameToString(const char* name, const char** text) const {
    if (name == nullptr || text == nullptr) return kBadArgument;
    const Entry* entry = impl->FindName(Kind::String, name);
    if (entry == nullptr) return kNotFound;
    *text = entry->text.c_str();
    return kSuccess;
}

VX_Status SymbolTable::SymbolToName(CTkey symbol, const char** name) const {
    if (name == nullptr) return kBadArgument;
    const Entry* entry = impl->FindSymbol(symbol);
    if (entry == nullptr) return kNotFound;
    *name = entry->name.c_str();
    return kSuccess;
}

VX_Status SymbolTable::AddUint(const char* name, CTuint32 value) {
    if (name == nullptr || !IsValidName(name)) return kBadArgument;
    if (impl->FindName(Kind::Uint, name) != nullptr) return kDuplicateName;
    Entry entry;
    entry.kind = Kind::Uint;
    entry.name = name;
    entry.unsignedValue = value;
    impl->Add(std::move(entry));
    return kSuccess;
}

VX_Status SymbolTable::Sort() {
    impl->BuildIndexes();
    return kSuccess;
}

std::size_t SymbolTable::Count() const { return impl->entries.size(); }

SymbolTable* pNXLSSymbolTable = nullptr;

namespace {
std::unique_ptr<SymbolTable> loadedTable;  // owns what pNXLSSymbolTable names
}  // namespace

VX_Status VXsym_Initialize(const char* path) {
    // A second call replaces the table; when it fails, no table is left.
    VXsym_Shutdown();
    auto table = std::make_unique<SymbolTable>();
    const VX_Status status = table->Load(path);
    if (status.status != kSuccess.status) return status;
    loadedTable = std::move(table);
    pNXLSSymbolTable = loadedTable.get();
    return status;
}

void VXsym_Shutdown() {
    pNXLSSymbolTable = nullptr;
    loadedTable.reset();
}
