// The list on screen and the list on paper draw the same objects the same
// way: the control rendered into an image and the printed page painted into
// another, at the same scale, compared object by object.
#include "runtime/datawindow/dw_control.h"
#include "runtime/datawindow/dw_report.h"
#include "runtime/units.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace tarnvik;

namespace {

// Positions are multiples of 32 x units (7 px) and 4 y units (1 px) at 96
// dpi, so that every object stands on whole pixels on both. The page (A4
// landscape, wide enough for every object at 150 %) has a left margin of
// 128 units (28 px) and a top margin of 96 units (24 px), which do not zoom;
// the header is 24 px high and the rows 28 px at 100 %.
//
// Colours: 0 black ink, 65535 yellow, 255 red, 12632256 silver.
const char objects_syntax[] = R"(release 9;
datawindow(units=0 color=16777215 processing=0 print.orientation=1 print.margin.left=128 print.margin.right=128 print.margin.top=96 print.margin.bottom=96 print.paper.size=9 )
header(height=96 color="536870912" )
summary(height=0 color="536870912" )
footer(height=0 color="536870912" )
detail(height=112 color="536870912" )
table(column=(type=char(20) name=name dbname="name" )
 column=(type=char(10) name=kind dbname="kind" values="Window~t8/Menu~t4/" )
 column=(type=char(10) name=pick dbname="pick" ) )
text(band=header text="Resize" border="3" color="0" x="32" y="8" height="72" width="640" name=t_resize alignment="0" font.face="DejaVu Sans" font.height="-8" font.weight="400" background.mode="0" background.color="65535" )
text(band=header text="Under" border="4" color="0" x="704" y="8" height="72" width="480" name=t_under alignment="2" font.face="DejaVu Sans" font.height="-8" font.weight="700" background.mode="1" background.color="255" )
text(band=header text="Two" border="0" color="0" x="1216" y="8" height="72" width="640" name=t_mode2 alignment="1" font.face="DejaVu Sans" font.height="-8" font.weight="400" background.mode="2" background.color="12632256" )
column(band=detail id=1 border="4" color="0" x="32" y="8" height="96" width="640" name=name alignment="0" font.face="DejaVu Sans" font.height="-8" font.weight="400" background.mode="0" background.color="12632256" )
column(band=detail id=2 border="3" color="0" x="704" y="8" height="96" width="480" name=kind alignment="0" edit.codetable=yes font.face="DejaVu Sans" font.height="-8" font.weight="400" background.mode="1" background.color="255" )
column(band=detail id=3 border="0" color="0" x="1216" y="8" height="96" width="640" name=pick alignment="0" dddw.name=dw_columnvalues dddw.displaycolumn=c_displayvalue dddw.datacolumn=c_value font.face="DejaVu Sans" font.height="-8" font.weight="400" background.mode="1" background.color="536870912" )
ellipse(band=detail x="1888" y="8" height="96" width="192" name=e_dot brush.hatch="6" brush.color="65535" pen.style="0" pen.width="4" pen.color="0" background.mode="2" background.color="0" )
line(band=detail x1="2112" y1="56" x2="2432" y2="56" name=l_rule pen.style="0" pen.width="4" pen.color="0" background.mode="2" background.color="0" )
rectangle(band=detail x="2464" y="8" height="96" width="192" name=r_box brush.hatch="6" brush.color="65535" pen.style="0" pen.width="4" pen.color="0" background.mode="2" background.color="0" )
)";

constexpr int page_left = 28, page_top = 24, header_px = 24, row_px = 28;

// An object's place in pixels from its band's top left.
struct place {
    const char* object;
    bool header;
    QRect rect;
};

const place places[] = {
    {"t_resize", true, QRect(7, 2, 140, 18)},  {"t_under", true, QRect(154, 2, 105, 18)},
    {"t_mode2", true, QRect(266, 2, 140, 18)}, {"name", false, QRect(7, 2, 140, 24)},
    {"kind", false, QRect(154, 2, 105, 24)},   {"pick", false, QRect(266, 2, 140, 24)},
    {"e_dot", false, QRect(413, 2, 42, 24)},   {"l_rule", false, QRect(462, 14, 70, 1)},
    {"r_box", false, QRect(539, 2, 42, 24)},
};

bool is_white(QRgb c) {
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}

bool is_dark(QRgb c) {
    return qGray(c) < 96;
}

// Where an object of `row` stands on the screen image and on the page image
// at a zoom of `k` times: everything but the page's margins grows.
QRect zoomed(const QRect& r, double k) {
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k).toAlignedRect();
}

QRect on_screen(const place& p, int row, double k = 1) {
    return zoomed(p.rect, k).translated(0, p.header ? 0 : (header_px + (row - 1) * row_px) * k);
}

QRect on_paper(const place& p, int row, double k = 1) {
    return zoomed(p.rect, k).translated(
        page_left, page_top + (p.header ? 0 : (header_px + (row - 1) * row_px) * k));
}

struct pictures {
    QImage screen, paper;
};

// The first rows on screen and on the first page, both in pixels at 96 dpi.
pictures paint_both(dw_control& list) {
    list.resize(1300, 300);
    list.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    pictures out;
    out.screen = QImage(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    out.screen.fill(Qt::white);
    list.viewport()->render(&out.screen);

    dw_report report(list.store());
    const QSize page = report.page_size_px().toSize();
    out.paper = QImage(page, QImage::Format_ARGB32_Premultiplied);
    out.paper.fill(Qt::white);
    QPainter painter(&out.paper);
    report.paint_page(painter, 1);
    return out;
}

// The palette the page is printed with: black ink on white paper.
QPalette paper_palette() {
    QPalette p = QGuiApplication::palette();
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    return p;
}

}  // namespace

TEST(dw_screen_and_paper, draw_every_object_alike) {
    if (std::abs(screen_dpi_scale() - 1.0) > 1e-9)
        GTEST_SKIP() << "the comparison needs a screen of 96 dpi";
    for (const int zoom : {100, 150}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        const double k = zoom / 100.0;
        dw_control list;
        list.setPalette(paper_palette());
        QString error;
        ASSERT_EQ(list.Create(objects_syntax, &error), 1) << error.toStdString();
        ASSERT_EQ(list.store().assign_rows({{QString("alpha"), QString("8"), QString("b")},
                                            {QString("beta"), QString("4"), QString("a")}}),
                  2);
        dw_store* child = nullptr;
        ASSERT_EQ(list.GetChild("pick", child), 1);
        child->assign_rows({{QString("a"), QString("Apple")}, {QString("b"), QString("Banana")}});
        ASSERT_EQ(list.Modify(QStringLiteral("datawindow.zoom=%1").arg(zoom)), QString());
        ASSERT_EQ(list.zoom(), zoom);

        const pictures pics = paint_both(list);
        for (const int row : {1, 2})
            for (const place& p : places) {
                if (p.header && row > 1)
                    continue;
                SCOPED_TRACE(std::string(p.object) + " row " + std::to_string(row));
                // Borders may reach a pixel or two beyond the object.
                const QRect s = on_screen(p, row, k).adjusted(-2, -2, 2, 2);
                const QRect q = on_paper(p, row, k).adjusted(-2, -2, 2, 2);
                const QImage a = pics.screen.copy(s);
                const QImage b = pics.paper.copy(q);
                int differing = 0, drawn = 0;
                for (int y = 0; y < a.height(); ++y)
                    for (int x = 0; x < a.width(); ++x) {
                        differing += a.pixel(x, y) != b.pixel(x, y);
                        drawn += !is_white(a.pixel(x, y));
                    }
                EXPECT_EQ(differing, 0);
                EXPECT_GT(drawn, 0);  // something of the object is there
            }
    }
}

TEST(dw_screen_and_paper, borders_backgrounds_and_drawings_follow_the_definition) {
    if (std::abs(screen_dpi_scale() - 1.0) > 1e-9)
        GTEST_SKIP() << "the checks need a screen of 96 dpi";
    dw_control list;
    list.setPalette(paper_palette());
    ASSERT_EQ(list.Create(objects_syntax), 1);
    ASSERT_EQ(list.store().assign_rows({{QString("alpha"), QString("8"), QString("b")}}), 1);
    const pictures pics = paint_both(list);
    struct check {
        const char* what;
        int place;  // index into places
        // A point from the object's top left (negative: from its right or
        // bottom edge, -1 being the last pixel).
        int x, y;
        bool dark;    // black ink expected there
        QRgb colour;  // else this colour (0: only "not dark")
    };
    const check checks[] = {
        // Border 3 (resize) is a box: ink on the top edge and on both sides.
        {"border 3 top edge", 0, 70, 0, true, 0},
        {"border 3 left edge", 0, 0, 9, true, 0},
        // Border 4 is an underline: ink on the bottom edge only.
        {"border 4 bottom edge", 1, 10, -1, true, 0},
        {"border 4 no top edge", 1, 10, 0, false, qRgb(255, 255, 255)},
        {"border 4 no left edge", 1, 0, 9, false, qRgb(255, 255, 255)},
        // Background mode 0 (opaque) fills, 1 (transparent) does not; any
        // mode other than 1 is opaque.
        {"mode 0 fills", 0, 2, 2, false, qRgb(255, 255, 0)},
        {"mode 1 leaves the paper", 1, 2, 2, false, qRgb(255, 255, 255)},
        {"mode 2 fills", 2, 2, 2, false, qRgb(192, 192, 192)},
        {"detail mode 1 leaves the paper", 4, 2, 2, false, qRgb(255, 255, 255)},
        // An ellipse leaves its rectangle's corners alone and is filled in
        // its middle; a rectangle has its pen on its corners.
        {"ellipse corner", 6, 0, 0, false, qRgb(255, 255, 255)},
        {"ellipse middle", 6, 21, 12, false, qRgb(255, 255, 0)},
        {"ellipse left edge", 6, 0, 12, true, 0},
        {"rectangle corner", 8, 0, 0, true, 0},
        {"rectangle middle", 8, 21, 12, false, qRgb(255, 255, 0)},
        // A line is drawn from its first point to its second.
        {"line start", 7, 0, 0, true, 0},
        {"line end", 7, 69, 0, true, 0},
    };
    for (const bool paper : {false, true})
        for (const check& c : checks) {
            SCOPED_TRACE(std::string(c.what) + (paper ? " on paper" : " on screen"));
            const place& p = places[c.place];
            const QRect r = paper ? on_paper(p, 1) : on_screen(p, 1);
            const int x = c.x >= 0 ? r.left() + c.x : r.right() + 1 + c.x;
            const int y = c.y >= 0 ? r.top() + c.y : r.bottom() + 1 + c.y;
            const QRgb got = (paper ? pics.paper : pics.screen).pixel(x, y);
            if (c.dark)
                EXPECT_TRUE(is_dark(got)) << std::hex << got;
            else
                EXPECT_EQ(got & 0xFFFFFF, c.colour & 0xFFFFFF) << std::hex << got;
        }
}
