// Replay of recordings: see replay.h.
#include "tools/tidewire-vtrun/replay.h"

#include "tools/tidewire-vtrun/hostlink.h"
#include "tools/tidewire-vtrun/screendump.h"

namespace tidewire::vtrun {

vt::Settings runSettings(const RunSetup& setup)
{
    vt::Settings settings;
    settings.cols = setup.cols;
    settings.rows = setup.rows;
    settings.emulation = setup.level;
    settings.answerback = setup.answerback;
    settings.encoding = setup.encoding;
    settings.endOfLine = vt::EndOfLine::CR;
    return settings;
}

void replay(const Recording& recording, const DumpHandler& onDump)
{
    HostLink link;
    vt::Terminal terminal(runSettings(recording.setup), &link);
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
