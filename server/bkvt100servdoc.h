// CBKVT100ServDoc: the server's document. It holds no data; a new one is titled "Server".
#pragma once

#include "platform/framework/docview.h"

class CBKVT100ServDoc : public CDocument {
public:
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
};
