// A list's cell text is laid out whole, as the painter lays it out, and only
// the clip cuts it: in every script and shape, cut at the left, at the right
// or on both sides, painted at once or in strips (a sideways scroll, a window
// uncovered in part), on the screen and in a PDF, straight or through a
// page's record, its pixels are those of the whole text drawn unclipped and
// then cut at the clip. A PDF carries the whole text of a cell that shows,
// even in part, and nothing of one that shows nowhere.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <functional>
#include <optional>
#include <vector>

#include "runtime/datawindow/dw_page_record.h"
#include "runtime/datawindow/dw_painter.h"
#include "support/image_compare.h"
#include "support/pdf_tools.h"

namespace tarnvik {

namespace {

struct sample {
    const char* what;
    QString text;
    bool italic = false;
    // Its letters join (Arabic): it reads only shaped.
    bool joins = false;
};

const std::vector<sample>& samples() {
    static const std::vector<sample> all = {
        {"Latin", QStringLiteral("u_tabpg_dwproperty_srvlinkage2.udo")},
        {"Arabic", QStringLiteral(u"تعليق طويل على الكائن في المكتبة"), false, true},
        {"Hebrew", QStringLiteral(u"הערה ארוכה על האובייקט בספרייה")},
        {"mixed", QStringLiteral(u"order עברית חדשה 12345 end of the text")},
        {"tabs", QStringLiteral("comment\twith\ttabs\tin it, long enough")},
        {"CR/LF", QStringLiteral("first line\r\nsecond line\nthird")},
        {"combining marks", QStringLiteral(u"e\u0301te\u0301 cafe\u0301 na\u0308ive A\u030A")},
        {"two UTF-16 units", QStringLiteral(u"a letter \U0001D49C and \U0001F600 of two units")},
        {"italic", QStringLiteral("jjjj italic fjord ffff"), true},
    };
    return all;
}

// Where a text is cut, in parts of its width from its line's left end: the
// box it is aligned in, and the painter's clip (none: the box alone cuts).
struct cut {
    const char* what;
    int align;
    double box_from, box_to;
    std::optional<std::pair<double, double>> clip;
    // The clip ends where the painter's layout of the text begins, from the
    // box's left edge.
    bool clip_to_layout = false;
};

const cut cuts[] = {
    {"at the right by its box", Qt::AlignLeft, 0, 0.6, {}},
    {"at the left by its box", Qt::AlignRight, 0.4, 1.0, {}},
    {"on both sides by its box", Qt::AlignHCenter, 0.25, 0.75, {}},
    {"at the left by the clip", Qt::AlignLeft, 0, 1.3, {{0.3, 1.3}}},
    {"at the right by the clip", Qt::AlignLeft, 0, 1.3, {{-0.5, 0.7}}},
    {"on both sides by the clip", Qt::AlignLeft, 0, 1.3, {{0.2, 0.8}}},
    // An italic stroke reaches past the last letter's advance.
    {"from the end of its advances", Qt::AlignLeft, 0, 1.3, {{1.0, 1.3}}},
    {"wholly outside the clip", Qt::AlignLeft, 0, 1.3, {{1.15, 1.3}}},
    {"wholly outside its box", Qt::AlignLeft, -0.5, -0.1, {}},
    // An italic hook reaches left of the layout's first letter, which a
    // centred text has room for in its box.
    {"up to the start of its layout", Qt::AlignHCenter, -0.3, 1.3, {}, true},
};

constexpr int row_height = 50;
constexpr int left_margin = 30;
constexpr int strip = 13;

QFont sample_font(const sample& s) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // An italic text large enough that its strokes reach whole pixels past
    // its layout.
    font.setPixelSize(s.italic ? 32 : 18);
    font.setItalic(s.italic);
    font.setStyleStrategy(dw_text_strategy);
    return font;
}

// The font as the text reads in it: the list's, shaped where the letters
// join.
QFont reading_font(const sample& s) {
    QFont font = sample_font(s);
    if (s.joins)
        font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

double width_of(const sample& s) {
    return QFontMetricsF(reading_font(s)).horizontalAdvance(s.text);
}

// The box and the clip of a cut for row `row` of a text `w` wide, on whole
// pixels so that a picture cut at them has no partly covered pixel.
struct placed {
    QRect box;
    QRect clip;  // the box and the painter's clip
    std::optional<QRect> painter_clip;
};

placed place(const cut& c, const sample& s, int row) {
    const double w = width_of(s);
    const auto x = [&](double part) { return left_margin + int(std::lround(part * w)); };
    const int top = row * row_height;
    placed p;
    p.box = QRect(QPoint(x(c.box_from), top + 5), QPoint(x(c.box_to) - 1, top + row_height - 6));
    p.clip = p.box;
    if (c.clip) {
        // The clip's left edge on the first whole pixel at or right of its
        // place, so that a clip from the end of the advances holds none of them.
        const int clip_left = left_margin + int(std::ceil(c.clip->first * w));
        p.painter_clip =
            QRect(QPoint(clip_left, top), QPoint(x(c.clip->second) - 1, top + row_height - 1));
    } else if (c.clip_to_layout) {
        const QRectF laid =
            QFontMetricsF(reading_font(s))
                .boundingRect(QRectF(p.box), c.align | Qt::AlignVCenter | Qt::TextSingleLine,
                              s.text);
        p.painter_clip = QRect(QPoint(p.box.left(), top),
                               QPoint(int(std::floor(laid.left())) - 1, top + row_height - 1));
    }
    if (p.painter_clip)
        p.clip &= *p.painter_clip;
    return p;
}

int page_width() {
    double widest = 0;
    for (const sample& s : samples())
        widest = std::max(widest, width_of(s));
    return 2 * left_margin + int(std::ceil(1.3 * widest));
}

int page_height() {
    return int(std::size(cuts)) * row_height;
}

// Paints every cut of `s` by dw_draw_text onto `painter`, each at once or in
// strips `strip` pixels wide, each strip a paint of its own.
void paint_cuts(QPainter& painter, const sample& s, bool in_strips) {
    painter.setFont(sample_font(s));
    painter.setPen(Qt::black);
    for (int row = 0; row < int(std::size(cuts)); ++row) {
        const placed p = place(cuts[row], s, row);
        const auto draw = [&](std::optional<QRect> clip) {
            painter.save();
            if (clip)
                painter.setClipRect(*clip);
            dw_draw_text(painter, p.box, cuts[row].align | Qt::AlignVCenter, s.text);
            painter.restore();
        };
        if (!in_strips) {
            draw(p.painter_clip);
            continue;
        }
        const QRect area =
            p.painter_clip.value_or(QRect(0, row * row_height, page_width(), row_height));
        for (int x = area.left(); x <= area.right(); x += strip)
            draw(area & QRect(x, area.top(), strip, area.height()));
    }
}

// The whole text of every cut of `s`, drawn unclipped, each in its own row:
// what the clip then cuts.
void paint_whole(QPainter& painter, const sample& s) {
    painter.setFont(reading_font(s));
    painter.setPen(Qt::black);
    for (int row = 0; row < int(std::size(cuts)); ++row)
        painter.drawText(place(cuts[row], s, row).box,
                         cuts[row].align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                         s.text);
}

// `whole` cut at every row's clip, `scale` device pixels a pixel: white
// outside.
QImage cut_at_clips(QImage whole, const sample& s, int scale) {
    whole = whole.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < whole.height(); ++y) {
        const int row = y / scale / row_height;
        auto* line = reinterpret_cast<QRgb*>(whole.scanLine(y));
        const std::optional<QRect> clip = row < int(std::size(cuts))
                                              ? std::optional(place(cuts[row], s, row).clip)
                                              : std::nullopt;
        for (int x = 0; x < whole.width(); ++x)
            if (!clip || !clip->contains(x / scale, y / scale))
                line[x] = qRgb(255, 255, 255);
    }
    return whole;
}

// The rows (cuts) where two pictures differ, `scale` device pixels a pixel.
std::string differing_rows(const QImage& got, const QImage& want, int scale) {
    if (got.size() != want.size() || got.format() != want.format())
        return "pictures of different sizes or formats";
    std::string rows;
    for (int row = 0; row < int(std::size(cuts)); ++row) {
        int differ = 0;
        const int bottom = std::min(got.height(), (row + 1) * row_height * scale);
        for (int y = row * row_height * scale; y < bottom; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(got.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(want.constScanLine(y));
            for (int x = 0; x < got.width(); ++x)
                differ += a[x] != b[x];
        }
        if (differ > 0)
            rows += std::string(rows.empty() ? "" : "; ") + cuts[row].what + ": " +
                    std::to_string(differ) + " pixels";
    }
    return rows;
}

QImage screen_picture(const std::function<void(QPainter&)>& paint) {
    QImage image(page_width(), page_height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}

// The page of File > Print and of a list's PDF: 192 dots per inch, the
// painter scaled so that a pixel of the screen keeps its size.
constexpr int pdf_dpi = 192;
constexpr int pdf_scale = pdf_dpi / 96;

// Writes one page a sample, each painted by `paint`, straight onto the PDF
// writer's painter or, `recorded`, into a page record played onto it as a
// list's PDF job does.
bool write_pdf(const QString& path, bool recorded,
               const std::function<void(QPainter&, const sample&)>& paint) {
    QPdfWriter writer(path);
    writer.setResolution(pdf_dpi);
    writer.setPageSize(
        QPageSize(QSizeF(page_width() * 0.75, page_height() * 0.75), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    bool first = true;
    for (const sample& s : samples()) {
        if (!first && !writer.newPage())
            return false;
        first = false;
        if (!recorded) {
            painter.save();
            painter.scale(pdf_scale, pdf_scale);
            paint(painter, s);
            painter.restore();
            continue;
        }
        dw_page_record record(QSize(writer.width(), writer.height()), pdf_dpi, pdf_dpi);
        {
            QPainter on_record(&record);
            on_record.scale(pdf_scale, pdf_scale);
            paint(on_record, s);
        }
        painter.save();
        record.play(painter);
        painter.restore();
    }
    return painter.end();
}

}  // namespace

TEST(dw_draw_text, a_text_is_laid_out_whole_and_cut_by_the_clip_alone_on_the_screen) {
    for (const sample& s : samples()) {
        SCOPED_TRACE(s.what);
        const QImage want =
            cut_at_clips(screen_picture([&](QPainter& p) { paint_whole(p, s); }), s, 1);
        if (s.italic) {
            // The cases are what they say: the strokes' ink shows past the
            // advances and before the layout's start.
            for (const int row : {6, 9}) {
                int ink = 0;
                for (int y = row * row_height; y < (row + 1) * row_height; ++y)
                    for (int x = 0; x < want.width(); ++x)
                        ink += qGray(want.pixel(x, y)) < 250;
                ASSERT_GT(ink, 0) << cuts[row].what;
            }
        }
        for (const bool in_strips : {false, true}) {
            SCOPED_TRACE(in_strips ? "in strips" : "at once");
            const QImage got = screen_picture([&](QPainter& p) { paint_cuts(p, s, in_strips); });
            EXPECT_EQ(differing_rows(got, want, 1), "");
        }
    }
}

TEST(dw_draw_text, a_text_is_laid_out_whole_and_cut_by_the_clip_alone_in_a_pdf) {
    if (!test::has_program(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString whole = out.filePath(QStringLiteral("whole.pdf"));
    ASSERT_TRUE(write_pdf(whole, false, paint_whole));
    struct way {
        const char* what;
        bool recorded;
        bool in_strips;
    };
    const way ways[] = {{"File > Print", false, false},
                        {"File > Print, in strips", false, true},
                        {"a list's PDF, through its page's record", true, false},
                        {"a list's PDF, through its page's record, in strips", true, true}};
    std::optional<std::vector<QImage>> wanted = test::pdf_page_images(whole, pdf_dpi);
    ASSERT_TRUE(wanted.has_value());
    ASSERT_EQ(wanted->size(), samples().size());
    for (size_t page = 0; page < samples().size(); ++page)
        (*wanted)[page] = cut_at_clips((*wanted)[page], samples()[page], pdf_scale);
    for (const way& w : ways) {
        SCOPED_TRACE(w.what);
        const QString pdf = out.filePath(QStringLiteral("cut.pdf"));
        ASSERT_TRUE(write_pdf(
            pdf, w.recorded, [&](QPainter& p, const sample& s) { paint_cuts(p, s, w.in_strips); }));
        const std::optional<std::vector<QImage>> got = test::pdf_page_images(pdf, pdf_dpi);
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(got->size(), samples().size());
        for (size_t page = 0; page < samples().size(); ++page) {
            SCOPED_TRACE(samples()[page].what);
            EXPECT_EQ(differing_rows((*got)[page], (*wanted)[page], pdf_scale), "");
        }
    }
}

TEST(dw_draw_text, a_pdf_carries_the_whole_text_of_what_shows_and_nothing_else) {
    if (!test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext is not installed";
    const sample& latin = samples().front();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "through a page's record" : "straight");
        const QString pdf = out.filePath(QStringLiteral("text.pdf"));
        // The Latin sample's page alone.
        QPdfWriter writer(pdf);
        writer.setResolution(pdf_dpi);
        {
            QPainter painter(&writer);
            const auto paint = [&](QPainter& p) {
                p.scale(pdf_scale, pdf_scale);
                paint_cuts(p, latin, false);
            };
            if (recorded) {
                dw_page_record record(QSize(writer.width(), writer.height()), pdf_dpi, pdf_dpi);
                QPainter on_record(&record);
                paint(on_record);
                on_record.end();
                record.play(painter);
            } else {
                paint(painter);
            }
        }
        const std::optional<std::vector<test::pdf_word>> words = test::pdf_words(pdf);
        ASSERT_TRUE(words.has_value());
        // One whole name for each of the first six cuts, in its own row; none
        // for those that show nothing. (The cut from the end of the advances
        // shows the last letter's ink or not, as the font draws it.)
        std::vector<int> rows;
        for (const test::pdf_word& w : *words) {
            EXPECT_EQ(w.text, latin.text) << "a word of the page";
            if (const int row = int(w.box.center().y() / 0.75 / row_height); row != 6)
                rows.push_back(row);
        }
        EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }
}

namespace {

// A text whose script needs shaping to read: drawn by dw_draw_text in the
// list's font, it stands as the whole text drawn shaped.
struct shaped_sample {
    const char* what;
    QString text;
    int tolerance = 0;  // pixels that may differ
};

const shaped_sample shaped_samples[] = {
    // Set letter by letter, each letter stands in its isolated form.
    {"Arabic of dual-joining letters only", QStringLiteral(u"سيف بيني")},
    // Beside Latin letters that have no ligature to take.
    {"Arabic beside Latin", QStringLiteral(u"تعليق on the name")},
    // Points set under and over the letters they follow, not where the pen
    // stands after them (shin with its dot, qamats, holam, hiriq, sheva):
    // set right-aligned, a point's edge may fall on a pixel beside, where
    // set unshaped the points stand 200 pixels of ink and more off.
    {"pointed Hebrew",
     QStringLiteral(u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u05E2\u05B4\u05D1\u05B0"
                    u"\u05E8\u05B4\u05D9\u05EA"),
     4},
    // The vowel sign E and the medial RA stand before the consonant they
    // follow in the text.
    {"Burmese", QStringLiteral(u"မြန်မာ ကျေးဇူး")},
    // A consonant stacked under the one before it.
    {"Tibetan", QStringLiteral(u"བོད་སྐད")},
    // Letters outside the first 65,536 code points, which join.
    {"Adlam", QStringLiteral(u"\U0001E900\U0001E923\U0001E924\U0001E922\U0001E925")},
};

// Whether some installed font draws every letter of `text` but spaces.
bool some_font_draws(const QString& text) {
    for (const uint c : text.toUcs4()) {
        if (c == u' ' || (c >= u'a' && c <= u'z'))
            continue;
        bool drawn = false;
        QFont font(QStringLiteral("DejaVu Sans"));
        // The font Qt falls back on for the letter: the raw font of its glyph.
        QTextLayout layout(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
            for (const quint32 glyph : run.glyphIndexes())
                drawn = drawn || glyph != 0;
        if (!drawn)
            return false;
    }
    return true;
}

QImage drawn(const std::function<void(QPainter&, const QRect&)>& draw) {
    QImage image(700, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    draw(painter, QRect(10, 5, 680, 50));
    painter.end();
    return image;
}

using test::differing_pixels;

QFont list_font() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    font.setStyleStrategy(dw_text_strategy);
    return font;
}

QFont shaped_font() {
    QFont font = list_font();
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

}  // namespace

TEST(dw_draw_text, a_script_that_needs_shaping_is_shaped_wherever_it_stands) {
    QStringList untried;
    for (const shaped_sample& s : shaped_samples) {
        SCOPED_TRACE(s.what);
        if (!some_font_draws(s.text)) {
            untried << QString::fromLatin1(s.what);
            continue;
        }
        for (const int align : {int(Qt::AlignLeft), int(Qt::AlignRight)}) {
            SCOPED_TRACE(align == Qt::AlignLeft ? "aligned left" : "aligned right");
            const auto whole = [&](const QFont& font) {
                return drawn([&](QPainter& p, const QRect& box) {
                    p.setFont(font);
                    p.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine, s.text);
                });
            };
            const QImage shaped = whole(shaped_font());
            const QImage got = drawn([&](QPainter& p, const QRect& box) {
                p.setFont(list_font());
                dw_draw_text(p, box, align | Qt::AlignVCenter, s.text);
            });
            const int differ = differing_pixels(got, shaped);
            EXPECT_TRUE(differ >= 0 && differ <= s.tolerance)
                << differ << " pixels off the text shaped, "
                << differing_pixels(got, whole(list_font())) << " off the text unshaped";
        }
    }
    if (!untried.isEmpty())
        GTEST_SKIP() << "no installed font draws " << untried.join(u", ").toStdString();
}

// An italic letter's stroke reaches past its advance: a text whose last
// letter's advance ends at its cell's edge is cut there, the stroke past the
// cell not drawn, aligned left or right.
TEST(dw_draw_text, an_italic_last_letter_s_stroke_stops_at_its_cell) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setItalic(true);
    font.setStyleStrategy(dw_text_strategy);
    // Ink left of `from` or from `to` on.
    const auto ink_outside = [](const QImage& image, int from, int to) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((x < from || x >= to) && qGray(image.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    // Texts whose first letter stays inside the cell: only the last one's
    // stroke passes it.
    for (const char* text : {"of", "min elf"}) {
        SCOPED_TRACE(text);
        for (const auto& [align, direction] : {std::pair{int(Qt::AlignLeft), Qt::LeftToRight},
                                               std::pair{int(Qt::AlignRight), Qt::LeftToRight},
                                               std::pair{int(Qt::AlignLeft), Qt::RightToLeft},
                                               std::pair{int(Qt::AlignRight), Qt::RightToLeft}}) {
            SCOPED_TRACE(align == Qt::AlignLeft ? "aligned left" : "aligned right");
            SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
            QImage image(500, 100, QImage::Format_RGB32);
            image.fill(Qt::white);
            const QFontMetricsF metrics(font, &image);
            const QString line = QString::fromLatin1(text);
            ASSERT_LT(metrics.rightBearing(line.back()), -2) << "no stroke past the advance";
            ASSERT_GE(metrics.leftBearing(line.front()), 0);
            // A cell as wide as the text's advances, on whole pixels.
            const double width = std::ceil(metrics.horizontalAdvance(line));
            const QRectF cell(40, 20, width, 60);
            {
                QPainter p(&image);
                p.setLayoutDirection(direction);
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(cell, align | Qt::AlignVCenter | Qt::TextDontClip, line);
            }
            ASSERT_GT(ink_outside(image, 40, 40 + int(width)), 0) << "no ink past the cell";
            image.fill(Qt::white);
            {
                QPainter p(&image);
                p.setLayoutDirection(direction);
                p.setFont(font);
                p.setPen(Qt::black);
                dw_draw_text(p, cell, align | Qt::AlignVCenter, line);
            }
            EXPECT_EQ(ink_outside(image, 40, 40 + int(width)), 0);
        }
    }
}

TEST(dw_draw_text, latin_greek_and_cyrillic_take_no_ligature_in_any_text) {
    if (!test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext is not installed";
    struct Case {
        const char* what;
        QString text;
        QStringList words;  // as a reader of the PDF finds them
    };
    const Case cases[] = {
        {"Latin alone",
         QStringLiteral("office flow affine fluffy file"),
         {"office", "flow", "affine", "fluffy", "file"}},
        {"Latin among Arabic",
         QStringLiteral(u"تعليق office flow affine مكتبة fluffy file"),
         {"office", "flow", "affine", "fluffy", "file"}},
        {"Latin with a zero-width joiner",
         QStringLiteral(u"office\u200Dflow affine"),
         {"office", "flow", "affine"}},
        {"Greek and Cyrillic among Hebrew",
         QStringLiteral(u"עברית office ελληνικά file русский fluffy"),
         {"office", "file", "fluffy"}},
    };
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = out.filePath(QStringLiteral("words.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(pdf_dpi);
            QPainter painter(&writer);
            painter.scale(pdf_scale, pdf_scale);
            painter.setFont(list_font());
            dw_draw_text(painter, QRectF(10, 10, 700, 40), Qt::AlignLeft | Qt::AlignVCenter,
                         c.text);
        }
        const std::optional<QStringList> pages = test::pdf_page_texts(pdf);
        ASSERT_TRUE(pages.has_value());
        const QString text = pages->join(u'\n');
        for (const QString& word : c.words)
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in " << text.toStdString();
        // The Latin ligatures "ﬀ" to "ﬆ".
        EXPECT_EQ(std::count_if(
                      text.begin(), text.end(),
                      [](QChar ch) { return ch.unicode() >= 0xFB00 && ch.unicode() <= 0xFB06; }),
                  0)
            << "ligatures in " << text.toStdString();
    }
}

}  // namespace tarnvik
