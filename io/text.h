// Small text helpers shared by the shell's units: letter case is ignored the
// way the shell reads command words, type names and status words.
#pragma once

#include <cstddef>
#include <string>

// Plain-ASCII case folding, the same in every locale.
inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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
