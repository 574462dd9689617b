// Documents and views: a document holds a program's data and title; a view is the window that
// shows it and, first in the command route, takes the commands of its frame.
#pragma once

#include "platform/framework/cmdtarget.h"
#include "platform/framework/wnd.h"

#include <QString>

class QPainter;
class QPrinter;

class CDocument : public CCmdTarget {
public:
    // A new document, or one opened from `path`; false fails the new or open command.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);

    void SetTitle(const QString& title) { m_title = title; }
    const QString& GetTitle() const { return m_title; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    bool IsModified() const { return m_modified; }
    const QString& GetPathName() const { return m_pathName; }

    // File Save: the document's file, or one chosen in the Save As dialog when it has none, is
    // written by OnSaveDocument; a failure is shown. OnSaveDocument writes the document's data,
    // by default none (an empty file); false when the file can't be written.
    void OnFileSave();
    virtual bool OnSaveDocument(const QString& path);

protected:
    // Binds the framework's File Save (57603) to this document.
    void bindSaveCommand();

private:
    QString m_title;
    QString m_pathName;
    bool m_modified = false;
};

class CView : public CWnd {
public:
    CDocument* GetDocument() const { return m_document; }
    void setDocument(CDocument* document) { m_document = document; }

    // Runs once after the view, its document and its frame are complete and shown.
    virtual void OnInitialUpdate();

    // The page a print or print preview shows; the default draws nothing (a blank page).
    virtual void OnDraw(QPainter& painter, QPrinter& printer);

protected:
    // Binds the framework's printing: print (57607), print direct (57608), print preview (57609).
    void bindPrintCommands();

private:
    CDocument* m_document = nullptr;  // not owned
};
