/*
 * Tests the printed report page. The pure part checks the page layout in inches, the footer text
 * and which print commands close the image window. The Printing fixture then prints a real
 * document to a PDF through the shared PrintSettings printer and inspects the result with the
 * command-line tools named by ORX_PDFINFO, ORX_PDFTOTEXT and ORX_PDFTOPPM. It reads word boxes,
 * the page count and size, and rendered pixels, then compares positions with the layout converted
 * to points. Print and preview dialogs go through PrintDialogHooks, so each test scripts the
 * user's answer. TearDown restores the hooks and the shared printer.
 */
#include "view/PrintPage.h"
#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"
#include "support/MessageBoxes.h"
#include "support/RunProgram.h"
#include "view/CquvaView.h"

#include "ViewTestApp.h"
#include "support/FakeAppWindows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

TEST(PrintLayout, BlockAndFooterInInches) {
    // The block is 7.6 in wide, from 0.1 to 5.7 in. Its title band takes the first 0.3 in, and the
    // picture is inset 0.1 in at the sides and bottom. The footer is 0.2 in tall.
    const PrintPageLayout a4 = LayoutPrintPage(true, 11.38);
    EXPECT_TRUE(a4.hasBlock);
    EXPECT_EQ(a4.block, QRectF(QPointF(0.0, 0.1), QPointF(7.6, 5.7)));
    EXPECT_EQ(a4.titleBand, QRectF(QPointF(0.0, 0.1), QPointF(7.6, 0.4)));
    EXPECT_EQ(a4.picture, QRectF(QPointF(0.1, 0.4), QPointF(7.5, 5.6)));
    EXPECT_EQ(a4.footer, QRectF(QPointF(0.0, 11.1), QPointF(3.8, 11.3)));

    // Letter with half-inch margins: the footer sits on the printable bottom.
    const PrintPageLayout letter = LayoutPrintPage(false, 10.0);
    // hasBlock follows the first argument in both cases, and the footer again ends on the given
    // bottom.
    EXPECT_FALSE(letter.hasBlock);
    EXPECT_NEAR(letter.footer.top(), 9.8, 1e-12);
    EXPECT_NEAR(letter.footer.bottom(), 10.0, 1e-12);
    EXPECT_EQ(PrintFooterText(1, 1), "Orx report pag.1/1");
}

TEST(PrintLayout, WhichJobsCloseTheImageWindow) {
    using C = PrintCommand;
    using E = PrintEnd;
    struct Case {
        C command;
        E end;
        bool closes;
    };
    // Only a job printed from the dialog, or a preview that ends either way, closes the window.
    // Direct printing and any job that could not start leave it open.
    const Case cases[] = {
        {C::Print, E::Printed, true},
        {C::Print, E::Cancelled, false},
        {C::Print, E::CouldNotStart, false},
        {C::PrintDirect, E::Printed, false},
        {C::PrintDirect, E::CouldNotStart, false},
        {C::Preview, E::PreviewPrinted, true},
        {C::Preview, E::PreviewClosed, true},
        {C::Preview, E::CouldNotStart, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClosesWindowAfter(c.command, c.end), c.closes)
            << int(c.command) << " " << int(c.end);
}

// A failed run is only a non-fatal expectation, so whatever the tool wrote to standard output is
// returned even then.
QString RunTool(const char* program, const QStringList& args) {
    std::vector<std::string> argv{program};
    for (const QString& a : args)
        argv.push_back(a.toStdString());
    const ProgramRun run = RunProgram(argv);
    EXPECT_TRUE(run.Ok()) << program << ": " << run.Failure();
    return QString::fromStdString(run.out);
}

// The printable area's top-left on the paper, points.
constexpr double kPointsPerMm = 72.0 / 25.4;

class Printing : public ::testing::Test {
protected:
    // SetUp fills a 64 x 48 image with one colour and names its document wall_north.bmp. It shows
    // a view and routes the active document lookup to m_active, which stays null unless a test
    // sets it. Last it sets up PDF output with 4 mm margins.
    void SetUp() override {
        ViewTestApp();
        ASSERT_TRUE(m_dir.isValid());
        m_pdf = m_dir.filePath("page.pdf");
        auto image = std::make_unique<CxImage>();
        image->Create(64, 48, 24, 4);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                image->SetPixelColor(x, y, RGBQUAD{0, 0, 255, 0});
        m_doc = std::make_unique<CQuvaDoc>();
        m_doc->ReplaceImage(std::move(image), 4);
        m_doc->SetPathName(m_dir.filePath("wall_north.bmp").toStdString(), false);
        m_view = std::make_unique<CquvaView>(m_doc.get());
        m_view->resize(200, 150);
        m_view->show();
        FakeWindows().activeDocument = [this]() -> CQuvaDoc* { return m_active; };
        // The hooks are saved before any test replaces them, and TearDown puts them back.
        m_previous = PrintDialogHooks();
        Pdf(4.0);
    }
    void TearDown() override {
        PrintDialogHooks() = m_previous;
        FakeWindows() = {};
        // PrintSettings is shared, so its output is set back to the native format so later code
        // does not keep writing this PDF.
        PrintSettings().setOutputFileName({});
        PrintSettings().setOutputFormat(QPrinter::NativeFormat);
        m_view.reset();
        m_doc.reset();
    }
    void Pdf(double marginMm, QPageLayout::Orientation o = QPageLayout::Portrait) {
        QPrinter& p = PrintSettings();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(m_pdf);
        p.setResolution(300);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageOrientation(o);
        p.setPageMargins(QMarginsF(marginMm, marginMm, marginMm, marginMm),
                         QPageLayout::Millimeter);
    }
    // Words of the page with their boxes (points from the top-left).
    QString Words() { return RunTool(ORX_PDFTOTEXT, {"-bbox", m_pdf, "-"}); }
    // yMin and yMax of the first word that matches.
    std::pair<double, double> WordRows(const QString& words, const QString& word) {
        // The word is inserted raw into the pattern, so it must not contain regular-expression
        // characters. Only the first match counts.
        const QRegularExpression re(
            QStringLiteral("yMin=\"([0-9.]+)\"[^>]*yMax=\"([0-9.]+)\">%1<").arg(word));
        const auto m = re.match(words);
        EXPECT_TRUE(m.hasMatch()) << word.toStdString();
        return {m.captured(1).toDouble(), m.captured(2).toDouble()};
    }

    QTemporaryDir m_dir;
    QString m_pdf;
    std::unique_ptr<CQuvaDoc> m_doc;
    std::unique_ptr<CquvaView> m_view;
    CQuvaDoc* m_active = nullptr;
    PrintDialogs m_previous;
};

TEST_F(Printing, OnePortraitPageWithTitlePictureAndFooter) {
    m_active = m_doc.get();
    // Both orientations are checked against a portrait A4 page of 595 by 842 points.
    for (auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        SCOPED_TRACE(int(orientation));
        Pdf(4.0, orientation);
        ASSERT_EQ(m_view->OnFilePrintDirect(), PrintEnd::Printed);
        const QString info = RunTool(ORX_PDFINFO, {m_pdf});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        // Portrait A4: 595 points wide, 842 high.
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595[.0-9]* x 842[.0-9]* pts")))
            << info.toStdString();
        const QString text = RunTool(ORX_PDFTOTEXT, {m_pdf, "-"});
        EXPECT_TRUE(text.contains("wall_north.bmp")) << text.toStdString();
        EXPECT_TRUE(text.contains("Orx report pag.1/1")) << text.toStdString();
    }

    // The picture fills its rectangle: 0.1 in inside the block, 0.3 in below its top.
    RunTool(ORX_PDFTOPPM, {"-r", "72", "-png", "-singlefile", m_pdf, m_dir.filePath("page")});
    const QImage page(m_dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    // 4 mm is about 11.34 points, so the picture's left edge should be near 11.34 + 7.2 = 18.5.
    // QRect's right and bottom are inclusive, hence the + 1.
    const double m = 4.0 * kPointsPerMm;
    EXPECT_NEAR(red.left(), m + 0.1 * 72, 2.0);
    EXPECT_NEAR(red.right() + 1, m + 7.5 * 72, 2.0);
    EXPECT_NEAR(red.top(), m + 0.4 * 72, 2.0);
    EXPECT_NEAR(red.bottom() + 1, m + 5.6 * 72, 2.0);

    // The footer's row begins 11.1 in below the printable top.
    const auto [top, bottom] = WordRows(Words(), "Orx");
    EXPECT_GE(top, m + 11.1 * 72 - 1.0);
    EXPECT_LE(bottom, m + 11.3 * 72 + 1.0);
}

TEST_F(Printing, WithoutDocumentOnlyTheFooter) {
    // m_active is still null, so the page carries only the footer.
    ASSERT_EQ(m_view->OnFilePrintDirect(), PrintEnd::Printed);
    const QString text = RunTool(ORX_PDFTOTEXT, {m_pdf, "-"});
    EXPECT_FALSE(text.contains("wall_north")) << text.toStdString();
    EXPECT_EQ(text.trimmed(), "Orx report pag.1/1");
}

TEST_F(Printing, FooterSitsOnTheBottomEdgeOfAShortPrintableArea) {
    Pdf(10.0);
    ASSERT_EQ(m_view->OnFilePrintDirect(), PrintEnd::Printed);
    // A4 is 841.89 points high and 10 mm is about 28.35 points, so the printable bottom is near
    // 813.5. The footer must fit within 0.2 in above it, with half a point of slack.
    const double paperBottom = 841.89 - 10.0 * kPointsPerMm;
    const auto [top, bottom] = WordRows(Words(), "Orx");
    EXPECT_LE(bottom, paperBottom + 0.5);
    EXPECT_GE(top, paperBottom - 0.2 * 72 - 0.5);
}

TEST_F(Printing, DialogsDecideWhetherTheWindowCloses) {
    m_active = m_doc.get();
    int asked = 0;
    bool answer = false;
    // The hook counts its calls and returns answer, where false acts as a cancel. Direct printing
    // never calls it: the three calls are the cancel, the failed start and the last print.
    PrintDialogHooks().print = [&](QPrinter&, QWidget*) {
        ++asked;
        return answer;
    };
    EXPECT_EQ(m_view->OnFilePrint(), PrintEnd::Cancelled);
    QApplication::processEvents();
    EXPECT_TRUE(m_view->isVisible());
    EXPECT_FALSE(QFile::exists(m_pdf));

    EXPECT_EQ(m_view->OnFilePrintDirect(), PrintEnd::Printed);
    QApplication::processEvents();
    EXPECT_TRUE(m_view->isVisible());

    {
        // A job that cannot start is said and leaves the window open.
        Boxes boxes;
        // The output folder does not exist, so the job cannot start and exactly one box explains
        // why.
        PrintSettings().setOutputFileName(m_dir.filePath("missing/page.pdf"));
        answer = true;
        EXPECT_EQ(m_view->OnFilePrint(), PrintEnd::CouldNotStart);
        QApplication::processEvents();
        EXPECT_TRUE(m_view->isVisible());
        EXPECT_EQ(boxes.texts.size(), 1u);
        PrintSettings().setOutputFileName(m_pdf);
    }

    EXPECT_EQ(m_view->OnFilePrint(), PrintEnd::Printed);
    EXPECT_EQ(asked, 3);
    // The close is queued, so the window is still visible on return and hidden only after events
    // are processed.
    EXPECT_TRUE(m_view->isVisible()); // closed from the event loop
    QApplication::processEvents();
    EXPECT_FALSE(m_view->isVisible());

    m_view->show();
    // The preview hook paints the page once through the callback and reports PreviewClosed, which
    // also closes the window.
    PrintDialogHooks().preview = [](QPrinter& printer, QWidget*,
                                    const std::function<void(QPrinter*)>& paint) {
        paint(&printer);
        return PrintEnd::PreviewClosed;
    };
    EXPECT_EQ(m_view->OnFilePrintPreview(), PrintEnd::PreviewClosed);
    QApplication::processEvents();
    EXPECT_FALSE(m_view->isVisible());
}

constexpr int kTolerance = 2;

bool Near(QRgb a, QRgb b, int tol) {
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// A camera picture over its photograph, blended in a range narrower than its
// own: the page shows each pixel as the window does, the photograph where
// the picture is see-through; released, the palette's colours everywhere.
TEST_F(Printing, APicturePrintsAsTheWindowShowsItWithOrWithoutItsPhotograph) {
    CQuvaDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(ORX_TESTDATA_DIR "/thermal/flir/ax8.jpg"));
    doc.SetDynamicZoom(0);
    CxImage& image = *doc.GetImage();
    ASSERT_TRUE(image.IsThermalImage() && image.IsWithBackGround());
    // Setting the mix range narrower than the picture's own temperatures splits its pixels into
    // palette-coloured and see-through ones.
    image.SetMixRange(24.8, 25.2);
    CquvaView view(&doc);
    view.resize(160, 120);
    view.show();
    m_active = &doc;
    PrintDialogHooks().print = [](QPrinter&, QWidget*) { return true; };
    const int w = int(image.GetWidth()), h = int(image.GetHeight());

    for (const bool blend : {true, false}) {
        SCOPED_TRACE(blend);
        image.SetMixDisplayOn(blend);
        ASSERT_TRUE(image.MakeThermalGain(0, true));
        // The first colour of a rainbow, unlike any of the photograph's.
        image.SetPaletteColor(0, RGBQUAD{128, 0, 0, 0});
        // The view is told the image was replaced so its painting reflects the new mix setting and
        // palette before PaintTo captures it.
        view.OnUpdate(nullptr, CDocView::kHintImageReplaced);
        QImage shown(w, h, QImage::Format_RGB32);
        {
            QPainter p(&shown);
            view.PaintTo(p, shown.rect());
        }
        ASSERT_EQ(view.OnFilePrint(), PrintEnd::Printed);
        RunTool(ORX_PDFTOPPM, {"-r", "100", "-png", "-singlefile", m_pdf, m_dir.filePath("page")});
        const QImage page(m_dir.filePath("page.png"));
        ASSERT_FALSE(page.isNull());

        QImage photo;
        ASSERT_TRUE(BackgroundToQImage(image, photo));
        const RGBQUAD first = image.GetPaletteColor(0);
        const QRgb coldest = qRgb(first.rgbRed, first.rgbGreen, first.rgbBlue);
        // Each image pixel at the middle of its cell of the picture's rectangle.
        const double margin = 4.0 / 25.4, inch = 100.0;
        int unlike = 0, seeThrough = 0, photographed = 0, palette = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb printed = page.pixel(int((margin + 0.1 + (x + 0.5) * 7.4 / w) * inch),
                                                int((margin + 0.4 + (y + 0.5) * 5.2 / h) * inch));
                unlike += !Near(printed, shown.pixel(x, y), kTolerance);
                // The blend lets the photograph through by temperature and
                // draws the coldest colour inside its range with the next.
                const long row = h - 1 - y;
                const std::uint8_t index = image.GetPixelIndex(x, row);
                const RGBQUAD c =
                    image.GetPaletteColor(blend ? std::max<std::uint8_t>(index, 1) : index);
                const QRgb colour = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
                // Pixels outside the mix range must print as the photograph and never as the
                // coldest colour.
                if (blend && !CxImage::MixCovers(image.GetThermalValue(x, row), 24.8f, 25.2f)) {
                    ++seeThrough;
                    photographed += Near(printed, photo.pixel(x, y), kTolerance) &&
                                    !Near(printed, coldest, kTolerance);
                } else {
                    palette += Near(printed, colour, kTolerance);
                }
            }
        // Every sampled pixel on the page matches the window's own painting within the tolerance.
        EXPECT_EQ(unlike, 0);
        if (blend) {
            // Both lie over a good part of the picture.
            EXPECT_GT(seeThrough, w * h / 10);
            EXPECT_LT(seeThrough, w * h * 9 / 10);
            EXPECT_EQ(photographed, seeThrough);
        }
        // Without the blend no pixel is see-through, so every pixel must show its palette colour.
        EXPECT_EQ(palette, w * h - seeThrough);
    }
}

} // namespace
