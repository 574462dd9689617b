// The registry: a tree of keys with typed values, kept in the prefix's registry.db (SQLite, WAL)
// and shared by every process of the prefix. The functions have the platform's shape and return
// its error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA, ...). Names are matched
// without regard to case and keep the case they were created with. Every change is one transaction.
// Key paths use '\\'; a leading one is refused (ERROR_BADKEY). A null or empty value name is the
// key's unnamed value. A hive locked by another process is waited for up to the busy time-out
// ($TIDEWIRE_REG_BUSY_MS, default 5000 ms), then the call fails with ERROR_BUSY. A handle whose key
// was deleted gives ERROR_KEY_DELETED. Each handle has its own connection to the hive.
#pragma once

#include "platform/base/wintypes.h"

extern "C" {

struct TidewireRegKey;
using HKEY = TidewireRegKey*;
using PHKEY = HKEY*;

// The four root keys; they are never closed.
#define HKEY_CLASSES_ROOT ((HKEY)(std::uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(std::uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(std::uintptr_t)0x80000002u)
#define HKEY_USERS ((HKEY)(std::uintptr_t)0x80000003u)

// Error codes (the platform's values).
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_REGISTRY_IO_FAILED 1016L
#define ERROR_KEY_DELETED 1018L
#define ERROR_BUSY 170L

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// Access rights (accepted and kept; the hive has no per-key security).
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

// Create options and dispositions.
#define REG_OPTION_NON_VOLATILE 0x0000
#define REG_OPTION_VOLATILE 0x0001
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

struct SECURITY_ATTRIBUTES;

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM desired, SECURITY_ATTRIBUTES* security, PHKEY result,
                     LPDWORD disposition);
LONG RegCloseKey(HKEY key);

// data may be null to ask for type and size only; a too-small buffer gives ERROR_MORE_DATA with
// *dataSize set to the size needed.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);

// Deletes one key with its values; refused (ERROR_ACCESS_DENIED) while it has subkeys, and for a
// root. An empty subKey deletes key itself, as on the platform; a null one is refused.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Deletes a key with all its subkeys and values; a null subKey empties key itself.
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey);

// Enumeration in name order. Sizes are in characters without the NUL on return, with it on entry;
// a name or class too long for its buffer gives ERROR_MORE_DATA with the size set to its length
// (without the NUL), and a too-small data buffer sets *dataSize to the size needed.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPSTR keyClass, LPDWORD classSize, void* lastWriteTime);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize,
                   LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);

// Facts about a key; every pointer may be null. Lengths are in characters without the NUL.
LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD reserved,
                      LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                      LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                      LPDWORD securityDescriptorSize, void* lastWriteTime);

// A short text for a code the registry returns ("The registry key has been deleted."), or null
// for a code it does not know.
const char* tidewireRegErrorText(LONG code);
// The calling thread's text for its last failed registry call, naming the hive file when the
// hive was at fault ("/home/me/.local/share/tidewire/registry.db: file is not a database").
const char* tidewireRegLastErrorText(void);

}  // extern "C"
