// The profile-string functions, in the platform's shape, over INI files. A file name without a
// '/' names a file of the prefix's Windows directory ("vt220.ini" is
// $TIDEWIRE_PREFIX/windows/vt220.ini). Matching: section and key names without regard to case,
// blanks around names and values ignored, one pair of quotes around a value removed, ';' lines
// are comments, the first of duplicate sections or keys wins. A write changes only its key (or
// section) and keeps every other byte; it is locked against writers in other processes and
// replaces the file atomically. A missing file reads as empty.
#pragma once

#include "platform/base/wintypes.h"

extern "C" {

// With key null: the section's key names; with section null: the section names; each ends in a
// NUL and the list in a second one. Otherwise the key's value, or `defaultValue` (null: "",
// trailing blanks dropped) when the key is missing. Returns the characters copied without the
// final NUL; a text that does not fit is cut to size - 1 (a list to size - 2).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName);
// The value's leading decimal integer (blanks, an optional sign, digits), or
// `defaultValue` when the key is missing. A value without digits gives 0.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// Key null deletes the section; value null deletes the key; else sets key = value, adding the
// section and the key as needed. FALSE when the file cannot be read or written (the file is
// then as it was).
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
// The section names as a list (see GetPrivateProfileStringA).
DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName);
// The section's "key=value" entries as a list.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);

}  // extern "C"
