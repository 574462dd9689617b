// The exception boundary of handlers.
#include "platform/framework/guard.h"

#include "platform/framework/messagebox.h"

#include <exception>

namespace tidewire {

bool runReportingExceptions(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        messageBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
    } catch (...) {
        messageBox(QStringLiteral("An unexpected error occurred."), MB_OK | MB_ICONERROR);
    }
    return false;
}

}  // namespace tidewire
