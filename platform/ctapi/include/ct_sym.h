// The symbol-table manager of a session: loaded once per session from the
// symbol-table service's table, it converts between names and symbols.
// CTsym_LoadTable follows the session rules (CT_modeSync completes before it
// returns, CT_modeAsync answers CT_statusStarted and completes as an event);
// the other three answer at once, CT_statusOK or CT_statusFail with the error
// symbol in *error.
#pragma once

#include "ct_types.h"

// The completion of CTsym_LoadTable.
inline constexpr CTkey CTsym_evtLoadTableDone = 0x01A00401;

// Errors of the symbol-table manager.
inline constexpr CTerror CTsym_errNotLoaded = 0x01A00440;      // the session has no table loaded
inline constexpr CTerror CTsym_errAlreadyLoaded = 0x01A00441;  // the session's table is loaded already
inline constexpr CTerror CTsym_errNoTable = 0x01A00442;        // the symbol-table service has no table
inline constexpr CTerror CTsym_errUnknownName = 0x01A00443;    // the table has no symbol of that name
inline constexpr CTerror CTsym_errUnknownSymbol = 0x01A00444;  // the table has no name for that symbol

CTstatus CTsym_LoadTable(CTses_ct session, CTtranInfo* tran, CTmode mode);
CTstatus CTsym_UnloadTable(CTses_ct session, CTerror* error);
CTstatus CTsym_NameToSymbol(CTses_ct session, const char* name, CTkey* symbol, CTerror* error);
// Writes the name and its terminator into name, whose room is length
// characters with the terminator: CTerr_BufferTooSmall when the name has
// length characters or more (nothing is written), CTerr_BadArgument when
// length is not positive.
CTstatus CTsym_SymbolToName(CTses_ct session, CTkey symbol, char* name, CTint32 length, CTerror* error);
