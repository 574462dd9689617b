// The object runtime: per-thread initialisation, object creation by class identifier through the
// registry (HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, default value the library's full
// path), the cache of loaded server libraries and their unloading when DllCanUnloadNow allows.
#pragma once

#include "platform/com/interfaces.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

extern "C" {

// Per thread and counted: the first call gives S_OK, later ones S_FALSE; a later call asking for
// the other threading model gives RPC_E_CHANGED_MODE and counts nothing.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
// Balances one successful CoInitialize(Ex) of this thread. When the last thread of the process
// uninitialises, the libraries that allow it are unloaded.
void CoUninitialize();

// The class object of an in-process server (only CLSCTX_INPROC_SERVER is served; a context
// without it gives REGDB_E_CLASSNOTREG). Failures: CO_E_NOTINITIALIZED on a thread without
// CoInitialize, REGDB_E_CLASSNOTREG when the class or its InprocServer32 path is not registered,
// HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) when the library file is missing,
// HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT) when it cannot be loaded, CO_E_ERRORINDLL when it
// lacks DllGetClassObject, REGDB_E_READREGDB when the registry cannot be read, else the
// server's own result.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** object);
// CoGetClassObject for IClassFactory, then CreateInstance; *object is null on failure.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);
// Unloads every loaded server library whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// HKEY_CLASSES_ROOT\<progId>\CLSID (or, when missing, that of its CurVer): S_OK or
// CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

}  // extern "C"
