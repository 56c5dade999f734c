/*
 * Registers the active document's Process and Edit image commands with the command registry. Each
 * handler is wrapped by withDoc, which looks up the active document at click time and does nothing
 * when there is none. The dialog-driven commands also return early without an image and apply the
 * dialog's choice only when it is accepted. Update rules come from ruleOf, which defers to the
 * document's IsCommandEnabled, while undo gets its own rule that also rewrites the menu text.
 */
#include "app/frame/ProcessCommands.h"

#include "app/core/BaseApp.h"
#include "app/frame/CommandRegistry.h"
#include "app/frame/DlgDecBpp.h"
#include "app/frame/DlgIncBpp.h"
#include "app/frame/DlgJpeg.h"
#include "app/frame/DlgOptions.h"
#include "app/frame/DlgResample.h"
#include "app/frame/DlgRotate.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QPointer>

void RegisterProcessCommands(CommandRegistry& r, QWidget* dialogParent) {
    // The active document is read anew on every call, so handlers and rules follow whichever
    // document is active at that moment.
    auto doc = [] { return theApp.GetActiveDoc(); };
    auto withDoc = [doc](auto fn) {
        return [doc, fn] {
            if (CQuvaDoc* d = doc())
                fn(*d);
        };
    };
    auto ruleOf = [doc](int id) {
        return [doc, id](CmdUI& ui) {
            CQuvaDoc* d = doc();
            // Commands that work without an image are enabled without a document too.
            const bool noImageOk = id == CQuvaDoc::kCmdDecreaseBpp ||
                                   id == CQuvaDoc::kCmdIncreaseBpp ||
                                   id == CQuvaDoc::kCmdFormatOption;
            // Example: with no document, DecreaseBpp is enabled but Mirror is not; clicking
            // DecreaseBpp then still does nothing, because withDoc finds no document.
            ui.Enable(d ? d->IsCommandEnabled(id) : noImageOk);
        };
    };

    r.SetHandler(CQuvaDoc::kCmdMirror, withDoc([](CQuvaDoc& d) { d.OnMirror(); }));
    r.SetHandler(CQuvaDoc::kCmdFlip, withDoc([](CQuvaDoc& d) { d.OnFlip(); }));
    r.SetHandler(CQuvaDoc::kCmdNegative, withDoc([](CQuvaDoc& d) { d.OnNegative(); }));
    r.SetHandler(CQuvaDoc::kCmdGrayScale, withDoc([](CQuvaDoc& d) { d.OnGrayScale(); }));
    r.SetHandler(CQuvaDoc::kCmdRotate, withDoc([dialogParent](CQuvaDoc& d) {
                     if (!d.GetImage())
                         return;
                     DlgRotate dlg(dialogParent);
                     if (dlg.exec() == QDialog::Accepted)
                         d.OnRotate(dlg.Choice());
                 }));
    r.SetHandler(CQuvaDoc::kCmdResample, withDoc([dialogParent](CQuvaDoc& d) {
                     if (!d.GetImage())
                         return;
                     // The dialog starts from the image's current width and height.
                     DlgResample dlg(
                         ProcessChoices::ResampleDefaults(long(d.GetImage()->GetWidth()),
                                                          long(d.GetImage()->GetHeight())),
                         dialogParent);
                     if (dlg.exec() == QDialog::Accepted)
                         d.OnResample(dlg.Choice());
                 }));
    r.SetHandler(CQuvaDoc::kCmdDecreaseBpp, withDoc([dialogParent](CQuvaDoc& d) {
                     if (!d.GetImage())
                         return;
                     DlgDecBpp dlg(4, 256, dialogParent);
                     if (dlg.exec() == QDialog::Accepted)
                         d.OnDecreaseBpp(dlg.Choice());
                 }));
    r.SetHandler(CQuvaDoc::kCmdIncreaseBpp, withDoc([dialogParent](CQuvaDoc& d) {
                     if (!d.GetImage())
                         return;
                     // This command passes the dialog's Bits, not a Choice, to the document.
                     DlgIncBpp dlg(24, dialogParent);
                     if (dlg.exec() == QDialog::Accepted)
                         d.OnIncreaseBpp(dlg.Bits());
                 }));
    r.SetHandler(CQuvaDoc::kCmdSetTransparency,
                 withDoc([](CQuvaDoc& d) { d.OnSetTransparency(); }));
    r.SetHandler(CQuvaDoc::kCmdRemoveTransparency,
                 withDoc([](CQuvaDoc& d) { d.OnRemoveTransparency(); }));
    // The document keeps the dialog past this frame: the parent may be gone.
    CQuvaDoc::SetFormatOptionDialog(
        [parent = QPointer<QWidget>(dialogParent)](FormatOptions& options) {
            // Once the widget is gone, parent.data() is null and the dialog opens without a
            // parent.
            DlgOptions dlg(parent.data());
            // The options are copied in and the dialog is initialised from them. They are copied
            // back only on accept, so a cancel leaves the caller's options untouched and returns
            // false.
            dlg.m_options = options;
            dlg.OnInitDialog();
            if (dlg.exec() != QDialog::Accepted)
                return false;
            options = dlg.m_options;
            return true;
        });
    r.SetHandler(CQuvaDoc::kCmdFormatOption, withDoc([](CQuvaDoc& d) { d.OnFormatOption(); }));
    r.SetHandler(CQuvaDoc::kCmdEditCopy, withDoc([](CQuvaDoc& d) { d.OnEditCopy(); }));
    r.SetHandler(CQuvaDoc::kCmdEditUndo, withDoc([](CQuvaDoc& d) { d.OnEditUndo(); }));
    r.SetHandler(CQuvaDoc::kCmdEditRedo, withDoc([](CQuvaDoc& d) { d.OnEditRedo(); }));
    r.SetHandler(CQuvaDoc::kCmdJpegCompression, withDoc([dialogParent](CQuvaDoc& d) {
                     if (!d.GetImage())
                         return;
                     DlgJpeg dlg(50, dialogParent);
                     if (dlg.exec() != QDialog::Accepted)
                         return;
                     // The wait cursor covers only the compression, after the dialog has closed.
                     QApplication::setOverrideCursor(Qt::WaitCursor);
                     d.OnJpegCompression(dlg.Choice());
                     QApplication::restoreOverrideCursor();
                 }));

    // Undo is left out of this list because its rule is set just below, together with its menu
    // text.
    for (int id :
         {CQuvaDoc::kCmdMirror, CQuvaDoc::kCmdFlip, CQuvaDoc::kCmdNegative, CQuvaDoc::kCmdGrayScale,
          CQuvaDoc::kCmdRotate, CQuvaDoc::kCmdResample, CQuvaDoc::kCmdDecreaseBpp,
          CQuvaDoc::kCmdIncreaseBpp, CQuvaDoc::kCmdSetTransparency,
          CQuvaDoc::kCmdRemoveTransparency, CQuvaDoc::kCmdFormatOption, CQuvaDoc::kCmdEditCopy,
          CQuvaDoc::kCmdEditRedo, CQuvaDoc::kCmdJpegCompression})
        r.SetUpdateRule(id, ruleOf(id));
    // The undo item shows how many steps there are.
    r.SetUpdateRule(CQuvaDoc::kCmdEditUndo, [doc, &r](CmdUI& ui) {
        CQuvaDoc* d = doc();
        ui.Enable(d && d->IsCommandEnabled(CQuvaDoc::kCmdEditUndo));
        // With no document the item is disabled and shows a fixed text for zero steps.
        const QString text = QString::fromStdString(d ? d->UndoMenuText()
                                                      : std::string("Annulla azione (0)\tCtrl+Z"));
        // Every action bound to the undo id is updated, and only when its text differs, so an
        // unchanged menu is not touched on each update pass.
        for (QAction* a : r.Actions(CQuvaDoc::kCmdEditUndo))
            if (a->text() != text)
                a->setText(text);
    });
}
