// The server document: nothing to read or write, only its title.
#include "server/bkvt100servdoc.h"

bool CBKVT100ServDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    SetTitle(QStringLiteral("Server"));
    return true;
}

bool CBKVT100ServDoc::OnOpenDocument(const QString& path)
{
    // Reads nothing: any file opens a server document, titled after the file.
    if (!CDocument::OnOpenDocument(path))
        return false;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    SetTitle(slash < 0 ? path : path.mid(slash + 1));
    return true;
}
