#include "api/kvs_functions.h"

#include "shell/variables.h"

#include <cstring>

CTuint32 W1T_CTkvs_Destroy::ExecuteCTfunction() {
    CTkvs_ct kvs{};
    CTerror* error{};
    ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
    ArgOut_CTerror(2, error, "Enter 'Error' variable name");
    if (!CanExecute()) return CT_statusFail;
    const CTstatus status = CTkvs_Destroy(kvs, error);
    GetVarTab()->RemoveVariable(GetToken(1));
    return status;
}

CTuint32 W1T_CTkvs_GetKVSet::ExecuteCTfunction() {
    CTkvs_ct kvs{};
    CTkey key{};
    CTkvs_ct* value{};
    CTerror* error{};
    ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
    ArgIn_CTkey(2, key, kKvsKeyPrompt);
    ArgOut_CTkvs_ct(3, value, "Enter 'KVSet returned'");
    ArgOut_CTerror(4, error, kKvsErrorPrompt);
    if (!CanExecute()) return CT_statusFail;
    const CTstatus status = CTkvs_GetKVSet(kvs, key, value, error);
    // The nested set belongs to the outer one: the variable gets a copy.
    CTerror ignored = 0;
    CTkvs_ct own = 0;
    CTkvs_Create(&own, &ignored);
    if (status == CT_statusOK) CTkvs_Copy(own, *value, &ignored);
    *value = own;
    return status;
}

CTuint32 W1T_CTkvs_GetString::ExecuteCTfunction() {
    CTkvs_ct kvs{};
    CTkey key{};
    char** value{};
    CTerror* error{};
    ArgIn_CTkvs_ct(1, kvs, kKvsHandlePrompt);
    ArgIn_CTkey(2, key, kKvsKeyPrompt);
    ArgOut_CTstring(3, value, "Enter 'String returned'");
    ArgOut_CTerror(4, error, kKvsErrorPrompt);
    if (!CanExecute()) return CT_statusFail;
    const char* text = nullptr;
    const CTstatus status = CTkvs_GetString(kvs, key, &text, error);
    char* buffer = *value;
    const std::size_t room = W1T_Variable::kStringBufferSize - 1;
    const std::size_t length = (status == CT_statusOK && text != nullptr) ? std::strlen(text) : 0;
    const std::size_t kept = length < room ? length : room;
    if (kept > 0) std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
    return status;
}
