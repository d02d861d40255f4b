// Connections between groups, and conferences. An attach, bridge or loopback
// connection joins two groups, or a group and a conference (a conference
// stands in a group's place), with a data flow that may not exceed the
// connection's most. A conference holds at most its number of parties, one
// for each connection that joins it. Calls follow the session rules:
// CT_modeSync completes before it returns, CT_modeAsync answers
// CT_statusStarted and completes as an event; a failure answers
// CT_statusFail with the error symbol in the record.
#pragma once

#include "ct_types.h"

// Data flows, as seen from the first group of a connection: both ways, from
// the first to the second only, from the second to the first only, none.
// A flow lies within a most when it uses no direction the most lacks.
inline constexpr CTkey CTconn_flowDuplex = 0x01C00401;
inline constexpr CTkey CTconn_flowOneToTwo = 0x01C00402;
inline constexpr CTkey CTconn_flowTwoToOne = 0x01C00403;
inline constexpr CTkey CTconn_flowNone = 0x01C00404;

// The kinds of connection, which the completion's qualifier names.
inline constexpr CTkey CTconn_kindAttach = 0x01C00408;
inline constexpr CTkey CTconn_kindBridge = 0x01C00409;
inline constexpr CTkey CTconn_kindLoopback = 0x01C0040A;

// Completions: objectID the new connection (class 16) for the three joins,
// the group (class 15) for destroy and set-data-flow, the conference
// (class 17) for the conference calls.
inline constexpr CTkey CTconn_evtAttachDone = 0x01C00410;
inline constexpr CTkey CTconn_evtBridgeDone = 0x01C00411;
inline constexpr CTkey CTconn_evtLoopbackDone = 0x01C00412;
inline constexpr CTkey CTconn_evtDestroyDone = 0x01C00413;
inline constexpr CTkey CTconn_evtSetDataFlowDone = 0x01C00414;
inline constexpr CTkey CTconf_evtCreateDone = 0x01C00415;
inline constexpr CTkey CTconf_evtDestroyDone = 0x01C00416;
inline constexpr CTkey CTconf_evtConfigureDone = 0x01C00417;

// Entries of a group's information (CTgrp_GetGroupInfo): the handles of the
// group's connections, in the order made, and of the conferences it joins,
// each a UInt array, empty when the group joins nothing. Read-only.
inline constexpr CTkey CTconn_keyConnections = 0x01C00430;
inline constexpr CTkey CTconn_keyConferences = 0x01C00431;

// Refusals.
inline constexpr CTerror CTconn_errBadDataFlow = 0x01C00420;     // the symbol names no data flow
inline constexpr CTerror CTconn_errFlowExceedsMax = 0x01C00421;  // the flow uses a direction the most lacks
inline constexpr CTerror CTconn_errSameObject = 0x01C00422;      // both ends name one group or conference
inline constexpr CTerror CTconn_errAlreadyJoined = 0x01C00423;   // the two are connected already
inline constexpr CTerror CTconn_errNoConnection = 0x01C00424;    // the group has no connection
inline constexpr CTerror CTconf_errFull = 0x01C00425;            // the conference has its number of parties
inline constexpr CTerror CTconf_errTooManyParties = 0x01C00426;  // more parties joined than the new number

CTstatus CTconn_Attach(CTgrp_ct group1, CTgrp_ct group2, CTkey maxFlow, CTkey initialFlow, CTtranInfo* tran,
                       CTmode mode);
CTstatus CTconn_Bridge(CTgrp_ct group1, CTgrp_ct group2, CTkey maxFlow, CTkey initialFlow, CTtranInfo* tran,
                       CTmode mode);
CTstatus CTconn_Loopback(CTgrp_ct group1, CTgrp_ct group2, CTkey maxFlow, CTkey initialFlow, CTtranInfo* tran,
                         CTmode mode);
// Takes down every connection of the group.
CTstatus CTconn_Destroy(CTgrp_ct group, CTtranInfo* tran, CTmode mode);
// Sets the flow of every connection of the group (all or nothing).
CTstatus CTconn_SetDataFlow(CTgrp_ct group, CTkey flow, CTtranInfo* tran, CTmode mode);

CTstatus CTconf_Create(CTconf_ct* conference, CTses_ct session, const char* configuration, CTint32 maxParties,
                       CTuint32 act, CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode);
CTstatus CTconf_Destroy(CTconf_ct conference, CTkvs_ct options, CTtranInfo* tran, CTmode mode);
CTstatus CTconf_Configure(CTconf_ct conference, const char* configuration, CTint32 maxParties, CTuint32 act,
                          CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode);
