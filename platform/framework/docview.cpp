// Documents and views.
#include "platform/framework/docview.h"

#include "platform/framework/filedialog.h"
#include "platform/framework/frames.h"
#include "platform/framework/messagebox.h"
#include "platform/framework/printing.h"

#include <QApplication>
#include <QSaveFile>

bool CDocument::OnNewDocument()
{
    m_modified = false;
    return true;
}

bool CDocument::OnOpenDocument(const QString& path)
{
    m_modified = false;
    m_pathName = path;
    return true;
}

void CDocument::bindSaveCommand()
{
    bindCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
}

void CDocument::OnFileSave()
{
    QString path = m_pathName;
    if (path.isEmpty())
        path = tidewire::saveFileName({QApplication::activeWindow(), QStringLiteral("Save As"), m_title, {}});
    if (path.isEmpty())
        return;
    if (!OnSaveDocument(path)) {
        tidewire::messageBox(QStringLiteral("Failed to save document."), MB_OK | MB_ICONERROR);
        return;
    }
    m_pathName = path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    SetTitle(slash < 0 ? path : path.mid(slash + 1));
    m_modified = false;
}

bool CDocument::OnSaveDocument(const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.commit();
}

void CView::OnInitialUpdate()
{
}

void CView::OnDraw(QPainter&, QPrinter&)
{
}

void CView::bindPrintCommands()
{
    const auto draw = [this](QPainter& painter, QPrinter& printer) { OnDraw(painter, printer); };
    const auto title = [this] { return m_document ? m_document->GetTitle() : QString(); };
    bindCommand(ID_FILE_PRINT, [this, draw, title] { tidewire::printPage(window(), title(), false, draw); });
    bindCommand(ID_FILE_PRINT_DIRECT, [this, draw, title] { tidewire::printPage(window(), title(), true, draw); });
    bindCommand(ID_FILE_PRINT_PREVIEW, [this, draw, title] { tidewire::printPreview(window(), title(), draw); });
}
