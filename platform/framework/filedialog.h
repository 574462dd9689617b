// The one save-file dialog of every program. Tests replace its presenter to give the file name
// without a display.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tidewire {

struct SaveFileRequest {
    QWidget* parent = nullptr;
    QString caption;    // "Save Screen As"
    QString suggested;  // the file name offered first
    QString filter;     // "Text Files (*.txt);;All Files (*)"
};

// Returns the chosen path; empty when the user cancelled.
using SaveFilePresenter = std::function<QString(const SaveFileRequest&)>;

// Replaces the presenter and returns the previous one; an empty presenter restores the default,
// a modal QFileDialog that asks before replacing a file.
SaveFilePresenter setSaveFilePresenter(SaveFilePresenter presenter);

// Asks for the name of a file to write. GUI thread only.
QString saveFileName(const SaveFileRequest& request);

}  // namespace tidewire
