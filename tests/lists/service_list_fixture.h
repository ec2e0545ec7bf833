#pragma once

// A list on a shown sheet for the tests of the sort, hot-track and grid-look
// services: a small grid definition whose header texts differ in width and
// background, real clicks and moves under the offscreen platform, and the
// pixel arithmetic of the list's units.

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <vector>

#include "lists/udw_base.h"
#include "runtime/datawindow/dw_value.h"
#include "runtime/units.h"

namespace tarnvik::test {

// The sheet that holds the list: its class name is the INI section.
class w_s_service_sheet : public QWidget {
    Q_OBJECT
public:
    w_s_service_sheet() {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
};

// Columns name (x 9, 600 wide), size (619, 400), kind (1029, 400), id (1439,
// only 80 wide) and the hidden column secret, each under its header text
// "<column>_t" (y 8, height 56). name_t is opaque grey (mode 2, colour
// 12632256), size_t transparent (mode 1, 536870912), kind_t names no
// background at all. The header button b_size lies over the right part of
// size_t.
inline QString service_grid_syntax() {
    return QStringLiteral(
        "release 9;\r\n"
        "datawindow(units=0 color=1073741824 processing=1 )\r\n"
        "header(height=72 color=\"536870912\" )\r\n"
        "detail(height=68 color=\"536870912\" )\r\n"
        "table(column=(type=char(20) updatewhereclause=yes name=name dbname=\"name\" )\r\n"
        " column=(type=long updatewhereclause=yes name=size dbname=\"size\" )\r\n"
        " column=(type=char(10) updatewhereclause=yes name=kind dbname=\"kind\" )\r\n"
        " column=(type=long updatewhereclause=yes name=id dbname=\"id\" )\r\n"
        " column=(type=char(10) updatewhereclause=yes name=secret dbname=\"secret\" ) )\r\n"
        "text(band=header alignment=\"0\" text=\"Name\" border=\"0\" color=\"33554432\" x=\"9\" "
        "y=\"8\" height=\"56\" width=\"600\" name=name_t visible=\"1\" font.weight=\"400\" "
        "background.mode=\"2\" background.color=\"12632256\" )\r\n"
        "text(band=header alignment=\"0\" text=\"Size\" border=\"0\" color=\"33554432\" "
        "x=\"619\" y=\"8\" height=\"56\" width=\"400\" name=size_t visible=\"1\" "
        "font.weight=\"400\" background.mode=\"1\" background.color=\"536870912\" )\r\n"
        "text(band=header alignment=\"0\" text=\"Kind\" border=\"0\" color=\"33554432\" "
        "x=\"1029\" y=\"8\" height=\"56\" width=\"400\" name=kind_t visible=\"1\" )\r\n"
        "text(band=header alignment=\"0\" text=\"Id\" border=\"0\" color=\"33554432\" "
        "x=\"1439\" y=\"8\" height=\"56\" width=\"80\" name=id_t visible=\"1\" )\r\n"
        "button(band=header text=\"v\" x=\"900\" y=\"8\" height=\"56\" width=\"100\" "
        "name=b_size visible=\"1\" )\r\n"
        "column(band=detail id=1 x=\"9\" y=\"4\" height=\"60\" width=\"600\" name=name "
        "visible=\"1\" border=\"0\" color=\"33554432\" format=\"[general]\" )\r\n"
        "column(band=detail id=2 x=\"619\" y=\"4\" height=\"60\" width=\"400\" name=size "
        "visible=\"1\" border=\"0\" color=\"33554432\" format=\"[general]\" )\r\n"
        "column(band=detail id=3 x=\"1029\" y=\"4\" height=\"60\" width=\"400\" name=kind "
        "visible=\"1\" border=\"0\" color=\"33554432\" format=\"[general]\" )\r\n"
        "column(band=detail id=4 x=\"1439\" y=\"4\" height=\"60\" width=\"80\" name=id "
        "visible=\"1\" border=\"0\" color=\"33554432\" format=\"[general]\" )\r\n"
        "column(band=detail id=5 x=\"1529\" y=\"4\" height=\"60\" width=\"100\" name=secret "
        "visible=\"0\" border=\"0\" format=\"[general]\" )\r\n");
}

// The rows: names, sizes and kinds each in an order of their own, so that
// every sort changes the rows.
struct service_row {
    QString name;
    int64_t size;
    QString kind;
};
inline std::vector<service_row> service_rows() {
    return {{"delta", 40, "b"},   {"alpha", 10, "a"}, {"echo", 10, "b"},
            {"charlie", 30, "a"}, {"bravo", 20, "c"}, {"foxtrot", 20, "a"}};
}

// A list named "dw_test" on a shown sheet: the grid definition with the rows
// above, or the named definition of the program's own (without rows).
struct service_list {
    w_s_service_sheet sheet;
    udw_base* list = nullptr;

    explicit service_list(QSize size = QSize(700, 300), const QString& data_object = {}) {
        list = new udw_base(&sheet);
        list->setObjectName(QStringLiteral("dw_test"));
        sheet.layout()->addWidget(list);
        if (data_object.isEmpty()) {
            EXPECT_EQ(list->Create(service_grid_syntax()), 1);
            std::vector<std::vector<dw_value>> values;
            int64_t id = 1;
            for (const service_row& r : service_rows())
                values.push_back({dw_value(r.name), dw_value(r.size), dw_value(r.kind),
                                  dw_value(id++), dw_value(QStringLiteral("s"))});
            EXPECT_EQ(list->store().assign_rows(std::move(values)), int32_t(service_rows().size()));
        } else {
            EXPECT_EQ(list->SetDataObject(data_object), 1);
        }
        sheet.resize(size);
        sheet.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }

    QWidget* viewport() const { return list->viewport(); }

    QStringList column(const QString& name) const {
        QStringList out;
        for (int32_t r = 1; r <= list->RowCount(); ++r)
            out << list->GetItemString(r, name);
        return out;
    }

    // A viewport point at `x_units` of the whole list (scrolling taken into
    // account) and `y_px` pixels from the top.
    QPoint at_units(double x_units, double y_px) const {
        const double z = list->zoom() / 100.0;
        const double hx = list->horizontalScrollBar()->value();
        return QPoint(int(std::lround(x_units * 7.0 / 32.0 * screen_dpi_scale() * z - hx)),
                      int(y_px));
    }
    double header_px() const {
        return std::round(list->Describe(QStringLiteral("datawindow.header.height")).toDouble() /
                          4.0 * screen_dpi_scale() * list->zoom() / 100.0);
    }
    double row_px() const {
        return std::round(list->Describe(QStringLiteral("datawindow.detail.height")).toDouble() /
                          4.0 * screen_dpi_scale() * list->zoom() / 100.0);
    }
    // A point on a header object, `from_left` units right of its left edge
    // (its middle by default).
    QPoint header(const QString& object, double from_left = -1) const {
        const double x0 = list->Describe(object + QStringLiteral(".x")).toDouble();
        const double w = list->Describe(object + QStringLiteral(".width")).toDouble();
        return at_units(from_left < 0 ? x0 + w / 2 : x0 + from_left, header_px() / 2);
    }
    // The middle of the cell of `object` in `row`.
    QPoint cell(const QString& object, int32_t row) const {
        const double x = list->Describe(object + QStringLiteral(".x")).toDouble() +
                         list->Describe(object + QStringLiteral(".width")).toDouble() / 2;
        const double y = header_px() + (row - list->first_visible_row() + 0.5) * row_px();
        return at_units(x, y);
    }

    void click(QPoint at, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(viewport(), Qt::LeftButton, keys, at);
    }
    void move(QPoint at) { QTest::mouseMove(viewport(), at); }

    QImage image() const {
        list->viewport()->repaint();
        QImage out(list->viewport()->size(), QImage::Format_ARGB32);
        list->viewport()->render(&out);
        return out;
    }
};

// Pixels darker than mid grey inside `r`.
inline int dark_pixels(const QImage& image, QRect r) {
    int n = 0;
    r = r.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

}  // namespace tarnvik::test
