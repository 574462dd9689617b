// The help viewer as the server's windows call it: a stand-in listening where the running viewer
// would, which records the location it is asked to show.
#pragma once

#include <functional>
#include <string>

namespace tidewire::test {

// The location the help viewer is asked to show once `ask` has run (a command, a key), or ""
// when no call comes. A failure to listen where the viewer would is a test failure.
std::string helpLocationAskedBy(const std::function<void()>& ask);

}  // namespace tidewire::test
