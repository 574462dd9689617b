// Helpers for the serial layer's tests: a recorder of message boxes (the framework's presenter
// seam) and a wait for a condition while the GUI thread keeps servicing calls aimed at it.
#pragma once

#include "platform/framework/messagebox.h"
#include "platform/framework/wnd.h"

#include <QString>
#include <functional>
#include <mutex>
#include <vector>

namespace serialtest {

struct Box {
    QString text;
    UINT type;
    QString detail;
};

// Records every box shown while it lives and answers `answer`; restores the previous presenter.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = IDOK)
    {
        m_previous = tidewire::setMessageBoxPresenter([this, answer](const tidewire::MessageBoxRequest& r) {
            std::lock_guard lock(m_mutex);
            m_boxes.push_back({r.text, r.type, r.detail});
            return answer;
        });
    }
    ~BoxRecorder() { tidewire::setMessageBoxPresenter(m_previous); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<Box> boxes() const
    {
        std::lock_guard lock(m_mutex);
        return m_boxes;
    }
    std::size_t count() const { return boxes().size(); }

private:
    mutable std::mutex m_mutex;
    std::vector<Box> m_boxes;
    tidewire::MessageBoxPresenter m_previous;
};

// Waits (up to a generous bound) until done(), running cross-thread calls to this thread.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
    return waitServicingSentMessages(done, timeoutMs);
}

}  // namespace serialtest
