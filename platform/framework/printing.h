// The framework's printing: one printer per process, chosen by Print Setup and used by the print
// commands of every view. A view's OnDraw paints each page; one that draws nothing prints a blank
// page. The dialogs are Qt's own (they offer printing to a PDF file when no printer exists).
#pragma once

#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace tidewire {

using PageDrawer = std::function<void(QPainter& painter, QPrinter& printer)>;

QPrinter& appPrinter();

// Print Setup: the page set-up dialog for the application's printer. False when cancelled.
bool printSetup(QWidget* parent);

// Prints one page painted by `draw`: after the print dialog unless `direct`. False when the
// dialog was cancelled or the printer could not be started.
bool printPage(QWidget* parent, const QString& title, bool direct, const PageDrawer& draw);

// The print preview window of the page `draw` paints, modally.
void printPreview(QWidget* parent, const QString& title, const PageDrawer& draw);

}  // namespace tidewire
