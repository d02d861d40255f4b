// The texts of the bounds tables: a pattern whose cuts show, and the
// comparisons that report a long text in one line.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// A text of letters only (no separator, quote or dot) whose every prefix
// differs from its shifted copies, so a cut in the wrong place shows.
inline std::string Pattern(std::size_t length) {
    std::string text(length, 'a');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i * 5 + i / 26) % 26);
    return text;
}

// A short text as itself; a long one as its length and whether it is the
// pattern, so that a failing row prints one line, not 64 KiB.
inline std::string Describe(const std::string& text) {
    if (text.size() <= 40) return '"' + text + '"';
    const std::string pattern = Pattern(text.size());
    std::size_t at = 0;
    while (at < text.size() && text[at] == pattern[at]) ++at;
    return std::to_string(text.size()) + " characters" +
           (at == text.size() ? std::string(" of the pattern")
                              : " differing from the pattern at " + std::to_string(at));
}

inline std::vector<std::string> Described(const std::vector<std::string>& texts) {
    std::vector<std::string> described;
    for (const std::string& text : texts) described.push_back(Describe(text));
    return described;
}

// Equal texts; a difference is reported by the lengths and the first place
// the texts part, so that a failing row prints one line.
inline ::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "a text of " << actual.size() << " characters where " << expected.size()
                                         << " were expected; they part at " << at << ": \"" << actual.substr(at, 30)
                                         << "\" against \"" << expected.substr(at, 30) << "\"";
}
