// Error symbols reported by the stand-in client libraries and the
// symbol-table service.
//
// All of them live in one object of their own (object 1, vendor 1), so that
// they never collide with a key, command or message symbol; the common errors
// take items from 1 up, the symbol-table service's own from 0x20 up, those of
// groups and their resources from 0x40 up. The
// shipped table data/NXLSsym.tbl names every one of them with the same value,
// so that a tester sees the name rather than the number.
#pragma once

#include "ct_types.h"

// Common errors of every client call.
inline constexpr CTerror CTerr_BadArgument = 0x00100401;     // a null pointer or a value out of range
inline constexpr CTerror CTerr_BadHandle = 0x00100402;       // the handle names no live object
inline constexpr CTerror CTerr_NotFound = 0x00100403;        // no such name or symbol
inline constexpr CTerror CTerr_KeyNotFound = 0x00100404;     // the key-value set has no such key
inline constexpr CTerror CTerr_WrongType = 0x00100405;       // the entry holds a value of another type
inline constexpr CTerror CTerr_WrongState = 0x00100406;      // the object cannot do this in its present state
inline constexpr CTerror CTerr_NotInitialized = 0x00100407;  // CT_Initialize has not been called
inline constexpr CTerror CTerr_BufferTooSmall = 0x00100408;  // the caller's buffer cannot hold the answer
inline constexpr CTerror CTerr_LimitReached = 0x00100409;    // a fixed capacity is exhausted
inline constexpr CTerror CTerr_NoServer = 0x0010040A;        // no server of that name can be reached
inline constexpr CTerror CTerr_Timeout = 0x0010040B;         // the wait ended before the event came
inline constexpr CTerror CTerr_NotSupported = 0x0010040C;    // the server has no handler for the request
inline constexpr CTerror CTerr_AlreadyRegistered = 0x0010040D; // the service name is registered already
inline constexpr CTerror CTerr_NotOwner = 0x0010040E;        // the service is registered by another session
inline constexpr CTerror CTerr_UnknownTransaction = 0x0010040F; // the session has no pending transaction of that ID
inline constexpr CTerror CTerr_UnknownChannel = 0x00100410;     // the board has no channel of that name
inline constexpr CTerror CTerr_NoActiveCommand = 0x00100411;    // the channel is executing no command
inline constexpr CTerror CTerr_CallPresent = 0x00100412;        // the channel has a call already
inline constexpr CTerror CTerr_NoCall = 0x00100413;             // the channel has no call
inline constexpr CTerror CTerr_ResourceBusy = 0x00100414;       // the resource (or its channel) is in use
inline constexpr CTerror CTerr_ResourceUnavailable = 0x00100415; // the channel does not have that resource
inline constexpr CTerror CTerr_UnknownResource = 0x00100416;    // the code names no resource

// Errors of the symbol-table service.
inline constexpr CTerror VXsym_errBadTableFile = 0x00100421;    // a malformed table; the sub-error is its line
inline constexpr CTerror VXsym_errCannotReadTable = 0x00100422; // the table file cannot be opened or read
inline constexpr CTerror VXsym_errDuplicateName = 0x00100423;   // AddUint of a name the table already has

// Errors of groups and the resource commands on them.
inline constexpr CTerror CTgrp_errUnknownResourceWord = 0x00100440; // a configuration word names none
inline constexpr CTerror CTgrp_errBadConfiguration = 0x00100441;    // no channel name, or not the group's
inline constexpr CTerror CTgrp_errNoFreeChannel = 0x00100442;       // no channel without a group has them all
inline constexpr CTerror CTgrp_errChannelInUse = 0x00100443;        // the channel named has a group
inline constexpr CTerror CTgrp_errNotInGroup = 0x00100444;          // the group lacks the call's resource
inline constexpr CTerror CTgrp_errGroupBusy = 0x00100445;           // a command runs on the group
inline constexpr CTerror CTgrp_errInteractiveSync = 0x00100446;     // SYNC would wait for the tester
inline constexpr CTerror CTgrp_errDisconnected = 0x00100447;        // the call went away meanwhile
inline constexpr CTerror CTgrp_errHandedOff = 0x00100448;           // handed off, not yet received
inline constexpr CTerror CTgrp_errNoPreviousOwner = 0x00100449;     // no previous owner to go back to
inline constexpr CTerror CTgrp_errConditionNotSet = 0x0010044A;     // no RTC names the condition
inline constexpr CTerror Plyr_errNoPlay = 0x0010044B;               // the group is not playing
