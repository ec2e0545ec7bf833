#pragma once

// What the preview's dialogs are tested against: a small report in a store
// with the page answers of a report provider (Page(), PageCount(), the page
// in view), and a requestor that records the events the dialogs send it.

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/datawindow/dw_report_provider.h"
#include "runtime/datawindow/dw_store.h"

namespace tarnvik::test {

// A list on A4 paper, 62 rows a page: `rows` rows fill their pages.
class print_test_report {
public:
    explicit print_test_report(int rows = 150) {
        store.Create(QStringLiteral(
            "release 9;\r\n"
            "datawindow(units=0 print.orientation = 0 print.margin.left = 110 "
            "print.margin.right = 110 print.margin.top = 96 print.margin.bottom = 96 "
            "print.paper.size = 9 )\r\n"
            "header(height=72 color=\"536870912\" )\r\n"
            "detail(height=68 color=\"536870912\" )\r\n"
            "footer(height=0) summary(height=0)\r\n"
            "table(column=(type=char(20) name=name dbname=\"name\" ) )\r\n"
            "text(band=header text=\"Name\" x=\"9\" y=\"8\" height=\"56\" width=\"400\" "
            "name=name_t )\r\n"
            "column(band=detail id=1 x=\"9\" y=\"4\" height=\"60\" width=\"400\" name=name )\r\n"));
        std::vector<std::vector<dw_value>> values;
        for (int i = 1; i <= rows; ++i)
            values.push_back({QStringLiteral("row %1").arg(i)});
        store.assign_rows(std::move(values));
        link = store.set_view_provider(pages);
    }

    QString describe(const char* property) { return store.Describe(QString::fromLatin1(property)); }

    dw_store store;
    // The page answers; Modify of one property and value can be refused.
    class refusing_provider : public dw_report_provider {
    public:
        using dw_report_provider::dw_report_provider;
        std::optional<QString> modify(const QString& path, const QString& value) override {
            if (path == refused_path && value == refused_value)
                return QStringLiteral("Value not accepted");
            return std::nullopt;
        }
        QString refused_path;
        QString refused_value;
    } pages{store};
    dw_view_link link;
};

// Records what the zoom and go-to dialogs send, as the report control would
// receive it by name.
class recording_requestor : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE int16_t ue_dwn_zoom(int32_t ai_zoom) {
        zooms.push_back(ai_zoom);
        return 1;
    }
    Q_INVOKABLE void ue_scroll_to_page(int32_t al_page) { pages.push_back(al_page); }

    std::vector<int32_t> zooms;
    std::vector<int32_t> pages;
};

// Presses Alt and `key` in `window` and waits for `button`, whose letter it
// is, to be clicked (a button's key clicks it after a short delay).
inline bool click_by_key(QWidget& window, Qt::Key key, QAbstractButton& button) {
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::keyClick(&window, key, Qt::AltModifier);
    return !clicked.isEmpty() || clicked.wait(2000);
}

// Shows `window` and waits until it is the active window, as a user's click
// would make it.
inline bool show_active(QWidget& window) {
    window.show();
    window.activateWindow();
    // Not isActiveWindow(): a tool window counts as active while its parent is.
    return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); });
}

// Whether the keyboard focus is on `field` or inside it (a spin box's edit).
inline bool has_focus_in(const QWidget* field) {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == field || field->isAncestorOf(focus));
}

}  // namespace tarnvik::test
