// Replay of recordings: see replay.h.
#include "tools/tidewire-vtrun/replay.h"

#include "tools/tidewire-vtrun/hostlink.h"
#include "tools/tidewire-vtrun/screendump.h"

namespace tidewire::vtrun {

vt::Settings runSettings(int cols, int rows, vt::Emulation level)
{
    vt::Settings settings;
    settings.cols = cols;
    settings.rows = rows;
    settings.emulation = level;
    return settings;
}

void replay(const Recording& recording, const DumpHandler& onDump)
{
    HostLink link;
    vt::Terminal terminal(runSettings(recording.cols, recording.rows, recording.level), &link);
    for (const RecordEvent& event : recording.events) {
        switch (event.kind) {
        case RecordEvent::Kind::Output:
            terminal.write(event.data);
            break;
        case RecordEvent::Kind::Keys:
            link.typeKeys(terminal, event.data);
            break;
        case RecordEvent::Kind::Dump:
            onDump(event.data, dumpScreen(terminal, link.takeReplies()));
            break;
        }
    }
}

}  // namespace tidewire::vtrun
