#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// The printed page of an image: a framed block with the file name as its
// title and the picture inside, and a footer with the page number. Places
// are in inches from the top-left corner of the printable area.
struct PrintPageLayout {
    bool hasBlock = false;
    QRectF block;     // framed
    QRectF titleBand; // light grey, along the block's top
    QRectF picture;   // the image is scaled to fill it
    QRectF footer;
    double footerColumn = 0.01; // text starts this far inside the footer
    double titlePoints = 8.0;
    double footerPoints = 9.0;
};

// printableHeight in inches. A footer that would fall below the printable
// area (Letter, A4 with usual margins) sits on its bottom edge instead.
PrintPageLayout LayoutPrintPage(bool hasDocument, double printableHeight);

// "Orx report pag.<page>/<count>".
QString PrintFooterText(int page, int count);

// Paints the page; dpiX and dpiY turn inches into the painter's units.
void PaintPrintPage(QPainter& painter, const PrintPageLayout& layout, double dpiX, double dpiY,
                    const QString& title, const QImage& picture, const QString& footer);

// The print commands and how a job can end.
enum class PrintCommand { Print, PrintDirect, Preview };
enum class PrintEnd { Printed, Cancelled, CouldNotStart, PreviewPrinted, PreviewClosed };
// Whether the image's window closes after the job: printing from File >
// Print or the preview, or closing the preview, closes it; printing straight
// to the default printer, a cancelled dialog or a job that could not start
// leave it open.
bool ClosesWindowAfter(PrintCommand command, PrintEnd end);

// The one printer settings object: File > Print Setup edits it and every
// job starts from it.
QPrinter& PrintSettings();

// The print, page-setup and preview dialogs; tests replace them. print and
// pageSetup return true on OK. preview shows the pages that paint draws and
// tells how it ended.
struct PrintDialogs {
    std::function<bool(QPrinter&, QWidget* parent)> print;
    std::function<bool(QPrinter&, QWidget* parent)> pageSetup;
    std::function<PrintEnd(QPrinter&, QWidget* parent, const std::function<void(QPrinter*)>& paint)>
        preview;
};
PrintDialogs& PrintDialogHooks();
// Qt's own dialogs.
PrintDialogs StandardPrintDialogs();

// File > Print Setup: the page dialog on the settings object.
void OnFilePrintSetup(QWidget* parent);
