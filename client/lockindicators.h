// The status bar's CAP, NUM and SCRL indicators: each shows its text while its lock is on. The
// lock states come from the keyboard state of every key event the program sees (the X server
// reports Caps Lock and Num Lock with each key; Scroll Lock is counted from its own key).
#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

class LockIndicators : public QObject {
public:
    // Adds the three panes to the right end of `bar`.
    explicit LockIndicators(QStatusBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(bool caps, bool num);

    QLabel* m_caps = nullptr;
    QLabel* m_num = nullptr;
    QLabel* m_scroll = nullptr;
    bool m_scrollLock = false;
};
