// The board simulator protocol: request, key and value symbols that travel in
// request and reply key-value sets, and the codes of a channel's resources.
// The shipped symbol table names each symbol with the same value.
#pragma once

#include "ct_types.h"

// Sim_keyServerName, the session option that names the server, is in ct_session.h.

inline constexpr CTkey Sim_symNone = 0x00000400;
// The three fields of a symbol can be read off its hex value: here object 7 (bits 20-29), vendor 1
// (bits 10-19) and item 28 (bits 0-9, 0x1C).
inline constexpr CTkey Sim_qualCondition = 0x0070041C;
// The object field, 0x00A, is 10, the same number as Sim_resPlayer; the next three commands pair
// in the same way with resource codes 11, 14 and 15.
inline constexpr CTkey Sim_cmdPlay = 0x00A00400;
inline constexpr CTkey Sim_cmdRecord = 0x00B00400;
inline constexpr CTkey Sim_cmdRetrieveSignals = 0x00E00400;
inline constexpr CTkey Sim_cmdSendSignals = 0x00F00400;
// From here to Sim_keySigGeneratorState the symbols share object 256 and vendor 2 and differ in
// the item alone: 0x10000820 is item 32.
inline constexpr CTkey Sim_msgSucceedCommand = 0x10000820;
inline constexpr CTkey Sim_msgFailCommand = 0x10000821;
inline constexpr CTkey Sim_msgGenerateInbound = 0x10000822;
inline constexpr CTkey Sim_msgGenerateDisconnect = 0x10000823;
inline constexpr CTkey Sim_msgTriggerRTC = 0x10000824;
inline constexpr CTkey Sim_msgBufferSignals = 0x10000825;
inline constexpr CTkey Sim_msgGetState = 0x10000826;
inline constexpr CTkey Sim_msgSetOperatingMode = 0x10000827;
inline constexpr CTkey Sim_msgFlushBuffer = 0x10000828;
inline constexpr CTkey Sim_msgSetResourcesAvailable = 0x10000829;
inline constexpr CTkey Sim_keyStatus = 0x10000852;
inline constexpr CTkey Sim_keyError = 0x10000853;
inline constexpr CTkey Sim_keySubError = 0x10000854;
inline constexpr CTkey Sim_keyQualifier = 0x10000855;
inline constexpr CTkey Sim_keyCallerID = 0x10000856;
inline constexpr CTkey Sim_keyCalledID = 0x10000857;
inline constexpr CTkey Sim_keyResourcesInGroup = 0x10000858;
inline constexpr CTkey Sim_keyResourcesAvailable = 0x10000859;
inline constexpr CTkey Sim_keySignals = 0x1000085A;
// The items have gaps (0x5B is not used in this list), so a value can't be worked out from a
// symbol's place here; each is written out and has to equal the one in the shipped symbol table.
inline constexpr CTkey Sim_keyCondition = 0x1000085C;
inline constexpr CTkey Sim_keyOperatingMode = 0x1000085E;
inline constexpr CTkey Sim_modeInteractive = 0x1000085F;
inline constexpr CTkey Sim_modeAutomated = 0x10000860;
inline constexpr CTkey Sim_stateIdle = 0x10000864;
inline constexpr CTkey Sim_stateActive = 0x10000865;
inline constexpr CTkey Sim_statePaused = 0x10000866;
inline constexpr CTkey Sim_keyCurrentCommand = 0x10000867;
inline constexpr CTkey Sim_keyChannelActive = 0x10000868;
inline constexpr CTkey Sim_keyDestinationAddress = 0x10000869;
inline constexpr CTkey Sim_keyTVM = 0x1000086A;
inline constexpr CTkey Sim_keyTVMList = 0x1000086B;
inline constexpr CTkey Sim_keyStartingOffset = 0x1000086C;
inline constexpr CTkey Sim_keySignalsSent = 0x1000086D;
inline constexpr CTkey Sim_keyNumToRetrieve = 0x1000086E;
inline constexpr CTkey Sim_keyCCRState = 0x10000890;
inline constexpr CTkey Sim_keyPlayerState = 0x10000891;
inline constexpr CTkey Sim_keyRecorderState = 0x10000892;
inline constexpr CTkey Sim_keySigDetectorState = 0x10000893;
inline constexpr CTkey Sim_keySigGeneratorState = 0x10000894;
// Both call commands have object 12 and vendor 1, with items 9 and 17. Unlike the play and record
// commands, their object number is not the resource code, as Sim_resCCR is 18.
inline constexpr CTkey CCR_cmdMakeCall = 0x00C00409;
inline constexpr CTkey CCR_cmdMakeConsultationCall = 0x00C00411;

// Resource codes, as the arrays Sim_keyResourcesAvailable and Sim_keyResourcesInGroup hold them.
inline constexpr CTuint32 Sim_resPlayer = 10;
// A plain number, not a symbol: it equals the object field of Sim_cmdRecord (0x00B), not the whole
// command value.
inline constexpr CTuint32 Sim_resRecorder = 11;
inline constexpr CTuint32 Sim_resSigDetector = 14;
inline constexpr CTuint32 Sim_resSigGenerator = 15;
inline constexpr CTuint32 Sim_resCCR = 18;
