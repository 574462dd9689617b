// Printing through Qt's print support.
#include "platform/framework/printing.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace tidewire {

QPrinter& appPrinter()
{
    static QPrinter printer;
    return printer;
}

bool printSetup(QWidget* parent)
{
    QPageSetupDialog dialog(&appPrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    return dialog.exec() == QDialog::Accepted;
}

bool printPage(QWidget* parent, const QString& title, bool direct, const PageDrawer& draw)
{
    QPrinter& printer = appPrinter();
    printer.setDocName(title);
    if (!direct) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    draw(painter, printer);
    return painter.end();
}

void printPreview(QWidget* parent, const QString& title, const PageDrawer& draw)
{
    QPrinter& printer = appPrinter();
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        QPainter painter(target);
        draw(painter, *target);
    });
    preview.exec();
}

}  // namespace tidewire
