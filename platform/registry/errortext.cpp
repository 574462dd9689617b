// Error texts of the registry: our own short sentences, one per code the registry returns.
#include "platform/registry/errortext.h"

#include "platform/registry/registry.h"

namespace tidewire::registry {

const char* knownErrorText(LONG code)
{
    switch (code) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return "The registry key or value does not exist.";
    case ERROR_PATH_NOT_FOUND: return "The registry path does not exist.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The registry key handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough memory.";
    case ERROR_INVALID_DATA: return "The data is invalid.";
    case ERROR_LOCK_VIOLATION: return "The registry is locked.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_BUSY: return "The registry hive is locked by another process.";
    case ERROR_MORE_DATA: return "The buffer is too small for the data.";
    case ERROR_NO_MORE_ITEMS: return "No more data is available.";
    case ERROR_BADDB: return "The registry hive is not a database or is damaged.";
    case ERROR_BADKEY: return "The registry key name is invalid.";
    case ERROR_CANTOPEN: return "The registry hive cannot be opened.";
    case ERROR_CANTREAD: return "The registry hive cannot be read.";
    case ERROR_CANTWRITE: return "The registry hive cannot be written.";
    case ERROR_REGISTRY_IO_FAILED: return "A registry read or write failed.";
    case ERROR_KEY_DELETED: return "The registry key has been deleted.";
    default: return nullptr;
    }
}

const char* errorText(LONG code)
{
    const char* text = knownErrorText(code);
    return text ? text : "The registry call failed.";
}

namespace {

// Per thread, like errno: a failure on one thread never overwrites another's text.
std::string& lastText()
{
    thread_local std::string text;
    return text;
}

}  // namespace

void setLastErrorText(const std::string& text)
{
    lastText() = text;
}

const char* lastErrorText()
{
    return lastText().c_str();
}

}  // namespace tidewire::registry
