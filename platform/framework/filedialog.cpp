// The save-file dialog: the default presenter is Qt's file dialog.
#include "platform/framework/filedialog.h"

#include <QFileDialog>
#include <utility>

namespace tidewire {
namespace {

SaveFilePresenter& presenter()
{
    static SaveFilePresenter p;  // GUI thread only: no lock
    return p;
}

QString showQtDialog(const SaveFileRequest& request)
{
    return QFileDialog::getSaveFileName(request.parent, request.caption, request.suggested, request.filter);
}

}  // namespace

SaveFilePresenter setSaveFilePresenter(SaveFilePresenter next) { return std::exchange(presenter(), std::move(next)); }

QString saveFileName(const SaveFileRequest& request)
{
    return presenter() ? presenter()(request) : showQtDialog(request);
}

}  // namespace tidewire
