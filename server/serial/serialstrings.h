// The serial layer's resource strings (23201 to 23252): its messages, error texts and rate table.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>

// String ids of the serial layer.
enum : UINT {
    IDS_OX_CFGFILENOTFOUND = 23201,
    IDS_OX_CFGFILELOADERROR = 23202,
    IDS_OX_CFGFILESAVEERROR = 23203,
    IDS_OX_PORTNOTAVAILABLE = 23204,
    IDS_OX_UNKNOWNNAME = 23209,
    IDS_OX_SERIALERROR_FIRST = 23210,  // 23210 + code: the text of serial error `code`
    IDS_OX_SERIALERROR_LAST = 23224,
    IDS_OX_DEFAULTCFGFILE = 23228,
    IDS_OX_BAUD_FIRST = 23229,  // "110"; the other rates follow at 23237 to 23252
    IDS_OX_BAUD_SECOND = 23237,
    IDS_OX_BAUD_LAST = 23252,
};

// Adds the strings to the program's string table. Safe to call more than once; the serial
// layer calls it itself before its first text, so a program needn't, but may at start.
void registerSerialStrings();

// The text of serial string `id` (registering the strings first if needed).
QString serialString(UINT id);
