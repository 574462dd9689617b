// CMainFrame: the server's multi-document main frame, with its menus, accelerators and status bar.
#pragma once

#include "platform/framework/frames.h"

class CMainFrame : public CMDIFrameWnd {
public:
    explicit CMainFrame(CCmdTarget* application);

    // Builds menus, accelerators and the status bar; false when any of it can't be made.
    bool LoadFrame();
};
