// CBKVT100ServDoc: the server's document. It holds no data; a new one is titled "Server", and
// File Save writes it as an empty file.
#pragma once

#include "platform/framework/docview.h"

class CBKVT100ServDoc : public CDocument {
public:
    CBKVT100ServDoc() { bindSaveCommand(); }
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
};
