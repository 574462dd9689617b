// The boundary at which an exception from a handler stops: its text is shown in an error box and
// the program carries on, as no exception may cross the Qt event loop.
#pragma once

#include <functional>

namespace tidewire {

// Runs body. Returns true when it finished normally; false when it threw, after the exception's
// text (what()) was shown in an OK box with the error icon.
bool runReportingExceptions(const std::function<void()>& body);

}  // namespace tidewire
