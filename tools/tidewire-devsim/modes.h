// The two ways the simulated device runs; each returns when a stop signal comes (or, in load
// mode, when the given byte count was sent and the port has read it), with the exit status.
#pragma once

#include "tools/tidewire-devsim/options.h"
#include "tools/tidewire-devsim/ptydevice.h"
#include "tools/tidewire-devsim/signalwatch.h"

namespace devsim {

int runDemo(const Options& options, PtyDevice& device, const SignalWatch& signals);
int runLoad(const Options& options, PtyDevice& device, const SignalWatch& signals);

}  // namespace devsim
