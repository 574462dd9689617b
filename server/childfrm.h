// CChildFrame: the server document's window inside the main frame. It opens maximized on its first
// activation and ignores the user's close request; it goes only with the main frame.
#pragma once

#include "platform/framework/frames.h"

class CChildFrame : public CMDIChildWnd {
protected:
    bool OnCloseRequest() override;
    void showEvent(QShowEvent* event) override;

private:
    int m_firstActivation = 0;
};
