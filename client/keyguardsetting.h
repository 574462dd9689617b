// The "KeyGuard" setting as the view takes it at its first update. KeyGuard protects the watched
// device, so it fails closed: a missing value is on, and so is a value that is not a 32-bit number
// (text that is not a plain decimal number, a number out of range, any other registry type); only
// such a bad value is reported, once, so the user learns why the stored choice was not taken.
#pragma once

#include "client/settings.h"

#include <QString>
#include <optional>

struct KeyGuardSetting {
    int keyGuard = 1;
    QString problem;  // why a stored value was not taken; empty when it was, or when none is stored
};

// `stored` is the value read, or nothing when there is none.
KeyGuardSetting keyGuardFromSetting(const std::optional<SettingValue>& stored);
