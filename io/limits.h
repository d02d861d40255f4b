// The fixed sizes of the console, log and script texts. Each size counts the
// terminator: a line holds at most kLineSize - 1 characters.
#pragma once

#include <cstddef>

inline constexpr std::size_t kLineSize = 4096;      // an input line of 4095 characters
inline constexpr std::size_t kPromptSize = 80;      // the prompt text
inline constexpr std::size_t kAnswerSize = 256;     // an answer to an argument prompt: 255 characters
inline constexpr std::size_t kErrorTextSize = 200;  // an error text composed for the console
// A file name built from a base name and an extension: room for the longest
// script name (255 characters) with ".log" or ".err".
inline constexpr std::size_t kFileNameSize = 260;
