// Administration of a media server through a session: profiles in its
// configuration manager, the services it runs, its service providers, a
// generic administration command, its run level and its counters. Calls
// follow the session rules: CT_modeSync completes before it returns,
// CT_modeAsync answers CT_statusStarted and completes as an event; a failure
// answers CT_statusFail with the error symbol in the record.
#pragma once

#include "ct_types.h"

// Completion events (the record's eventID).
inline constexpr CTkey CTadm_evtAddProfileDone = 0x01D00420;
inline constexpr CTkey CTadm_evtUpdateProfileDone = 0x01D00421;
inline constexpr CTkey CTadm_evtRemoveProfileDone = 0x01D00422;
inline constexpr CTkey CTadm_evtImportProfileDone = 0x01D00423;
inline constexpr CTkey CTadm_evtExportProfileDone = 0x01D00424;
inline constexpr CTkey CTadm_evtGetProfileInfoDone = 0x01D00425;
inline constexpr CTkey CTadm_evtAddServiceDone = 0x01D00426;
inline constexpr CTkey CTadm_evtRemoveServiceDone = 0x01D00427;
inline constexpr CTkey CTadm_evtGetServiceInfoDone = 0x01D00428;
inline constexpr CTkey CTadm_evtStartServiceDone = 0x01D00429;
inline constexpr CTkey CTadm_evtStopServiceDone = 0x01D0042A;
inline constexpr CTkey CTadm_evtGetSPInfoDone = 0x01D0042B;
inline constexpr CTkey CTadm_evtDoAdminDone = 0x01D0042C;
inline constexpr CTkey CTadm_evtSetTargetServerLevelDone = 0x01D0042D;
inline constexpr CTkey CTadm_evtGetCounterInfoDone = 0x01D0042E;
inline constexpr CTkey CTadm_evtGetCounterValuesDone = 0x01D0042F;
inline constexpr CTkey CTadm_evtGetServerLevelDone = 0x01D00430;
inline constexpr CTkey CTadm_evtGetServiceStateDone = 0x01D00431;
inline constexpr CTkey CTadm_evtUpdateServiceDone = 0x01D00432;

// Errors.
inline constexpr CTerror CTadm_errNoProfile = 0x01D00440;         // no profile of that name and class
inline constexpr CTerror CTadm_errProfileExists = 0x01D00441;     // a profile of that name and class exists
inline constexpr CTerror CTadm_errNoService = 0x01D00442;         // no service of that name
inline constexpr CTerror CTadm_errServiceExists = 0x01D00443;     // a service of that name exists
inline constexpr CTerror CTadm_errServiceRunning = 0x01D00444;    // the service runs (stop it first)
inline constexpr CTerror CTadm_errServiceStopped = 0x01D00445;    // the service does not run
inline constexpr CTerror CTadm_errCannotReadFile = 0x01D00446;    // the profile file cannot be opened or read
inline constexpr CTerror CTadm_errCannotWriteFile = 0x01D00447;   // the profile file cannot be written
inline constexpr CTerror CTadm_errBadProfileFile = 0x01D00448;    // malformed; the sub-error is its line
inline constexpr CTerror CTadm_errUnsupportedValue = 0x01D00449;  // an entry of a type a file cannot hold
inline constexpr CTerror CTadm_errUnknownProvider = 0x01D0044A;   // no service provider of that name
inline constexpr CTerror CTadm_errUnknownCommand = 0x01D0044B;    // DoAdmin of a command it does not know
inline constexpr CTerror CTadm_errBadLevel = 0x01D0044C;          // a run level out of range
inline constexpr CTerror CTadm_errUnknownManager = 0x01D0044D;    // no counter manager of that symbol

// Keys of the information sets: a profile's name and class (strings), its
// number of entries (unsigned) and, when asked for, its data (a set); a
// service's name (string), state (symbol) and configuration (a set); a
// service provider's name (string) and state (symbol); the server's run
// level (signed); the counter managers (an unsigned array of their symbols).
inline constexpr CTkey CTadm_keyProfileName = 0x01D00460;
inline constexpr CTkey CTadm_keyProfileClass = 0x01D00461;
inline constexpr CTkey CTadm_keyEntryCount = 0x01D00462;
inline constexpr CTkey CTadm_keyProfileData = 0x01D00463;
inline constexpr CTkey CTadm_keyServiceName = 0x01D00464;
inline constexpr CTkey CTadm_keyServiceState = 0x01D00465;
inline constexpr CTkey CTadm_keyServiceInfo = 0x01D00466;
inline constexpr CTkey CTadm_keySPName = 0x01D00467;
inline constexpr CTkey CTadm_keySPState = 0x01D00468;
inline constexpr CTkey CTadm_keyRunLevel = 0x01D00469;
inline constexpr CTkey CTadm_keyCounterManagers = 0x01D0046A;
inline constexpr CTkey CTadm_keyProfileCount = 0x01D0046B;
inline constexpr CTkey CTadm_keyServiceCount = 0x01D0046C;

// Counters (unsigned), the values of what the server did since it started.
// Of the server manager: sessions opened, sessions open now, events posted
// to sessions by the server's side (news of groups: disconnects and the
// like), board commands completed (asynchronous completions the server
// delivered), groups created on the board's channels, inbound calls offered
// on them. Of the administration manager:
// administration calls completed, profiles and services held now.
inline constexpr CTkey CTadm_ctrSessionsOpened = 0x01D00470;
inline constexpr CTkey CTadm_ctrSessionsOpen = 0x01D00471;
inline constexpr CTkey CTadm_ctrEventsPosted = 0x01D00472;
inline constexpr CTkey CTadm_ctrCommandsCompleted = 0x01D00473;
inline constexpr CTkey CTadm_ctrAdminCalls = 0x01D00474;
inline constexpr CTkey CTadm_ctrGroupsCreated = 0x01D00475;
inline constexpr CTkey CTadm_ctrCallsOffered = 0x01D00476;

// Counter managers.
inline constexpr CTkey CTadm_cmgrServer = 0x01D00480;
inline constexpr CTkey CTadm_cmgrAdmin = 0x01D00481;

// Stop types of CTadm_StopService, change types of CTadm_SetTargetServerLevel.
inline constexpr CTkey CTadm_stopNormal = 0x01D00488;
inline constexpr CTkey CTadm_stopImmediate = 0x01D00489;
inline constexpr CTkey CTadm_changeNow = 0x01D0048A;
inline constexpr CTkey CTadm_changeGraceful = 0x01D0048B;

// States: of a service, of a service provider.
inline constexpr CTkey CTadm_stateRunning = 0x01D00490;
inline constexpr CTkey CTadm_stateStopped = 0x01D00491;
inline constexpr CTkey CTadm_stateInService = 0x01D00492;

// Commands of CTadm_DoAdmin: an echo (the input's entries into the output),
// the names of the services (a string array under CTadm_keyServiceName) and
// the number of profiles and services.
inline constexpr CTkey CTadm_cmdEcho = 0x01D00498;
inline constexpr CTkey CTadm_cmdListServices = 0x01D00499;
inline constexpr CTkey CTadm_cmdStatistics = 0x01D0049A;

// The service provider every server has, and the run levels it accepts.
inline constexpr const char* kCTadmServiceProvider = "SimBoard";
inline constexpr CTint32 kCTadmMinRunLevel = 0;
inline constexpr CTint32 kCTadmMaxRunLevel = 6;
inline constexpr CTint32 kCTadmInitialRunLevel = 3;

// Profiles: a copy of the data set is kept, by name and class.
CTstatus CTadm_AddProfile(CTses_ct session, const char* name, const char* profileClass, CTkvs_ct data, CTtranInfo* tran,
                          CTmode mode);
CTstatus CTadm_UpdateProfile(CTses_ct session, const char* name, const char* profileClass, CTkvs_ct data,
                             CTtranInfo* tran, CTmode mode);
CTstatus CTadm_RemoveProfile(CTses_ct session, const char* name, const char* profileClass, CTtranInfo* tran,
                             CTmode mode);
// The file is opened as given. An import replaces or adds the profile only
// when the whole file reads well; else nothing changes.
CTstatus CTadm_ImportProfile(CTses_ct session, const char* file, const char* name, const char* profileClass,
                             CTtranInfo* tran, CTmode mode);
CTstatus CTadm_ExportProfile(CTses_ct session, const char* file, const char* name, const char* profileClass,
                             CTtranInfo* tran, CTmode mode);
// The name, class and entry count, and the data when getData, into info.
CTstatus CTadm_GetProfileInfo(CTses_ct session, const char* name, const char* profileClass, CTbool getData,
                              CTkvs_ct info, CTtranInfo* tran, CTmode mode);

// Services: added stopped, with a copy of the info set as configuration.
CTstatus CTadm_AddService(CTses_ct session, const char* name, CTkvs_ct info, CTtranInfo* tran, CTmode mode);
CTstatus CTadm_RemoveService(CTses_ct session, const char* name, CTtranInfo* tran, CTmode mode);
CTstatus CTadm_GetServiceInfo(CTses_ct session, const char* name, CTkvs_ct info, CTtranInfo* tran, CTmode mode);
CTstatus CTadm_StartService(CTses_ct session, const char* name, CTtranInfo* tran, CTmode mode);
CTstatus CTadm_StopService(CTses_ct session, const char* name, CTkey stopType, CTtranInfo* tran, CTmode mode);
CTstatus CTadm_GetServiceState(CTses_ct session, const char* name, CTkvs_ct state, CTtranInfo* tran, CTmode mode);
CTstatus CTadm_UpdateService(CTses_ct session, const char* name, CTkvs_ct info, CTtranInfo* tran, CTmode mode);

CTstatus CTadm_GetSPInfo(CTses_ct session, const char* provider, CTkvs_ct info, CTtranInfo* tran, CTmode mode);
CTstatus CTadm_DoAdmin(CTses_ct session, const char* provider, CTkey command, CTkvs_ct input, CTkvs_ct output,
                       CTtranInfo* tran, CTmode mode);

CTstatus CTadm_SetTargetServerLevel(CTses_ct session, CTint32 level, CTkey changeType, CTtranInfo* tran, CTmode mode);
CTstatus CTadm_GetServerLevel(CTses_ct session, CTint32* level, CTtranInfo* tran, CTmode mode);

// The counter managers into info; the counters of count managers into values.
CTstatus CTadm_GetCounterInfo(CTses_ct session, CTkvs_ct info, CTtranInfo* tran, CTmode mode);
CTstatus CTadm_GetCounterValues(CTses_ct session, const CTkey* managers, CTuint32 count, CTkvs_ct values,
                                CTtranInfo* tran, CTmode mode);
