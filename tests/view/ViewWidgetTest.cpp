#include "ViewTestApp.h"
#include "app/core/BaseApp.h"
#include "app/core/CursorTemperature.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "view/AxisDialogModel.h"
#include "view/CquvaView.h"

#include <gtest/gtest.h>

#include "support/FakeAppWindows.h"
#include "support/QtApp.h"
#include "support/TwoColourPhoto.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

namespace {

// A picture with a colour per pixel that no mark uses.
std::unique_ptr<CxImage> Gradient(int w, int h, int type = 4) {
    auto image = std::make_unique<CxImage>();
    image->Create(std::uint32_t(w), std::uint32_t(h), 24, type);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixelColor(x, y, RGBQUAD{std::uint8_t(x * 3), std::uint8_t(y * 3), 90, 0});
    return image;
}

// Catches what the view writes into the status bar and the commands it posts.
struct Hooks {
    Hooks() {
        auto& h = FakeWindows();
        h.setPaneText = [this](int pane, const std::string& text) { panes[pane] = text; };
        h.postCommand = [this](int id) { posted.push_back(id); };
        h.roiToolOn = [this] { return roiTool; };
        h.showContextMenu = [this](int id, int, int) { menus.push_back(id); };
    }
    ~Hooks() { FakeWindows() = {}; }
    std::map<int, std::string> panes;
    std::vector<int> posted;
    std::vector<int> menus;
    int roiTool = 1;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        m_doc = std::make_unique<CQuvaDoc>();
        m_doc->SetDynamicZoom(0);
    }
    void TearDown() override {
        m_view.reset();
        m_doc.reset();
    }
    CquvaView& Open(std::unique_ptr<CxImage> image, QSize size, int type = 4) {
        m_doc->ReplaceImage(std::move(image), type);
        m_view = std::make_unique<CquvaView>(m_doc.get());
        m_view->resize(size);
        m_view->show();
        m_view->OnUpdate(nullptr, CDocView::kHintImageReplaced);
        QApplication::processEvents();
        return *m_view;
    }
    QImage Paint(CquvaView& v) {
        QImage out(v.viewport()->size(), QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        v.PaintTo(p, out.rect());
        return out;
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), m_view->viewport()->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &e);
    }

    Hooks m_hooks;
    SelectionState& Sel() { return *m_view->Selection(); }

    std::unique_ptr<CQuvaDoc> m_doc;
    std::unique_ptr<CquvaView> m_view;
};

bool Near(QRgb a, QRgb b, int tol = 2) {
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// The fixture is painted at zoom 2 and compared with a reference made here
// from the pixels: every pixel away from the ROI strokes shows its source
// pixel, the strokes show the ROI colours, and the area beyond the image is
// the grey-on-white hatch.
TEST_F(ViewTest, PaintsTheImageWithItsRoisAtTheZoom) {
    auto image = Gradient(60, 40);
    RECT box{10, 8, 30, 20};
    const long rect = image->AddROI(box, false, -1.0);
    POINT pt{45, 30};
    const long point = image->AddROI(1, &pt);
    ASSERT_GE(rect, 0);
    ASSERT_GE(point, 0);
    image->SetROIColor(rect, 0x0000FF); // red
    image->SetROIColor(point, 0x00FF00);
    for (long i : {rect, point})
        image->GetROI(i)->m_text.SetText("");
    const CxImage source(*image);
    m_doc->m_zoom = 2.0;
    CquvaView& v = Open(std::move(image), {200, 120});
    const QImage shot = Paint(v);
    ASSERT_GE(shot.width(), 140);
    ASSERT_GE(shot.height(), 90);

    auto strokeNear = [](int x, int y) {
        const bool onRect = (std::abs(x - 20) <= 2 || std::abs(x - 60) <= 2) && y >= 14 && y <= 42;
        const bool onRectH = (std::abs(y - 16) <= 2 || std::abs(y - 40) <= 2) && x >= 18 && x <= 62;
        const bool onCross = (std::abs(x - 90) <= 1 && std::abs(y - 60) <= 11) ||
                             (std::abs(y - 60) <= 1 && std::abs(x - 90) <= 11);
        return onRect || onRectH || onCross;
    };
    int compared = 0, wrong = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            if (strokeNear(x, y))
                continue;
            const RGBQUAD c = source.GetPixelColor(x / 2, 39 - y / 2);
            ++compared;
            wrong += !Near(shot.pixel(x, y), qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    EXPECT_LE(wrong, compared / 200) << wrong << " of " << compared;

    // The strokes: the rectangle's edges are red, the point's cross green.
    for (QPoint p : {QPoint(40, 16), QPoint(20, 30), QPoint(60, 30), QPoint(40, 40)})
        EXPECT_TRUE(Near(shot.pixel(p), qRgb(255, 0, 0))) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(84, 60), QPoint(96, 60), QPoint(90, 54), QPoint(90, 66)})
        EXPECT_TRUE(Near(shot.pixel(p), qRgb(0, 255, 0))) << p.x() << "," << p.y();

    // Beyond the image: only the hatch's two colours, both present.
    int white = 0, grey = 0, other = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 130; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            white += c == qRgb(255, 255, 255);
            grey += c == qRgb(191, 191, 191);
            other += c != qRgb(255, 255, 255) && c != qRgb(191, 191, 191);
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(grey, 0);
    EXPECT_EQ(other, 0);
}

TEST_F(ViewTest, RoisAreLeftOutWithoutTheRoiToolsAndWithTheMeterScale) {
    auto image = Gradient(40, 30);
    RECT box{5, 5, 20, 20};
    image->SetROIColor(image->AddROI(box, false, -1.0), 0x0000FF);
    CquvaView& v = Open(std::move(image), {100, 80});
    auto redAt = [&] { return Near(Paint(v).pixel(12, 5), qRgb(255, 0, 0)); };
    EXPECT_TRUE(redAt());
    m_hooks.roiTool = 0;
    EXPECT_FALSE(redAt());
    m_hooks.roiTool = 1;
    m_doc->SetSelTool(13);
    EXPECT_FALSE(redAt());
}

// A thermal picture whose left half lies below its blend range, linked to a
// visible photograph that is red on the left and blue on the right. The
// picture's own transparent colour (entry 200, or none) is its files' and
// stays as it is: the window shows the same either way.
TEST_F(ViewTest, BlendedImageShowsItsBackgroundWhereTheTemperatureLeavesTheBlendRange) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string photo = WriteTwoColourPhoto(dir.filePath("vis.bmp").toStdString(), 40, 30);
    ASSERT_FALSE(photo.empty());
    auto image = std::make_unique<CxImage>();
    ASSERT_TRUE(image->Create(20, 10, 8, 1));
    image->SetGrayPalette();
    ASSERT_TRUE(image->AddMixFile(photo)) << image->GetLastError();
    CquvaView& v = Open(std::move(image), {100, 60}, 1);
    CxImage& img = *m_doc->GetImage();
    // Below the blend range on the left, inside it on the right.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            img.SetPixelIndex(x, y, x < 10 ? 0 : 200);
            ASSERT_TRUE(img.SetThermalValue(x, y, x < 10 ? 10.0 : 40.0));
        }
    img.SetMixRange(20.0, 50.0);

    struct Case {
        bool display;
        QRgb left, right; // at (2, 5) and (15, 5)
    };
    const Case cases[] = {
        {false, qRgb(0, 0, 0), qRgb(200, 200, 200)},
        {true, qRgb(255, 0, 0), qRgb(200, 200, 200)},
        {false, qRgb(0, 0, 0), qRgb(200, 200, 200)}, // and back
    };
    for (const long own : {-1L, 200L}) {
        img.SetTransIndex(own);
        for (const Case& c : cases) {
            img.SetMixDisplayOn(c.display);
            m_view->OnUpdate(nullptr, 0);
            const QImage shot = Paint(v);
            EXPECT_TRUE(Near(shot.pixel(2, 5), c.left))
                << own << " " << c.display << " " << std::hex << shot.pixel(2, 5);
            EXPECT_TRUE(Near(shot.pixel(15, 5), c.right)) << own << " " << c.display;
            EXPECT_EQ(img.GetTransIndex(), own) << c.display;
        }
    }
    img.SetTransIndex(-1);
    // At zoom 2 the background is stretched with the picture.
    img.SetMixDisplayOn(true);
    m_doc->m_zoom = 2.0;
    m_view->OnUpdate(nullptr, CDocView::kHintImageReplaced);
    const QImage shot = Paint(v);
    EXPECT_TRUE(Near(shot.pixel(4, 10), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(shot.pixel(30, 10), qRgb(200, 200, 200)));

    // Rendered from the temperatures: the photograph shows exactly outside
    // the blend range, and the coldest displayed temperature inside it is
    // no hole.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            img.SetThermalValue(x, y, x < 10 ? 10.0 : 40.0);
    img.SetMixRange(5.0, 20.0);
    ASSERT_TRUE(img.MakeTDib(10.0, 40.0, true));
    m_doc->m_zoom = 1.0;
    m_view->OnUpdate(nullptr, CDocView::kHintImageReplaced);
    const QImage rendered = Paint(v);
    EXPECT_FALSE(Near(rendered.pixel(2, 5), qRgb(255, 0, 0))) << std::hex << rendered.pixel(2, 5);
    EXPECT_TRUE(Near(rendered.pixel(15, 5), qRgb(0, 0, 255))) << std::hex << rendered.pixel(15, 5);
}

// Two tiles side by side over a 60 x 40 picture and one reference point,
// edited through the mosaic page's modes.
TEST_F(ViewTest, MosaicMarksFollowThePageModeAndAClickPicksTheNearestTile) {
    auto image = Gradient(60, 40);
    Mosaic& mosaic = *image->GetMOSAICData();
    for (long i = 0; i < 2; ++i)
        ASSERT_TRUE(mosaic.AddFile("/m/t" + std::to_string(i) + ".sit", 0, 30, 40));
    ASSERT_TRUE(mosaic.AddRefPoint(POINT{45, 25}));
    CquvaView& v = Open(std::move(image), {100, 60});
    m_doc->m_mosaic.SetValid(true);
    int mode = 9;
    FakeWindows().mosaicEditOn = [] { return 1; };
    FakeWindows().paneShown = [](AppPane p) { return p == AppPane::ToolPane; };
    FakeWindows().mosaicToolMode = [&mode] { return mode; };

    auto count = [](const QImage& shot, QRgb colour, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += Near(shot.pixel(x, y), colour);
        return n;
    };
    const QRgb pink = qRgb(255, 128, 255), white = qRgb(255, 255, 255);
    const QRect tileEdge(30, 0, 1, 40), refCross(45, 8, 1, 14);

    // Every tile's frame; no reference points.
    QImage shot = Paint(v);
    EXPECT_EQ(m_doc->SelTool(), 9);
    EXPECT_GT(count(shot, pink, tileEdge), 15);
    EXPECT_EQ(count(shot, white, refCross), 0);

    // Picking: a click in the right tile selects it as the document's tile.
    mode = 10;
    Paint(v);
    Mouse(QEvent::MouseButtonPress, {40, 12}, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {40, 12}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(m_doc->GetImage()->GetMOSAICData()->GetCurrentIndex(), 1);
    EXPECT_EQ(Sel().m_mosaicTile, 1);
    EXPECT_EQ(Sel().m_tilePos.rcRect[2].left, 30);
    shot = Paint(v);
    // Its frame, white, under its outline, dash-dotted along the same edges
    // (the outline's right edge lies one pixel further out).
    EXPECT_GT(count(shot, white, QRect(31, 0, 28, 1)), 8);
    EXPECT_GT(count(shot, pink, QRect(60, 2, 1, 36)), 10);
    EXPECT_EQ(count(shot, pink, QRect(0, 10, 29, 20)), 0);      // not the other tile
    EXPECT_EQ(count(shot, white, refCross), refCross.height()); // the reference cross

    mode = 11;
    shot = Paint(v);
    EXPECT_EQ(count(shot, white, refCross), refCross.height());
    EXPECT_EQ(count(shot, white, QRect(31, 0, 10, 1)), 0);

    // A mosaic whose components are missing shows nothing and picks nothing.
    m_doc->m_mosaic.SetValid(false);
    mode = 9;
    shot = Paint(v);
    EXPECT_EQ(count(shot, pink, tileEdge), 0);
    mode = 10;
    Paint(v);
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(m_doc->GetImage()->GetMOSAICData()->GetCurrentIndex(), 1);
}

// A paint reads the document: the title of a georeferenced image gets its
// mark when the document tells of a change, and the tool stays as it was set.
TEST_F(ViewTest, PaintingLeavesTheDocumentAlone) {
    auto image = Gradient(80, 60, 1);
    QUVA_DATA q;
    q.SetMeterScale(1);
    q.SetPixelsPerMetre(20.0);
    image->SetQUVAData(q);
    CquvaView& v = Open(std::move(image), {100, 80}, 1);
    m_doc->SetTitle("shown");
    m_doc->SetSelTool(SEL_METER_SCALE);
    Paint(v);
    EXPECT_EQ(m_doc->GetTitle(), "shown");
    EXPECT_EQ(m_doc->SelTool(), SEL_METER_SCALE);
    EXPECT_FALSE(m_doc->IsModified());
    m_doc->SetPathName("/tmp/scaled.sit", false);
    EXPECT_EQ(m_doc->GetTitle(), "[m] - scaled.sit");
    Paint(v);
    EXPECT_EQ(m_doc->GetTitle(), "[m] - scaled.sit");
}

TEST_F(ViewTest, MarksOfTheToolsAreDrawn) {
    // Thermal: the meter scale is initialised from the thermal record.
    CquvaView& v = Open(Gradient(80, 60, 1), {120, 100}, 1);
    // Grid every 20 pixels, dotted green; a step of 0 draws nothing and ends.
    m_doc->SetGrid(20, 1);
    QImage shot = Paint(v);
    int green = 0;
    for (int y = 0; y < 60; ++y)
        green += Near(shot.pixel(20, y), qRgb(0, 255, 0));
    EXPECT_GT(green, 15);
    m_doc->SetGrid(0, 1);
    shot = Paint(v);
    EXPECT_FALSE(Near(shot.pixel(20, 1), qRgb(0, 255, 0)) &&
                 Near(shot.pixel(20, 3), qRgb(0, 255, 0)));
    m_doc->SetGrid(0, 0);

    // The meter scale starts centred on an image with no stored axis.
    m_doc->SetSelTool(13);
    shot = Paint(v);
    EXPECT_EQ(Sel().m_axisOrigin.x, 40);
    EXPECT_EQ(Sel().m_axisOrigin.y, 30);
    EXPECT_EQ(Sel().m_axisEnd2.x, 100);
    EXPECT_EQ(Sel().m_axisEnd2.y, 40);
    const QRgb axis = qRgb(128, 255, 255);
    EXPECT_TRUE(Near(shot.pixel(60, 29), axis)); // x axis, rows turned top-down
    EXPECT_TRUE(Near(shot.pixel(40, 10), axis)); // y axis points up

    // A rectangle's point list: dotted blue through its five points.
    m_doc->SetSelTool(8);
    const POINT box[] = {{10, 10}, {30, 10}, {30, 25}, {10, 25}, {10, 10}};
    std::copy(std::begin(box), std::end(box), Sel().m_points.begin());
    Sel().m_nPoints = 5;
    shot = Paint(v);
    EXPECT_TRUE(Near(shot.pixel(10, 10), qRgb(0, 0, 255)));
    int blue = 0;
    for (int x = 10; x <= 30; ++x)
        blue += Near(shot.pixel(x, 25), qRgb(0, 0, 255));
    EXPECT_GT(blue, 5);

    // Corner handles: the quadrilateral 0-1-3-2 in the corner colour, the
    // record's own outline (rows from the bottom) dotted blue when flagged.
    // The first paint with the corner tool loads the handles from the
    // perspective record, an empty record giving the middle half of the image.
    m_doc->SetSelTool(24);
    Paint(v);
    const long loaded[4][2] = {{20, 15}, {59, 15}, {20, 44}, {59, 44}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Sel().m_corners[i].x, loaded[i][0]) << i;
        EXPECT_EQ(Sel().m_corners[i].y, loaded[i][1]) << i;
    }
    // A record with its lines keeps them.
    ASF kept = Sel().m_Perspective;
    kept.vertical.start[0] = POINT{3, 4};
    m_doc->GetImage()->InitArc(kept);
    EXPECT_EQ(kept.vertical.start[0].x, 3);
    // Later paints leave the handles where the tools put them.
    Sel().m_corners = {POINT{10, 10}, POINT{50, 10}, POINT{10, 40}, POINT{50, 40}};
    Sel().m_Perspective.flags[7] = '1';
    Sel().m_Perspective.outline = {POINT{5, 54}, POINT{70, 54}, POINT{70, 5}, POINT{5, 5}};
    theApp.m_crToolColor = 0x00FFFF; // yellow
    shot = Paint(v);
    EXPECT_TRUE(Near(shot.pixel(30, 10), qRgb(255, 255, 0)));  // 0 to 1
    EXPECT_TRUE(Near(shot.pixel(50, 25), qRgb(255, 255, 0)));  // 1 to 3
    EXPECT_FALSE(Near(shot.pixel(30, 25), qRgb(255, 255, 0))); // no diagonal
    blue = 0;
    for (int x = 5; x <= 70; ++x)
        blue += Near(shot.pixel(x, 5), qRgb(0, 0, 255)); // row 54 from the bottom
    EXPECT_GT(blue, 15);
    theApp.m_crToolColor = 0xFFFFFF;
}

TEST_F(ViewTest, MouseMovesUpdateTheReadoutWithoutRepaintingTheImage) {
    auto image = Gradient(50, 40, 1); // thermal
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            image->SetThermalValue(x, y, 20.0 + x * 0.5);
    CquvaView& v = Open(std::move(image), {120, 100});
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    v.viewport()->installEventFilter(&counter);
    const int builds = v.PictureBuilds();
    g_cursorMoved = false;
    for (int x = 10; x < 20; ++x)
        Mouse(QEvent::MouseMove, {x, 12}, Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(v.PictureBuilds(), builds);
    EXPECT_TRUE(g_cursorMoved);
    EXPECT_NEAR(g_cursorTemperature, 20.0 + 19 * 0.5, 1e-4);
    // A thermal image shows its palette index and colour too.
    const std::string& pane = m_hooks.panes[0];
    EXPECT_EQ(pane.rfind("x: 19 y: 12  idx:", 0), 0u) << pane;
    EXPECT_NE(pane.find(" RGB: ("), std::string::npos) << pane;
    EXPECT_NE(pane.find(" T:(29.50 °C) ROI SEL[]  Pt SEL[ 0] Tool[ 0]"), std::string::npos) << pane;
    EXPECT_FALSE(v.TipText().isEmpty());

    Mouse(QEvent::MouseMove, {110, 90}, Qt::NoButton, Qt::NoButton); // beyond the image
    EXPECT_EQ(m_hooks.panes[0], " ");
    v.viewport()->removeEventFilter(&counter);
}

TEST_F(ViewTest, TheOriginTheMetreScaleNamesReadsZeroMetres) {
    auto image = Gradient(80, 60, 1); // thermal
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            image->SetThermalValue(x, y, 20.0);
    CquvaView& v = Open(std::move(image), {200, 160});
    m_doc->SetSelTool(SEL_METER_SCALE);
    Paint(v); // places the axis cross
    // OK on the scale dialog with 50 pixels to 1.5 m; its log as the dialog writes it.
    std::string log;
    CQuvaDoc::SetAxisDialog([&log](CQuvaDoc::AxisDialogData& d) {
        AxisDialogModel m;
        m.m_ptOrigin = d.origin;
        m.m_ptSegStart = d.end1;
        m.m_ptSegEnd = d.end2;
        m.m_imageHeight = d.imageHeight;
        if (!m.Recompute("1.5", false))
            return false;
        log = m.Log();
        d.scaleFlag = 1;
        d.metres = m.m_dRefLength;
        d.pixels = m.m_dSegPixels;
        d.pixelsPerMetre = m.m_dPixPerMeter;
        return true;
    });
    Mouse(QEvent::MouseButtonPress, {2, 2}, Qt::RightButton, Qt::RightButton);
    CQuvaDoc::SetAxisDialog(nullptr);
    ASSERT_TRUE(m_doc->GetImage()->IsGeorefOn());

    Mouse(QEvent::MouseMove, {70, 5}, Qt::NoButton, Qt::NoButton);
    int x = -1, y = -1;
    const std::string& pane = m_hooks.panes[0];
    const std::size_t at = pane.find(" AXIS P0(");
    ASSERT_NE(at, std::string::npos) << pane;
    ASSERT_EQ(std::sscanf(pane.c_str() + at, " AXIS P0(%d,%d)", &x, &y), 2) << pane;
    const std::string named = "P0(" + std::to_string(x) + "," + std::to_string(y) + ")";
    EXPECT_NE(log.find(named), std::string::npos) << log;

    struct Case {
        QPoint at;
        const char* pos;
    };
    const Case cases[] = {
        {{x, y}, " Pos(m)( 0.00,  0.00)"},
        {{x, y + 1}, " Pos(m)( 0.00, -0.03)"}, // one row down, 1/33.3 m below
        {{x + 1, y - 1}, " Pos(m)( 0.03,  0.03)"},
    };
    for (const Case& c : cases) {
        Mouse(QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton);
        const std::string& text = m_hooks.panes[0];
        char head[32];
        std::snprintf(head, sizeof head, "x:%3d y:%3d ", c.at.x(), c.at.y());
        EXPECT_EQ(text.rfind(head, 0), 0u) << text;
        EXPECT_NE(text.find(c.pos), std::string::npos) << text;
    }
}

TEST_F(ViewTest, ZoomChangeKeepsTheScrollInProportion) {
    CquvaView& v = Open(Gradient(400, 300), {200, 150});
    const QSize client = v.viewport()->size();
    v.SetScrollPosition({100, 75});
    m_doc->SetZoom(2.0);
    EXPECT_EQ(v.ScrollSize(), QSize(800, 600));
    EXPECT_EQ(v.ScrollPosition(), QPoint(800 * 100 / 400, 600 * 75 / 300));
    m_doc->SetZoom(0.25); // fits: back to the origin
    EXPECT_EQ(v.ScrollPosition(), QPoint(0, 0));
    EXPECT_LE(v.ScrollSize().width(), client.width());
}

TEST_F(ViewTest, DynamicZoomFollowsTheWindowWithoutScrollBars) {
    CquvaView& v = Open(Gradient(400, 200), {300, 300});
    m_doc->OnDynamicZoom();
    EXPECT_EQ(v.ScrollSize().width(), 0);
    EXPECT_EQ(v.ScrollSize().height(), 0);
    v.resize(250, 250);
    QApplication::processEvents();
    EXPECT_NEAR(m_doc->GetZoom(), double(v.viewport()->width()) / 400, 1e-9);
    v.resize(2000, 2000); // would be 16 or more: the zoom stays
    const double before = m_doc->GetZoom();
    v.resize(7000, 7000);
    QApplication::processEvents();
    EXPECT_LT(m_doc->GetZoom(), 16.0);
    EXPECT_GE(m_doc->GetZoom(), before);
}

TEST_F(ViewTest, ProgressArrivesOnTheViewThreadOnly) {
    CquvaView& v = Open(Gradient(20, 20), {60, 60});
    m_hooks.panes.clear();
    std::thread worker([&v] {
        v.PostProgress(42);
        v.PostProcessDone();
    });
    worker.join();
    EXPECT_EQ(m_hooks.panes.count(2), 0u);
    const int builds = v.PictureBuilds();
    QApplication::processEvents();
    // The done notice updates the views after the progress line.
    EXPECT_GT(v.PictureBuilds(), builds);
    EXPECT_FALSE(m_hooks.panes[2].empty());
}

TEST_F(ViewTest, ZoomToolPostsZoomCommandsAndEscEmptiesThePoints) {
    CquvaView& v = Open(Gradient(40, 30), {100, 80});
    m_doc->SetSelTool(2);
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(m_hooks.posted, (std::vector<int>{30786, 30787}));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                           v.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(v.viewport(), &menu);
    EXPECT_TRUE(m_hooks.menus.empty()); // no menu in zoom mode
    m_doc->SetPickTransparency(1);
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(m_hooks.posted.size(), 2u);

    m_doc->SetSelTool(0);
    QApplication::sendEvent(v.viewport(), &menu);
    EXPECT_EQ(m_hooks.menus, (std::vector<int>{2196}));
    Sel().m_nPoints = 3;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&v, &esc);
    EXPECT_EQ(Sel().m_nPoints, 0);
}

TEST_F(ViewTest, MouseAndKeysReachTheSelectionTools) {
    CquvaView& v = Open(Gradient(80, 60), {200, 160});
    m_doc->m_zoom = 2.0;
    m_doc->SetZoom(2.0);
    m_doc->SetSelTool(8); // rectangle
    Mouse(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    // The press anchors the box wherever the first move arrives; the moves size it.
    Mouse(QEvent::MouseMove, {27, 31}, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {60, 50}, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {60, 50}, Qt::LeftButton, Qt::NoButton);
    // Client points are image pixels at the zoom.
    ASSERT_EQ(Sel().m_nPoints, 5);
    EXPECT_EQ(Sel().m_points[0].x, 10);
    EXPECT_EQ(Sel().m_points[0].y, 10);
    EXPECT_EQ(Sel().m_points[2].x, 30);
    EXPECT_EQ(Sel().m_points[2].y, 25);
    EXPECT_TRUE(m_doc->GetImage()->SelectionIsValid());

    // A right click on a shape opens no menu.
    Mouse(QEvent::MouseButtonPress, {60, 50}, Qt::RightButton, Qt::RightButton);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(60, 50),
                           v.viewport()->mapToGlobal(QPoint(60, 50)));
    QApplication::sendEvent(v.viewport(), &menu);
    EXPECT_TRUE(m_hooks.menus.empty());

    // Delete takes the open line's last point back.
    m_doc->SetSelTool(5);
    Sel().m_nPoints = 0;
    for (QPoint p : {QPoint(10, 10), QPoint(40, 10), QPoint(40, 40)}) {
        Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    const int n = Sel().m_nPoints;
    ASSERT_GT(n, 1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&v, &del);
    EXPECT_EQ(Sel().m_nPoints, n - 1);
}

} // namespace

#include "support/SequenceFiles.h"
#include "support/Timers.h"
#include "support/VideoFiles.h"

#include <QKeyEvent>
#include <QTest>

namespace {

class VideoView : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(m_dir.isValid());
    }
    // A view of a 320 x 240 sequence of count frames, rate fps.
    CquvaView& OpenSequence(int count, int fps) {
        const std::string path = (m_dir.path() + "/walk.svx").toStdString();
        seqfix::WriteSvx(path, 320, 240, fps, 0, count);
        m_doc = std::make_unique<CQuvaDoc>();
        m_doc->SetDynamicZoom(0);
        EXPECT_TRUE(m_doc->OnOpenDocument(path));
        m_view = std::make_unique<CquvaView>(m_doc.get());
        m_view->resize(200, 150);
        m_view->show();
        return *m_view;
    }
    int Frame() const { return m_doc->m_svtReader.GetCurrentFrame(); }
    // The frame the image shows, from its first pixel.
    int Shown() const {
        const float t = m_doc->m_image->GetThermalValue(0, 239);
        for (int f = 0; f < 64; ++f)
            if (t == seqfix::Celsius(f, 0))
                return f;
        return -1;
    }
    void TearDown() override {
        m_view.reset();
        m_doc.reset();
    }
    QTemporaryDir m_dir;
    SelectionState& Sel() { return *m_view->Selection(); }

    std::unique_ptr<CQuvaDoc> m_doc;
    std::unique_ptr<CquvaView> m_view;
};

TEST_F(VideoView, CommandsFollowTheSequencesPlayState) {
    using V = CquvaView;
    const int ids[] = {V::kVideoFirst, V::kVideoPrev, V::kVideoPause,   V::kVideoPlay,
                       V::kVideoNext,  V::kVideoLast, V::kVideoSnapshot};
    // Rows: a picture, a paused sequence, a playing one.
    const bool expected[3][7] = {
        {false, false, false, false, false, false, false},
        {true, true, false, true, true, true, false},
        {true, false, true, false, false, true, false},
    };
    CQuvaDoc picture;
    picture.ReplaceImage(Gradient(4, 4), 4);
    OpenSequence(3, 10);
    const CQuvaDoc* docs[] = {&picture, m_doc.get(), m_doc.get()};
    for (int row = 0; row < 3; ++row) {
        if (row == 2)
            m_doc->m_svtReader.SetPlaying();
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(V::IsVideoCommandEnabled(docs[row], ids[i]), expected[row][i])
                << "row " << row << " command " << ids[i];
    }
}

TEST_F(VideoView, PlaysToTheLastFrameAndPauses) {
    CquvaView& v = OpenSequence(4, 50);
    v.OnInitialUpdate();
    EXPECT_TRUE(m_doc->m_svtReader.IsPlayState());
    EXPECT_TRUE(v.IsPlayTimerActive());
    EXPECT_EQ(v.PlayTimerInterval(), 20);
    // Each tick shows the next frame; the tick after the last pauses.
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(FireTimer(v.PlayTimer()));
        EXPECT_EQ(Frame(), frame);
        EXPECT_EQ(Shown(), frame);
        EXPECT_TRUE(m_doc->m_svtReader.IsPlayState());
    }
    ASSERT_TRUE(FireTimer(v.PlayTimer()));
    EXPECT_EQ(m_doc->m_svtReader.IsPlaying(), 2);
    EXPECT_EQ(Frame(), 3);
    EXPECT_EQ(Shown(), 3);
    // The timer runs on while paused; Play at the end pauses at the first tick.
    EXPECT_TRUE(v.IsPlayTimerActive());
    v.OnVideoPlay();
    EXPECT_TRUE(m_doc->m_svtReader.IsPlayState());
    ASSERT_TRUE(FireTimer(v.PlayTimer()));
    EXPECT_EQ(m_doc->m_svtReader.IsPlaying(), 2);
    EXPECT_EQ(Frame(), 3);
}

TEST_F(VideoView, StepsClampAndKeysStepLikeTheButtons) {
    CquvaView& v = OpenSequence(3, 0); // no rate: the timer runs at 10 ms
    v.OnVideoPlay();
    EXPECT_EQ(v.PlayTimerInterval(), 10);
    v.OnVideoLast();
    EXPECT_FALSE(v.IsPlayTimerActive());
    EXPECT_TRUE(m_doc->m_svtReader.IsPlayState()) << "Last leaves the play state";
    EXPECT_EQ(Shown(), 2);
    v.OnVideoPause();
    v.OnVideoNext();
    EXPECT_EQ(Frame(), 2);
    EXPECT_EQ(Shown(), 2);
    v.OnVideoFirst();
    EXPECT_EQ(Shown(), 0);
    v.OnVideoPrev();
    EXPECT_EQ(Frame(), 0);
    QTest::keyClick(&v, Qt::Key_Right);
    EXPECT_EQ(Shown(), 1);
    QTest::keyClick(&v, Qt::Key_Left);
    EXPECT_EQ(Shown(), 0);
    v.GoToFrame(2);
    EXPECT_EQ(Shown(), 2);
    EXPECT_FALSE(v.IsPlayTimerActive());
    // The picture is rebuilt from the new frame.
    const int builds = v.PictureBuilds();
    v.OnVideoFirst();
    QImage out(v.viewport()->size(), QImage::Format_RGB32);
    QPainter p(&out);
    v.PaintTo(p, out.rect());
    EXPECT_GT(v.PictureBuilds(), builds);
}

TEST_F(VideoView, AviPlaysByItsPlayerLetterboxedAndSteps) {
    const std::string path = (m_dir.path() + "/clip.avi").toStdString();
    ASSERT_TRUE(vidfix::MakeGreyVideo(path, 60, 25, 320, 240));
    m_doc = std::make_unique<CQuvaDoc>();
    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    m_doc->SetPathName(path, false);
    ASSERT_TRUE(m_doc->IsAVI());
    m_view = std::make_unique<CquvaView>(m_doc.get());
    m_view->resize(400, 400);
    m_view->show();
    CquvaView& v = *m_view;
    v.OnInitialUpdate();
    EXPECT_TRUE(m_doc->m_aviGraph.IsRunning());
    EXPECT_EQ(v.PlayTimerInterval(), 200);
    EXPECT_TRUE(CquvaView::IsVideoCommandEnabled(m_doc.get(), CquvaView::kVideoPause));
    EXPECT_FALSE(CquvaView::IsVideoCommandEnabled(m_doc.get(), CquvaView::kVideoNext));

    v.OnVideoPause();
    EXPECT_EQ(m_doc->m_aviGraph.GetState(), CAviGraph::kPaused);
    EXPECT_TRUE(CquvaView::IsVideoCommandEnabled(m_doc.get(), CquvaView::kVideoNext));
    v.GoToFrame(30);
    QTest::keyClick(&v, Qt::Key_Right);
    EXPECT_EQ(m_doc->m_aviGraph.GetPosition(), 31);
    v.OnVideoLast();
    EXPECT_EQ(m_doc->m_aviGraph.GetPosition(), 59);
    v.OnVideoFirst();
    EXPECT_EQ(m_doc->m_aviGraph.GetPosition(), 0);

    // The frame fills the width, centred, with black bars above and below.
    v.GoToFrame(40);
    QImage out(v.viewport()->size(), QImage::Format_RGB32);
    out.fill(Qt::red);
    QPainter p(&out);
    v.PaintTo(p, out.rect());
    p.end();
    const int w = out.width(), h = out.height();
    EXPECT_EQ(out.pixel(w / 2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(vidfix::FrameOfGrey(qGray(out.pixel(w / 2, h / 2))), 40);
    EXPECT_EQ(m_doc->GetTitle(), "clip.avi - [VIDEO]");
}

TEST_F(VideoView, ChangingTheFileBuildsOrStopsThePlayer) {
    const std::string avi = (m_dir.path() + "/clip.avi").toStdString();
    ASSERT_TRUE(vidfix::MakeGreyVideo(avi, 30, 25, 320, 240));
    CquvaView& v = OpenSequence(10, 25);
    v.OnInitialUpdate();
    EXPECT_TRUE(v.PlayTimerInterval() > 0);

    // Sequence to video: the video plays in its own player, the sequence's
    // timer no longer runs.
    ASSERT_TRUE(m_doc->OnChangeDocument(avi));
    ASSERT_TRUE(m_doc->IsAVI());
    EXPECT_TRUE(m_doc->m_aviGraph.IsRunning());
    EXPECT_EQ(v.PlayTimerInterval(), 200);

    // Video to sequence: the player is released and the sequence plays.
    const std::string seq = (m_dir.path() + "/walk.svx").toStdString();
    ASSERT_TRUE(m_doc->OnChangeDocument(seq));
    EXPECT_FALSE(m_doc->m_aviGraph.IsRunning());
    EXPECT_TRUE(m_doc->m_svtReader.IsPlayState());
}

} // namespace
