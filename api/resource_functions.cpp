#include "api/resource_functions.h"

#include "ct_kvs.h"
#include "shell/variables.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The signals joined by single blanks, cut to the string variable's room.
void JoinSignals(const char* const* signals, CTuint32 count, char* text) {
    std::string joined;
    for (CTuint32 i = 0; i < count; ++i) {
        if (i > 0) joined += ' ';
        if (signals[i] != nullptr) joined += signals[i];
    }
    const std::size_t kept = std::min(joined.size(), W1T_Variable::kStringBufferSize - 1);
    std::memcpy(text, joined.data(), kept);
    text[kept] = '\0';
}

}  // namespace

CTuint32 W1T_CTsd_RetrieveSignals::ExecuteCTfunction() {
    CTgrp_ct group{};
    CTuint32 count{};
    CTuint32 patterns{};
    char** text{};
    CTkvs_ct rtc{};
    CTkvs_ct options{};
    CTtranInfo* tran{};
    CTmode mode{};
    ArgIn_CTgrp_ct(1, group, kResourceGroupPrompt);
    ArgIn_CTuint32(2, count, "Enter 'Number of Signals'");
    ArgIn_CTuint32(3, patterns, "Enter 'Patterns'");
    ArgOut_CTstring(4, text, "Enter 'Buffer name'");
    ArgIn_CTkvs_ct(5, rtc, kResourceRtcPrompt);
    ArgIn_CTkvs_ct(6, options, kResourceOptionsPrompt);
    ArgOut_CTtranInfo(7, tran, kResourceTranPrompt);
    ArgIn_CTmode(8, mode, kResourceModePrompt);
    // The text is emptied before the gate, so also when the command does not run.
    if (text != nullptr) (*text)[0] = '\0';
    if (!CanExecute()) return CT_statusFail;
    // The library refuses a count above its bound before it looks at the array;
    // no array that large is made.
    std::vector<CTuint32> array(count <= kMaxSignals ? count : 0);
    const CTstatus status = CTsd_RetrieveSignals(group, count, patterns, array.data(), rtc, options, tran, mode);
    if (status == CT_statusOK) {
        const char* const* signals = nullptr;
        CTuint32 received = 0;
        CTerror ignored = 0;
        if (CTkvs_GetStringArray(tran->eventData, Sd_keySignals, &signals, &received, &ignored) == CT_statusOK) {
            JoinSignals(signals, received, *text);
        }
    }
    return status;
}
