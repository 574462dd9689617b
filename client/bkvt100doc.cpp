// The client document: a title and nothing to read or write.
#include "client/bkvt100doc.h"

#include "client/clientstrings.h"

#include <QFile>
#include <QFileDialog>

namespace {

QString fileTitle(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace

CBKVT100Doc::CBKVT100Doc()
{
    bindCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
}

bool CBKVT100Doc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    SetTitle(QStringLiteral("Tidewire"));
    return true;
}

bool CBKVT100Doc::OnOpenDocument(const QString& path)
{
    if (!CDocument::OnOpenDocument(path))
        return false;
    SetTitle(fileTitle(path));
    return true;
}

// The framework's save: asks for a file (first "BKVT10") and writes the document's serialization,
// which holds nothing, so the file is empty.
void CBKVT100Doc::OnFileSave()
{
    const QString path = QFileDialog::getSaveFileName(nullptr, QString(), QStringLiteral("BKVT10"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        SetTitle(fileTitle(path));
}
