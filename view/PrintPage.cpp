/*
 * Lays out, paints and drives printing of one image page with Qt. LayoutPrintPage places the block
 * and footer in inches, and PaintPrintPage converts those inches into device units with the given
 * dots per inch before drawing. The printer settings and the dialog hooks are function-local
 * statics, so File > Print Setup and later jobs share one QPrinter, and tests swap the dialogs
 * through PrintDialogHooks.
 */
#include "view/PrintPage.h"

#include <QFont>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
// The footer band's top and bottom in inches, used when the printable area is tall enough to hold
// it.
constexpr double kFooterTop = 11.1, kFooterBottom = 11.3;

// Arguments come top, left, bottom, right; QPointF takes x before y, hence the swap.
QRectF Inches(double top, double left, double bottom, double right) {
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Example: at 600 dpi the picture, left 0.1 and top 0.4 with 7.4 by 5.2 inches, becomes (60,240)
// with 4440 by 3120 units.
QRectF ToDevice(const QRectF& r, double dpiX, double dpiY) {
    return QRectF(r.left() * dpiX, r.top() * dpiY, r.width() * dpiX, r.height() * dpiY);
}

QFont PointFont(double points) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    return f;
}
} // namespace

PrintPageLayout LayoutPrintPage(bool hasDocument, double printableHeight) {
    PrintPageLayout l;
    l.hasBlock = hasDocument;
    if (hasDocument) {
        l.block = Inches(0.1, 0.0, 5.7, 7.6);
        l.titleBand = Inches(0.1, 0.0, 0.4, 7.6);
        l.picture = Inches(0.4, 0.1, 5.6, 7.5);
    }
    double top = kFooterTop, bottom = kFooterBottom;
    // Example: a printable height of 10.5 puts the footer at 10.3 to 10.5; zero, negative, or 11.3
    // and more keep 11.1 to 11.3.
    if (printableHeight > 0.0 && printableHeight < kFooterBottom) {
        bottom = printableHeight;
        top = bottom - (kFooterBottom - kFooterTop);
    }
    l.footer = Inches(top, 0.0, bottom, 3.8);
    return l;
}

QString PrintFooterText(int page, int count) {
    return QStringLiteral("Orx report pag.%1/%2").arg(page).arg(count);
}

void PaintPrintPage(QPainter& painter, const PrintPageLayout& layout, double dpiX, double dpiY,
                    const QString& title, const QImage& picture, const QString& footer) {
    painter.save();
    if (layout.hasBlock) {
        const QRectF band = ToDevice(layout.titleBand, dpiX, dpiY);
        painter.fillRect(band, QColor(0xD3, 0xD3, 0xD3));
        if (!picture.isNull())
            painter.drawImage(ToDevice(layout.picture, dpiX, dpiY), picture);
        QPen pen(Qt::black);
        // The frame is at least one unit wide and grows with resolution: 6 units at 576 dpi.
        pen.setWidthF(std::max(1.0, dpiX / 96.0));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The frame is drawn after the band and picture, so its edges stay visible over both.
        painter.drawRect(ToDevice(layout.block, dpiX, dpiY));
        painter.setFont(PointFont(layout.titlePoints));
        painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, title);
    }
    QRectF footerRect = ToDevice(layout.footer, dpiX, dpiY);
    // The text is indented by footerColumn inches; at 600 dpi the default 0.01 is 6 units.
    footerRect.setLeft(footerRect.left() + layout.footerColumn * dpiX);
    painter.setPen(Qt::black);
    painter.setFont(PointFont(layout.footerPoints));
    painter.drawText(footerRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, footer);
    // Pen, brush and font set here are undone, leaving the caller's painter as it was.
    painter.restore();
}

bool ClosesWindowAfter(PrintCommand command, PrintEnd end) {
    // A cancelled or failed job keeps the window open whatever the command.
    if (end == PrintEnd::Cancelled || end == PrintEnd::CouldNotStart)
        return false;
    return command != PrintCommand::PrintDirect;
}

QPrinter& PrintSettings() {
    // Made on first use, after the application object exists; lives to the end.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

PrintDialogs StandardPrintDialogs() {
    PrintDialogs d;
    d.print = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        // The page range is fixed to page 1 through 1.
        dialog.setMinMax(1, 1);
        dialog.setFromTo(1, 1);
        return dialog.exec() == QDialog::Accepted;
    };
    d.pageSetup = [](QPrinter& printer, QWidget* parent) {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    d.preview = [](QPrinter& printer, QWidget* parent,
                   const std::function<void(QPrinter*)>& paint) {
        QPrintPreviewDialog dialog(&printer, parent);
        // paint is captured by reference, which holds because exec returns before the enclosing
        // lambda does.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* p) { paint(p); });
        return dialog.exec() == QDialog::Accepted ? PrintEnd::PreviewPrinted
                                                  : PrintEnd::PreviewClosed;
    };
    return d;
}

PrintDialogs& PrintDialogHooks() {
    static PrintDialogs dialogs = StandardPrintDialogs();
    return dialogs;
}

void OnFilePrintSetup(QWidget* parent) {
    // An empty hook is skipped, since calling an empty std::function throws
    // std::bad_function_call.
    if (PrintDialogHooks().pageSetup)
        PrintDialogHooks().pageSetup(PrintSettings(), parent);
}
