#include "shell/junit_report.h"

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {

constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr const char* kFailureType = "ScriptFailed";
// What a case still open when the report is written failed with.
constexpr const char* kUnfinishedText = "The run ended while the script ran.";
// U+FFFD, the replacement character, in UTF-8.
constexpr const char* kReplacement = "\xEF\xBF\xBD";
constexpr std::uint64_t kMillisecondsPerSecond = 1000;
constexpr std::size_t kMillisecondDigits = 3;

// The forms of a UTF-8 sequence of two, three and four bytes: the lead byte
// masked gives the pattern, and its payload bits begin the code; the smallest
// code of each length keeps out the overlong forms.
struct SequenceForm {
    unsigned char mask;
    unsigned char pattern;
    unsigned char payload;
    std::size_t length;
    std::uint32_t least;
};
constexpr SequenceForm kSequenceForms[] = {
    {0xE0, 0xC0, 0x1F, 2, 0x80},
    {0xF0, 0xE0, 0x0F, 3, 0x800},
    {0xF8, 0xF0, 0x07, 4, 0x10000},
};
constexpr std::uint32_t kLastCode = 0x10FFFF;
constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuationPattern = 0x80;
constexpr unsigned char kContinuationPayload = 0x3F;

bool IsXmlCharacter(std::uint32_t code) {
    if (code < 0x20) return code == '\t' || code == '\n' || code == '\r';
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code <= kLastCode && !surrogate && code != 0xFFFE && code != 0xFFFF;
}

// The number of bytes of the valid UTF-8 sequence at the start of text that
// encodes a character XML 1.0 allows, or 0 when there is none there.
std::size_t XmlCharacterLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(0) < 0x80) return IsXmlCharacter(byte(0)) ? 1 : 0;
    for (const SequenceForm& form : kSequenceForms) {
        if ((byte(0) & form.mask) != form.pattern) continue;
        if (text.size() < form.length) return 0;
        std::uint32_t code = byte(0) & form.payload;
        for (std::size_t i = 1; i < form.length; ++i) {
            if ((byte(i) & kContinuationMask) != kContinuationPattern) return 0;
            code = (code << 6) | (byte(i) & kContinuationPayload);
        }
        return code >= form.least && IsXmlCharacter(code) ? form.length : 0;
    }
    return 0;
}

// The characters written otherwise, in a text and in an attribute value.
struct Escape {
    char character;
    const char* inText;
    const char* inAttribute;
};
constexpr Escape kEscapes[] = {
    {'&', "&amp;", "&amp;"},
    {'<', "&lt;", "&lt;"},
    {'>', "&gt;", "&gt;"},
    {'"', "&quot;", "&quot;"},
    // An attribute value's white space would be read back as blanks.
    {'\t', "\t", "&#9;"},
    {'\n', "\n", "&#10;"},
    // A carriage return as such would be read back as a line feed.
    {'\r', "&#13;", "&#13;"},
};

void AppendAttribute(std::string& xml, const char* name, std::string_view value) {
    xml += ' ';
    xml += name;
    xml += "=\"";
    xml += XmlEscape(value, true);
    xml += '"';
}

// The lines joined by line feeds.
std::string Lines(const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += lines[i];
    }
    return joined;
}

// The report of this run, while one was started.
}  // namespace

std::string XmlEscape(std::string_view text, bool attribute) {
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = XmlCharacterLength(text);
        if (length == 0) {
            escaped += kReplacement;
            text.remove_prefix(1);
            continue;
        }
        const Escape* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                            [&](const Escape& entry) { return entry.character == text[0]; });
        if (escape != std::end(kEscapes)) {
            escaped += attribute ? escape->inAttribute : escape->inText;
        } else {
            escaped.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return escaped;
}

std::string SecondsText(std::uint64_t milliseconds) {
    const std::string fraction = std::to_string(milliseconds % kMillisecondsPerSecond);
    return std::to_string(milliseconds / kMillisecondsPerSecond) + '.' +
           std::string(kMillisecondDigits - fraction.size(), '0') + fraction;
}

// ---- the report ----

void W1T_JUnitReport::ScriptBegin(const std::string& fileName, std::uint32_t tick) {
    if (running.empty()) cases.push_back(Case{fileName, std::string(), {}, 0});
    running.push_back(Running{fileName, tick});
}

void W1T_JUnitReport::ScriptEnd(const std::string& failure, std::uint32_t tick) {
    if (running.empty()) return;
    const Running ended = running.back();
    running.pop_back();
    if (!running.empty()) {
        if (!failure.empty()) Detail(failure);
        return;
    }
    Case& closed = cases.back();
    closed.failure = failure;
    // Ticks wrap at 32 bits; their difference stays right across the wrap.
    closed.milliseconds = tick - ended.startTick;
}

void W1T_JUnitReport::ScriptNotRun(const std::string& fileName, const std::string& message) {
    if (running.empty()) {
        cases.push_back(Case{fileName, message, {}, 0});
    } else {
        Detail(message);
    }
}

void W1T_JUnitReport::Detail(const std::string& text) {
    if (running.empty()) return;
    cases.back().details.push_back(running.size() > 1 ? running.back().name + ": " + text : text);
}

std::string W1T_JUnitReport::Xml() const {
    std::uint64_t milliseconds = 0;
    std::size_t failures = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        milliseconds += cases[i].milliseconds;
        if (!FailureOf(i).empty()) ++failures;
    }

    std::string xml = kXmlDeclaration;
    xml += "<testsuite";
    AppendAttribute(xml, "name", kSuiteName);
    AppendAttribute(xml, "tests", std::to_string(cases.size()));
    AppendAttribute(xml, "failures", std::to_string(failures));
    AppendAttribute(xml, "errors", "0");
    AppendAttribute(xml, "skipped", "0");
    AppendAttribute(xml, "time", SecondsText(milliseconds));
    xml += ">\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& entry = cases[i];
        const std::string failure = FailureOf(i);
        xml += "  <testcase";
        AppendAttribute(xml, "name", entry.name);
        AppendAttribute(xml, "classname", kSuiteName);
        AppendAttribute(xml, "time", SecondsText(entry.milliseconds));
        if (failure.empty() && entry.details.empty()) {
            xml += "/>\n";
            continue;
        }
        xml += ">\n";
        if (!failure.empty()) {
            xml += "    <failure";
            AppendAttribute(xml, "message", failure);
            AppendAttribute(xml, "type", kFailureType);
            xml += '>';
            xml += XmlEscape(entry.details.empty() ? failure : Lines(entry.details), false);
            xml += "</failure>\n";
        } else {
            // A script that passed may still have had an Assert fail that
            // went on: it is shown, but fails nothing.
            xml += "    <system-out>" + XmlEscape(Lines(entry.details), false) + "</system-out>\n";
        }
        xml += "  </testcase>\n";
    }
    xml += "</testsuite>\n";
    return xml;
}

std::string W1T_JUnitReport::FailureOf(std::size_t index) const {
    const bool open = index + 1 == cases.size() && !running.empty();
    return open ? std::string(kUnfinishedText) : cases[index].failure;
}

// ---- the listener ----

W1T_JUnitListener::W1T_JUnitListener(std::string path) : path(std::move(path)) {}

void W1T_JUnitListener::ScriptBegin(const std::string& fileName) { report.ScriptBegin(fileName, HostTickCount()); }

void W1T_JUnitListener::ScriptEnd(const std::string& failure) { report.ScriptEnd(failure, HostTickCount()); }

void W1T_JUnitListener::ScriptNotRun(const std::string& fileName, const std::string& message) {
    report.ScriptNotRun(fileName, message);
}

void W1T_JUnitListener::Detail(const std::string& text) { report.Detail(text); }

void W1T_JUnitListener::RunEnd() { Write(); }

int W1T_JUnitListener::Write() const {
    const bool written = HostWriteFileAtomically(path, report.Xml());
    if (!written) HostWriteStderr(("Unable to write the JUnit report '" + path + "'.\n").c_str());
    return written ? 1 : 0;
}

std::unique_ptr<W1T_JUnitListener> MakeJUnitListener(const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    return std::make_unique<W1T_JUnitListener>(path);
}
