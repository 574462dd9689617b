// CStatusBar: the frame's status bar. Pane 0 is the message pane (command prompts fly by there,
// the idle message otherwise); the indicator panes after it show "CAP", "NUM" and "SCRL" while
// their lock is on and stay blank otherwise. Their accessible names say the state in words
// ("Caps Lock on", "Caps Lock off"), so a screen reader does not read a blank pane as "CAP". They are read again at every lock key the program
// sees and whenever the program becomes active or inactive (a lock changed in another program);
// no timer wakes the program for them.
#pragma once

#include "platform/base/wintypes.h"

#include <QStatusBar>
#include <vector>

class QLabel;

class CStatusBar : public QStatusBar {
public:
    explicit CStatusBar(QWidget* parent = nullptr);

    // Pane ids after the message pane (ID_SEPARATOR 0 for the message pane itself, then
    // ID_INDICATOR_CAPS, _NUM, _SCRL). False for an id the framework does not know.
    bool SetIndicators(const std::vector<UINT>& ids);
    // The text the message pane shows while no prompt is up.
    void setIdleMessage(const QString& text);
    // The text an indicator pane shows now (empty while its lock is off), and its accessible name.
    QString indicatorText(UINT id) const;
    QString indicatorAccessibleName(UINT id) const;
    void updateIndicators();

private:
    struct Indicator {
        UINT id;
        QLabel* label;
    };
    std::vector<Indicator> m_indicators;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString m_idleMessage;
};

namespace tidewire {
// The accessible name of lock indicator `id` in state `on`; empty for an id that is none.
QString lockIndicatorName(UINT id, bool on);
}
