// SimTarn, the simulator request client, and the simulator commands over it:
// the decoding of state replies, the entries of every request in the call
// journal, logging in and out, and each command's arguments, messages and
// requests against a board of the server model.

#include "simulator/simtarn.h"

#include "commands/command_tables.h"
#include "ct_client.h"
#include "ct_errors.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "platform/ctapi/journal.h"
#include "platform/ctapi/kvs_message.h"
#include "platform/host/host_clock.h"
#include "platform/mediasim/board.h"
#include "platform/mediasim/data_sets.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "shell/shell.h"
#include "shipped_symbols.h"
#include "sim_protocol.h"
#include "simulator/commands.h"
#include "temp_folder.h"
#include "test_set.h"
#include "test_shell.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// CT_kvsEmpty and symbol values that no table names appear in the journal in decimal, so
// expectations for them are built here.
std::string Dec(CTuint32 value) { return std::to_string(value); }
// A symbol argument as the call journal shows it: by its name where a loaded
// symbol table knows it, else in decimal.
std::string Sym(CTuint32 value) {
    // The answer depends on the table loaded at the moment of the call, so expected text has to be
    // built while the same table is loaded as when the journal line is written. SimCommandsTest
    // loads one in SetUp, and the same expectations work with or without it.
    const char* name = nullptr;
    // The null test comes first because no table need be loaded. The returned pointer is copied
    // into a string, so a later change of the table does not touch the expected text.
    if (pNXLSSymbolTable != nullptr && pNXLSSymbolTable->SymbolToName(value, &name).status == 1) return name;
    return Dec(value);
}

// ---------------------------------------------------------------------------
// Decoding state replies

// A reply built with the key-value-set library.
class Reply : public TestSetOf<Reply> {
public:
    // Everything up to the channel's activity, as a board answers for an
    // interactive channel with a player in a group, two buffered signals,
    // the player active and the signal generator paused.
    Reply& Front() {
        // The channel's activity is left out on purpose: each case adds it with its own value, and
        // AFailedStateRequestPrintsOneLine uses the front alone as a reply that breaks off too
        // early.
        return Symbol(Sim_keyOperatingMode, Sim_modeInteractive)
            .UInts(Sim_keyResourcesInGroup, {Sim_resPlayer})
            .UInts(Sim_keyResourcesAvailable, {10, 11, 14, 15, 18})
            .Items(Sim_keySignals, {"1", "2"})
            .States();
    }
    // Kept apart from Front so that a case can give its own mode, resources and signals and still
    // have a full set of five states. Active, idle and paused all occur, so a decoder that mixed
    // up two differing states would be noticed.
    Reply& States() {
        return Symbol(Sim_keyPlayerState, Sim_stateActive)
            .Symbol(Sim_keyRecorderState, Sim_stateIdle)
            .Symbol(Sim_keySigGeneratorState, Sim_statePaused)
            .Symbol(Sim_keySigDetectorState, Sim_stateIdle)
            .Symbol(Sim_keyCCRState, Sim_stateIdle);
    }
    // Marks the channel active and names the command, but adds none of the command's particulars.
    // The caller chains those on, or leaves one out to see the decoding fail at that point.
    Reply& Executing(CTkey command) {
        return Front().Bool(Sim_keyChannelActive, 1).Symbol(Sim_keyCurrentCommand, command);
    }
};

// Reads up to the first terminator, so bytes left behind it from an earlier, longer text do not
// count as a difference. The array has to hold a terminator.
std::string TextOf(const ChannelState::Text& text) { return std::string(text.data()); }

// A record whose every field holds a mark, so that a test sees which fields
// the decoding wrote.
ChannelState MarkedState() {
    // The marks are values the table of replies does not expect from a decoded reply, so a field
    // that still holds its mark was not written. Whole arrays are filled, which also shows a write
    // beyond the count that the decoder reports.
    ChannelState state{};
    for (ChannelState::Text* text :
         {&state.name, &state.signalBuffer, &state.destinationAddress, &state.tvm, &state.signalsSent}) {
        std::snprintf(text->data(), text->size(), "%s", "old");
    }
    for (ChannelState::Text& text : state.tvmList) std::snprintf(text.data(), text.size(), "%s", "old");
    // The casts put numbers into the enumerations that are not among the results the cases expect,
    // so a mode or state that was decoded cannot be taken for one that was left alone.
    state.operatingMode = static_cast<OperatingMode>(7);
    state.resourcesAvailable.fill(99);
    state.resourcesInGroup.fill(99);
    state.numResourcesAvailable = 99;
    state.numResourcesInGroup = 99;
    state.playerState = state.recorderState = state.sigGeneratorState = state.sigDetectorState = state.ccrState =
        static_cast<ResourceState>(9);
    state.channelActive = 77;
    state.currentCommand = 0xDEAD;
    state.numTvms = 99;
    state.startingOffset = 99;
    state.numToRetrieve = 99;
    return state;
}

// The checks are EXPECT, so one run reports each field that differs, labelled with the case. The
// resource arrays and the TVM list are compared over their full length and not just up to their
// counts, so stray writes behind the last valid entry fail too.
void ExpectSameState(const ChannelState& actual, const ChannelState& expected, const std::string& what) {
    EXPECT_EQ(TextOf(actual.name), TextOf(expected.name)) << what;
    EXPECT_EQ(actual.operatingMode, expected.operatingMode) << what;
    EXPECT_EQ(actual.resourcesAvailable, expected.resourcesAvailable) << what;
    EXPECT_EQ(actual.numResourcesAvailable, expected.numResourcesAvailable) << what;
    EXPECT_EQ(actual.resourcesInGroup, expected.resourcesInGroup) << what;
    EXPECT_EQ(actual.numResourcesInGroup, expected.numResourcesInGroup) << what;
    EXPECT_EQ(TextOf(actual.signalBuffer), TextOf(expected.signalBuffer)) << what;
    EXPECT_EQ(actual.playerState, expected.playerState) << what;
    EXPECT_EQ(actual.recorderState, expected.recorderState) << what;
    EXPECT_EQ(actual.sigGeneratorState, expected.sigGeneratorState) << what;
    EXPECT_EQ(actual.sigDetectorState, expected.sigDetectorState) << what;
    EXPECT_EQ(actual.ccrState, expected.ccrState) << what;
    EXPECT_EQ(actual.channelActive, expected.channelActive) << what;
    EXPECT_EQ(actual.currentCommand, expected.currentCommand) << what;
    EXPECT_EQ(TextOf(actual.destinationAddress), TextOf(expected.destinationAddress)) << what;
    EXPECT_EQ(TextOf(actual.tvm), TextOf(expected.tvm)) << what;
    EXPECT_EQ(TextOf(actual.signalsSent), TextOf(expected.signalsSent)) << what;
    for (std::size_t i = 0; i < ChannelState::kMaxTvms; ++i) {
        EXPECT_EQ(TextOf(actual.tvmList[i]), TextOf(expected.tvmList[i])) << what << " TVM " << i;
    }
    EXPECT_EQ(actual.numTvms, expected.numTvms) << what;
    EXPECT_EQ(actual.startingOffset, expected.startingOffset) << what;
    EXPECT_EQ(actual.numToRetrieve, expected.numToRetrieve) << what;
}

// Cuts the value to the array and terminates it. The expected record therefore obeys the same size
// limit as the decoded one.
void SetText(ChannelState::Text& text, const std::string& value) {
    std::snprintf(text.data(), text.size(), "%s", value.c_str());
}

// What the front of Reply::Front decodes to.
void ExpectFront(ChannelState& state) {
    // The name is not part of the reply: it is the channel name that the test hands to
    // DecodeStateReply, and the table of cases passes "Chan1" throughout.
    SetText(state.name, "Chan1");
    state.operatingMode = ModeInteractive;
    // Just the first element is set. In a marked record the other four stay 99, which is how the
    // test sees that the decoder copies as many resources as the reply holds and does not clear
    // the rest.
    state.resourcesInGroup[0] = Sim_resPlayer;
    state.numResourcesInGroup = 1;
    state.resourcesAvailable = {10, 11, 14, 15, 18};
    state.numResourcesAvailable = 5;
    // The reply holds an array of two strings, while the record holds one text with a single blank
    // between the words.
    SetText(state.signalBuffer, "1 2");
    state.playerState = ResourceActive;
    state.recorderState = ResourceIdle;
    state.sigGeneratorState = ResourcePaused;
    state.sigDetectorState = ResourceIdle;
    state.ccrState = ResourceIdle;
}

// The counterpart of Reply::Executing. Fields for a command's particulars keep their marks here,
// so a case has to set precisely those that its command is expected to fill, and a decoder that
// filled others would fail the comparison.
void ExpectExecuting(ChannelState& state, CTkey command) {
    ExpectFront(state);
    state.channelActive = 1;
    state.currentCommand = command;
}

// Each case decodes into one marked record and applies its expectation to a second one. What a
// case does not mention is thereby expected to be untouched, on failure as well as on success.
TEST(StateReplyDecoding, ATableOfReplies) {
    const std::string longText(2000, 'x');
    std::vector<std::string> thirty;
    for (int i = 1; i <= 30; ++i) thirty.push_back("tvm" + std::to_string(i));
    // The pointers refer to the text inside the strings of the vector above, so they are taken
    // after that vector is complete. Adding a string later could move the others and leave the
    // pointers dangling.
    std::vector<const char*> thirtyItems;
    for (const std::string& tvm : thirty) thirtyItems.push_back(tvm.c_str());

    // The result is the decoder's return value, 1 or 0. Where it is 0 the expectation describes
    // the partly filled record, because fields are stored as they are read and are not rolled
    // back.
    struct Case {
        const char* what;
        std::function<void(Reply&)> build;
        int result;
        std::function<void(ChannelState&)> expect;  // applied to a marked record
    };
    // Some lambdas capture the local vectors by reference, so the cases must be run inside this
    // function. The order of cases does not matter, since each one gets a new reply and new
    // records.
    const std::vector<Case> cases = {
        {"inactive channel: the command and its particulars keep what they held",
         [](Reply& r) { r.Front().Bool(Sim_keyChannelActive, 0); }, 1,
         [](ChannelState& s) {
             ExpectFront(s);
             s.channelActive = 0;
         }},
        {"play: the TVM list and the starting offset",
         [](Reply& r) {
             r.Executing(Sim_cmdPlay).Items(Sim_keyTVMList, {"a.vox", "b.vox"}).UInt(Sim_keyStartingOffset, 7);
         },
         1,
         [](ChannelState& s) {
             ExpectExecuting(s, Sim_cmdPlay);
             SetText(s.tvmList[0], "a.vox");
             SetText(s.tvmList[1], "b.vox");
             // Entries from index 2 on keep "old": the count, not an empty entry, marks the end of
             // the list.
             s.numTvms = 2;
             s.startingOffset = 7;
         }},
        {"record: the TVM", [](Reply& r) { r.Executing(Sim_cmdRecord).String(Sim_keyTVM, "msg.vox"); }, 1,
         [](ChannelState& s) {
             ExpectExecuting(s, Sim_cmdRecord);
             SetText(s.tvm, "msg.vox");
         }},
        {"send signals: the signals sent",
         [](Reply& r) { r.Executing(Sim_cmdSendSignals).String(Sim_keySignalsSent, "1 2 #"); }, 1,
         [](ChannelState& s) {
             ExpectExecuting(s, Sim_cmdSendSignals);
             SetText(s.signalsSent, "1 2 #");
         }},
        {"retrieve signals: the number to retrieve",
         [](Reply& r) { r.Executing(Sim_cmdRetrieveSignals).UInt(Sim_keyNumToRetrieve, 4); }, 1,
         [](ChannelState& s) {
             ExpectExecuting(s, Sim_cmdRetrieveSignals);
             s.numToRetrieve = 4;
         }},
        {"make call: the destination address",
         [](Reply& r) { r.Executing(CCR_cmdMakeCall).String(Sim_keyDestinationAddress, "5551234"); }, 1,
         [](ChannelState& s) {
             ExpectExecuting(s, CCR_cmdMakeCall);
             SetText(s.destinationAddress, "5551234");
         }},
        {"consultation call: the destination address",
         [](Reply& r) { r.Executing(CCR_cmdMakeConsultationCall).String(Sim_keyDestinationAddress, "200"); }, 1,
         [](ChannelState& s) {
             ExpectExecuting(s, CCR_cmdMakeConsultationCall);
             SetText(s.destinationAddress, "200");
         }},
        {"another command carries nothing more", [](Reply& r) { r.Executing(0x00C00401); }, 1,
         [](ChannelState& s) { ExpectExecuting(s, 0x00C00401); }},
        {"a TVM list of 30 entries keeps the first 25",
         [&](Reply& r) { r.Executing(Sim_cmdPlay).Items(Sim_keyTVMList, thirtyItems).UInt(Sim_keyStartingOffset, 0); },
         1,
         [&](ChannelState& s) {
             ExpectExecuting(s, Sim_cmdPlay);
             // The list is cut to tvm1 through tvm25 and the count is cut with it to 25. The
             // starting offset that follows is still read, so it becomes 0 and does not stay at
             // the mark 99.
             for (std::size_t i = 0; i < 25; ++i) SetText(s.tvmList[i], thirty[i]);
             s.numTvms = 25;
             s.startingOffset = 0;
         }},
        {"a null TVM entry is left empty",
         [](Reply& r) {
             r.Executing(Sim_cmdPlay).Items(Sim_keyTVMList, {"a", nullptr, "c"}).UInt(Sim_keyStartingOffset, 1);
         },
         1,
         [](ChannelState& s) {
             ExpectExecuting(s, Sim_cmdPlay);
             SetText(s.tvmList[0], "a");
             // The slot is overwritten with an empty text and still counts, giving three entries.
             // This differs from a null signal, which takes no place in the signal buffer at all.
             SetText(s.tvmList[1], "");
             SetText(s.tvmList[2], "c");
             s.numTvms = 3;
             s.startingOffset = 1;
         }},
        {"a null signal is skipped: 1, one blank, 2",
         [](Reply& r) {
             r.Symbol(Sim_keyOperatingMode, Sim_modeAutomated)
                 .UInts(Sim_keyResourcesInGroup, {})
                 .UInts(Sim_keyResourcesAvailable, {})
                 .Items(Sim_keySignals, {"1", nullptr, "2"})
                 .States()
                 .Bool(Sim_keyChannelActive, 0);
         },
         1,
         [](ChannelState& s) {
             ExpectFront(s);
             s.operatingMode = ModeAutomated;
             s.numResourcesInGroup = 0;
             // ExpectFront has set the first element, so the marks are put back: an empty array in
             // the reply must leave the stored codes alone and change just the count to 0.
             s.resourcesInGroup.fill(99);
             s.numResourcesAvailable = 0;
             // All five elements were set by ExpectFront, and all five must show the mark again
             // for the same reason.
             s.resourcesAvailable.fill(99);
             SetText(s.signalBuffer, "1 2");
             s.channelActive = 0;
         }},
        {"an empty signal array gives an empty buffer; unknown symbols read as automated and idle",
         [](Reply& r) {
             r.Symbol(Sim_keyOperatingMode, 0x1234)
                 .UInts(Sim_keyResourcesInGroup, {})
                 .UInts(Sim_keyResourcesAvailable, {18})
                 .Items(Sim_keySignals, {})
                 .Symbol(Sim_keyPlayerState, 0x4321)
                 .Symbol(Sim_keyRecorderState, Sim_statePaused)
                 .Symbol(Sim_keySigGeneratorState, Sim_stateActive)
                 .Symbol(Sim_keySigDetectorState, Sim_stateIdle)
                 .Symbol(Sim_keyCCRState, Sim_stateActive)
                 .Bool(Sim_keyChannelActive, 0);
         },
         1,
         [](ChannelState& s) {
             SetText(s.name, "Chan1");
             // The reply's mode symbol is neither of the two known modes. The decoding does not
             // fail over it but falls back to automated, and an unknown player state likewise
             // falls back to idle.
             s.operatingMode = ModeAutomated;
             s.numResourcesInGroup = 0;
             // One code in the reply fills one element. The other four keep 99.
             s.resourcesAvailable[0] = 18;
             s.numResourcesAvailable = 1;
             SetText(s.signalBuffer, "");
             s.playerState = ResourceIdle;
             s.recorderState = ResourcePaused;
             s.sigGeneratorState = ResourceActive;
             s.sigDetectorState = ResourceIdle;
             s.ccrState = ResourceActive;
             s.channelActive = 0;
         }},
        {"no CCR state: fails with the first four states stored",
         [](Reply& r) {
             r.Symbol(Sim_keyOperatingMode, Sim_modeInteractive)
                 .UInts(Sim_keyResourcesInGroup, {Sim_resPlayer})
                 .UInts(Sim_keyResourcesAvailable, {10, 11, 14, 15, 18})
                 .Items(Sim_keySignals, {"1", "2"})
                 .Symbol(Sim_keyPlayerState, Sim_stateActive)
                 .Symbol(Sim_keyRecorderState, Sim_stateIdle)
                 .Symbol(Sim_keySigGeneratorState, Sim_statePaused)
                 .Symbol(Sim_keySigDetectorState, Sim_stateIdle)
                 .Bool(Sim_keyChannelActive, 0);
         },
         0,
         [](ChannelState& s) {
             ExpectFront(s);
             // ExpectFront set this state to idle, so the mark is put back. The channel's activity
             // also keeps its mark of 77 although the reply has that entry, which shows that
             // decoding stops at the first entry it cannot read.
             s.ccrState = static_cast<ResourceState>(9);
         }},
        {"a mode of another type fails at once",
         [](Reply& r) { r.UInt(Sim_keyOperatingMode, Sim_modeInteractive).States(); }, 0,
         [](ChannelState& s) { SetText(s.name, "Chan1"); }},
        {"a play without its starting offset fails with the TVM list stored",
         [](Reply& r) { r.Executing(Sim_cmdPlay).Items(Sim_keyTVMList, {"a.vox"}); }, 0,
         [](ChannelState& s) {
             ExpectExecuting(s, Sim_cmdPlay);
             SetText(s.tvmList[0], "a.vox");
             // The list and its count are stored before the offset is looked for. The offset keeps
             // the mark 99, and the call returns 0.
             s.numTvms = 1;
         }},
        {"an active channel without its command fails", [](Reply& r) { r.Front().Bool(Sim_keyChannelActive, 1); }, 0,
         [](ChannelState& s) {
             ExpectFront(s);
             // The activity flag is stored before the command is read, so a caller that ignores
             // the result would see an active channel with a stale command, here the mark 0xDEAD.
             s.channelActive = 1;
         }},
    };
    // Both records are marked afresh for each case, so nothing leaks from one case to the next,
    // and a failed case does not stop those behind it.
    for (const Case& c : cases) {
        Reply reply;
        c.build(reply);
        ChannelState state = MarkedState();
        ChannelState expected = MarkedState();
        c.expect(expected);
        EXPECT_EQ(DecodeStateReply(reply.Handle(), "Chan1", state), c.result) << c.what;
        ExpectSameState(state, expected, c.what);
    }
}

// The inputs are all larger than their fields, and the decoding still succeeds: excess is dropped
// and the counts are lowered to what was stored, so a reader can trust them as array bounds.
TEST(StateReplyDecoding, TextsAndArraysAreCutToTheRecord) {
    const std::string longText(2000, 'x');
    // Joined with single blanks these would make 600 * 2 + 599 = 1799 characters, well beyond the
    // 1023 that fit before the terminator.
    std::vector<const char*> words(600, "ab");
    Reply reply;
    reply.Symbol(Sim_keyOperatingMode, Sim_modeInteractive)
        .UInts(Sim_keyResourcesInGroup, {10, 11, 14, 15, 18, 10, 11})
        .UInts(Sim_keyResourcesAvailable, {18, 15, 14, 11, 10, 18})
        .Items(Sim_keySignals, words)
        .States()
        .Bool(Sim_keyChannelActive, 1)
        .Symbol(Sim_keyCurrentCommand, CCR_cmdMakeCall)
        .String(Sim_keyDestinationAddress, longText);
    ChannelState state = MarkedState();
    const std::string longName(1500, 'c');
    // Fatal on failure, because the checks below would otherwise compare marks. The channel name
    // is also longer than its field and has to be cut without an error.
    ASSERT_EQ(DecodeStateReply(reply.Handle(), longName.c_str(), state), 1);
    EXPECT_EQ(TextOf(state.name), longName.substr(0, 1023));
    EXPECT_EQ(state.numResourcesInGroup, 5u);
    // Seven codes were sent. The first five are kept in their order and the sixth and seventh are
    // dropped; repeats among them play no part in the choice.
    EXPECT_EQ(state.resourcesInGroup, (std::array<CTuint32, 5>{10, 11, 14, 15, 18}));
    EXPECT_EQ(state.numResourcesAvailable, 5u);
    EXPECT_EQ(state.resourcesAvailable, (std::array<CTuint32, 5>{18, 15, 14, 11, 10}));
    // "ab ab ab ...": 1023 characters, the last word cut.
    const std::string buffer = TextOf(state.signalBuffer);
    // The size is checked fatally before substr is used, since a start position beyond the end of
    // the string throws.
    ASSERT_EQ(buffer.size(), 1023u);
    EXPECT_EQ(buffer.substr(0, 6), "ab ab ");
    // A word and its blank take three characters, so 340 of them fill 1020, and the last three
    // characters are one more word with its blank. The text ends at 341 * 3 = 1023, on a blank and
    // not on a letter.
    EXPECT_EQ(buffer.substr(1020), "ab ");
    EXPECT_EQ(TextOf(state.destinationAddress), longText.substr(0, 1023));
}

// Both conversions are given each symbol, including those of the other kind. A state symbol has to
// read as the automated mode and a mode symbol as an idle resource, so the fallback covers any
// value that is not listed.
TEST(StateReplyDecoding, SymbolsToEnumerations) {
    const struct {
        CTkey symbol;
        ResourceState state;
        OperatingMode mode;
    } cases[] = {
        {Sim_stateIdle, ResourceIdle, ModeAutomated},     {Sim_stateActive, ResourceActive, ModeAutomated},
        {Sim_statePaused, ResourcePaused, ModeAutomated}, {Sim_modeInteractive, ResourceIdle, ModeInteractive},
        {Sim_modeAutomated, ResourceIdle, ModeAutomated}, {0, ResourceIdle, ModeAutomated},
        {0xFFFFFFFF, ResourceIdle, ModeAutomated},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SymbolToResourceState(c.symbol), c.state) << c.symbol;
        EXPECT_EQ(SymbolToOperatingMode(c.symbol), c.mode) << c.symbol;
    }
}

// ---------------------------------------------------------------------------
// Signal strings and status entries

TEST(SignalStrings, WordsAreSplitAtBlanksTabsLineFeedsAndQuotes) {
    // A quote separates words just as a blank does and does not hold a phrase together, so x"y""z
    // gives three words. Runs of separators give no empty words, a carriage return stays inside
    // its word, and words beyond the limit are dropped from the end.
    const struct {
        const char* text;
        std::size_t maxWords;
        std::vector<std::string> words;
    } cases[] = {
        {"\"1 2 3\"", 1000, {"1", "2", "3"}},
        {"  a\tb\nc  ", 1000, {"a", "b", "c"}},
        {"x\"y\"\"z", 1000, {"x", "y", "z"}},
        {"", 1000, {}},
        {"\"\"", 1000, {}},
        {nullptr, 1000, {}},
        {"a\rb", 1000, {"a\rb"}},
        {"1 2 3 4", 2, {"1", "2"}},
    };
    for (const auto& c : cases) {
        // Streaming a null character pointer is undefined, so the null case needs a text of its
        // own for the failure message.
        EXPECT_EQ(SplitSignalWords(c.text, c.maxWords), c.words) << (c.text != nullptr ? c.text : "(null)");
    }
}

// The string array that PutSignals put under the key.
std::vector<std::string> PutAndRead(const char* text) {
    // The set lives until the function returns, so the words are copied out of it before that. The
    // returned vector does not depend on the set.
    Reply set;
    PutSignals(set.Handle(), Sim_keySignals, text);
    const char* const* items = nullptr;
    CTuint32 count = 0;
    CTerror error = 0;
    // This must succeed even when the text has no words: an empty text has to leave an empty array
    // under the key, not a missing entry.
    EXPECT_EQ(CTkvs_GetStringArray(set.Handle(), Sim_keySignals, &items, &count, &error), CT_statusOK);
    std::vector<std::string> words;
    // A std::string must not be built from a null pointer, so a null item is turned into visible
    // text that then fails the comparison.
    for (CTuint32 i = 0; i < count; ++i) words.emplace_back(items[i] != nullptr ? items[i] : "(null)");
    return words;
}

TEST(SignalStrings, PutSignalsPutsOneStringArrayOfAtMostAThousandWords) {
    EXPECT_EQ(PutAndRead("\"1 2 3\""), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(PutAndRead(""), std::vector<std::string>{});
    std::string many;
    // Five words more than are kept. The result has to hold s1 to s1000, so the surplus is lost at
    // the end of the text and not at its start.
    for (int i = 1; i <= 1005; ++i) many += "s" + std::to_string(i) + " ";
    const std::vector<std::string> kept = PutAndRead(many.c_str());
    ASSERT_EQ(kept.size(), kMaxSignalWords);
    EXPECT_EQ(kept.front(), "s1");
    EXPECT_EQ(kept.back(), "s1000");
}

// Reading each entry with the getter of its own type also checks the type that was put, because a
// getter for another type would fail. The negative sub-error shows that it travels as a signed
// number.
TEST(StatusEntries, AddStatusPutsStatusErrorAndSubErrorWithTheirTypes) {
    Reply set;
    AddStatus(set.Handle(), VX_CreateStatus(CT_statusFatal, CTerr_BadHandle, -9));
    CTstatus status = CT_statusOK;
    CTkey error = 0;
    CTint32 subError = 0;
    CTerror failure = 0;
    EXPECT_EQ(CTkvs_GetStatus(set.Handle(), Sim_keyStatus, &status, &failure), CT_statusOK);
    EXPECT_EQ(CTkvs_GetSymbol(set.Handle(), Sim_keyError, &error, &failure), CT_statusOK);
    EXPECT_EQ(CTkvs_GetInt(set.Handle(), Sim_keySubError, &subError, &failure), CT_statusOK);
    EXPECT_EQ(status, CT_statusFatal);
    EXPECT_EQ(error, CTerr_BadHandle);
    EXPECT_EQ(subError, -9);
    // The walk starts at the library's start key and ends when it hands back the end key or fails.
    // The end key itself is not collected.
    CTkey key = Kvs_keyStart;
    CTvaltyp type = 0;
    std::vector<CTkey> order;
    while (CTkvs_GetNextKey(set.Handle(), &key, &type, &failure) == CT_statusOK && key != Kvs_keyEnd) order.push_back(key);
    // An exact comparison, so an extra entry would fail as surely as a missing or reordered one.
    EXPECT_EQ(order, (std::vector<CTkey>{Sim_keyStatus, Sim_keyError, Sim_keySubError}));
}

// ---------------------------------------------------------------------------
// Requests, as the call journal shows them

constexpr const char* kJournalFile = "journal.txt";

// The journal's lines since the last Clear, the handles of sets and sessions
// numbered by their first appearance (#1, #2, ...), so that a test sees which
// set is put into, sent and destroyed without knowing the library's numbers.
class Journal {
public:
    // Removing the file also restarts the numbering, since numbers are given out anew from the
    // lines that are in the file. A failure because there is no file yet is of no concern.
    void Clear() { std::remove(kJournalFile); }

    // The file is read and numbered from scratch at each call, so the result is the same for the
    // same file. Calling it again after more requests yields the earlier lines unchanged with new
    // ones appended, as long as Clear was not called between.
    std::vector<std::string> Lines() const {
        // A file that does not exist is reported by a marker text. It is treated as an empty
        // journal, which is what a test sees when no call was made after Clear.
        const std::string kept = TempFolder::Read(kJournalFile);
        std::istringstream text(kept == "<missing>" ? "" : kept);
        std::vector<std::string> lines;
        std::vector<std::string> handles;
        // Looks the number up among those already met and adds it if it is new. The first one is
        // #1, the next new one #2, and sets and sessions share the one sequence.
        const auto name = [&](const std::string& handle) {
            for (std::size_t i = 0; i < handles.size(); ++i) {
                if (handles[i] == handle) return "#" + std::to_string(i + 1);
            }
            handles.push_back(handle);
            return "#" + std::to_string(handles.size());
        };
        for (std::string line; std::getline(text, line);) {
            // The status each call's line ends with is the journal's own
            // tests' matter: these see what was passed.
            const std::size_t outcome = line.rfind(") = ");
            // The last occurrence is used because an argument's text could hold the same
            // characters. One character is kept behind the position, so the closing bracket of the
            // call stays in the line.
            if (outcome != std::string::npos) line.erase(outcome + 1);
            // A set's or session's handle as the first argument.
            const std::size_t open = line.find('(');
            // The first argument is replaced before the last one is looked for, because
            // LastArgumentAfterText recognises a request by the "#" that this step puts in. It
            // also means that a session gets its number before the set sent through it.
            if (open != std::string::npos && TakesHandleFirst(line.substr(0, open))) {
                const std::string handle = DigitsAt(line, open + 1);
                // An output argument shows as "&" and gives no digits, so a create call passes
                // through unchanged and its new handle gets no number until it is first used.
                if (!handle.empty()) line.replace(open + 1, handle.size(), name(handle));
            }
            // The set a request sends, the options a session is created with.
            const std::size_t last = LastArgumentAfterText(line);
            if (last != std::string::npos) {
                const std::string handle = DigitsAt(line, last);
                // In VXaia_SendRequest(#1, "Chan3", 900, 42, 0, &, 0, 0) the place found is that
                // of 42, which becomes #2 if 42 was not met before. The request's symbol, 900 in
                // this example, is left as it is.
                line.replace(last, handle.size(), name(handle));
            }
            lines.push_back(line);
        }
        return lines;
    }

    // Only the entries put and the requests sent, every handle as "#".
    std::vector<std::string> Requests() const {
        // Built on Lines, so the outcome has already been cut off. Dropping the numbers lets a
        // test compare the entries and requests without having to count how many sets were made
        // before them.
        std::vector<std::string> requests;
        for (const std::string& line : Lines()) {
            // Searching backwards from position 0 can match at the start of the line alone, so
            // this is a test for the prefix. Creates, destroys, reads and session calls are
            // filtered out.
            if (line.rfind("CTkvs_Put", 0) != 0 && line.rfind("VXaia_SendRequest", 0) != 0) continue;
            std::string plain;
            for (std::size_t at = 0; at < line.size(); ++at) {
                plain += line[at];
                // Moves past the digits behind the "#", and the loop's own step then goes on to
                // the next character: "(#12, " becomes "(#, ".
                if (line[at] == '#') at += DigitsAt(line, at + 1).size();
            }
            requests.push_back(plain);
        }
        return requests;
    }

private:
    // The digits that begin at the place, or an empty text.
    static std::string DigitsAt(const std::string& line, std::size_t at) {
        // The place may be the end of the line, where the result is an empty text. A place beyond
        // the end would make substr throw, so callers pass at most one past the last character.
        std::size_t end = at;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
        return line.substr(at, end - at);
    }
    // The letters, digits and underscores that begin at the place.
    static std::string WordAt(const std::string& line, std::size_t at) {
        // The cast matters because isalnum is undefined for a negative char, and a line can hold
        // bytes outside ASCII.
        std::size_t end = at;
        while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) != 0 || line[end] == '_')) ++end;
        return line.substr(at, end - at);
    }
    // The functions whose first argument is a set or a session.
    static bool TakesHandleFirst(const std::string& function) {
        // Creating a session is not listed because its first argument is where the new handle is
        // returned, not a handle. The options handed to it are found by LastArgumentAfterText
        // instead.
        if (function == "CTses_Destroy" || function == "VXaia_SendRequest") return true;
        const std::string kvs = "CTkvs_";
        if (function.size() <= kvs.size() || function.compare(0, kvs.size(), kvs) != 0) return false;
        // The name has to consist of identifier characters, so other text that happens to stand
        // before the first bracket of a line is not taken for a function.
        for (const char c : function) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
        }
        return true;
    }
    // Where the number lies that stands as the last of two words behind a
    // quoted text, in a request sent (its set) or a session created (its
    // options); none in any other line.
    static std::size_t LastArgumentAfterText(const std::string& line) {
        // The channel name or text in front can hold digits, commas and quotes of its own, so a
        // simple count of commas would not find the argument. The search starts behind the opening
        // quote and works from the end of the line towards it.
        std::size_t text = std::string::npos;
        if (line.rfind("VXaia_SendRequest(#", 0) == 0) {
            const std::size_t number = std::string("VXaia_SendRequest(#").size();
            const std::size_t digits = DigitsAt(line, number).size();
            // The three characters checked are the comma, the blank and the opening quote. The
            // remembered place is the first character of the text itself.
            if (digits > 0 && line.compare(number + digits, 3, ", \"") == 0) text = number + digits + 3;
        } else if (line.rfind("CTses_Create(&, \"", 0) == 0) {
            // For CTses_Create(&, "", 0, 42, &, SYNC) the place is that of the closing quote,
            // since the text is empty. The loop below therefore has to accept a closing quote at
            // the very start, and then finds 42 behind the 0.
            text = std::string("CTses_Create(&, \"").size();
        }
        if (text == std::string::npos) return std::string::npos;
        // The text runs to the last closing quote behind which the two numbers follow.
        for (std::size_t close = line.rfind("\", "); close != std::string::npos && close >= text;
             close = close == 0 ? std::string::npos : line.rfind("\", ", close - 1)) {
            // The first a number, or the request's symbol by its name.
            const std::size_t first = close + 3;
            // The word may be a number or a name, because the journal shows a request's symbol by
            // name once a table is loaded. Taking digits alone would lose the set in such lines.
            const std::size_t firstDigits = WordAt(line, first).size();
            // Not followed by a second argument, so this quote belongs to the text and the search
            // goes on further to the left.
            if (firstDigits == 0 || line.compare(first + firstDigits, 2, ", ") != 0) continue;
            const std::size_t last = first + firstDigits + 2;
            if (!DigitsAt(line, last).empty()) return last;
        }
        // No fitting pair was found, so the caller leaves the line as it stands.
        return std::string::npos;
    }
};

// Builds a line in the form Requests returns, with a bare "#" for the set. The value is the
// finished text as the journal prints it, so a string value has to be passed with its quotes.
std::string Put(const char* kind, CTkey key, const std::string& value) {
    return std::string("CTkvs_Put") + kind + "(#, " + Sym(key) + ", " + value + ", &)";
}
// The items are passed as the bracketed list the journal prints, and the count separately, so a
// mismatch between the list and the count that was sent would show.
std::string PutArray(const char* kind, CTkey key, const std::string& items, std::size_t count) {
    return std::string("CTkvs_Put") + kind + "Array(#, " + Sym(key) + ", " + items + ", " + std::to_string(count) +
           ", &)";
}
// The channel is expected exactly as it was typed. Both handles are bare, so this fits Requests
// and not Lines.
std::string Send(const char* channel, CTkey request) {
    return std::string("VXaia_SendRequest(#, \"") + channel + "\", " + Sym(request) + ", #, 0, &, 0, 0)";
}

// A fresh board on the default server, the journal kept in a folder of the
// test's own, and the module logged out at the end.
class SimTarnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the login below, and with overwriting on, so that a value from the
        // surroundings does not send the journal elsewhere.
        setenv(kJournalVariable, kJournalFile, 1);
        server = SimWorld::Get().FindServer("Default_Server");
        ASSERT_NE(server, nullptr);
        board = &SimInstallBoard(*server);
        // Logging in here gives the tests an open session, so a first request does not bring the
        // login calls with it. Tests about logging in undo this with ShutdownSimTarn.
        ASSERT_EQ(SetServer("Default_Server"), 1);
        // Drops the lines of the login. In the tests the numbering therefore starts with what the
        // test itself does, and the open session gets its number on first use.
        journal.Clear();
    }
    void TearDown() override {
        // The session is closed while the journal variable and the board are still in place. The
        // variable is removed afterwards so that later tests do not write a journal by accident.
        ShutdownSimTarn();
        unsetenv(kJournalVariable);
        // TearDown also runs when SetUp stopped at a fatal check, so the server may still be null.
        // Another fresh board keeps calls and modes of this test from reaching the next.
        if (server != nullptr) SimInstallBoard(*server);
    }

    TempFolder folder;
    Journal journal;
    SimServer* server = nullptr;
    SimBoard* board = nullptr;
};

TEST_F(SimTarnTest, EveryRequestPutsItsEntriesInOrderIntoTheSetItSends) {
    // The repeated code shows that the list is sent as given: neither sorted nor freed of
    // duplicates, as the expected [18, 10, 18] in the case below confirms.
    const CTuint32 codes[] = {Sim_resCCR, Sim_resPlayer, Sim_resCCR};
    struct Case {
        const char* what;
        std::function<int()> send;
        std::vector<std::string> entries;  // between the two creates and the send
        CTkey request;
    };
    // Entries name the set as #1 because the first put is the first line that shows a handle at
    // all. The call with words in quotes sends them as separate items, and a null signal text puts
    // no signals entry.
    const std::vector<Case> cases = {
        {"GenerateInbound",
         [] { return GenerateInbound("Chan3", "5551234", "5556789"); },
         {"CTkvs_PutString(#1, " + Sym(Sim_keyCallerID) + ", \"5551234\", &)",
          "CTkvs_PutString(#1, " + Sym(Sim_keyCalledID) + ", \"5556789\", &)"},
         Sim_msgGenerateInbound},
        {"GenerateDisconnect", [] { return GenerateDisconnect("Chan3"); }, {}, Sim_msgGenerateDisconnect},
        {"FlushBuffer", [] { return FlushBuffer("Chan3"); }, {}, Sim_msgFlushBuffer},
        {"SetOperatingMode automated",
         [] { return SetOperatingMode("Chan3", ModeAutomated); },
         {"CTkvs_PutSymbol(#1, " + Sym(Sim_keyOperatingMode) + ", " + Sym(Sim_modeAutomated) + ", &)"},
         Sim_msgSetOperatingMode},
        {"SetOperatingMode interactive",
         [] { return SetOperatingMode("Chan3", ModeInteractive); },
         {"CTkvs_PutSymbol(#1, " + Sym(Sim_keyOperatingMode) + ", " + Sym(Sim_modeInteractive) + ", &)"},
         Sim_msgSetOperatingMode},
        {"SucceedCommand without signals",
         [] { return SucceedCommand("Chan3", 5, Sim_symNone, nullptr); },
         {"CTkvs_PutSymbol(#1, " + Sym(Sim_keyQualifier) + ", 5, &)",
          "CTkvs_PutSymbol(#1, " + Sym(Sim_keyCondition) + ", " + Sym(Sim_symNone) + ", &)"},
         Sim_msgSucceedCommand},
        {"SucceedCommand with signals",
         [] { return SucceedCommand("Chan3", Sim_qualCondition, 12, "7 \"8\""); },
         {"CTkvs_PutSymbol(#1, " + Sym(Sim_keyQualifier) + ", " + Sym(Sim_qualCondition) + ", &)",
          "CTkvs_PutSymbol(#1, " + Sym(Sim_keyCondition) + ", 12, &)",
          "CTkvs_PutStringArray(#1, " + Sym(Sim_keySignals) + ", [\"7\", \"8\"], 2, &)"},
         Sim_msgSucceedCommand},
        {"FailCommand",
         [] { return FailCommand("Chan3", CT_statusFail, CTerr_BadArgument, -3); },
         {"CTkvs_PutStatus(#1, " + Sym(Sim_keyStatus) + ", 3, &)",
          "CTkvs_PutSymbol(#1, " + Sym(Sim_keyError) + ", " + Sym(CTerr_BadArgument) + ", &)",
          "CTkvs_PutInt(#1, " + Sym(Sim_keySubError) + ", -3, &)"},
         Sim_msgFailCommand},
        {"TriggerRTC",
         [] { return TriggerRTC("Chan3", 0x00700401); },
         {"CTkvs_PutSymbol(#1, " + Sym(Sim_keyCondition) + ", " + Sym(0x00700401) + ", &)"},
         Sim_msgTriggerRTC},
        {"BufferSignals",
         [] { return BufferSignals("Chan3", "\"1 2 3\""); },
         {"CTkvs_PutStringArray(#1, " + Sym(Sim_keySignals) + ", [\"1\", \"2\", \"3\"], 3, &)"},
         Sim_msgBufferSignals},
        {"BufferSignals of no words",
         [] { return BufferSignals("Chan3", ""); },
         {"CTkvs_PutStringArray(#1, " + Sym(Sim_keySignals) + ", [], 0, &)"},
         Sim_msgBufferSignals},
        {"SetResourcesAvailable, in the order given",
         [&] { return SetResourcesAvailable("Chan3", codes, 3); },
         {"CTkvs_PutUIntArray(#1, " + Sym(Sim_keyResourcesAvailable) + ", [18, 10, 18], 3, &)"},
         Sim_msgSetResourcesAvailable},
        {"SetResourcesAvailable of none",
         [] { return SetResourcesAvailable("Chan3", nullptr, 0); },
         {"CTkvs_PutUIntArray(#1, " + Sym(Sim_keyResourcesAvailable) + ", [], 0, &)"},
         Sim_msgSetResourcesAvailable},
    };
    for (const Case& c : cases) {
        journal.Clear();
        // The result is ignored: with no call or command on the channel the board refuses several
        // of these, and the test is about what was sent. RequestsAnswerWhatTheBoardAnswers covers
        // the results.
        c.send();
        // The reply set first, then the request set; the entries go into the
        // request set, which is sent and destroyed after the reply set.
        std::vector<std::string> expected = {"CTkvs_Create(&, &)", "CTkvs_Create(&, &)"};
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        // Numbers follow first appearance. With entries, the request set shows up in the first put
        // and is #1, and the session follows as #2 in the send. Without entries the send is the
        // first line with a handle, so the session is #1 and the request set #2.
        const std::string session = c.entries.empty() ? "#1" : "#2";
        const std::string request = c.entries.empty() ? "#2" : "#1";
        // The reply set is passed as an output in the send and shows there as "&". Its handle
        // first appears when it is destroyed, after the session and the request set have taken the
        // numbers 1 and 2.
        const std::string reply = "#3";
        expected.push_back("VXaia_SendRequest(" + session + ", \"Chan3\", " + Sym(c.request) + ", " + request +
                           ", 0, &, 0, 0)");
        expected.push_back("CTkvs_Destroy(" + reply + ", &)");
        expected.push_back("CTkvs_Destroy(" + request + ", &)");
        EXPECT_EQ(journal.Lines(), expected) << c.what;
    }
}

// The steps build on each other: the call offered first makes the second one fail, and the first
// disconnect removes the call that the second would need. Reordering them changes the expected
// results.
TEST_F(SimTarnTest, RequestsAnswerWhatTheBoardAnswers) {
    EXPECT_EQ(GenerateInbound("Chan3", "1", "2"), 1);
    EXPECT_EQ(board->FindChannel("Chan3")->CallState(), SimCallOffered);
    EXPECT_EQ(board->FindChannel("Chan3")->CallerID(), "1");
    EXPECT_EQ(GenerateInbound("Chan3", "1", "2"), 0);  // a call is there already
    EXPECT_EQ(GenerateDisconnect("Chan3"), 1);
    EXPECT_EQ(GenerateDisconnect("Chan3"), 0);
    EXPECT_EQ(BufferSignals("Chan3", "\"4 5\""), 1);
    EXPECT_EQ(board->FindChannel("Chan3")->SignalBuffer(), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(FlushBuffer("Chan3"), 1);
    EXPECT_TRUE(board->FindChannel("Chan3")->SignalBuffer().empty());
    EXPECT_EQ(SetOperatingMode("Chan3", ModeAutomated), 1);
    EXPECT_EQ(board->FindChannel("Chan3")->OperatingMode(), SimModeAutomated);
    const CTuint32 codes[] = {Sim_resCCR, Sim_resPlayer};
    EXPECT_EQ(SetResourcesAvailable("Chan3", codes, 2), 1);
    EXPECT_EQ(board->FindChannel("Chan3")->ResourcesAvailable(), (std::vector<CTuint32>{18, 10}));
    // The channel has no command running, so the board refuses to succeed or fail one and to
    // trigger a condition. The module passes that on as 0, the same answer as for a channel that
    // does not exist.
    EXPECT_EQ(SucceedCommand("Chan3", Sim_symNone, Sim_symNone, nullptr), 0);  // nothing to succeed
    EXPECT_EQ(FailCommand("Chan3", CT_statusFail, CTerr_BadArgument, 0), 0);
    EXPECT_EQ(TriggerRTC("Chan3", 0x00700401), 0);
    EXPECT_EQ(FlushBuffer("Chan9"), 0);
}

TEST_F(SimTarnTest, GetStateSendsAnEmptySetAndReadsTheReplyInItsOrder) {
    ChannelState state = MarkedState();
    // The lower-case name reaches the board's channel all the same, is sent as typed and is stored
    // in the record as typed. Fatal on failure, as the comparisons below need a decoded record.
    ASSERT_EQ(GetState("chan4", &state), 1);
    std::vector<std::string> expected = {
        "CTkvs_Create(&, &)",
        "CTkvs_Create(&, &)",
        "VXaia_SendRequest(#1, \"chan4\", " + Sym(Sim_msgGetState) + ", #2, 0, &, 0, 0)",
        // The request set goes at once; the reply set after the decoding.
        "CTkvs_Destroy(#2, &)",
        "CTkvs_GetSymbol(#3, " + Sym(Sim_keyOperatingMode) + ", &, &)",
        "CTkvs_GetUIntArray(#3, " + Sym(Sim_keyResourcesInGroup) + ", &, &, &)",
        "CTkvs_GetUIntArray(#3, " + Sym(Sim_keyResourcesAvailable) + ", &, &, &)",
        "CTkvs_GetStringArray(#3, " + Sym(Sim_keySignals) + ", &, &, &)",
        "CTkvs_GetSymbol(#3, " + Sym(Sim_keyPlayerState) + ", &, &)",
        "CTkvs_GetSymbol(#3, " + Sym(Sim_keyRecorderState) + ", &, &)",
        "CTkvs_GetSymbol(#3, " + Sym(Sim_keySigGeneratorState) + ", &, &)",
        "CTkvs_GetSymbol(#3, " + Sym(Sim_keySigDetectorState) + ", &, &)",
        "CTkvs_GetSymbol(#3, " + Sym(Sim_keyCCRState) + ", &, &)",
        "CTkvs_GetBool(#3, " + Sym(Sim_keyChannelActive) + ", &, &)",
        "CTkvs_Destroy(#3, &)",
    };
    // The channel is idle, so the journal ends its reads at the activity flag. No read of a
    // current command is expected, which is why the mark 0xDEAD survives below.
    EXPECT_EQ(journal.Lines(), expected);
    // A fresh channel, with the name as it was asked for.
    EXPECT_EQ(TextOf(state.name), "chan4");
    EXPECT_EQ(state.operatingMode, ModeInteractive);
    EXPECT_EQ(state.numResourcesAvailable, 5u);
    EXPECT_EQ(state.resourcesAvailable, (std::array<CTuint32, 5>{10, 11, 14, 15, 18}));
    EXPECT_EQ(state.numResourcesInGroup, 0u);
    EXPECT_EQ(TextOf(state.signalBuffer), "");
    EXPECT_EQ(state.ccrState, ResourceIdle);
    EXPECT_EQ(state.channelActive, 0u);
    EXPECT_EQ(state.currentCommand, 0xDEADu);

    // An unknown channel: the send fails, nothing is read, the record stays.
    journal.Clear();
    // A second marked record serves as the reference. Even the channel name must keep its mark, so
    // the decoding may not have been started.
    ChannelState untouched = MarkedState();
    EXPECT_EQ(GetState("Chan9", &untouched), 0);
    ExpectSameState(untouched, MarkedState(), "Chan9");
    // Both sets are destroyed on the failing path too, the request set first, so a failed request
    // leaks neither.
    expected = {"CTkvs_Create(&, &)", "CTkvs_Create(&, &)",
                "VXaia_SendRequest(#1, \"Chan9\", " + Sym(Sim_msgGetState) + ", #2, 0, &, 0, 0)",
                "CTkvs_Destroy(#2, &)", "CTkvs_Destroy(#3, &)"};
    EXPECT_EQ(journal.Lines(), expected);
}

TEST_F(SimTarnTest, RefusedArgumentsSendNothing) {
    ChannelState state{};
    // The value is outside the two modes the module knows. It is refused and not mapped to a
    // default, unlike an unknown mode symbol in a reply.
    EXPECT_EQ(SetOperatingMode("Chan3", static_cast<OperatingMode>(2)), 0);
    // Null is refused, while an empty text is a valid request that puts an empty array.
    EXPECT_EQ(BufferSignals("Chan3", nullptr), 0);
    EXPECT_EQ(GetState("Chan3", nullptr), 0);
    // A null list with a count of 3 is refused, but a null list with a count of 0 is the accepted
    // way to make no resources available.
    EXPECT_EQ(SetResourcesAvailable("Chan3", nullptr, 3), 0);
    // The arguments are checked before the sets are created, so there is not even a create and
    // destroy pair in the journal.
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{});
    EXPECT_EQ(GetState("Chan3", &state), 1);
}

// The lines of a login to the server, its sets numbered from first.
std::vector<std::string> LoginLines(const char* server, int first) {
    // The options get the first number because the server name is put into them before anything
    // else shows a handle. The other set is seen first when it is destroyed. The new session is an
    // output and has no number yet, so it takes first + 2 when a request uses it.
    const std::string options = "#" + std::to_string(first);
    const std::string eventData = "#" + std::to_string(first + 1);
    return {"CTkvs_Create(&, &)",
            "CTkvs_Create(&, &)",
            "CTkvs_PutString(" + options + ", " + Sym(Sim_keyServerName) + ", \"" + server + "\", &)",
            "CTses_Create(&, \"\", 0, " + options + ", &, SYNC)",
            "CTkvs_Destroy(" + eventData + ", &)",
            "CTkvs_Destroy(" + options + ", &)"};
}

TEST_F(SimTarnTest, TheFirstRequestLogsInToTheDefaultServer) {
    // Undoes the login of SetUp so that the module has no session when the request comes.
    ShutdownSimTarn();
    journal.Clear();
    EXPECT_EQ(GenerateDisconnect("Chan3"), 0);  // no call: the board refuses, the session stays
    std::vector<std::string> expected = {"CTkvs_Create(&, &)", "CTkvs_Create(&, &)"};
    const std::vector<std::string> login = LoginLines("Default_Server", 1);
    // The request's own two sets are created before the login starts and creates two more, hence
    // four creates in a row. The numbers then run: options #1, event data #2, session #3, request
    // set #4, reply set #5.
    expected.insert(expected.end(), login.begin(), login.end());
    expected.insert(expected.end(),
                    {"VXaia_SendRequest(#3, \"Chan3\", " + Sym(Sim_msgGenerateDisconnect) + ", #4, 0, &, 0, 0)",
                     "CTkvs_Destroy(#5, &)", "CTkvs_Destroy(#4, &)"});
    EXPECT_EQ(journal.Lines(), expected);

    // Logged in now: the next request goes straight out.
    journal.Clear();
    // The short list expected next has no login entries. A refused request, as the one above, must
    // not make the module drop its session.
    EXPECT_EQ(FlushBuffer("Chan3"), 1);
    EXPECT_EQ(journal.Requests(), (std::vector<std::string>{Send("Chan3", Sim_msgFlushBuffer)}));
}

TEST_F(SimTarnTest, SetServerClosesTheOpenSessionFirst) {
    // The same name twice: a new session each time.
    EXPECT_EQ(SetServer("default_server"), 1);
    // The open session is closed before the new login puts its server name. Being the first handle
    // shown, it is #1, so the sets of the login are numbered from 2.
    std::vector<std::string> expected = {"CTkvs_Create(&, &)", "CTkvs_Create(&, &)",
                                         "CTses_Destroy(#1, " + Dec(CT_kvsEmpty) + ", &, SYNC)"};
    std::vector<std::string> login = LoginLines("default_server", 2);
    // The sets were made before the old session was closed.
    login.erase(login.begin(), login.begin() + 2);
    expected.insert(expected.end(), login.begin(), login.end());
    // The server is found under a lower-case spelling and its name is passed on as typed.
    EXPECT_EQ(journal.Lines(), expected);
    // The next request goes through the new session (#4), not the closed one (#1).
    EXPECT_EQ(FlushBuffer("Chan1"), 1);
    expected.insert(expected.end(),
                    {"CTkvs_Create(&, &)", "CTkvs_Create(&, &)",
                     "VXaia_SendRequest(#4, \"Chan1\", " + Sym(Sim_msgFlushBuffer) + ", #5, 0, &, 0, 0)",
                     "CTkvs_Destroy(#6, &)", "CTkvs_Destroy(#5, &)"});
    // The journal was not cleared, so the comparison covers both calls and the numbers run on.
    // Options and event data took #2 and #3, which makes the new session #4, the request set #5
    // and the reply set #6.
    EXPECT_EQ(journal.Lines(), expected);
}

TEST_F(SimTarnTest, AServerThatCannotBeReachedLeavesTheModuleLoggedOut) {
    // The old session is closed before the new login is tried, so a failure leaves no session to
    // fall back on.
    EXPECT_EQ(SetServer("No_Such_Server"), 0);
    journal.Clear();
    // The next request logs in to the default server again.
    EXPECT_EQ(FlushBuffer("Chan1"), 1);
    const std::vector<std::string> lines = journal.Lines();
    ASSERT_GE(lines.size(), 4u);
    // Index 4 because the module was logged out: two creates for the request, two for the login,
    // then the server name. The options are the first handle shown and so #1.
    EXPECT_EQ(lines[4], "CTkvs_PutString(#1, " + Sym(Sim_keyServerName) + ", \"Default_Server\", &)");
    // A server name in double quotes is passed with them, and not reached.
    journal.Clear();
    EXPECT_EQ(SetServer("\"Default_Server\""), 0);
    // Index 3 here because a session was open: two creates, the closing of session #1, then the
    // server name in set #2. The journal writes a quote inside a text with a backslash before it.
    EXPECT_EQ(journal.Lines()[3], "CTkvs_PutString(#2, " + Sym(Sim_keyServerName) + ", \"\\\"Default_Server\\\"\", &)");
    // A null name logs in to the default server.
    EXPECT_EQ(SetServer(nullptr), 1);
}

TEST_F(SimTarnTest, ShutdownClosesTheSessionOnce) {
    // Closing takes one set for the event data, created before and destroyed after the session's
    // end. A second call must find no session and make no library call at all, so it can be
    // repeated freely.
    ShutdownSimTarn();
    EXPECT_EQ(journal.Lines(),
              (std::vector<std::string>{"CTkvs_Create(&, &)", "CTses_Destroy(#1, " + Dec(CT_kvsEmpty) + ", &, SYNC)",
                                        "CTkvs_Destroy(#2, &)"}));
    journal.Clear();
    ShutdownSimTarn();
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// The simulator commands

// The host's clock in these tests: a sleep moves the tick by the step (by
// the sleep's own length when the step is 0).
std::uint32_t fakeTick = 0;
// Zero means that time moves by the length slept. Another value lets a test pass days in a few
// polls, or land the tick where it is needed, without a change to what the command asks for.
std::uint32_t sleepStep = 0;
// Holds the lengths that were asked for, not the distance the tick moved. It is not emptied by
// Run, so a test that runs several waits clears it between them.
std::vector<std::uint32_t> sleeps;
class FakeClock : public HostClockOverride {
public:
    std::uint32_t TickCount() override { return fakeTick; }
    void Sleep(std::uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        // Unsigned arithmetic wraps at 2^32, just as a 32-bit tick count does. The test of the
        // two-day time-out relies on that.
        fakeTick += sleepStep != 0 ? sleepStep : milliseconds;
    }
};
// At namespace scope because the host clock is handed a pointer to it. It has to stay alive until
// TearDown takes the override away.
FakeClock fakeClock;

class SimCommandsTest : public SimTarnTest {
protected:
    void SetUp() override {
        SimTarnTest::SetUp();
        // From here on Sym yields names where the table has them. Expected texts are built inside
        // the test bodies, after this has run, and so agree with the journal.
        ASSERT_EQ(VXsym_Initialize(DataPath("NXLSsym.tbl").c_str()).status, 1u);
        SetHostClockOverride(&fakeClock);
        // The clock's state is shared between tests, so it is put back to a known start here. A
        // forgotten reset would carry one test's step or list of sleeps into the next.
        fakeTick = 1000;
        sleepStep = 0;
        sleeps.clear();
        shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
        CTtranInfo tran{};
        tran.size = sizeof tran;
        tran.eventData = CT_kvsEmpty;
        // A second session beside the module's own. Commands started on the board belong to it, so
        // the simulator commands act on another client's command, as they do in use.
        ASSERT_EQ(CTses_Create(&owner, "", 0, CT_kvsEmpty, &tran, CT_modeSync), CT_statusOK);
    }
    // Takes things down in the reverse order: the owner's session, then the shell, then the clock
    // override, and the base fixture last because it closes the module's session and replaces the
    // board.
    void TearDown() override {
        CTtranInfo tran{};
        tran.size = sizeof tran;
        CTses_Destroy(owner, CT_kvsEmpty, &tran, CT_modeSync);
        shell.reset();
        SetHostClockOverride(nullptr);
        SimTarnTest::TearDown();
    }

    // Starts the command on Chan1 for the owner session.
    void Start(CTkey command, CTuint32 resource, SimCommandParticulars particulars = {}) {
        // A fatal check inside a helper ends the helper and not the test that called it. The
        // channel must have no command running, so tests that start several in turn end the
        // previous one first.
        ASSERT_EQ(board->StartCommand("Chan1", command, resource, owner, SimNextTranID(), std::move(particulars)), 0u);
    }
    bool Active(const char* channel = "Chan1") const { return board->FindChannel(channel)->Active(); }

    // Executes the line with the command (the prompts answered from the
    // list), from a clear journal and a clear record of what was shown.
    W1T_EndResult_e Run(W1T_Instruction& command, const char* line,
                        std::vector<std::optional<std::string>> answers = {}, Exec_e mode = Exec_Run) {
        // The records are cleared before the command runs, so that what a test reads afterwards
        // belongs to this one line. The sleeps and the state of the board are kept.
        journal.Clear();
        output.messages.clear();
        output.echoes.clear();
        input.asked.clear();
        // Answers are used in order, one for each prompt. An empty optional stands for a prompt
        // that was abandoned, which is different from an answer of no text.
        input.answers.assign(answers.begin(), answers.end());
        // Execute takes a pointer to writable characters, so the constant line is copied first.
        // The copy lives until the command has returned.
        std::string copy(line);
        return command.Execute(copy.data(), mode);
    }
    // The requests sent, but the state requests.
    std::vector<std::string> Sent() const {
        // State requests are left out because the commands send them as checks or polls, in
        // numbers that depend on timing. StateRequests counts those separately.
        const std::string stateRequest = ", " + Sym(Sim_msgGetState) + ", #, ";
        std::vector<std::string> sent;
        for (const std::string& line : journal.Requests()) {
            if (line.find(stateRequest) == std::string::npos) sent.push_back(line);
        }
        return sent;
    }
    std::size_t StateRequests(const char* channel = "Chan1") const {
        std::size_t count = 0;
        // Compares with the full line for the channel, so requests for other channels and other
        // kinds of request do not count.
        for (const std::string& line : journal.Requests()) count += line == Send(channel, Sim_msgGetState) ? 1 : 0;
        return count;
    }

    // The input and output are declared before the shell, which is given their addresses. Members
    // are destroyed in reverse order, so the shell goes first even if TearDown did not release it.
    ScriptedInput input;
    RecordingOutput output;
    std::unique_ptr<W1T_Shell> shell;
    CTses_ct owner = 0;
};

using Lines = std::vector<std::string>;

// What is asked for depends on the command the channel is executing, so each case first starts
// one. A condition is wanted just when the qualifier is the condition qualifier, signals just when
// signals are being retrieved, and anything not asked for is sent as Sim_symNone or left out.
TEST_F(SimCommandsTest, SucceedAsksForWhatTheChannelsCommandNeeds) {
    W1T_SucceedCmd succeed(shell.get());
    const std::string none = Sym(Sim_symNone);
    struct Case {
        const char* what;
        CTkey command;
        CTuint32 resource;
        const char* line;
        std::vector<std::optional<std::string>> answers;
        Lines asked;
        Lines messages;
        Lines sent;
    };
    // An argument such as @5 is read as the number 5. A qualifier that does not read is reported
    // and replaced by Sim_symNone, whereas a condition that does not read stops the command. Text
    // behind the closing quote, as in "1 2"x, is dropped, and surplus arguments of a call-control
    // command are ignored.
    const std::vector<Case> cases = {
        {"play: the qualifier",
         Sim_cmdPlay,
         Sim_resPlayer,
         "Succeed Chan1 @5",
         {},
         {},
         {},
         {Put("Symbol", Sim_keyQualifier, "5"), Put("Symbol", Sim_keyCondition, none),
          Send("Chan1", Sim_msgSucceedCommand)}},
        {"record: the condition after the condition qualifier",
         Sim_cmdRecord,
         Sim_resRecorder,
         "Succeed Chan1 Sim_qualCondition @12",
         {},
         {},
         {},
         {Put("Symbol", Sim_keyQualifier, Sym(Sim_qualCondition)), Put("Symbol", Sim_keyCondition, "12"),
          Send("Chan1", Sim_msgSucceedCommand)}},
        {"send signals: prompted for",
         Sim_cmdSendSignals,
         Sim_resSigGenerator,
         "Succeed Chan1",
         {"Sim_qualCondition", "@12"},
         {"Succeed( Arg2 ) What qualifier to succeed with", "Succeed( Arg3 ) What condition to succeed with"},
         {},
         {Put("Symbol", Sim_keyQualifier, Sym(Sim_qualCondition)), Put("Symbol", Sim_keyCondition, "12"),
          Send("Chan1", Sim_msgSucceedCommand)}},
        {"retrieve signals: the signal string, its quotes dropped",
         Sim_cmdRetrieveSignals,
         Sim_resSigDetector,
         "Succeed Chan1 @5",
         {"\"7 8\""},
         {"Succeed( Arg3 ) What signals to succeed with"},
         {},
         {Put("Symbol", Sim_keyQualifier, "5"), Put("Symbol", Sim_keyCondition, none),
          PutArray("String", Sim_keySignals, "[\"7\", \"8\"]", 2), Send("Chan1", Sim_msgSucceedCommand)}},
        {"retrieve signals after a condition",
         Sim_cmdRetrieveSignals,
         Sim_resSigDetector,
         "Succeed Chan1 Sim_qualCondition @9 \"1 2\"x",
         {},
         {},
         {},
         {Put("Symbol", Sim_keyQualifier, Sym(Sim_qualCondition)), Put("Symbol", Sim_keyCondition, "9"),
          PutArray("String", Sim_keySignals, "[\"1\", \"2\"]", 2), Send("Chan1", Sim_msgSucceedCommand)}},
        {"a call-control command asks for nothing",
         CCR_cmdMakeCall,
         Sim_resCCR,
         "Succeed Chan1 @5 @6",
         {},
         {},
         {},
         {Put("Symbol", Sim_keyQualifier, none), Put("Symbol", Sim_keyCondition, none),
          Send("Chan1", Sim_msgSucceedCommand)}},
        {"a qualifier that does not read still sends",
         Sim_cmdPlay,
         Sim_resPlayer,
         "Succeed Chan1 nonsense",
         {},
         {},
         {"Invalid qualifier"},
         {Put("Symbol", Sim_keyQualifier, none), Put("Symbol", Sim_keyCondition, none),
          Send("Chan1", Sim_msgSucceedCommand)}},
        {"a condition that does not read sends nothing",
         Sim_cmdPlay,
         Sim_resPlayer,
         "Succeed Chan1 Sim_qualCondition nonsense",
         {},
         {},
         {"Invalid condition"},
         {}},
        {"an abandoned qualifier sends nothing",
         Sim_cmdPlay,
         Sim_resPlayer,
         "Succeed Chan1",
         {std::nullopt},
         {"Succeed( Arg2 ) What qualifier to succeed with"},
         {},
         {}},
    };
    for (const Case& c : cases) {
        Start(c.command, c.resource);
        EXPECT_EQ(Run(succeed, c.line, c.answers), W1T_Continue) << c.what;
        EXPECT_EQ(input.asked, c.asked) << c.what;
        EXPECT_EQ(output.messages, c.messages) << c.what;
        EXPECT_EQ(Sent(), c.sent) << c.what;
        // One request is enough: the state tells both whether the channel exists and which command
        // it executes.
        EXPECT_EQ(StateRequests(), 1u) << c.what;
        // A command that was succeeded has ended.
        EXPECT_EQ(Active(), c.sent.empty()) << c.what;
        // In the cases that send nothing the command is still running. It is ended here, because
        // Start would be refused for the next case on the same channel.
        if (Active()) board->FailCommand("Chan1", CT_statusFail, CTerr_BadArgument, 0);
    }
}

TEST_F(SimCommandsTest, SucceedReportsAChannelWithoutACommandAndStillAsksWhileRecorded) {
    W1T_SucceedCmd succeed(shell.get());
    // The channel is checked before any further argument, so no prompt appears although the
    // qualifier is missing.
    EXPECT_EQ(Run(succeed, "Succeed Chan9"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"Invalid channel name."});
    EXPECT_EQ(output.echoes, Lines{"Succeed Chan9 "});
    EXPECT_EQ(Run(succeed, "Succeed Chan1 @5"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"That channel does not have an active command to succeed."});
    EXPECT_EQ(Sent(), Lines{});

    // While a loop body is recorded: the state is asked for, nothing is succeeded.
    Start(Sim_cmdPlay, Sim_resPlayer);
    // Even when recording, the state has to be fetched, because the prompts depend on the command
    // being executed. The request to succeed is what gets left out, so the play goes on.
    EXPECT_EQ(Run(succeed, "Succeed Chan1", {"@5"}, Exec_NoRun), W1T_Continue);
    EXPECT_EQ(input.asked, Lines{"Succeed( Arg2 ) What qualifier to succeed with"});
    EXPECT_EQ(output.echoes, Lines{"Succeed Chan1 @5 "});
    EXPECT_EQ(StateRequests(), 1u);
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_TRUE(Active());
    EXPECT_EQ(Run(succeed, "Succeed Chan9", {}, Exec_NoRun), W1T_Continue);
    // An unknown channel is reported while recording too, since without a state there is no way to
    // tell what to prompt for.
    EXPECT_EQ(output.messages, Lines{"Invalid channel name."});
    // An abandoned channel prompt asks the simulator nothing.
    EXPECT_EQ(Run(succeed, "Succeed", {std::nullopt}), W1T_Continue);
    EXPECT_EQ(journal.Lines(), Lines{});
}

TEST_F(SimCommandsTest, FailAsksAgainForAValueThatDoesNotRead) {
    W1T_FailCmd fail(shell.get());
    Start(Sim_cmdRecord, Sim_resRecorder);
    EXPECT_EQ(Run(fail, "Fail Chan1 Fail CTerr_BadArgument -3"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{});
    // The status word is sent as its number, 3 for Fail here and 2 for Warning below. The
    // sub-error keeps its sign.
    EXPECT_EQ(Sent(), (Lines{Put("Status", Sim_keyStatus, "3"), Put("Symbol", Sim_keyError, Sym(CTerr_BadArgument)),
                             Put("Int", Sim_keySubError, "-3"), Send("Chan1", Sim_msgFailCommand)}));
    EXPECT_FALSE(Active());

    Start(Sim_cmdRecord, Sim_resRecorder);
    // The typed "worse" is not a status, so the prompt appears. "Nope" is refused and the same
    // prompt comes again, then "Warning" is taken and the two missing values are asked for. No
    // message is shown for the refused words.
    EXPECT_EQ(Run(fail, "Fail Chan1 worse", {"Nope", "Warning", "@7", "5"}), W1T_Continue);
    EXPECT_EQ(input.asked, (Lines{"Fail( Arg2 ) What status to fail with", "Fail( Arg2 ) What status to fail with",
                                  "Fail( Arg3 ) What error to fail with", "Fail( Arg4 ) What subError to fail with"}));
    EXPECT_EQ(output.messages, Lines{});
    // The echo holds the values that were accepted. The refused words do not appear, so the echoed
    // line could be run again as it stands.
    EXPECT_EQ(output.echoes, Lines{"Fail Chan1 Warning @7 5 "});
    EXPECT_EQ(Sent(), (Lines{Put("Status", Sim_keyStatus, "2"), Put("Symbol", Sim_keyError, "7"),
                             Put("Int", Sim_keySubError, "5"), Send("Chan1", Sim_msgFailCommand)}));

    // An abandoned prompt sends nothing.
    Start(Sim_cmdRecord, Sim_resRecorder);
    EXPECT_EQ(Run(fail, "Fail Chan1 Fail", {"bad", std::nullopt}), W1T_Continue);
    // The typed error is missing, "bad" is refused, and the second prompt is abandoned: two
    // prompts, nothing sent, and the command on the channel keeps running.
    EXPECT_EQ(input.asked, (Lines{"Fail( Arg3 ) What error to fail with", "Fail( Arg3 ) What error to fail with"}));
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_TRUE(Active());

    // Ends the record through the board itself, so that the lines below meet a channel without a
    // command.
    board->FailCommand("Chan1", CT_statusFail, CTerr_BadArgument, 0);
    EXPECT_EQ(Run(fail, "Fail Chan1 Fail @1 0"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"That channel does not have an active command to fail."});
    EXPECT_EQ(Run(fail, "Fail Chan9 Fail @1 0"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"Invalid device name."});
    EXPECT_EQ(Sent(), Lines{});
}

TEST_F(SimCommandsTest, TriggerRTCSendsTheConditionThatReads) {
    W1T_TriggerRTC trigger(shell.get());
    Start(Sim_cmdPlay, Sim_resPlayer);
    // Unlike Succeed and Fail this command fetches no state. The condition is read first, and one
    // that does not read leaves the journal empty.
    EXPECT_EQ(Run(trigger, "TriggerRTC Chan1 nonsense"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"Unknown condition."});
    EXPECT_EQ(journal.Lines(), Lines{});
    EXPECT_EQ(Run(trigger, "TriggerRTC Chan1", {"@12"}), W1T_Continue);
    EXPECT_EQ(input.asked, Lines{"TriggerRTC( Arg2 ) What condition to trigger"});
    EXPECT_EQ(Sent(), (Lines{Put("Symbol", Sim_keyCondition, "12"), Send("Chan1", Sim_msgTriggerRTC)}));
    EXPECT_FALSE(Active());
    // The first trigger has ended the play, so the same condition now finds nothing to act on and
    // the board's refusal is reported.
    EXPECT_EQ(Run(trigger, "TriggerRTC Chan1 @12"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"Unable to trigger that condition on that device"});
}

TEST_F(SimCommandsTest, WaitsReturnAfterOneSleepWhenTheFirstPollMatches) {
    W1T_WaitCmd waitCmd(shell.get());
    W1T_WaitRes waitRes(shell.get());
    Start(Sim_cmdPlay, Sim_resPlayer);
    EXPECT_EQ(Run(waitCmd, "WaitCmd Chan1 5000 quit Sim_cmdPlay"), W1T_Continue);
    // Without a poll interval set, the sleep comes after the poll and before its result is acted
    // on, so even an immediate match costs one sleep: 500 ms for WaitCmd, 100 ms for WaitRes.
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{500}));
    // One request checks the channel before the wait begins, and the second is the poll that
    // matches.
    EXPECT_EQ(StateRequests(), 2u);
    EXPECT_EQ(output.messages, Lines{});
    sleeps.clear();
    // Resource and state words are matched without regard to case.
    EXPECT_EQ(Run(waitRes, "WaitRes Chan1 5000 quit PLAYER Active"), W1T_Continue);
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{100}));
    EXPECT_EQ(StateRequests(), 2u);
    sleeps.clear();
    EXPECT_EQ(Run(waitRes, "WaitRes Chan1 5000 quit recorder idle"), W1T_Continue);
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{100}));
}

TEST_F(SimCommandsTest, WaitsPollUntilTheTimeOutAndAnswerTheAction) {
    W1T_WaitCmd waitCmd(shell.get());
    W1T_WaitRes waitRes(shell.get());
    Start(Sim_cmdPlay, Sim_resPlayer);
    // 1200 ms: polls at 0, 500 and 1000 ms.
    EXPECT_EQ(Run(waitCmd, "WaitCmd Chan1 1200 quit Sim_cmdRecord"), W1T_Quit);
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{500, 500, 500}));
    // Three polls and the check of the channel in front of them.
    EXPECT_EQ(StateRequests(), 4u);
    EXPECT_EQ(output.messages, Lines{"Timed out."});
    sleeps.clear();
    EXPECT_EQ(Run(waitRes, "WaitRes Chan1 250 continue ccr paused"), W1T_Continue);
    // Polls at 0, 100 and 200 ms. The third sleep brings the time to 300, beyond the limit of 250.
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{100, 100, 100}));
    EXPECT_EQ(output.messages, Lines{"Timed out."});
    // An action word other than quit goes on.
    EXPECT_EQ(Run(waitRes, "WaitRes Chan1 100 abort ccr paused"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"Timed out."});
}

// KALDER_WAIT_POLL_MS for the life of the object; unset again after.
class WaitPollSetting {
public:
    explicit WaitPollSetting(const char* value) { setenv(kWaitPollVariable, value, 1); }
    ~WaitPollSetting() { unsetenv(kWaitPollVariable); }
    // A copy would unset the variable when it went out of scope, while the original was still
    // meant to hold it.
    WaitPollSetting(const WaitPollSetting&) = delete;
    WaitPollSetting& operator=(const WaitPollSetting&) = delete;
};

TEST_F(SimCommandsTest, WithAPollIntervalSetAMatchEndsTheWaitAtOnce) {
    const WaitPollSetting interval("1");
    W1T_WaitCmd waitCmd(shell.get());
    W1T_WaitRes waitRes(shell.get());
    Start(Sim_cmdPlay, Sim_resPlayer);
    EXPECT_EQ(Run(waitCmd, "WaitCmd Chan1 5000 quit Sim_cmdPlay"), W1T_Continue);
    // With an interval set the order changes: the result of a poll is acted on before the sleep,
    // so a match costs no time.
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(StateRequests(), 2u);
    EXPECT_EQ(Run(waitRes, "WaitRes Chan1 5000 quit player active"), W1T_Continue);
    EXPECT_TRUE(sleeps.empty());
    // Polls that do not match sleep the interval, up to the time-out.
    EXPECT_EQ(Run(waitRes, "WaitRes Chan1 3 quit player paused"), W1T_Quit);
    // Polls at 0, 1 and 2 ms each sleep 1 ms, and at 3 ms the time is up.
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{1, 1, 1}));
    EXPECT_EQ(output.messages, Lines{"Timed out."});
}

TEST_F(SimCommandsTest, APollIntervalOutOfItsBoundsIsIgnored) {
    W1T_WaitCmd waitCmd(shell.get());
    Start(Sim_cmdPlay, Sim_resPlayer);
    // The values lie just outside either bound, exceed 32 bits, or are not plain whole numbers.
    // Each setting lives for one turn of the loop, so the variable is unset again before the next
    // value is tried.
    for (const char* value : {"0", "60001", "99999999999", "-5", "1.5", "fast"}) {
        const WaitPollSetting interval(value);
        EXPECT_EQ(WaitPollInterval(), std::nullopt) << value;
        sleeps.clear();
        EXPECT_EQ(Run(waitCmd, "WaitCmd Chan1 5000 quit Sim_cmdPlay"), W1T_Continue);
        // With the value ignored the wait behaves as if none were set, including the one sleep of
        // 500 ms after a match.
        EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{500})) << value;
    }
    const WaitPollSetting largest("60000");
    EXPECT_EQ(WaitPollInterval(), 60000u);
}

TEST_F(SimCommandsTest, ATimeOutOfTwoDaysIsHonouredAcrossAWrapOfTheTicks) {
    W1T_WaitRes waitRes(shell.get());
    // The start lies 1000 ticks before the largest value, so the first sleep already wraps the
    // count. Elapsed time therefore cannot come from comparing ticks by size.
    fakeTick = 0xFFFFFFFFu - 1000u;
    sleepStep = 12u * 60u * 60u * 1000u;  // half a day per poll
    // 172800000 ms are 48 hours, and each sleep moves the clock by 12, so the fourth reaches the
    // limit exactly. Polls take place at 0, 12, 24 and 36 hours and not at 48.
    EXPECT_EQ(Run(waitRes, "WaitRes Chan1 172800000 quit player paused"), W1T_Quit);
    EXPECT_EQ(sleeps.size(), 4u);
    EXPECT_EQ(StateRequests(), 5u);
    EXPECT_EQ(output.messages, Lines{"Timed out."});
    // The largest time-out the argument can hold.
    sleeps.clear();
    sleepStep = 0x7FFFFFFFu;
    EXPECT_EQ(Run(waitRes, "WaitRes Chan1 4294967295 quit player paused"), W1T_Quit);
    // Two steps make 4294967294, one short of the limit, so a third is needed. It brings the total
    // to 6442450941, more than 32 bits hold. A 32-bit difference from the start would read
    // 2147483645 and the wait would go on, so the elapsed time has to be summed in a wider type.
    EXPECT_EQ(sleeps.size(), 3u);
}

TEST_F(SimCommandsTest, OnTheHostsClockATimeOutTakesAboutItsTime) {
    // TearDown removes the override again, which does no harm when it is already gone.
    SetHostClockOverride(nullptr);
    W1T_WaitRes waitRes(shell.get());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(waitRes, "WaitRes Chan1 300 quit player active"), W1T_Quit);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(output.messages, Lines{"Timed out."});
    // The lower bound is strict, as a wait may not end early. The upper one is generous, so that a
    // busy machine does not fail the test.
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, 3000);
    EXPECT_GE(StateRequests(), 2u);
    // On time there are polls at 0, 100 and 200 ms and the check before them, which makes four.
    // Late sleeps can only reduce the number of polls, down to one.
    EXPECT_LE(StateRequests(), 4u);
}

TEST_F(SimCommandsTest, ATimeOutOfZeroPollsNothing) {
    W1T_WaitCmd waitCmd(shell.get());
    EXPECT_EQ(Run(waitCmd, "WaitCmd Chan1 0 quit Sim_cmdPlay"), W1T_Quit);
    // The one request is the check of the channel. A limit of 0 is used up before the first poll,
    // so the wait times out whatever the channel is doing.
    EXPECT_EQ(StateRequests(), 1u);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(output.messages, Lines{"Timed out."});
    EXPECT_EQ(Run(waitCmd, "WaitCmd Chan1 0 continue Sim_cmdPlay"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"Timed out."});
}

TEST_F(SimCommandsTest, WaitsAnswerQuitForEveryFailureBeforeThePoll) {
    W1T_WaitCmd waitCmd(shell.get());
    W1T_WaitRes waitRes(shell.get());
    // The action is "continue" in nearly all rows, yet the answer is quit, because the action
    // applies to a time-out alone. The rows also show the order of checks: the channel first, then
    // the time-out, then the resource, so a line with two bad arguments reports the earlier one.
    const struct {
        W1T_Instruction* command;
        const char* line;
        const char* message;
        std::size_t stateRequests;
    } cases[] = {
        {&waitCmd, "WaitCmd Chan1 100 continue x", "Unknown command.", 1},
        {&waitCmd, "WaitCmd Chan1 100 quit 5", "Unknown command.", 1},
        {&waitCmd, "WaitCmd Chan1 abc continue Sim_cmdPlay", "Bad Timeout argument.", 1},
        {&waitCmd, "WaitCmd Chan9 100 continue Sim_cmdPlay", "Unable to wait on that channel.", 0},
        {&waitRes, "WaitRes Chan1 100 continue speaker idle", "Unknown resource.", 1},
        {&waitRes, "WaitRes Chan1 100 continue player sleeping", "Unknown resource state.", 1},
        {&waitRes, "WaitRes Chan1 100 continue players idle", "Unknown resource.", 1},
        {&waitRes, "WaitRes Chan1 x continue speaker idle", "Bad Timeout argument.", 1},
        {&waitRes, "WaitRes Chan9 100 continue player idle", "Unable to wait on that channel.", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(*c.command, c.line), W1T_Quit) << c.line;
        EXPECT_EQ(output.messages, Lines{c.message}) << c.line;
        // The count covers Chan1, so rows for Chan9 show 0 although the check on that channel was
        // made. In the other rows the one request is that check and no poll followed.
        EXPECT_EQ(StateRequests(), c.stateRequests) << c.line;
        EXPECT_TRUE(sleeps.empty()) << c.line;
    }
}

TEST_F(SimCommandsTest, WaitsPromptForEachArgumentAndDoNothingWhileRecorded) {
    W1T_WaitRes waitRes(shell.get());
    // The argument order on the line is also the order of the prompts. A time-out of 0 lets the
    // wait end without a poll, so the test needs no clock.
    EXPECT_EQ(Run(waitRes, "WaitRes", {"Chan1", "0", "quit", "player", "idle"}), W1T_Quit);
    EXPECT_EQ(input.asked, (Lines{"WaitRes( Arg1 ) Which channel name", "WaitRes( Arg2 ) What timeout (ms)",
                                  "WaitRes( Arg3 ) What action [continue/quit]", "WaitRes( Arg4 ) Which resource",
                                  "WaitRes( Arg5 ) Which resource state [idle/active/paused]"}));
    EXPECT_EQ(output.messages, Lines{"Timed out."});
    W1T_WaitCmd waitCmd(shell.get());
    // The arguments are collected and echoed but not examined while recording, so the unknown
    // command word "x" causes no message.
    EXPECT_EQ(Run(waitCmd, "WaitCmd Chan1 0", {"quit", "x"}, Exec_NoRun), W1T_Continue);
    EXPECT_EQ(input.asked,
              (Lines{"WaitCmd( Arg3 ) What action [continue/quit]", "WaitCmd( Arg4 ) What resource command"}));
    EXPECT_EQ(output.echoes, Lines{"WaitCmd Chan1 0 quit x "});
    EXPECT_EQ(journal.Lines(), Lines{});
    EXPECT_EQ(output.messages, Lines{});
    // An abandoned prompt: no wait, whatever the action.
    EXPECT_EQ(Run(waitCmd, "WaitCmd Chan1 0 quit", {std::nullopt}), W1T_Continue);
    EXPECT_EQ(journal.Lines(), Lines{});
}

TEST_F(SimCommandsTest, SetAvailableResMapsUpToFiveResourceWords) {
    W1T_SetResourcesAvailCmd setRes(shell.get());
    const std::string longWord(5000, 'w');
    // Kept in a variable of its own because the table stores a pointer to its text.
    const std::string longLine = "SetAvailableRes Chan2 " + longWord;
    // Words are mapped to codes in the order typed, separated by blanks or tabs and without regard
    // to case. One bad word rejects the whole list, and the first one is named. A sixth word is
    // refused even if it is a resource, which is why the longest valid list is reported with
    // "player" as invalid.
    const struct {
        const char* line;
        Lines messages;
        Lines sent;
    } cases[] = {
        {"SetAvailableRes Chan2 player", {}, {PutArray("UInt", Sim_keyResourcesAvailable, "[10]", 1)}},
        {"SetAvailableRes Chan2 \"CCR Player\tsigdetector\"",
         {},
         {PutArray("UInt", Sim_keyResourcesAvailable, "[18, 10, 14]", 3)}},
        {"SetAvailableRes Chan2 \"player recorder siggenerator sigdetector ccr\"",
         {},
         {PutArray("UInt", Sim_keyResourcesAvailable, "[10, 11, 15, 14, 18]", 5)}},
        {"SetAvailableRes Chan2 \"\"", {}, {PutArray("UInt", Sim_keyResourcesAvailable, "[]", 0)}},
        // Repeats are kept (the board refuses them).
        {"SetAvailableRes Chan2 \"player player\"",
         {"Unable to set resources available."},
         {PutArray("UInt", Sim_keyResourcesAvailable, "[10, 10]", 2)}},
        {"SetAvailableRes Chan2 speaker", {"Invalid Resource: speaker"}, {}},
        {"SetAvailableRes Chan2 \"player speaker recorder\"", {"Invalid Resource: speaker"}, {}},
        {"SetAvailableRes Chan2 \"player recorder siggenerator sigdetector ccr player\"",
         {"Invalid Resource: player"},
         {}},
        {"SetAvailableRes Chan2 \"a b c d e f g\"", {"Invalid Resource: a"}, {}},
        {longLine.c_str(), {"Invalid Resource: " + longWord.substr(0, 1023 - 18)}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(setRes, c.line), W1T_Continue) << c.line;
        EXPECT_EQ(output.messages, c.messages) << c.line;
        Lines sent = c.sent;
        // The table leaves out the send, which would be the same in each row. Rows that expect no
        // entries expect no request either.
        if (!sent.empty()) sent.push_back(Send("Chan2", Sim_msgSetResourcesAvailable));
        EXPECT_EQ(Sent(), sent) << c.line;
    }
    // The rows share one channel. The last list the board accepted was the empty one, and the rows
    // behind it were refused or not sent, so none of them may have changed it.
    EXPECT_EQ(board->FindChannel("Chan2")->ResourcesAvailable(), std::vector<CTuint32>{});
}

TEST_F(SimCommandsTest, TheOtherCommandsSendWhatTheyAreGiven) {
    W1T_SetOperatingMode setMode(shell.get());
    W1T_BufferSignals buffer(shell.get());
    W1T_GenerateInboundCmd inbound(shell.get());
    W1T_GenerateDisconnectCmd disconnect(shell.get());
    W1T_FlushBufferCmd flush(shell.get());
    // The rows run in order on one board and depend on it: the second inbound call is refused
    // because the first is still there, the first disconnect succeeds for the same reason, and the
    // second finds no call. Requests the board refuses still appear as sent, while an unknown mode
    // word sends nothing.
    const struct {
        W1T_Instruction* command;
        const char* line;
        Lines messages;
        Lines sent;
    } cases[] = {
        {&setMode,
         "SetOperatingMode Chan2 interactive",
         {},
         {Put("Symbol", Sim_keyOperatingMode, Sym(Sim_modeInteractive)), Send("Chan2", Sim_msgSetOperatingMode)}},
        {&setMode,
         "SetOperatingMode Chan2 AUTOMATED",
         {},
         {Put("Symbol", Sim_keyOperatingMode, Sym(Sim_modeAutomated)), Send("Chan2", Sim_msgSetOperatingMode)}},
        {&setMode, "SetOperatingMode Chan2 auto", {"Unrecognised operating mode."}, {}},
        {&buffer,
         "BufferSignals Chan2 \"1 2 3\"",
         {},
         {PutArray("String", Sim_keySignals, "[\"1\", \"2\", \"3\"]", 3), Send("Chan2", Sim_msgBufferSignals)}},
        {&inbound,
         "GenerateInbound Chan2 \"555 1234\" \"666\"",
         {},
         {Put("String", Sim_keyCallerID, "\"555 1234\""), Put("String", Sim_keyCalledID, "\"666\""),
          Send("Chan2", Sim_msgGenerateInbound)}},
        {&inbound,
         "GenerateInbound Chan2 777 888",
         {"Unable to generate an inbound call on that device."},
         {Put("String", Sim_keyCallerID, "\"777\""), Put("String", Sim_keyCalledID, "\"888\""),
          Send("Chan2", Sim_msgGenerateInbound)}},
        {&disconnect, "GenerateDisconnect Chan2", {}, {Send("Chan2", Sim_msgGenerateDisconnect)}},
        {&disconnect,
         "GenerateDisconnect Chan2",
         {"Unable to generate a disconnect on that device."},
         {Send("Chan2", Sim_msgGenerateDisconnect)}},
        {&flush, "FlushBuffer Chan2", {}, {Send("Chan2", Sim_msgFlushBuffer)}},
        {&flush, "FlushBuffer Chan9", {"Unable to Flush Buffer on that device."}, {Send("Chan9", Sim_msgFlushBuffer)}},
        {&buffer,
         "BufferSignals Chan9 1",
         {"Unable to buffer those signals on that device"},
         {PutArray("String", Sim_keySignals, "[\"1\"]", 1), Send("Chan9", Sim_msgBufferSignals)}},
        {&setMode,
         "SetOperatingMode Chan9 automated",
         {"Unable to set operating mode on that channel."},
         {Put("Symbol", Sim_keyOperatingMode, Sym(Sim_modeAutomated)), Send("Chan9", Sim_msgSetOperatingMode)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(*c.command, c.line), W1T_Continue) << c.line;
        EXPECT_EQ(output.messages, c.messages) << c.line;
        EXPECT_EQ(Sent(), c.sent) << c.line;
    }
    // The mode is that of the last accepted row, since "auto" was rejected and Chan9 does not
    // exist. The three buffered signals are gone because of the flush that followed them.
    EXPECT_EQ(board->FindChannel("Chan2")->OperatingMode(), SimModeAutomated);
    EXPECT_TRUE(board->FindChannel("Chan2")->SignalBuffer().empty());
}

TEST_F(SimCommandsTest, SetServerNeverPromptsAndPassesTheNameAsTyped) {
    W1T_SetServerCmd setServer(shell.get());
    // A missing name is not prompted for as with the other commands but leads to the default
    // server.
    EXPECT_EQ(Run(setServer, "SetServer"), W1T_Continue);
    EXPECT_EQ(input.asked, Lines{});
    EXPECT_EQ(output.messages, Lines{});
    // Two blanks: one behind the command, one behind the empty argument.
    EXPECT_EQ(output.echoes, Lines{"SetServer  "});
    // The fourth line, after two creates and the closing of the open session, which is #1. The
    // options of the new login are therefore #2.
    EXPECT_EQ(journal.Lines()[3], "CTkvs_PutString(#2, " + Sym(Sim_keyServerName) + ", \"Default_Server\", &)");
    EXPECT_EQ(Run(setServer, "SetServer \"Default_Server\""), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"Unable to login to that server."});
    EXPECT_EQ(journal.Lines()[3], "CTkvs_PutString(#2, " + Sym(Sim_keyServerName) + ", \"\\\"Default_Server\\\"\", &)");
    // Logged out now: the next request logs in to the default server.
    W1T_FlushBufferCmd flush(shell.get());
    EXPECT_EQ(Run(flush, "FlushBuffer Chan1"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{});
    // With no session to close, the login's two creates stand in front of the name, so it moves to
    // the fifth line and its set becomes #1.
    EXPECT_EQ(journal.Lines()[4], "CTkvs_PutString(#1, " + Sym(Sim_keyServerName) + ", \"Default_Server\", &)");
}

// ---------------------------------------------------------------------------
// The channel state report

TEST_F(SimCommandsTest, TheReportOfAPlayingChannel) {
    W1T_GetState getState(shell.get());
    SimCommandParticulars play;
    play.tvmList = {"a.vox", "b.vox"};
    play.startingOffset = 7;
    // Starting the command through the board makes the player active without putting it into a
    // group, so the report shows an active player beside an empty group line.
    Start(Sim_cmdPlay, Sim_resPlayer, play);
    ASSERT_EQ(Run(getState, "GetState Chan1"), W1T_Continue);
    // The rule is as long as the title, here 15 characters for "Channel State: " and 5 for the
    // name. Left-hand columns are padded even when nothing follows, as in the CCR line, and the
    // comparison includes those trailing blanks.
    const Lines expected = {
        "--------------------",
        "Channel State: Chan1",
        "--------------------",
        "Operating Mode:      Interactive",
        "Resources Available: Player Recorder SigDetector SigGenerator CCR",
        "Resources In Group: ",
        "",
        "Signal Buffer:       \"\"",
        "",
        "Player State:        Active             Recorder State:      Idle",
        "SigGenerator State:  Idle               SigDetector State:   Idle",
        "CCR State:           Idle              ",
        "",
        "Channel Active?      Yes",
        "Current Command:     Sim_cmdPlay",
        "Starting Offset:     7",
        "TVM List:            \"a.vox\"",
        "                     \"b.vox\"",
        "",
    };
    EXPECT_EQ(output.messages, expected);
}

TEST_F(SimCommandsTest, TheReportShowsEachCommandsParticulars) {
    W1T_GetState getState(shell.get());
    // The same particulars go with each command. A line of another command showing up in a tail
    // would mean that the report prints more than the command's own values.
    SimCommandParticulars particulars;
    particulars.tvm = "msg.vox";
    particulars.signalsSent = "1 2 #";
    particulars.numToRetrieve = 4;
    particulars.destinationAddress = "5551234";
    const struct {
        CTkey command;
        CTuint32 resource;
        Lines tail;  // from the current command on
    } cases[] = {
        {Sim_cmdRecord,
         Sim_resRecorder,
         {"Current Command:     Sim_cmdRecord", "TVM:                 \"msg.vox\"", ""}},
        {Sim_cmdSendSignals,
         Sim_resSigGenerator,
         {"Current Command:     Sim_cmdSendSignals", "Signals Sent:        \"1 2 #\"", ""}},
        {Sim_cmdRetrieveSignals,
         Sim_resSigDetector,
         {"Current Command:     Sim_cmdRetrieveSignals", "Num To Retrieve:     4", ""}},
        {CCR_cmdMakeCall, Sim_resCCR, {"Current Command:     CCR_cmdMakeCall", "Destination Address: \"5551234\"", ""}},
        {CCR_cmdMakeConsultationCall,
         Sim_resCCR,
         {"Current Command:     CCR_cmdMakeConsultationCall", "Destination Address: \"5551234\"", ""}},
        // A command the report does not know: its number, and nothing more.
        {0x00C00401, Sim_resCCR, {"Current Command:     @12583937", ""}},
        {Sim_cmdPlay, Sim_resPlayer, {"Current Command:     Sim_cmdPlay", "Starting Offset:     0", ""}},
    };
    for (const auto& c : cases) {
        Start(c.command, c.resource, particulars);
        ASSERT_EQ(Run(getState, "GetState Chan1"), W1T_Continue);
        ASSERT_GE(output.messages.size(), 14u);
        EXPECT_EQ(output.messages[13], "Channel Active?      Yes");
        // The tail is compared to the end of the output, so extra lines fail. A play without TVMs
        // gives its offset and no list line.
        EXPECT_EQ(Lines(output.messages.begin() + 14, output.messages.end()), c.tail) << c.tail[0];
        // Frees the channel for the next case.
        board->FailCommand("Chan1", CT_statusFail, CTerr_BadArgument, 0);
    }
}

// Answers every state request with a copy of the set it holds.
class FixedReply : public SimRequestHandler {
public:
    // The set is copied into the handler's own message here, so the handler does not depend on the
    // caller's set afterwards.
    explicit FixedReply(CTkvs_ct set) { KvsToMessage(set, reply.Message()); }
    SimRequestOutcome HandleRequest(SimServer&, const SimRequest& request, SimSet& answer) override {
        // Other requests are refused with an error, so a command that sent something unexpected
        // would show a failure and not receive a state reply.
        if (request.request != Sim_msgGetState) return SimRequestOutcome{CT_statusFail, CTerr_NotSupported, 0};
        // Copied for each answer, so the stored reply stays intact for the next request.
        answer = reply;
        return SimRequestOutcome{};
    }

private:
    SimSet reply;
};

TEST_F(SimCommandsTest, TheReportOfRepliesNoBoardGives) {
    W1T_GetState getState(shell.get());
    Reply reply;
    // Brings together values the report has to cope with: resource codes 99 and 12, which are
    // skipped without a gap in the list, an active play with no TVMs, and an offset with its
    // highest bit set.
    reply.Symbol(Sim_keyOperatingMode, Sim_modeAutomated)
        .UInts(Sim_keyResourcesInGroup, {})
        .UInts(Sim_keyResourcesAvailable, {Sim_resRecorder, 99, Sim_resCCR, 12})
        .Items(Sim_keySignals, {"1", "2", "3"})
        .States()
        .Bool(Sim_keyChannelActive, 1)
        .Symbol(Sim_keyCurrentCommand, Sim_cmdPlay)
        .Items(Sim_keyTVMList, {})
        .UInt(Sim_keyStartingOffset, 0xFFFFFFFF);
    // The server takes ownership of the handler, and from here on answers state requests without
    // asking the board. That lets the long channel name below get a reply.
    server->SetRequestHandler(std::make_unique<FixedReply>(reply.Handle()));
    // A title longer than a line: cut with its rule; the name as typed.
    const std::string longName(1023, 'n');
    const std::string line = "GetState " + longName;
    ASSERT_EQ(Run(getState, line.c_str()), W1T_Continue);
    // The prefix takes 15 of the 1023 characters, so 1008 of the name remain. The rule is cut to
    // the same length.
    const std::string title = ("Channel State: " + longName).substr(0, 1023);
    const Lines expected = {
        std::string(1023, '-'),
        title,
        std::string(1023, '-'),
        "Operating Mode:      Automated",
        "Resources Available: Recorder CCR",
        "Resources In Group: ",
        "",
        "Signal Buffer:       \"1 2 3\"",
        "",
        "Player State:        Active             Recorder State:      Idle",
        "SigGenerator State:  Paused             SigDetector State:   Idle",
        "CCR State:           Idle              ",
        "",
        "Channel Active?      Yes",
        "Current Command:     Sim_cmdPlay",
        // An empty TVM list: no list line; the offset as a signed number.
        "Starting Offset:     -1",
        "",
    };
    // The offset 0xFFFFFFFF is expected as -1, so the report prints the unsigned field as a signed
    // number.
    EXPECT_EQ(output.messages, expected);
}

TEST_F(SimCommandsTest, AFailedStateRequestPrintsOneLine) {
    W1T_GetState getState(shell.get());
    EXPECT_EQ(Run(getState, "GetState Chan9"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"Unable to get state on that device."});
    // A reply missing an entry.
    Reply reply;
    // The front lacks the channel's activity, so the request itself succeeds and the decoding
    // fails after storing several fields. The report must then print none of them and show the
    // same line as for an unknown channel.
    reply.Front();
    server->SetRequestHandler(std::make_unique<FixedReply>(reply.Handle()));
    EXPECT_EQ(Run(getState, "GetState Chan1"), W1T_Continue);
    EXPECT_EQ(output.messages, Lines{"Unable to get state on that device."});
    // While a loop body is recorded: nothing is asked.
    EXPECT_EQ(Run(getState, "GetState", {"Chan1"}, Exec_NoRun), W1T_Continue);
    EXPECT_EQ(input.asked, Lines{"GetState( Arg1 ) Which channel name"});
    EXPECT_EQ(journal.Lines(), Lines{});
}

}  // namespace
