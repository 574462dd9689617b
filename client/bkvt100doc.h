// CBKVT100Doc: the client's data-less document. A new one is titled "Tidewire"; opening or saving
// a file reads or writes nothing (the file takes the document's title).
#pragma once

#include "platform/framework/docview.h"

class CBKVT100Doc : public CDocument {
public:
    CBKVT100Doc();
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;

private:
    void OnFileSave();
};
