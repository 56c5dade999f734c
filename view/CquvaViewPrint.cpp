/*
 * Print, direct print and preview all run through RunPrintJob. It takes the shared printer
 * settings and dialog hooks and limits the job to one page. Then it either asks the print hook
 * first, prints at once, or gives the preview hook a callback that paints the page. OnPrint paints
 * that single page: it forces portrait, opens a painter, lays out the page and draws the active
 * document's file name and shown picture with a footer. After the job, ClosesWindowAfter decides
 * whether the view's window closes, and the close happens later on a zero-delay timer.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "view/CquvaView.h"

#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

namespace {
// Resource id of the error message shown when the printer cannot be painted on.
constexpr unsigned kPrintFailed = 63251;
}

PrintEnd CquvaView::OnFilePrint() {
    return RunPrintJob(PrintCommand::Print);
}

PrintEnd CquvaView::OnFilePrintDirect() {
    return RunPrintJob(PrintCommand::PrintDirect);
}

PrintEnd CquvaView::OnFilePrintPreview() {
    return RunPrintJob(PrintCommand::Preview);
}

void CquvaView::OnPreparePrinting(QPrinter& printer) {
    // Every job is one page, and the footer text is built from this count.
    m_nPageCount = 1;
    printer.setFromTo(1, 1);
}

PrintEnd CquvaView::RunPrintJob(PrintCommand command) {
    QPrinter& printer = PrintSettings();
    const PrintDialogs& dialogs = PrintDialogHooks();
    OnPreparePrinting(printer);
    // The result stays Cancelled when the print hook is missing or returns false, or when there is
    // no preview hook.
    PrintEnd end = PrintEnd::Cancelled;
    switch (command) {
    case PrintCommand::Print:
        if (dialogs.print && dialogs.print(printer, this))
            end = OnPrint(printer) ? PrintEnd::Printed : PrintEnd::CouldNotStart;
        break;
    case PrintCommand::PrintDirect:
        end = OnPrint(printer) ? PrintEnd::Printed : PrintEnd::CouldNotStart;
        break;
    case PrintCommand::Preview: {
        if (!dialogs.preview)
            break;
        bool failed = false;
        // The hook calls this callback with a printer whenever the page must be painted, and a
        // null printer is skipped; failed is read as soon as the hook returns, so only paint
        // failures during the hook's call count.
        end = dialogs.preview(printer, this, [this, &failed](QPrinter* p) {
            if (p && !OnPrint(*p))
                failed = true;
        });
        // A preview the user printed, but whose painting failed, is reported as CouldNotStart
        // rather than PreviewPrinted.
        if (failed && end == PrintEnd::PreviewPrinted)
            end = PrintEnd::CouldNotStart;
        break;
    }
    }
    if (ClosesWindowAfter(command, end))
        CloseWindowLater();
    return end;
}

bool CquvaView::OnPrint(QPrinter& printer) {
    // One portrait page whatever the user or the printer chose.
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    // RunPrintJob turns this false into CouldNotStart.
    if (!printer.isValid() || !painter.begin(&printer)) {
        ShowMessageBox(theApp.LoadResString(kPrintFailed), MB_OK | MB_ICONERROR);
        return false;
    }
    // Each pixel keeps its colour: a compressed picture would smear a
    // thermogram's single pixels.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    m_nCurPage = 1;
    const double dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
    // The printable height is in inches and is handed to the layout together with whether a
    // document exists.
    const double printableHeight = printer.pageRect(QPrinter::Inch).height();
    CQuvaDoc* doc = theApp.GetActiveDoc();
    const PrintPageLayout layout = LayoutPrintPage(doc != nullptr, printableHeight);
    QString title;
    QImage picture;
    if (doc) {
        title = QString::fromStdString(doc->GetFileName());
        // As the window shows it: a blended image over its photograph.
        if (CxImage* image = doc->GetImage())
            picture = ShownPicture(*image);
    }
    // With no active document the title is empty and the picture is a null image.
    PaintPrintPage(painter, layout, dpiX, dpiY, title, picture,
                   PrintFooterText(m_nCurPage, m_nPageCount));
    painter.end();
    return true;
}

void CquvaView::CloseWindowLater() {
    // The default is the top-level window, but inside an MDI area the nearest QMdiSubWindow
    // ancestor is chosen, so only that sub-window closes.
    QWidget* target = window();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w)) {
            target = w;
            break;
        }
    QPointer<QWidget> guard(target);
    // Zero delay defers the close until control returns to the event loop, so the view is not
    // closed while the print code that asked for it is still running; the guard skips a target
    // already destroyed.
    QTimer::singleShot(0, target, [guard] {
        if (guard)
            guard->close();
    });
}
