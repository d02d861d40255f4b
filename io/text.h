// Small text helpers shared by the shell's units: letter case is ignored the
// way the shell reads command words, type names and status words.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Plain-ASCII case folding, the same in every locale.
inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A letter of the plain-ASCII alphabet: what isalpha answers in the C locale
// the program runs in, without the call.
inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline bool EqualsIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b)) return false;
    }
    return *a == *b;
}

// The first n characters of text equal those of prefix ignoring case, n being
// the prefix's length.
inline bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text == '\0' || FoldCase(*text) != FoldCase(*prefix)) return false;
    }
    return true;
}

inline std::string ToLower(std::string text) {
    for (char& c : text) c = FoldCase(c);
    return text;
}

// The length of the text, but at most max: a fixed buffer's bound.
inline std::size_t BoundedLength(const char* text, std::size_t max) {
    std::size_t length = 0;
    while (length < max && text[length] != '\0') ++length;
    return length;
}

// The lower-case form of a name, for looking it up in a TextMap of
// lower-cased names: folded into room of its own for the usual short name,
// into a string for a longer one, so that a look-up makes no string.
class FoldedName {
public:
    explicit FoldedName(const char* name) {
        std::size_t length = 0;
        for (; length < kShortLength && name[length] != '\0'; ++length) shortText[length] = FoldCase(name[length]);
        if (name[length] == '\0') {
            view = std::string_view(shortText, length);
        } else {
            longText = ToLower(name);
            view = longText;
        }
    }
    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;

    std::string_view View() const { return view; }

private:
    static constexpr std::size_t kShortLength = 64;
    char shortText[kShortLength];
    std::string longText;
    std::string_view view;
};

// Hashes a text and a view of one alike, so that a TextMap is searched with
// a view of a text without a string being made of it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A map keyed by texts, searched with texts or views of them.
template <typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;
