// Bounds table of the channel state record: every text field holds 1023
// characters and its terminator. Each row decodes a state reply whose text
// for one field has a length at and around the bound into a record whose
// every byte was marked beforehand, and compares the whole record byte for
// byte: the field holds the text cut to 1023, and every byte the decoding
// has no business writing (the rest of the field, the fields beside it) still
// holds its mark.

#include "bounds_texts.h"
#include "ct_kvs.h"
#include "sim_protocol.h"
#include "simulator/simtarn.h"
#include "test_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr std::size_t k64KiB = 65536;
constexpr unsigned char kMark = 0x5A;
constexpr const char* kChannel = "Chan1";

// A state reply built with the key-value-set library.
class Reply : public TestSetOf<Reply> {
public:
    // Everything up to the channel's activity, with the signal buffer given.
    Reply& Front(const std::vector<std::string>& signals) {
        return Symbol(Sim_keyOperatingMode, Sim_modeInteractive)
            .UInts(Sim_keyResourcesInGroup, {Sim_resPlayer})
            .UInts(Sim_keyResourcesAvailable, {10, 11, 14, 15, 18})
            .Strings(Sim_keySignals, signals)
            .Symbol(Sim_keyPlayerState, Sim_stateActive)
            .Symbol(Sim_keyRecorderState, Sim_stateIdle)
            .Symbol(Sim_keySigGeneratorState, Sim_statePaused)
            .Symbol(Sim_keySigDetectorState, Sim_stateIdle)
            .Symbol(Sim_keyCCRState, Sim_stateIdle);
    }
    Reply& Executing(CTkey command) {
        return Front({"1", "2"}).Bool(Sim_keyChannelActive, 1).Symbol(Sim_keyCurrentCommand, command);
    }
};

// Writes the text into the field as the decoding does: at most 1023
// characters, then the terminator; the bytes behind it are not touched.
void PutText(ChannelState::Text& field, const std::string& text) {
    const std::size_t length = std::min<std::size_t>(text.size(), 1023);
    std::memcpy(field.data(), text.data(), length);
    field[length] = '\0';
}

// What decoding the front of a reply writes, the signal buffer aside.
void ExpectFront(ChannelState& state) {
    PutText(state.name, kChannel);
    state.operatingMode = ModeInteractive;
    state.resourcesInGroup[0] = Sim_resPlayer;
    state.numResourcesInGroup = 1;
    state.resourcesAvailable = {10, 11, 14, 15, 18};
    state.numResourcesAvailable = 5;
    state.playerState = ResourceActive;
    state.recorderState = ResourceIdle;
    state.sigGeneratorState = ResourcePaused;
    state.sigDetectorState = ResourceIdle;
    state.ccrState = ResourceIdle;
}

void ExpectExecuting(ChannelState& state, CTkey command) {
    ExpectFront(state);
    PutText(state.signalBuffer, "1 2");
    state.channelActive = 1;
    state.currentCommand = command;
}

// One field of the record: its name, where it begins and how long it is.
struct Field {
    const char* name;
    std::size_t begin;
    std::size_t size;
};

template <typename T>
Field FieldOf(const char* name, const ChannelState& record, const T& member) {
    const auto begin =
        reinterpret_cast<const unsigned char*>(&member) - reinterpret_cast<const unsigned char*>(&record);
    return Field{name, static_cast<std::size_t>(begin), sizeof member};
}

// The name of the record's field at the byte offset.
std::string FieldAt(std::size_t offset) {
    static const ChannelState r{};
    const Field fields[] = {
        FieldOf("name", r, r.name),
        FieldOf("operatingMode", r, r.operatingMode),
        FieldOf("resourcesAvailable", r, r.resourcesAvailable),
        FieldOf("numResourcesAvailable", r, r.numResourcesAvailable),
        FieldOf("resourcesInGroup", r, r.resourcesInGroup),
        FieldOf("numResourcesInGroup", r, r.numResourcesInGroup),
        FieldOf("signalBuffer", r, r.signalBuffer),
        FieldOf("playerState", r, r.playerState),
        FieldOf("recorderState", r, r.recorderState),
        FieldOf("sigGeneratorState", r, r.sigGeneratorState),
        FieldOf("sigDetectorState", r, r.sigDetectorState),
        FieldOf("ccrState", r, r.ccrState),
        FieldOf("channelActive", r, r.channelActive),
        FieldOf("currentCommand", r, r.currentCommand),
        FieldOf("destinationAddress", r, r.destinationAddress),
        FieldOf("tvm", r, r.tvm),
        FieldOf("signalsSent", r, r.signalsSent),
        FieldOf("tvmList", r, r.tvmList),
        FieldOf("numTvms", r, r.numTvms),
        FieldOf("startingOffset", r, r.startingOffset),
        FieldOf("numToRetrieve", r, r.numToRetrieve),
    };
    for (const Field& field : fields) {
        if (offset >= field.begin && offset < field.begin + field.size) {
            return std::string(field.name) + " byte " + std::to_string(offset - field.begin);
        }
    }
    return "padding at " + std::to_string(offset);
}

// The two records are the same byte for byte; the first difference is named.
::testing::AssertionResult SameRecord(const ChannelState& actual, const ChannelState& expected) {
    const auto* a = reinterpret_cast<const unsigned char*>(&actual);
    const auto* b = reinterpret_cast<const unsigned char*>(&expected);
    for (std::size_t i = 0; i < sizeof(ChannelState); ++i) {
        if (a[i] != b[i]) {
            return ::testing::AssertionFailure()
                   << "the records differ first at " << FieldAt(i) << ": " << static_cast<int>(a[i]) << " where "
                   << static_cast<int>(b[i]) << " was expected";
        }
    }
    return ::testing::AssertionSuccess();
}

// The text fields of the record, each with a reply that fills it.
enum class TextField { Name, SignalBuffer, SignalWords, DestinationAddress, Tvm, SignalsSent, TvmList };

const char* FieldName(TextField field) {
    switch (field) {
        case TextField::Name:
            return "name";
        case TextField::SignalBuffer:
            return "signalBuffer";
        case TextField::SignalWords:
            return "signalBufferOfWords";
        case TextField::DestinationAddress:
            return "destinationAddress";
        case TextField::Tvm:
            return "tvm";
        case TextField::SignalsSent:
            return "signalsSent";
        case TextField::TvmList:
            return "tvmList";
    }
    return "?";
}

// The text split into words of at most nine letters.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size(); at += 9) words.push_back(text.substr(at, 9));
    return words;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

using StateRow = std::tuple<TextField, std::size_t>;

class BoundsStateText : public ::testing::TestWithParam<StateRow> {};

// A text of this length in the reply is held to 1023 characters and
// terminated in its field; nothing else in the record changes but what the
// reply carries.
TEST_P(BoundsStateText, ATextFieldHolds1023Characters) {
    const auto [field, length] = GetParam();
    const std::string text = Pattern(length);
    ChannelState actual;
    std::memset(&actual, kMark, sizeof actual);
    ChannelState expected = actual;
    std::string channel = kChannel;

    Reply reply;
    switch (field) {
        case TextField::Name:
            channel = text;
            reply.Front({"1", "2"}).Bool(Sim_keyChannelActive, 0);
            ExpectFront(expected);
            PutText(expected.name, text);
            PutText(expected.signalBuffer, "1 2");
            expected.channelActive = 0;
            break;
        case TextField::SignalBuffer:
        case TextField::SignalWords: {
            const std::vector<std::string> signals =
                field == TextField::SignalBuffer ? std::vector<std::string>{text} : Words(text);
            reply.Front(signals).Bool(Sim_keyChannelActive, 0);
            ExpectFront(expected);
            PutText(expected.signalBuffer, Joined(signals));
            expected.channelActive = 0;
            break;
        }
        case TextField::DestinationAddress:
            reply.Executing(CCR_cmdMakeCall).String(Sim_keyDestinationAddress, text);
            ExpectExecuting(expected, CCR_cmdMakeCall);
            PutText(expected.destinationAddress, text);
            break;
        case TextField::Tvm:
            reply.Executing(Sim_cmdRecord).String(Sim_keyTVM, text);
            ExpectExecuting(expected, Sim_cmdRecord);
            PutText(expected.tvm, text);
            break;
        case TextField::SignalsSent:
            reply.Executing(Sim_cmdSendSignals).String(Sim_keySignalsSent, text);
            ExpectExecuting(expected, Sim_cmdSendSignals);
            PutText(expected.signalsSent, text);
            break;
        case TextField::TvmList:
            // A full list: the last entry lies just before the entry count.
            reply.Executing(Sim_cmdPlay)
                .Strings(Sim_keyTVMList, std::vector<std::string>(ChannelState::kMaxTvms, text))
                .UInt(Sim_keyStartingOffset, 7);
            ExpectExecuting(expected, Sim_cmdPlay);
            for (ChannelState::Text& entry : expected.tvmList) PutText(entry, text);
            expected.numTvms = 25;
            expected.startingOffset = 7;
            break;
    }

    EXPECT_EQ(DecodeStateReply(reply.Handle(), channel.c_str(), actual), 1);
    EXPECT_TRUE(SameRecord(actual, expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsStateText,
                         ::testing::Combine(::testing::Values(TextField::Name, TextField::SignalBuffer,
                                                              TextField::SignalWords, TextField::DestinationAddress,
                                                              TextField::Tvm, TextField::SignalsSent,
                                                              TextField::TvmList),
                                            ::testing::Values(1022, 1023, 1024, 2046, k64KiB)),
                         [](const ::testing::TestParamInfo<StateRow>& info) {
                             return std::string(FieldName(std::get<0>(info.param))) + "_length" +
                                    std::to_string(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------
// The signal words: 1000 per signal string

using WordRow = std::tuple<std::size_t, std::size_t>;  // words given, words kept

class BoundsSignalWords : public ::testing::TestWithParam<WordRow> {};

// A signal string of this many words gives its first 1000, each whole, both
// when split and when put into a request set as a string array.
TEST_P(BoundsSignalWords, ASignalStringGivesAtMost1000Words) {
    const auto [given, kept] = GetParam();
    std::string signals;
    for (std::size_t i = 1; i <= given; ++i) signals += (i > 1 ? " w" : "w") + std::to_string(i);
    std::vector<std::string> expected;
    for (std::size_t i = 1; i <= kept; ++i) expected.push_back("w" + std::to_string(i));

    EXPECT_EQ(SplitSignalWords(signals.c_str(), kMaxSignalWords), expected);

    Reply request;
    PutSignals(request.Handle(), Sim_keySignals, signals.c_str());
    const char* const* items = nullptr;
    CTuint32 count = 0;
    CTerror error = 0;
    ASSERT_EQ(CTkvs_GetStringArray(request.Handle(), Sim_keySignals, &items, &count, &error), CT_statusOK);
    std::vector<std::string> put;
    for (CTuint32 i = 0; i < count; ++i) put.emplace_back(items[i] != nullptr ? items[i] : "<null>");
    EXPECT_EQ(put, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsSignalWords,
                         ::testing::Values(WordRow{999, 999}, WordRow{1000, 1000}, WordRow{1001, 1000},
                                           WordRow{2000, 1000}, WordRow{k64KiB, 1000}),
                         [](const ::testing::TestParamInfo<WordRow>& info) {
                             return "words" + std::to_string(std::get<0>(info.param));
                         });

}  // namespace
