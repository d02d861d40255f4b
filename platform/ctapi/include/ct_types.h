// Fixed-width types of the media-services client API.
//
// Every handle, symbol, status and record field is 32 bits wide, whatever the
// platform's long is, so that a transaction record is thirteen 32-bit fields
// and a key-value-set handle fits its eventData field.
#pragma once

#include <cstdint>

using CTuint32 = std::uint32_t;
using CTint32 = std::int32_t;

// A symbol: item in bits 0-9, vendor in bits 10-19, object in bits 20-29.
using CTkey = CTuint32;
using CTerror = CTuint32;
using CTvaltyp = CTuint32;
using CTbool = CTuint32;

// Opaque handles issued by the client library and handed back unchanged.
using CTses_ct = CTuint32;
using CTsrv_ct = CTuint32;
using CTgrp_ct = CTuint32;
using CTconn_ct = CTuint32;
using CTconf_ct = CTuint32;
using CTkvs_ct = CTuint32;

enum CTstatus : CTuint32 {
    CT_statusStarted = 0,
    CT_statusOK = 1,
    CT_statusWarning = 2,
    CT_statusFail = 3,
    CT_statusFatal = 4,
    CTses_statusTimeout = 5,
    CT_statusDestroy = 6,
};

enum CTmode : CTuint32 {
    CT_modeSync = 0,
    CT_modeAsync = 1,
};

struct CTirange {
    CTint32 lower;
    CTint32 upper;
};

struct CTfrange {
    float lower;
    float upper;
};

// The transaction record: thirteen 32-bit fields, size and eventData first.
struct CTtranInfo {
    CTuint32 size;
    CTkvs_ct eventData;
    CTkey eventID;
    CTkey qualifier;
    CTuint32 objectID;
    CTuint32 objectClass;
    CTses_ct sessionID;
    CTuint32 sessionACT;
    CTuint32 status;
    CTerror error;
    CTuint32 suberror;
    CTuint32 tranID;
    CTuint32 msgType;
};
static_assert(sizeof(CTtranInfo) == 52, "a transaction record is 52 bytes");

// A status record of the client library: status, error symbol, sub-error.
struct VX_Status {
    CTuint32 status;
    CTerror error;
    CTint32 suberror;
};

// Cursor values of a key walk; Kvs_keyEnd also closes a key list.
inline constexpr CTkey Kvs_keyStart = 0x00800400;
inline constexpr CTkey Kvs_keyEnd = 0x00800401;
