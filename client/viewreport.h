// ViewReport: where the view tells how its connection stands and what the user should hear of
// without a box. The main frame implements it in its status bar and is handed to the view when
// the view is made, so the view never looks for its frame.
#pragma once

#include <QString>

class ViewReport {
public:
    // "Connected to ADDRESS", "Disconnected" or, with `retrying` saying how far the automatic
    // reconnection is, "Reconnecting to ADDRESS, <retrying>"; then the KeyGuard state.
    virtual void ShowConnectionState(bool connected, const QString& address, bool keyGuard, const QString& retrying) = 0;
    // A notice until the next prompt replaces it.
    virtual void ShowNotice(const QString& text) = 0;

protected:
    ~ViewReport() = default;
};
