// Ctrl+Break in the server's terminal sends a break. The terminal takes every key it could send to
// the device, accelerators included, so the key is caught on its way to the terminal's widgets.
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

class BreakKey : public QObject {
public:
    BreakKey(std::function<void()> onBreak, QObject* parent) : QObject(parent), m_onBreak(std::move(onBreak)) {}

    // Catches the key in `widget` and every widget it holds now.
    void watch(QWidget* widget);
    // Ctrl+Break (the Pause key with Ctrl, which some keyboards report as Cancel).
    static bool isBreakKey(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onBreak;
};
