#include "print/w_printpreview.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageSize>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "lists/preview_opener.h"
#include "lists/udw_base.h"
#include "menus/frame_printer.h"
#include "menus/m_frame.h"
#include "menus/m_printpreview.h"
#include "print/page_spin_field.h"
#include "print/preview_openers.h"
#include "print/u_dw_preview.h"
#include "print/unv_print_srv.h"
#include "print/w_dw_print_options.h"
#include "print/w_print_status_popup.h"
#include "print/w_printpreview_goto.h"
#include "print/w_printpreview_status.h"
#include "print/w_printpreview_zoom.h"
#include "runtime/datawindow/dw_dialogs.h"
#include "runtime/datawindow/dw_report.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"
#include "runtime/input_hold.h"
#include "runtime/menu_item.h"
#include "runtime/response_window.h"
#include "runtime/units.h"
#include "support/event_loop_gaps.h"
#include "support/file_size_limit.h"
#include "support/forwarding_dialogs.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/pdf_tools.h"
#include "support/recording_paint_device.h"
#include "views/library_view_harness.h"
#include "views/udw_pbl_blocks.h"
#include "views/w_s_library_blocks.h"

namespace tarnvik {

namespace {

using test::pdf_page_count;
using test::settle;

// The first page's size of a PDF file in points, as pdfinfo reads it; empty
// when it cannot be read.
QSizeF first_page_size(const QString& pdf) {
    const auto sizes = test::pdf_page_sizes(pdf);
    return sizes && !sizes->empty() ? sizes->front() : QSizeF();
}

// A report of `rows` rows of one text column, enough for many pages.
QString long_list_syntax() {
    return QStringLiteral(
        "release 9;\r\n"
        "datawindow(units=0 color=1073741824 processing=1 )\r\n"
        "header(height=72 color=\"536870912\" )\r\n"
        "detail(height=68 color=\"536870912\" )\r\n"
        "table(column=(type=char(20) updatewhereclause=yes name=line dbname=\"line\" ) )\r\n"
        "text(band=header alignment=\"0\" text=\"Line\" border=\"0\" x=\"9\" y=\"8\" "
        "height=\"56\" width=\"400\" name=line_t visible=\"1\" )\r\n"
        "column(band=detail id=1 x=\"9\" y=\"4\" height=\"60\" width=\"400\" name=line "
        "visible=\"1\" border=\"0\" format=\"[general]\" )\r\n");
}

// The test's scripted dialogs, but Qt's own printer setup dialog, which
// `drive` works as a user would once it shows. A dialog still open after a
// few seconds is closed with Esc, so that no test waits for ever.
class real_print_setup final : public test::forwarding_dialogs {
public:
    using forwarding_dialogs::forwarding_dialogs;

    std::function<void(QDialog&)> drive;
    int opened = 0;

    int get_file_save_name_typed(const file_dialog_request& request, QString& path, QString& file,
                                 int& type) override {
        return inner().get_file_save_name_typed(request, path, file, type);
    }
    int print_setup(QPrinter& printer) override {
        ++opened;
        QTimer wait;
        QElapsedTimer since;
        since.start();
        QObject::connect(&wait, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            if (since.elapsed() > 5000) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            if (!QTest::qWaitForWindowExposed(dialog))
                return;
            wait.stop();
            if (drive)
                drive(*dialog);
            if (dialog->isVisible())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        wait.start(10);
        return dialog_service::print_setup(printer);
    }
};

// The texts a dialog shows: its visible labels, buttons and list entries,
// without their access marks.
QStringList shown_texts(const QDialog& dialog) {
    QStringList texts;
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&dialog))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        else if (const auto* list = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
    }
    for (QString& text : texts)
        text.remove(u'&');
    return texts;
}

// The dialog's button that accepts it, else null.
QAbstractButton* accept_button(const QDialog& dialog) {
    for (const QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole && button->isVisible())
                return button;
    return nullptr;
}

class w_printpreview_test : public test::library_view_harness {
protected:
    w_printpreview_test() {
        register_preview_opener(true);
        // No printer anywhere: printing writes PDF files.
        unv_print_srv::set_default_printer_for_test(QString());
        set_printer_available_for_test(false);
        frame->show();
        EXPECT_TRUE(test::make_active(*frame));
    }
    ~w_printpreview_test() override {
        for (w_printpreview* preview : frame->findChildren<w_printpreview*>()) {
            preview->wf_set_lock(false);
            preview->close();
        }
        settle();
        response_window::set_runner({});
        dw_store::set_default_dialog_provider(&list_dialogs);
        unv_print_srv::set_default_printer_for_test(std::nullopt);
        preview_opener::set({});
        set_printer_available_for_test(std::nullopt);
    }

    // The library view of test_app.pbl, copied into the test's folder; null
    // when the shared fixtures are absent.
    udw_pbl_dump* open_fixture_list() {
        const auto fixture = test::fixture_path(QStringLiteral("libraries/test_app.pbl"));
        if (!fixture)
            return nullptr;
        const QString path = env.path(QStringLiteral("test_app.pbl"));
        if (!QFile::copy(*fixture, path))
            return nullptr;
        w_s_library_dump* sheet = open(path);
        return sheet != nullptr ? sheet->dw_lib_blocks : nullptr;
    }

    // Data > PrintPreview of the frame over `list`: the preview that shows.
    w_printpreview* request_preview(udw_base& list) {
        list.setFocus();
        settle();
        menu_item* item = frame->menu_id()->item(QStringLiteral("m_printpreview"));
        if (item == nullptr || !item->enabled())
            return nullptr;
        item->action()->trigger();
        settle();
        return frame->findChild<w_printpreview*>();
    }

    static menu_item* item(w_printpreview& preview, const char* name) {
        return preview.menu()->find(QLatin1String(name));
    }

    // The toolbar button of `name`.
    static QWidget* button(w_printpreview& preview, const char* name) {
        auto* toolbar = preview.findChild<QToolBar*>(QStringLiteral("toolbar"));
        menu_item* i = item(preview, name);
        return toolbar != nullptr && i != nullptr ? toolbar->widgetForAction(i->toolbar_action())
                                                  : nullptr;
    }

    static void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }

    // Chooses `name` in its drop-down, opened with a click on its title in
    // the preview's menu bar.
    static void choose_by_mouse(w_printpreview& preview, const char* name) {
        menu_item* entry = item(preview, name);
        ASSERT_NE(entry, nullptr) << name;
        QMenuBar* bar = preview.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(entry->parent_item()->action()).center());
        settle();
        QMenu* drop = entry->parent_item()->menu();
        ASSERT_TRUE(drop->isVisible()) << name;
        QTest::mouseClick(drop, Qt::LeftButton, {}, drop->actionGeometry(entry->action()).center());
        settle();
    }

    // Chooses an entry with Alt and the drop-down's letter, then the entry's letter.
    static void choose_by_keys(w_printpreview& preview, Qt::Key menu, Qt::Key entry) {
        QTest::keyClick(&preview, menu, Qt::AltModifier);
        settle();
        QWidget* drop = QApplication::activePopupWidget();
        ASSERT_NE(drop, nullptr);
        QTest::keyClick(drop, entry);
        settle();
    }

    static QString microhelp(w_printpreview& preview) {
        return preview.iw_status->st_microhelp->text();
    }
    static QString pages(w_printpreview& preview) { return preview.iw_status->st_seiten->text(); }

    static QString page_text(int page, int count) {
        return QStringLiteral("%1/%2").arg(page).arg(count);
    }

    // A preview of a store with `rows` rows, opened as a list opens it.
    w_printpreview* preview_of_long_list(dw_store& source, int rows) {
        source.Create(long_list_syntax());
        std::vector<std::vector<dw_value>> values;
        for (int r = 1; r <= rows; ++r)
            values.push_back({dw_value(QStringLiteral("line %1").arg(r))});
        source.assign_rows(std::move(values));
        w_printpreview* preview = w_printpreview::open_preview(source);
        settle();
        return preview;
    }
};

}  // namespace

TEST_F(w_printpreview_test, a_fixture_list_opens_as_a_report_of_its_rows_beside_the_frame) {
    udw_pbl_dump* list = open_fixture_list();
    if (list == nullptr)
        GTEST_SKIP() << "shared fixtures absent";
    const int32_t rows = list->RowCount();
    ASSERT_GT(rows, 0);
    w_printpreview* preview = request_preview(*list);
    ASSERT_NE(preview, nullptr);

    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Print Preview"));
    EXPECT_EQ(preview->parentWidget(), frame);
    EXPECT_TRUE(preview->isWindow());
    EXPECT_TRUE(preview->isVisible());
    dw_store& report = preview->dw_report->store();
    ASSERT_EQ(report.RowCount(), rows);
    for (int32_t r = 1; r <= rows; ++r)
        ASSERT_EQ(report.GetItemString(r, QStringLiteral("objectname")),
                  list->GetItemString(r, QStringLiteral("objectname")));
    EXPECT_EQ(report.Describe(QStringLiteral("datawindow.print.preview")), QStringLiteral("yes"));
    // The list itself is left as it was.
    EXPECT_EQ(list->RowCount(), rows);
    EXPECT_EQ(list->Describe(QStringLiteral("datawindow.print.preview")), QStringLiteral("no"));

    // Once the posted refreshes ran: the loaded text, the page, the zoom and
    // the ruler check as the report has them.
    const int32_t count = preview->dw_report->report().page_count();
    EXPECT_EQ(microhelp(*preview), QStringLiteral(" Document loaded"));
    EXPECT_EQ(pages(*preview), page_text(1, count));
    EXPECT_EQ(preview->iw_status->st_zoom->text(), QStringLiteral("100 % "));
    EXPECT_EQ(item(*preview, "m_ruler")->checked(),
              report.Describe(QStringLiteral("datawindow.print.preview.rulers")) == u"yes");
    EXPECT_TRUE(item(*preview, "m_saveas")->enabled());
    EXPECT_TRUE(env.dialogs.messages.empty());

    // The entry highlighted shows its microhelp: File opened with Alt+F, Up
    // to its last entry, Exit, which Enter chooses and which closes the window.
    QTest::keyClick(preview, Qt::Key_F, Qt::AltModifier);
    settle();
    QWidget* drop = QApplication::activePopupWidget();
    ASSERT_EQ(drop, item(*preview, "m_file")->menu());
    QTest::keyClick(drop, Qt::Key_Up);
    settle();
    EXPECT_EQ(microhelp(*preview), QStringLiteral(" Exit Preview"));
    QTest::keyClick(drop, Qt::Key_Return);
    settle();
    EXPECT_EQ(frame->findChild<w_printpreview*>(), nullptr);
}

TEST_F(w_printpreview_test, the_default_printer_becomes_the_report_s_printer_as_it_is_named) {
    // A name with the characters a Modify value escapes.
    const QString name = QStringLiteral("Office ~Laser's 2");
    unv_print_srv::set_default_printer_for_test(name);
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 3);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->dw_report->store().Describe(QStringLiteral("datawindow.printer")), name);
    // The list's own print properties stay as they were.
    EXPECT_EQ(source.Describe(QStringLiteral("datawindow.printer")), QString());
}

TEST_F(w_printpreview_test, the_page_field_shows_the_largest_page_numbers_whole) {
    // Rows taller than a page: a page for every row.
    QString syntax = long_list_syntax();
    syntax.replace(QStringLiteral("detail(height=68"), QStringLiteral("detail(height=5000"));
    for (const int count : {2858, 12345}) {
        SCOPED_TRACE(count);
        dw_store source;
        source.Create(syntax);
        std::vector<std::vector<dw_value>> values(size_t(count), {dw_value(QStringLiteral("x"))});
        source.assign_rows(std::move(values));
        w_printpreview* preview = w_printpreview::open_preview(source);
        settle();
        ASSERT_NE(preview, nullptr);
        ASSERT_EQ(preview->dw_report->page_count(), count);
        QTest::keyClick(preview->dw_report, Qt::Key_End);
        settle();
        QLabel* field = preview->iw_status->st_seiten;
        const QString text = page_text(count, count);
        ASSERT_EQ(field->text(), text);
        // The room the label asks for its text, and the text inside its frame.
        EXPECT_GE(field->width(), field->sizeHint().width());
        EXPECT_GE(field->contentsRect().width(), field->fontMetrics().horizontalAdvance(text));
        preview->close();
        settle();
    }
}

TEST_F(w_printpreview_test, pages_follow_keys_toolbar_menu_and_the_go_to_dialog) {
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 400);
    ASSERT_NE(preview, nullptr);
    const int32_t count = preview->dw_report->page_count();
    ASSERT_GE(count, 4);
    EXPECT_EQ(pages(*preview), page_text(1, count));
    EXPECT_FALSE(item(*preview, "m_page_first")->enabled());
    EXPECT_TRUE(item(*preview, "m_page_next")->enabled());

    QTest::keyClick(preview->dw_report, Qt::Key_PageDown);
    settle();
    EXPECT_EQ(pages(*preview), page_text(2, count));
    EXPECT_EQ(microhelp(*preview), QStringLiteral(" Page 2 of %1").arg(count));
    EXPECT_TRUE(item(*preview, "m_page_first")->enabled());

    QTest::keyClick(preview->dw_report, Qt::Key_End);
    settle();
    EXPECT_EQ(pages(*preview), page_text(count, count));
    EXPECT_FALSE(item(*preview, "m_page_last")->enabled());
    EXPECT_TRUE(item(*preview, "m_page_prev")->enabled());

    click(button(*preview, "m_page_first"));
    EXPECT_EQ(pages(*preview), page_text(1, count));
    click(button(*preview, "m_page_next"));
    EXPECT_EQ(pages(*preview), page_text(2, count));
    choose_by_mouse(*preview, "m_page_last");
    EXPECT_EQ(pages(*preview), page_text(count, count));
    choose_by_mouse(*preview, "m_page_prev");
    EXPECT_EQ(pages(*preview), page_text(count - 1, count));

    // Ctrl+G opens the go-to dialog on the page in view; a typed page goes
    // there at once, one past the last to the last.
    QTest::keyClick(preview, Qt::Key_G, Qt::ControlModifier);
    settle();
    ASSERT_NE(preview->iw_goto, nullptr);
    EXPECT_TRUE(preview->iw_goto->isVisible());
    auto* field = preview->iw_goto->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QString::number(count - 1));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2"));
    settle();
    EXPECT_EQ(pages(*preview), page_text(2, count));
}

TEST_F(w_printpreview_test, zoom_by_the_dialog_and_the_fit_buttons_and_the_ruler_switch) {
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 200);
    ASSERT_NE(preview, nullptr);
    QTest::keyClick(preview->dw_report, Qt::Key_PageDown);
    settle();
    const QString page_two = pages(*preview);

    // View > Zoom, then 150 from its list: the page in view stays.
    choose_by_mouse(*preview, "m_zoom");
    ASSERT_NE(preview->iw_zoom, nullptr);
    EXPECT_TRUE(preview->iw_zoom->isVisible());
    auto* factors = preview->iw_zoom->findChild<QComboBox*>();
    ASSERT_NE(factors, nullptr);
    EXPECT_EQ(factors->currentText(), QStringLiteral("100"));
    const int at = factors->findText(QStringLiteral("150"));
    ASSERT_GE(at, 0);
    factors->showPopup();
    settle();
    QAbstractItemView* list = factors->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(at, 0)).center());
    settle();
    EXPECT_EQ(preview->dw_report->zoom(), 150);
    EXPECT_EQ(preview->iw_status->st_zoom->text(), QStringLiteral("150 % "));
    EXPECT_EQ(pages(*preview), page_two);

    // The fit buttons: the page's height or width at 100 % (the report's own
    // paper, there being no printer) into the control, less 17 pixels.
    const QSizeF paper =
        preview->dw_report->report().page_layout().pageSize().size(QPageSize::Point);
    const double px = 96.0 / 72.0 * screen_dpi_scale();
    const auto expected = [](int control, int reserve, int page) {
        return std::clamp((control - reserve) * 100 / page, 10, 400);
    };
    click(button(*preview, "m_full_height"));
    EXPECT_EQ(preview->dw_report->zoom(),
              expected(preview->dw_report->height(), 17, int(paper.height() * px)));
    click(button(*preview, "m_full_width"));
    EXPECT_EQ(preview->dw_report->zoom(),
              expected(preview->dw_report->width(), 17, int(paper.width() * px)));
    EXPECT_EQ(preview->iw_status->st_zoom->text(),
              QString::number(preview->dw_report->zoom()) + QStringLiteral(" % "));

    // The ruler: a click switches it and the check at once, a quick second
    // click reads the new check and switches back.
    const bool before = preview->dw_report->store().Describe(
                            QStringLiteral("datawindow.print.preview.rulers")) == u"yes";
    QWidget* ruler = button(*preview, "m_ruler");
    ASSERT_NE(ruler, nullptr);
    QTest::mouseClick(ruler, Qt::LeftButton);
    EXPECT_EQ(item(*preview, "m_ruler")->checked(), !before);
    QTest::mouseClick(ruler, Qt::LeftButton);
    settle();
    EXPECT_EQ(item(*preview, "m_ruler")->checked(), before);
    choose_by_mouse(*preview, "m_ruler");
    EXPECT_EQ(
        preview->dw_report->store().Describe(QStringLiteral("datawindow.print.preview.rulers")),
        before ? QStringLiteral("no") : QStringLiteral("yes"));
    EXPECT_EQ(preview->dw_report->rulers_shown(), !before);
    EXPECT_EQ(item(*preview, "m_ruler")->checked(), !before);

    // With rulers the fit leaves 36 pixels more.
    if (!before) {
        click(button(*preview, "m_full_height"));
        EXPECT_EQ(preview->dw_report->zoom(),
                  expected(preview->dw_report->height(), 53, int(paper.height() * px)));
    }
}

// The zoom and go-to palettes are for typing: as one opens, and when it is
// asked for again while open, it is the active window with the focus in its
// field, whose text typing replaces; Esc closes it, and the preview's pages
// have the keys again. Asked for by mouse, by the View menu's Alt keys and by
// Ctrl+G.
TEST_F(w_printpreview_test, the_zoom_and_go_to_palettes_take_the_focus_and_give_it_back) {
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 400);
    ASSERT_NE(preview, nullptr);
    const int32_t count = preview->dw_report->page_count();
    ASSERT_GE(count, 4);
    struct Case {
        const char* how;
        std::function<void()> ask;
        bool zoom;             // else go to page
        const char* typed[2];  // when opened, when asked for again
    };
    const Case cases[] = {
        {"View > Zoom by mouse", [&] { choose_by_mouse(*preview, "m_zoom"); }, true, {"150", "75"}},
        {"View > Zoom by keys",
         [&] { choose_by_keys(*preview, Qt::Key_V, Qt::Key_Z); },
         true,
         {"125", "90"}},
        {"Ctrl+G",
         [&] {
             QTest::keyClick(preview, Qt::Key_G, Qt::ControlModifier);
             settle();
         },
         false,
         {"3", "2"}},
        {"View > Goto page by keys",
         [&] { choose_by_keys(*preview, Qt::Key_V, Qt::Key_G); },
         false,
         {"4", "3"}},
    };
    // The user back in the preview, on its pages.
    const auto back_to_the_pages = [&] {
        EXPECT_TRUE(test::make_active(*preview));
        preview->dw_report->setFocus();
        settle();
        return QApplication::focusWidget() == preview->dw_report;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        for (const char* typed : c.typed) {
            SCOPED_TRACE(typed);
            ASSERT_TRUE(back_to_the_pages());
            c.ask();
            QWidget* palette = c.zoom ? static_cast<QWidget*>(preview->iw_zoom.data())
                                      : static_cast<QWidget*>(preview->iw_goto.data());
            ASSERT_NE(palette, nullptr);
            QWidget* field = c.zoom ? static_cast<QWidget*>(preview->iw_zoom->ddlb_zoom)
                                    : static_cast<QWidget*>(preview->iw_goto->em_page);
            EXPECT_TRUE(palette->isVisible());
            EXPECT_EQ(QGuiApplication::focusWindow(), palette->windowHandle());
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == field || (focus != nullptr && field->isAncestorOf(focus)))
                << (focus != nullptr ? focus->metaObject()->className() : "no focus");
            // Typed where the focus is, as a user types.
            QTest::keyClicks(focus, QString::fromLatin1(typed));
            if (c.zoom) {
                QTest::keyClick(focus, Qt::Key_Return);
                settle();
                EXPECT_EQ(preview->dw_report->zoom(), QByteArray(typed).toInt());
            } else {
                settle();
                EXPECT_EQ(pages(*preview), page_text(QByteArray(typed).toInt(), count));
            }
        }
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        EXPECT_TRUE(c.zoom ? preview->iw_zoom.isNull() : preview->iw_goto.isNull());
        EXPECT_EQ(QGuiApplication::focusWindow(), preview->windowHandle());
        ASSERT_EQ(QApplication::focusWidget(), preview->dw_report);
        // The keys page through the report again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        settle();
        EXPECT_EQ(pages(*preview), page_text(count, count));
    }
}

// The Ruler's button and entry, as a mouse and as assistive tools work them:
// a checkable button offers a toggle action alone, an entry a press action.
TEST_F(w_printpreview_test, the_ruler_switches_alike_by_mouse_and_by_accessible_actions) {
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 20);
    ASSERT_NE(preview, nullptr);
    const auto do_action = [](QAccessibleInterface* access, const QString& action) {
        ASSERT_NE(access, nullptr);
        ASSERT_NE(access->actionInterface(), nullptr);
        ASSERT_TRUE(access->actionInterface()->actionNames().contains(action));
        access->actionInterface()->doAction(action);
    };
    struct Case {
        const char* how;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the button clicked", [&] { click(button(*preview, "m_ruler")); }},
        {"the button's toggle action",
         [&] {
             do_action(QAccessible::queryAccessibleInterface(button(*preview, "m_ruler")),
                       QAccessibleActionInterface::toggleAction());
         }},
        {"the View entry's press action",
         [&] {
             menu_item* ruler = item(*preview, "m_ruler");
             QAccessibleInterface* menu =
                 QAccessible::queryAccessibleInterface(ruler->parent_item()->menu());
             ASSERT_NE(menu, nullptr);
             QAccessibleInterface* entry = nullptr;
             for (int i = 0; i < menu->childCount(); ++i)
                 if (menu->child(i)->object() == ruler->action())
                     entry = menu->child(i);
             do_action(entry, QAccessibleActionInterface::pressAction());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        for (int turn = 0; turn < 2; ++turn) {
            const bool before = preview->dw_report->rulers_shown();
            c.act();
            QTest::qWait(20);
            settle();
            EXPECT_EQ(preview->dw_report->rulers_shown(), !before);
            EXPECT_EQ(preview->dw_report->store().Describe(
                          QStringLiteral("datawindow.print.preview.rulers")),
                      before ? QStringLiteral("no") : QStringLiteral("yes"));
            EXPECT_EQ(item(*preview, "m_ruler")->checked(), !before);
            auto* ruler_button = qobject_cast<QAbstractButton*>(button(*preview, "m_ruler"));
            ASSERT_NE(ruler_button, nullptr);
            EXPECT_EQ(ruler_button->isChecked(), !before);
        }
    }
}

// Printer Setup sets a printer up for later jobs and prints nothing: it
// accepts with OK, and offers no output file, which no later job would use.
// Opened from the preview's menu by mouse and by keys, and from the frame's.
TEST_F(w_printpreview_test, printer_setup_is_a_setup_that_accepts_with_ok_and_names_no_file) {
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 20);
    ASSERT_NE(preview, nullptr);
    real_print_setup setup(env.dialogs);
    QStringList texts;
    QString accept_text;
    setup.drive = [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print Setup"));
        texts = shown_texts(dialog);
        QAbstractButton* accept = accept_button(dialog);
        accept_text = accept != nullptr ? accept->text().remove(u'&') : QString();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    struct Case {
        const char* how;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"the preview's File menu by mouse", [&] { choose_by_mouse(*preview, "m_printer_setup"); }},
        {"the preview's File menu by keys",
         [&] {
             ASSERT_TRUE(test::make_active(*preview));
             choose_by_keys(*preview, Qt::Key_F, Qt::Key_S);
         }},
        {"the frame's File menu by mouse",
         [&] {
             ASSERT_TRUE(test::make_active(*frame));
             menu_item* entry = frame->menu_id()->item(QStringLiteral("m_printersetup"));
             QMenuBar* bar = frame->menuBar();
             QTest::mouseClick(bar, Qt::LeftButton, {},
                               bar->actionGeometry(entry->parent_item()->action()).center());
             settle();
             QMenu* drop = entry->parent_item()->menu();
             ASSERT_TRUE(drop->isVisible());
             QTest::mouseClick(drop, Qt::LeftButton, {},
                               drop->actionGeometry(entry->action()).center());
             settle();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const int before = setup.opened;
        texts.clear();
        accept_text.clear();
        c.open();
        ASSERT_EQ(setup.opened, before + 1);
        EXPECT_EQ(accept_text, QStringLiteral("OK"));
        // The paper's orientation is still chosen here, or behind the
        // printer's properties where there is a printer.
        EXPECT_TRUE(texts.contains(QStringLiteral("Landscape")) ||
                    texts.contains(QStringLiteral("Properties")))
            << texts.join(u'|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Print"))) << texts.join(u'|').toStdString();
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("file"), Qt::CaseInsensitive))
                << text.toStdString();
    }
    EXPECT_TRUE(env.dialogs.file_requests.empty());
    EXPECT_TRUE(env.dialogs.messages.empty());
}

// A report that leaves the orientation to the printer (print.orientation 0,
// as the lists do) takes the one chosen in Printer Setup: landscape turns
// the preview's pages and the PDF's, and a column past a portrait page's
// width reaches the paper.
TEST_F(w_printpreview_test, landscape_chosen_in_printer_setup_turns_the_preview_and_the_pdf) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer here: its paper is set behind its properties";
    if (!test::has_program(QStringLiteral("pdfinfo")) ||
        !test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdfinfo or pdftotext absent";
    struct portrait_again {
        ~portrait_again() { frame_printer().setPageOrientation(QPageLayout::Portrait); }
    } restore;
    frame_printer().setPageOrientation(QPageLayout::Portrait);

    // On A4, with a second column 787 px from the margin: past a portrait
    // page (794 px, 24 px margins), within a landscape one (1123 px).
    QString syntax = long_list_syntax();
    syntax.replace(QStringLiteral("datawindow(units=0"),
                   QStringLiteral("datawindow(units=0 print.orientation=0 print.paper.size=9"));
    syntax.replace(QStringLiteral("name=line dbname=\"line\" ) )"),
                   QStringLiteral("name=line dbname=\"line\" )\r\n column=(type=char(20) "
                                  "name=far dbname=\"far\" ) )"));
    syntax += QStringLiteral(
        "column(band=detail id=2 x=\"3600\" y=\"4\" height=\"60\" width=\"400\" name=far "
        "visible=\"1\" border=\"0\" format=\"[general]\" )\r\n");
    dw_store source;
    ASSERT_EQ(source.Create(syntax), 1);
    constexpr int rows = 200;
    std::vector<std::vector<dw_value>> values;
    for (int r = 1; r <= rows; ++r)
        values.push_back({dw_value(QStringLiteral("line %1").arg(r)),
                          dw_value(QStringLiteral("far %1").arg(r))});
    source.assign_rows(std::move(values));
    w_printpreview* preview = w_printpreview::open_preview(source);
    settle();
    ASSERT_NE(preview, nullptr);

    // Rows of 17 px below a header of 18 px, 24 px margins above and below.
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point) * (96.0 / 72.0);
    const auto pages_for = [](double page_height) {
        const int per_page = int(std::floor((page_height - 48 - 18) / 17));
        return (rows + per_page - 1) / per_page;
    };
    const auto print_pdf = [&](const char* name) {
        const QString pdf = env.path(QString::fromLatin1(name));
        env.dialogs.answer_save(pdf);
        click(button(*preview, "m_print"));
        return pdf;
    };
    const auto pdf_text = [](const QString& pdf) {
        return test::pdf_page_texts(pdf).value_or(QStringList()).join(u'\n');
    };

    const QSizeF portrait = preview->dw_report->report().page_size_px();
    EXPECT_LT(portrait.width(), portrait.height());
    EXPECT_EQ(pages(*preview), page_text(1, pages_for(a4.height())));
    const QString upright = print_pdf("portrait.pdf");
    EXPECT_LT(first_page_size(upright).width(), first_page_size(upright).height());
    EXPECT_TRUE(pdf_text(upright).contains(QStringLiteral("line 1")));
    EXPECT_FALSE(pdf_text(upright).contains(QStringLiteral("far 1")));

    // Printer Setup from the preview's menu: Landscape, OK.
    real_print_setup setup(env.dialogs);
    setup.drive = [](QDialog& dialog) {
        for (QRadioButton* choice : dialog.findChildren<QRadioButton*>())
            if (choice->isVisible() && choice->text().remove(u'&') == u"Landscape") {
                // On its round mark: the button may be wider than what it shows.
                QStyleOptionButton option;
                option.initFrom(choice);
                const QRect mark = choice->style()->subElementRect(QStyle::SE_RadioButtonIndicator,
                                                                   &option, choice);
                QTest::mouseClick(choice, Qt::LeftButton, {}, mark.center());
            }
        QAbstractButton* ok = accept_button(dialog);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    choose_by_mouse(*preview, "m_printer_setup");
    settle();
    ASSERT_EQ(setup.opened, 1);
    ASSERT_EQ(frame_printer().pageLayout().orientation(), QPageLayout::Landscape);

    const QSizeF turned = preview->dw_report->report().page_size_px();
    EXPECT_GT(turned.width(), turned.height());
    EXPECT_EQ(pages(*preview), page_text(1, pages_for(a4.width())));
    const QString across = print_pdf("landscape.pdf");
    EXPECT_GT(first_page_size(across).width(), first_page_size(across).height());
    EXPECT_TRUE(pdf_text(across).contains(QStringLiteral("line 1")));
    EXPECT_TRUE(pdf_text(across).contains(QStringLiteral("far 1")));

    // Full Height fits the turned page: A4's short side, less 17 pixels.
    click(button(*preview, "m_full_height"));
    const int control = preview->dw_report->height();
    const double a4_short = 595.276 * 96.0 / 72.0 * screen_dpi_scale();
    EXPECT_EQ(preview->dw_report->zoom(),
              std::clamp((control - 17) * 100 / int(a4_short), 10, 400));

    // A report of its own orientation keeps it.
    ASSERT_EQ(preview->dw_report->store().Modify(QStringLiteral("datawindow.print.orientation=2")),
              QString());
    settle();
    EXPECT_EQ(preview->dw_report->report().page_size_px(), portrait);
    EXPECT_EQ(pages(*preview), page_text(1, pages_for(a4.height())));
}

// A report that leaves the paper to the printer (no print.paper.size, as the
// lists) takes the paper chosen in Printer Setup: A3 enlarges the preview's
// pages and the PDF's. A report whose definition names its paper keeps it.
TEST_F(w_printpreview_test, the_paper_chosen_in_printer_setup_sizes_the_preview_and_the_pdf) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer here: its paper is set behind its properties";
    if (!test::has_program(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "pdfinfo absent";
    struct a4_again {
        ~a4_again() { frame_printer().setPageSize(QPageSize(QPageSize::A4)); }
    } restore;
    frame_printer().setPageSize(QPageSize(QPageSize::A4));
    frame_printer().setPageOrientation(QPageLayout::Portrait);

    dw_store source;
    constexpr int rows = 200;
    w_printpreview* preview = preview_of_long_list(source, rows);
    ASSERT_NE(preview, nullptr);

    // Paper sizes in points from millimetres: A4 210 x 297, A3 297 x 420.
    const auto points = [](double mm_width, double mm_height) {
        return QSizeF(mm_width * 72 / 25.4, mm_height * 72 / 25.4);
    };
    const QSizeF a4 = points(210, 297);
    const QSizeF a3 = points(297, 420);
    // Sizes are whole points on paper: within a point of the exact size.
    const auto near = [](const QSizeF& size, const QSizeF& expected, double unit) {
        return std::abs(size.width() - expected.width()) <= unit &&
               std::abs(size.height() - expected.height()) <= unit;
    };
    // Rows of 17 px below a header of 18 px, 24 px margins above and below.
    const auto pages_for = [](const QSizeF& paper) {
        const int per_page = int(std::floor((paper.height() * 96 / 72 - 48 - 18) / 17));
        return (rows + per_page - 1) / per_page;
    };
    // The preview's page in points.
    const auto preview_page = [&] { return preview->dw_report->report().page_size_px() * 0.75; };
    // The first page's size of the PDF printed under `name`.
    const auto pdf_page = [&](const char* name) {
        const QString pdf = env.path(QString::fromLatin1(name));
        env.dialogs.answer_save(pdf);
        click(button(*preview, "m_print"));
        return first_page_size(pdf);
    };

    EXPECT_TRUE(near(preview_page(), a4, 1))
        << preview_page().width() << " x " << preview_page().height();
    EXPECT_EQ(pages(*preview), page_text(1, pages_for(a4)));
    const QSizeF upright = pdf_page("a4.pdf");
    EXPECT_TRUE(near(upright, a4, 1)) << upright.width() << " x " << upright.height();

    // Printer Setup from the preview's File menu by keys: A3 chosen from the
    // paper sizes with the mouse, OK.
    real_print_setup setup(env.dialogs);
    setup.drive = [](QDialog& dialog) {
        QComboBox* sizes = nullptr;
        for (QComboBox* combo : dialog.findChildren<QComboBox*>())
            if (combo->isVisible() && combo->findText(QStringLiteral("A3")) >= 0)
                sizes = combo;
        ASSERT_NE(sizes, nullptr);
        QTest::mouseClick(sizes, Qt::LeftButton);
        QAbstractItemView* list = sizes->view();
        ASSERT_TRUE(list->isVisible());
        const QModelIndex entry = list->model()->index(sizes->findText(QStringLiteral("A3")), 0);
        // Away from the list's scroll arrows, and not as the second half of
        // a double click on the box, which the list would take for one.
        list->scrollTo(entry, QAbstractItemView::PositionAtCenter);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
        EXPECT_EQ(sizes->currentText(), QStringLiteral("A3"));
        QAbstractButton* ok = accept_button(dialog);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    ASSERT_TRUE(test::make_active(*preview));
    choose_by_keys(*preview, Qt::Key_F, Qt::Key_S);
    settle();
    ASSERT_EQ(setup.opened, 1);
    ASSERT_EQ(frame_printer().pageLayout().pageSize().id(), QPageSize::A3);

    EXPECT_TRUE(near(preview_page(), a3, 1))
        << preview_page().width() << " x " << preview_page().height();
    EXPECT_EQ(pages(*preview), page_text(1, pages_for(a3)));
    const QSizeF larger = pdf_page("a3.pdf");
    EXPECT_TRUE(near(larger, a3, 1)) << larger.width() << " x " << larger.height();

    // A report of its own paper keeps it.
    ASSERT_EQ(preview->dw_report->store().Modify(QStringLiteral("datawindow.print.paper.size=9")),
              QString());
    settle();
    EXPECT_TRUE(near(preview_page(), a4, 1))
        << preview_page().width() << " x " << preview_page().height();
    EXPECT_EQ(pages(*preview), page_text(1, pages_for(a4)));
    const QSizeF own = pdf_page("own.pdf");
    EXPECT_TRUE(near(own, a4, 1)) << own.width() << " x " << own.height();
}

TEST_F(w_printpreview_test, print_writes_a_pdf_of_every_page_and_a_failure_says_so) {
    udw_pbl_dump* list = open_fixture_list();
    if (list == nullptr)
        GTEST_SKIP() << "shared fixtures absent";
    w_printpreview* preview = request_preview(*list);
    ASSERT_NE(preview, nullptr);
    const int count = preview->dw_report->page_count();
    const QString pdf = env.path(QStringLiteral("report.pdf"));

    env.dialogs.answer_save(pdf);
    click(button(*preview, "m_print"));
    ASSERT_EQ(env.dialogs.file_requests.size(), 1u);
    EXPECT_EQ(env.dialogs.file_requests[0].request.filter, QStringLiteral("PDF (*.pdf),*.pdf"));
    EXPECT_TRUE(env.dialogs.file_requests[0].save);
    EXPECT_EQ(pdf_page_count(pdf), count);
    EXPECT_EQ(microhelp(*preview), QStringLiteral(" Finished"));
    EXPECT_TRUE(env.dialogs.messages.empty());

    // The same file again: the user is asked before it is replaced; No keeps it.
    const qint64 size = QFileInfo(pdf).size();
    QFile::resize(pdf, 10);
    env.dialogs.answer_save(pdf);
    env.dialogs.answer_message(2);
    click(button(*preview, "m_print"));
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].buttons, msg_buttons::yes_no);
    EXPECT_EQ(QFileInfo(pdf).size(), 10);
    EXPECT_NE(microhelp(*preview), QStringLiteral(" Finished"));
    env.dialogs.answer_save(pdf);
    env.dialogs.answer_message(1);
    click(button(*preview, "m_print"));
    EXPECT_EQ(QFileInfo(pdf).size(), size);

    // A file that cannot be written: the failure names it, never "Finished".
    const QString nowhere = env.path(QStringLiteral("missing/folder/report.pdf"));
    env.dialogs.answer_save(nowhere);
    const size_t boxes = env.dialogs.messages.size();
    click(button(*preview, "m_print"));
    ASSERT_EQ(env.dialogs.messages.size(), boxes + 1);
    EXPECT_TRUE(env.dialogs.messages.back().text.contains(nowhere));
    EXPECT_EQ(microhelp(*preview), QStringLiteral(" Print failed"));
    EXPECT_FALSE(preview->ib_lock);
}

// Paper carries a cell's own letters: a reader of the PDF finds "srvfind"
// and "Offset" as they stand, with no ligature ("ﬁ", "ﬀ") in their place,
// Latin words beside Arabic ones or a zero-width joiner in a comment the
// same, and a name its column cuts whole, as a search looks for it.
TEST_F(w_printpreview_test, printed_cells_and_headers_read_back_as_their_own_letters) {
    if (!test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext absent";
    const QStringList names{QStringLiteral("u_tabpg_dwproperty_srvfind.sru"),
                            QStringLiteral("n_cst_offline_filter.sru"),
                            QStringLiteral("w_staff_office.srw"),
                            QStringLiteral("u_tabpg_dwproperty_srvlinkage2.udo")};
    const QStringList comments{QStringLiteral(u"تعليق office flow affine مكتبة fluffy file"),
                               QStringLiteral(u"office\u200Dflow affine"), QString(), QString()};
    library_writer writer(library_form::unicode);
    for (qsizetype n = 0; n < names.size(); ++n)
        writer.add_entry({names[n], source_data(library_form::unicode, QStringLiteral("x")),
                          comments[n], 1330716950});
    w_s_library_dump* sheet = open(write(QStringLiteral("letters.pbl"), writer.build()));
    ASSERT_NE(sheet, nullptr);
    // The Name column narrower than the longest name, which the preview's
    // column cuts as the list's does.
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    ASSERT_EQ(list.Modify(QStringLiteral("objectname.width=500")), "");
    // The Comment column beside the Name, the others hidden, so that the page
    // holds the comments.
    for (const dw_control::shown_column& c : list.shown_columns())
        if (c.object != u"objectname" && c.object != u"comment") {
            list.Modify(c.object + QStringLiteral(".visible=0"));
            if (!c.header_object.isEmpty())
                list.Modify(c.header_object + QStringLiteral(".visible=0"));
        }
    ASSERT_EQ(list.Modify(QStringLiteral("comment.x=%1")
                              .arg(list.Describe(QStringLiteral("objectname.x")).toInt() + 520)),
              "");
    int32_t longest = 1;
    while (longest <= list.RowCount() &&
           list.GetItemString(longest, QStringLiteral("objectname")) != names.last())
        ++longest;
    ASSERT_LE(longest, list.RowCount());
    ASSERT_LT(list.painted_rect(QStringLiteral("objectname"), longest).width(),
              QFontMetrics(list.font()).horizontalAdvance(names.last()) * 0.8);
    w_printpreview* preview = request_preview(list);
    ASSERT_NE(preview, nullptr);
    const QString pdf = env.path(QStringLiteral("letters.pdf"));
    env.dialogs.answer_save(pdf);
    click(button(*preview, "m_print"));
    const auto pages = test::pdf_page_texts(pdf);
    ASSERT_TRUE(pages.has_value());
    const QString text = pages->join(u'\n');
    for (const QString& word :
         names + QStringList{QStringLiteral("Offset"), QStringLiteral("office"),
                             QStringLiteral("flow"), QStringLiteral("affine"),
                             QStringLiteral("fluffy"), QStringLiteral("file")})
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in\n" << text.toStdString();
    // In a name and in both comments.
    EXPECT_EQ(text.count(QStringLiteral("office")), 3) << text.toStdString();
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature)
        EXPECT_FALSE(text.contains(QChar(ligature))) << int(ligature);
}

TEST_F(w_printpreview_test, a_print_file_replaces_an_existing_file_only_after_the_question) {
    // A report file whose definition names a print file that exists.
    const QString target = write(QStringLiteral("kept.pdf"), QByteArray("keep me"));
    const QString psr = env.path(QStringLiteral("named.psr"));
    {
        dw_store named;
        named.Create(long_list_syntax());
        ASSERT_EQ(named.Modify(QStringLiteral("datawindow.print.filename='") + target + u'\''),
                  QString());
        named.assign_rows({{dw_value(QStringLiteral("a"))}, {dw_value(QStringLiteral("b"))}});
        ASSERT_EQ(named.SaveAs(psr, dw_save_type::report), 1);
    }
    auto* preview = new w_printpreview(frame);
    s_w_printpreview parm;
    parm.s_psrfile = psr;
    preview->open(parm);
    settle();
    ASSERT_EQ(preview->dw_report->store().Describe(QStringLiteral("datawindow.print.filename")),
              target);
    const QString question = QDir::toNativeSeparators(target) +
                             QStringLiteral(" already exists.\nDo you want to replace it?");
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Print: No keeps the file, Yes replaces it; no file is asked for.
    struct Case {
        int answer;  // 1 Yes, 2 No
        bool replaced;
    };
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.answer);
        env.dialogs.messages.clear();
        env.dialogs.answer_message(c.answer);
        click(button(*preview, "m_print"));
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].text, question);
        EXPECT_EQ(env.dialogs.messages[0].buttons, msg_buttons::yes_no);
        EXPECT_EQ(read(target).startsWith("%PDF"), c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(read(target), QByteArray("keep me"));
        }
        EXPECT_TRUE(env.dialogs.file_requests.empty());
    }

    // The print options' File...: the same question when the file is chosen;
    // No keeps the file and the choice, Yes prints into it without asking
    // again.
    const QString other = write(QStringLiteral("other.pdf"), QByteArray("other"));
    int answer = 2;
    response_window::set_runner([&](response_window& dialog) {
        auto* options = qobject_cast<w_dw_print_options*>(&dialog);
        ASSERT_NE(options, nullptr);
        env.dialogs.answer_save(other);
        env.dialogs.answer_message(answer);
        QTest::mouseClick(options->cb_file, Qt::LeftButton);
        if (answer == 2) {
            EXPECT_EQ(options->st_print_file->text(), target);
            QTest::mouseClick(options->cb_cancel, Qt::LeftButton);
        } else {
            EXPECT_EQ(options->st_print_file->text(), other);
            QTest::mouseClick(options->cb_ok, Qt::LeftButton);
        }
    });
    for (const int a : {2, 1}) {
        SCOPED_TRACE(a);
        answer = a;
        env.dialogs.messages.clear();
        QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
        settle();
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].text,
                  QDir::toNativeSeparators(other) +
                      QStringLiteral(" already exists.\nDo you want to replace it?"));
        EXPECT_EQ(read(other).startsWith("%PDF"), a == 1);
    }
    EXPECT_EQ(pdf_page_count(other), 1);
    preview->close();
}

TEST_F(w_printpreview_test, a_full_temporary_folder_or_a_failed_join_still_prints_every_page) {
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        GTEST_SKIP() << "no /dev/full";
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 300);  // 62 rows a page
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->dw_report->page_count(), 5);  // more than one writer's turn
    struct restore_parts {
        ~restore_parts() { dw_report::set_part_opener_for_test({}); }
    } restore;
    int unreadable = 0;
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QFileDevice>()> opener;
    };
    const Case cases[] = {
        {"a full temporary folder: every write fails",
         [] {
             auto full = std::make_unique<QFile>(QStringLiteral("/dev/full"));
             return full->open(QIODevice::ReadWrite) ? std::move(full) : nullptr;
         }},
        {"parts that cannot be read back for the join",
         [&] {
             auto part =
                 std::make_unique<QFile>(env.path(QStringLiteral("part%1").arg(++unreadable)));
             return part->open(QIODevice::WriteOnly) ? std::move(part) : nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dw_report::set_part_opener_for_test(c.opener);
        const QString pdf = env.path(QStringLiteral("five.pdf"));
        QFile::remove(pdf);
        env.dialogs.answer_save(pdf);
        click(button(*preview, "m_print"));
        EXPECT_EQ(pdf_page_count(pdf), 5);
        if (test::has_program(QStringLiteral("qpdf"))) {
            EXPECT_TRUE(test::qpdf_accepts(pdf));
        }
        // The pages in order: 62 rows each, the last from row 249 to 300.
        if (const auto texts = test::pdf_page_texts(pdf); texts && texts->size() == 5) {
            EXPECT_TRUE((*texts)[0].contains(QStringLiteral("line 62")));
            EXPECT_TRUE((*texts)[4].contains(QStringLiteral("line 249")));
            EXPECT_TRUE((*texts)[4].contains(QStringLiteral("line 300")));
        }
        EXPECT_EQ(microhelp(*preview), QStringLiteral(" Finished"));
        EXPECT_TRUE(env.dialogs.messages.empty());
    }
    preview->close();
}

TEST_F(w_printpreview_test, a_failed_print_says_why_and_pages_not_in_the_report_ask_for_no_file) {
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 20);
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->dw_report->page_count(), 1);
    dw_store& report = preview->dw_report->store();

    // Pages the report does not have: refused before a file is asked for.
    for (const char* range : {"2", "3-9"}) {
        SCOPED_TRACE(range);
        ASSERT_EQ(report.Modify(
                      QStringLiteral("datawindow.print.page.range='%1'").arg(QLatin1String(range))),
                  QString());
        env.dialogs.messages.clear();
        click(button(*preview, "m_print"));
        EXPECT_TRUE(env.dialogs.file_requests.empty());
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].text,
                  QStringLiteral("The pages chosen name no page of the report, which has 1 "
                                 "page."));
    }
    ASSERT_EQ(report.Modify(QStringLiteral("datawindow.print.page.range=''")), QString());

    // A file that cannot be written: named, and the system's reason below.
    // A folder that is a regular file stops root too; a limit on the size
    // of files makes the writes fail as a full disk does.
    const QString plain = write(QStringLiteral("plain"), QByteArray("a file, not a folder"));
    struct Case {
        const char* what;
        QString file;
        bool limited;
        int reason;  // errno
    };
    const Case cases[] = {
        {"a folder that is a file", plain + QStringLiteral("/report.pdf"), false, ENOTDIR},
        {"no room for the pages", env.path(QStringLiteral("full.pdf")), true, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.dialogs.messages.clear();
        env.dialogs.answer_save(c.file);
        {
            std::optional<test::file_size_limit> full;
            if (c.limited) {
                full.emplace(1024);
                if (!full->holds())
                    continue;
            }
            click(button(*preview, "m_print"));
        }
        EXPECT_FALSE(QFileInfo::exists(c.file));
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].text,
                  QStringLiteral("The report could not be printed to %1.\n%2")
                      .arg(c.file, QString::fromLocal8Bit(std::strerror(c.reason))));
    }

    // Save As that cannot write, in every format, PDF too: the file and the
    // reason.
    dw_standard_dialogs standard;
    dw_store::set_default_dialog_provider(&standard);
    const auto& formats = dw_standard_dialogs::save_formats();
    for (int type = 0; type < int(formats.size()); ++type) {
        SCOPED_TRACE(formats[size_t(type)].description.toStdString());
        const QString file = plain + QStringLiteral("/saved") +
                             formats[size_t(type)].patterns.section(u';', 0, 0).mid(1);
        env.dialogs.messages.clear();
        env.dialogs.answer_save(file, type);
        QTest::keyClick(preview, Qt::Key_S, Qt::ControlModifier);
        settle();
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, QStringLiteral("Save As"));
        EXPECT_EQ(env.dialogs.messages[0].text, file + QStringLiteral(" could not be written.\n") +
                                                    QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    }
    preview->close();
}

TEST_F(w_printpreview_test, a_report_file_saved_closes_and_opens_again_and_a_bad_one_is_refused) {
    udw_pbl_dump* list = open_fixture_list();
    if (list == nullptr)
        GTEST_SKIP() << "shared fixtures absent";
    w_printpreview* preview = request_preview(*list);
    ASSERT_NE(preview, nullptr);
    const int32_t rows = preview->dw_report->store().RowCount();
    dw_standard_dialogs standard;
    dw_store::set_default_dialog_provider(&standard);

    // Ctrl+S: the list's Save As, its report file type chosen.
    const auto& formats = dw_standard_dialogs::save_formats();
    const auto report_type = std::find_if(formats.begin(), formats.end(), [](const auto& f) {
        return f.type == dw_save_type::report;
    });
    ASSERT_NE(report_type, formats.end());
    const QString saved = env.path(QStringLiteral("objects.psr"));
    env.dialogs.answer_save(saved, int(report_type - formats.begin()));
    QTest::keyClick(preview, Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(QFileInfo::exists(saved));

    // While the window is locked, Close and Exit leave everything as it is.
    EXPECT_TRUE(preview->wf_set_lock(true));
    EXPECT_FALSE(preview->wf_set_lock(true));
    choose_by_mouse(*preview, "m_close");
    EXPECT_EQ(preview->dw_report->store().RowCount(), rows);
    trigger_event(preview, "ue_exit");
    settle();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->wf_set_lock(false));

    // Close empties the report; only Open, Printer Setup and Exit stay on.
    choose_by_mouse(*preview, "m_close");
    EXPECT_EQ(preview->dw_report->store().RowCount(), 0);
    EXPECT_FALSE(preview->report_loaded());
    for (const char* name : {"m_close", "m_saveas", "m_print", "m_print_dialog", "m_ruler",
                             "m_zoom", "m_full_height", "m_full_width", "m_page_next"})
        EXPECT_FALSE(item(*preview, name)->enabled()) << name;
    for (const char* name : {"m_open", "m_printer_setup", "m_exit"})
        EXPECT_TRUE(item(*preview, name)->enabled()) << name;

    // Ctrl+O with the report file: its rows, in preview, the items back on.
    env.dialogs.answer_open(saved);
    QTest::keyClick(preview, Qt::Key_O, Qt::ControlModifier);
    settle();
    const auto& request = env.dialogs.file_requests.back().request;
    EXPECT_EQ(request.title, QStringLiteral("Open Report"));
    EXPECT_TRUE(request.filter.contains(QStringLiteral("*.psr")));
    EXPECT_EQ(preview->dw_report->store().RowCount(), rows);
    EXPECT_EQ(preview->dw_report->store().Describe(QStringLiteral("datawindow.print.preview")),
              QStringLiteral("yes"));
    EXPECT_TRUE(item(*preview, "m_saveas")->enabled());
    EXPECT_EQ(pages(*preview), page_text(1, preview->dw_report->page_count()));
    EXPECT_TRUE(env.dialogs.messages.empty());

    // A file that is no report: the report shown stays, and the message
    // names the file and why.
    const QString bad = write(QStringLiteral("notes.psr"), QByteArray("just some text\n"));
    env.dialogs.answer_open(bad);
    choose_by_keys(*preview, Qt::Key_F, Qt::Key_O);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, QStringLiteral("Open Report"));
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(bad));
    EXPECT_GT(env.dialogs.messages[0].text.section(u'\n', 1).trimmed().size(), 0);
    EXPECT_EQ(preview->dw_report->store().RowCount(), rows);
}

TEST_F(w_printpreview_test, a_second_request_brings_the_preview_back_with_the_rows_copied_again) {
    udw_pbl_dump* list = open_fixture_list();
    if (list == nullptr)
        GTEST_SKIP() << "shared fixtures absent";
    w_printpreview* preview = request_preview(*list);
    ASSERT_NE(preview, nullptr);
    const int32_t rows = list->RowCount();
    ASSERT_GT(rows, 1);
    EXPECT_EQ(preview->dw_report->store().RowCount(), rows);

    // A filter in the list since the first request shows in the preview.
    const QString first = list->GetItemString(1, QStringLiteral("objectname"));
    list_dialogs.filter = QStringLiteral("objectname = '") + first + u'\'';
    choose(*list, 1, QStringLiteral("&Filter..."));
    ASSERT_EQ(list->RowCount(), 1);
    ASSERT_TRUE(test::make_active(*frame));
    w_printpreview* again = request_preview(*list);
    EXPECT_EQ(again, preview);
    EXPECT_EQ(frame->findChildren<w_printpreview*>().size(), 1);
    ASSERT_EQ(preview->dw_report->store().RowCount(), 1);
    EXPECT_EQ(preview->dw_report->store().GetItemString(1, QStringLiteral("objectname")), first);
    EXPECT_EQ(QApplication::activeWindow(), preview);
}

TEST_F(w_printpreview_test, a_drop_down_s_display_values_come_along_to_paper) {
    // A list of block records whose owner column shows the owners' names
    // from another definition, as the cross-reference does.
    udw_base list;
    dw_store& blocks = list.store();
    ASSERT_EQ(blocks.SetDataObject(QStringLiteral("dw_lib_xref_block")), 1);
    dw_store* owners = nullptr;
    ASSERT_EQ(blocks.GetChild(QStringLiteral("objectid"), owners), 1);
    ASSERT_EQ(owners->assign_rows({{int64_t(7), QStringLiteral("w_main"), int64_t(512)},
                                   {int64_t(9), QStringLiteral("m_frame"), int64_t(1024)}}),
              2);
    ASSERT_EQ(blocks.assign_rows({{int64_t(1), QStringLiteral("DATA"), int64_t(1), int64_t(9),
                                   int64_t(0), int64_t(0), int64_t(0)}}),
              1);
    ASSERT_EQ(blocks.shown_text(1, QStringLiteral("objectid")), QStringLiteral("m_frame"));

    w_printpreview* preview = w_printpreview::open_preview(list);
    ASSERT_NE(preview, nullptr);
    QApplication::processEvents();
    dw_store& report = preview->dw_report->store();
    EXPECT_EQ(report.shown_text(1, QStringLiteral("objectid")), QStringLiteral("m_frame"));
    preview->close();
}

// The cross-reference shows its owners' names whole, its owner column
// fitted to them as it first loads. Its print preview, and the paper from
// it, show each column as wide as the list shows it: a long owner's name ends
// before the next column begins. A width the user drags in the list reaches
// the preview when it is asked for again.
TEST_F(w_printpreview_test, the_preview_shows_the_columns_as_wide_as_the_list_it_previews) {
    const QString owner = QStringLiteral("n_cst_pfc_application_manager_service");
    library_writer writer(library_form::ansi);
    writer.add_entry({owner + QStringLiteral(".sru"),
                      source_data(library_form::ansi, QString(900, u'x')), QString(), 1330716950});
    writer.add_entry({QStringLiteral("w_main.srw"), source_data(library_form::ansi, "y")});
    const QString path = write(QStringLiteral("owners.pbl"), writer.build());
    w_s_library_xref* sheet = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_blocks& list = *sheet->dw_lib;
    // Loaded, its owner column fitted wider than the definition's 229 units.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return list.RowCount() > 0 &&
                   list.Describe(QStringLiteral("objectid.width")).toInt() > 229;
        },
        20'000));
    settle();
    const QString owner_name = owner + QStringLiteral(".sru");
    int32_t row = 1;
    while (row <= list.RowCount() &&
           list.painted_text(QStringLiteral("objectid"), row) != owner_name)
        ++row;
    ASSERT_LE(row, list.RowCount());

    // The page's texts with where each starts: the owner's name and the
    // header of the column right of it.
    const auto first_page = [](w_printpreview& preview) {
        QPicture picture;
        QPainter painter(&picture);
        preview.dw_report->report().paint_page(painter, 1);
        painter.end();
        auto device = std::make_unique<test::recording_paint_device>();
        device->texts_of(picture);
        return device;
    };
    const auto ends_before_next_column = [&](w_printpreview& preview) {
        const auto page = first_page(preview);
        const auto& placed = page->placed();
        const auto name = std::find_if(placed.begin(), placed.end(),
                                       [&](const auto& p) { return p.text == owner_name; });
        const auto next = std::find_if(placed.begin(), placed.end(),
                                       [](const auto& p) { return p.text == u"NextBlock"; });
        if (name == placed.end() || next == placed.end())
            return testing::AssertionFailure() << "the name or the next header is not painted";
        const double end =
            name->x + QFontMetricsF(name->font, page.get()).horizontalAdvance(owner_name);
        if (end > next->x)
            return testing::AssertionFailure()
                   << "the name ends at " << end << ", the next column begins at " << next->x;
        return testing::AssertionSuccess();
    };
    const QStringList geometry = {QStringLiteral("objectid.width"),
                                  QStringLiteral("objectid_t.width"), QStringLiteral("nextblock.x"),
                                  QStringLiteral("nextblock_t.x"), QStringLiteral("parentblock.x")};
    const auto describe = [&](dw_store& store) {
        QStringList values;
        for (const QString& property : geometry)
            values << property + u'=' + store.Describe(property);
        return values.join(u' ').toStdString();
    };

    w_printpreview* preview = request_preview(list);
    ASSERT_NE(preview, nullptr);
    dw_store& report = preview->dw_report->store();
    EXPECT_EQ(report.DataObject(), list.store().DataObject());
    EXPECT_EQ(describe(report), describe(list.store()));
    EXPECT_TRUE(ends_before_next_column(*preview));

    // The owner column's right edge dragged 60 pixels to the right in the
    // list's header, then Print Preview again.
    ASSERT_TRUE(test::make_active(*frame));
    list.ScrollToRow(1);
    settle();
    const QRect cell = list.painted_rect(QStringLiteral("objectid"), 1);
    const QPoint edge(cell.left() + cell.width(), cell.top() / 2);
    const int fitted = list.Describe(QStringLiteral("objectid.width")).toInt();
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(list.viewport(), edge + QPoint(30, 0));
    QTest::mouseMove(list.viewport(), edge + QPoint(60, 0));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, edge + QPoint(60, 0));
    ASSERT_GT(list.Describe(QStringLiteral("objectid.width")).toInt(), fitted);
    EXPECT_EQ(request_preview(list), preview);
    EXPECT_EQ(describe(report), describe(list.store()));
    EXPECT_TRUE(ends_before_next_column(*preview));
    EXPECT_TRUE(env.dialogs.messages.empty());
    preview->close();
}

TEST_F(w_printpreview_test, a_job_cancels_within_a_page_and_the_window_stays_open_while_it_runs) {
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 2000);
    ASSERT_NE(preview, nullptr);
    const int count = preview->dw_report->page_count();
    ASSERT_GE(count, 10);
    const QString pdf = env.path(QStringLiteral("long.pdf"));

    // While the job runs: the first time a page shows, a close is refused,
    // the report items are off and Cancel is clicked (then Esc in the second
    // job). The job stops before it paints another page.
    struct watch {
        bool running_seen = false;
        bool closed_while_running = true;
        bool print_item_on = true;
        int clicked_at = 0;
        int last_page = 0;
    };
    const auto run_job = [&](bool by_escape) {
        watch seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!preview->job_running())
                return;
            const QString text = microhelp(*preview);
            if (!text.startsWith(QStringLiteral(" Page ")))
                return;
            const int page = text.section(u' ', 2, 2).toInt();
            seen.last_page = std::max(seen.last_page, page);
            if (seen.running_seen)
                return;
            seen.running_seen = true;
            preview->close();
            seen.closed_while_running = !preview->isVisible();
            seen.print_item_on = item(*preview, "m_print")->enabled();
            seen.clicked_at = page;
            if (by_escape)
                QTest::keyClick(preview, Qt::Key_Escape);
            else
                QTest::mouseClick(preview->iw_status->cb_cancel, Qt::LeftButton);
        });
        poll.start(0);
        env.dialogs.answer_save(pdf);
        if (QFileInfo::exists(pdf))
            env.dialogs.answer_message(1);
        QTest::mouseClick(button(*preview, "m_print"), Qt::LeftButton);
        poll.stop();
        settle();
        return seen;
    };

    for (const bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "Esc" : "Cancel");
        const watch seen = run_job(by_escape);
        ASSERT_TRUE(seen.running_seen);
        EXPECT_FALSE(seen.closed_while_running);
        EXPECT_FALSE(seen.print_item_on);
        EXPECT_GE(seen.clicked_at, 1);
        EXPECT_LE(seen.last_page, seen.clicked_at + 1);
        EXPECT_LT(seen.last_page, count);
        EXPECT_FALSE(preview->job_running());
        EXPECT_FALSE(preview->iw_status->cb_cancel->isVisible());
        EXPECT_EQ(microhelp(*preview), QStringLiteral(" Print cancelled"));
        EXPECT_TRUE(item(*preview, "m_print")->enabled());
    }
    // Afterwards the window closes again.
    preview->close();
    settle();
    EXPECT_EQ(frame->findChild<w_printpreview*>(), nullptr);
}

// Save As as PDF from the preview's File menu, opened by mouse and by keys,
// as the list's own Save As: a window-modal progress over the preview tells
// each page with Cancel while the event loop keeps turning, and the window
// stays until the job ends (a close asked meanwhile follows it). Cancel keeps
// the old file byte for byte and says nothing; a job left to run writes
// every page.
TEST_F(w_printpreview_test, save_as_pdf_tells_its_pages_and_cancels_as_the_list_s_save_as) {
    dw_store source;
    ASSERT_NE(preview_of_long_list(source, 1500), nullptr);  // 62 rows a page
    dw_standard_dialogs standard;
    dw_store::set_default_dialog_provider(&standard);
    const auto& formats = dw_standard_dialogs::save_formats();
    const auto pdf_type = std::find_if(formats.begin(), formats.end(),
                                       [](const auto& f) { return f.type == dw_save_type::pdf; });
    ASSERT_NE(pdf_type, formats.end());
    const QByteArray old_bytes("%PDF- an old file");
    static const QRegularExpression told(QStringLiteral("^Page (\\d+) of (\\d+)$"));

    struct Case {
        const char* how;
        std::function<void(w_printpreview&)> choose;
        int cancel_at;         // the page after which Cancel is clicked; 0: none
        bool close_meanwhile;  // the window is closed while the job runs
        bool elsewhere;        // the user goes to another program while it runs
    };
    const Case cases[] = {
        {"File/Save As by mouse, closed and cancelled",
         [](w_printpreview& preview) { choose_by_mouse(preview, "m_saveas"); }, 3, true, false},
        {"Alt+F, A, left to run",
         [](w_printpreview& preview) { choose_by_keys(preview, Qt::Key_F, Qt::Key_A); }, 0, false,
         false},
        {"Alt+F, A, the user in another program meanwhile",
         [](w_printpreview& preview) { choose_by_keys(preview, Qt::Key_F, Qt::Key_A); }, 0, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QPointer<w_printpreview> preview = w_printpreview::open_preview(source);
        settle();
        ASSERT_NE(preview, nullptr);
        const int count = preview->dw_report->page_count();
        ASSERT_EQ(count, 25);
        ASSERT_TRUE(test::make_active(*preview));
        const QString file = write(QStringLiteral("saved.pdf"), old_bytes);
        env.dialogs.messages.clear();
        env.dialogs.answer_save(file, int(pdf_type - formats.begin()));
        env.dialogs.answer_message(1);  // replace the old file

        // The pages told, as the progress shows them at each turn of the
        // event loop while the job runs.
        std::vector<int> pages_told;
        // The page told when Cancel was clicked: the loop turns every 30 ms,
        // so that may be past cancel_at when pages take less.
        int clicked_at = 0;
        bool holds_input = true;
        bool shown_throughout = true;
        // Another program's window, as Qt sees one: no widget of this program.
        QWindow other;
        other.resize(200, 100);
        bool elsewhere_as_it_ended = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (preview == nullptr)
                return;
            auto* progress = preview->findChild<QProgressDialog*>(QStringLiteral("pdf_progress"));
            if (progress == nullptr || !progress->isVisible())
                return;
            const QRegularExpressionMatch page = told.match(progress->labelText());
            ASSERT_TRUE(page.hasMatch()) << progress->labelText().toStdString();
            EXPECT_EQ(page.captured(2).toInt(), count);
            const int done = page.captured(1).toInt();
            if (!pages_told.empty() && pages_told.back() == done)
                return;
            pages_told.push_back(done);
            holds_input =
                holds_input && input_hold::active() && progress->parentWidget() == preview;
            if (c.close_meanwhile)
                preview->close();
            if (c.elsewhere && !other.isVisible()) {
                other.show();
                other.requestActivate();
            }
            elsewhere_as_it_ended =
                QApplication::activeWindow() == nullptr && QGuiApplication::focusWindow() == &other;
            shown_throughout = shown_throughout && preview->isVisible();
            if (c.cancel_at > 0 && done >= c.cancel_at) {
                QAbstractButton* cancel = progress->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                if (clicked_at == 0)
                    clicked_at = done;
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        poll.start(0);
        test::event_loop_gaps gaps;
        gaps.start();
        c.choose(*preview);
        gaps.stop();
        poll.stop();

        ASSERT_GE(pages_told.size(), 2u) << "the event loop did not turn while the job ran";
        EXPECT_TRUE(std::is_sorted(pages_told.begin(), pages_told.end()));
        EXPECT_TRUE(holds_input);
        EXPECT_TRUE(shown_throughout);
        EXPECT_LT(gaps.longest_ms(), 200.0);
        EXPECT_EQ(env.dialogs.messages.size(), 1u);  // the question to replace it, nothing else
        if (c.cancel_at > 0) {
            EXPECT_LE(pages_told.back(), clicked_at + 1) << "Cancel clicked at page " << clicked_at;
            EXPECT_EQ(test::read_all(file), old_bytes);
        } else {
            EXPECT_EQ(pages_told.back(), count);
            EXPECT_EQ(pdf_page_count(file), count);
        }
        EXPECT_EQ(
            QFileInfo(file).dir().entryList({QStringLiteral("saved*")}, QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("saved.pdf")});
        settle();
        if (c.close_meanwhile) {
            EXPECT_EQ(preview, nullptr) << "the close asked during the job did not follow it";
            // The frame has the keys, without a window manager.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == frame; }));
        } else if (c.elsewhere) {
            ASSERT_TRUE(elsewhere_as_it_ended) << "the other program never had the keys";
            // The job ending takes nothing from the program the user went to.
            EXPECT_EQ(QGuiApplication::focusWindow(), &other);
            EXPECT_EQ(QApplication::activeWindow(), nullptr);
            ASSERT_NE(preview, nullptr);
            preview->close();
            settle();
        } else {
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->findChild<QProgressDialog*>(), nullptr);
            EXPECT_FALSE(preview->job_running());
            EXPECT_TRUE(item(*preview, "m_saveas")->enabled());
            // The window has the keys again, without a window manager.
            EXPECT_EQ(QApplication::activeWindow(), preview.data());
            preview->close();
            settle();
        }
    }
    EXPECT_EQ(frame->findChild<w_printpreview*>(), nullptr);
}

// The print options, opened with Ctrl+P and closed with Esc as a user does,
// give the keys back to the preview's pages, with no window manager to
// activate the preview again.
TEST_F(w_printpreview_test, the_print_options_closed_with_esc_give_the_keys_back_to_the_pages) {
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 20);
    ASSERT_NE(preview, nullptr);
    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    preview->dw_report->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), preview->dw_report);
    // Esc once the options have the keys.
    bool pressed = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* options = qobject_cast<w_dw_print_options*>(QApplication::activeWindow());
        QWidget* focus = QApplication::focusWidget();
        if (pressed || options == nullptr || focus == nullptr || focus->window() != options)
            return;
        pressed = true;
        QTest::keyClick(focus, Qt::Key_Escape);
    });
    closer.start(10);
    QTest::keyClick(preview->dw_report, Qt::Key_P, Qt::ControlModifier);
    closer.stop();
    ASSERT_TRUE(pressed) << "the options never had the keys";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview; }));
    EXPECT_EQ(QApplication::focusWidget(), preview->dw_report);
}

// The preview closed through its own File/Exit, by keys and by mouse as a
// user does, gives the keys back to the frame and to the list it previewed,
// with no window manager to activate the frame again. The command comes from
// the menu's drop-down, which the window system still has as its focus as the
// preview goes.
TEST_F(w_printpreview_test, file_exit_gives_the_keys_back_to_the_list_it_previewed) {
    library_writer writer(library_form::ansi);
    writer.add_entry({QStringLiteral("w_main.srw"), source_data(library_form::ansi, "x")});
    w_s_library_dump* sheet = open(write(QStringLiteral("exit.pbl"), writer.build()));
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump* list = sheet->dw_lib_blocks;
    struct Case {
        const char* how;
        std::function<void(w_printpreview&)> choose;
    };
    const Case cases[] = {
        {"Alt+F, E",
         [](w_printpreview& preview) { choose_by_keys(preview, Qt::Key_F, Qt::Key_E); }},
        {"File/Exit by mouse", [](w_printpreview& preview) { choose_by_mouse(preview, "m_exit"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(test::make_active(*frame));
        QPointer<w_printpreview> preview = request_preview(*list);
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview; }));
        c.choose(*preview);
        EXPECT_TRUE(preview.isNull() || !preview->isVisible()) << "the preview stayed";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == frame; }))
            << "the keys went to "
            << (QApplication::activeWindow() != nullptr ? "another window" : "no window");
        EXPECT_EQ(QApplication::focusWidget(), list);
    }
}

// File/Exit in the frame while the preview prints: the program stays whole
// (the frame shown, the hand-over server serving) until the job has ended,
// then the preview and the frame close and the server stops, so that nothing
// of the program is left to hold a later start.
TEST_F(w_printpreview_test, exit_during_a_print_ends_the_program_after_the_job) {
    dw_store source;
    QPointer<w_printpreview> preview = preview_of_long_list(source, 600);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(frame->is_serving());
    const int pages = preview->dw_report->page_count();
    ASSERT_GT(pages, 2);
    menu_item* exit = frame->menu_id()->item(QStringLiteral("m_exit"));
    ASSERT_NE(exit, nullptr);

    bool exited = false;
    bool whole_during_job = true;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (preview.isNull() || !preview->job_running())
            return;
        if (!exited) {
            exited = true;
            exit->action()->trigger();
        }
        whole_during_job =
            whole_during_job && frame->isVisible() && frame->is_serving() && preview->isVisible();
    });
    poll.start(0);
    env.dialogs.answer_save(env.path(QStringLiteral("exit.pdf")));
    QTest::mouseClick(button(*preview, "m_print"), Qt::LeftButton);
    poll.stop();
    ASSERT_TRUE(exited);
    EXPECT_TRUE(whole_during_job);
    EXPECT_EQ(test::pdf_page_count(env.path(QStringLiteral("exit.pdf"))), pages);

    // After the job: the exit asked for.
    const QDeadlineTimer deadline(10'000);
    while ((!preview.isNull() || frame->isVisible()) && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(preview.isNull());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(frame->is_serving());
    // No window of the program is left: the application's last window has
    // closed, and its run ends.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
}

TEST_F(w_printpreview_test,
       ctrl_p_opens_the_options_in_the_preview_and_prints_the_sheet_in_the_frame) {
    udw_pbl_dump* list = open_fixture_list();
    if (list == nullptr)
        GTEST_SKIP() << "shared fixtures absent";
    w_printpreview* preview = request_preview(*list);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    int options = 0;
    bool confirm = false;
    response_window::set_runner([&](response_window& dialog) {
        ++options;
        auto* print_options = qobject_cast<w_dw_print_options*>(&dialog);
        ASSERT_NE(print_options, nullptr);
        QTest::mouseClick(confirm ? print_options->cb_ok : print_options->cb_cancel,
                          Qt::LeftButton);
    });
    const size_t asked = env.dialogs.file_requests.size();

    // In the preview: its options dialog, nothing of the frame's printing;
    // cancelled, nothing prints.
    QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
    settle();
    EXPECT_EQ(options, 1);
    EXPECT_EQ(env.dialogs.file_requests.size(), asked);

    // Confirmed: the report prints, here into a PDF file.
    confirm = true;
    const QString pdf = env.path(QStringLiteral("options.pdf"));
    env.dialogs.answer_save(pdf);
    QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
    settle();
    EXPECT_EQ(options, 2);
    EXPECT_EQ(env.dialogs.file_requests.size(), asked + 1);
    EXPECT_EQ(pdf_page_count(pdf), preview->dw_report->page_count());
    EXPECT_EQ(microhelp(*preview), QStringLiteral(" Finished"));

    // In the frame: the frame prints its active sheet (into a PDF file it
    // asks for); the preview's dialog does not open.
    ASSERT_TRUE(test::make_active(*frame));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_P, Qt::ControlModifier);
    settle();
    EXPECT_EQ(options, 2);
    ASSERT_EQ(env.dialogs.file_requests.size(), asked + 2);
    EXPECT_EQ(env.dialogs.file_requests.back().request.title, QStringLiteral("Print to PDF"));
}

TEST_F(w_printpreview_test, the_opening_parameters_give_the_definition_in_their_order) {
    dw_store source;
    source.Create(long_list_syntax());
    source.assign_rows({{dw_value(QStringLiteral("a"))}, {dw_value(QStringLiteral("b"))}});
    const QString saved = env.path(QStringLiteral("saved.psr"));
    {
        dw_store file_report;
        file_report.Create(long_list_syntax());
        file_report.assign_rows({{dw_value(QStringLiteral("from file"))}});
        ASSERT_EQ(file_report.SaveAs(saved, dw_save_type::report), 1);
    }
    // The syntax of a definition with a second column, to tell it apart.
    QString two_columns = long_list_syntax();
    two_columns.replace(
        QStringLiteral("name=line dbname=\"line\" ) )"),
        QStringLiteral(
            "name=line dbname=\"line\" )\r\n column=(type=long name=extra dbname=\"extra\" ) )"));

    struct Case {
        const char* what;
        QString name, syntax;
        bool with_source;
        QString psr, command;
        int columns;    // of the report's definition
        int32_t rows;   // of the report
        QString first;  // the first row's line
        bool window;    // a window (true) or the popup alone
    };
    const Case cases[] = {
        {"the source alone", {}, {}, true, {}, {}, 1, 2, QStringLiteral("a"), true},
        {"a syntax, rows of the source", {}, two_columns, true, {}, {}, 2, 0, {}, true},
        {"a report file wins", {}, {}, true, saved, {}, 1, 1, QStringLiteral("from file"), true},
        {"invisible, any case",
         {},
         {},
         true,
         {},
         QStringLiteral("INVISIBLE now"),
         1,
         2,
         QStringLiteral("a"),
         false},
        {"the word after a blank",
         {},
         {},
         true,
         {},
         QStringLiteral(" invisible"),
         1,
         2,
         QStringLiteral("a"),
         true},
        {"nothing at all", {}, {}, false, {}, {}, 0, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* preview = new w_printpreview(frame);
        s_w_printpreview parm;
        parm.s_datawindowname = c.name;
        parm.s_dwsyntax = c.syntax;
        if (c.with_source)
            parm.apo_datasource = &source;
        parm.s_psrfile = c.psr;
        parm.s_command = c.command;
        preview->open(parm);
        settle();
        dw_store& report = preview->dw_report->store();
        EXPECT_EQ(report.column_count(), c.columns);
        EXPECT_EQ(report.RowCount(), c.rows);
        if (!c.first.isEmpty()) {
            EXPECT_EQ(report.GetItemString(1, QStringLiteral("line")), c.first);
        }
        EXPECT_EQ(report.Describe(QStringLiteral("datawindow.print.preview")),
                  QStringLiteral("yes"));
        EXPECT_EQ(preview->ib_open_gui, c.window);
        EXPECT_EQ(preview->isVisible(), c.window);
        EXPECT_EQ(preview->iw_status != nullptr, c.window);
        EXPECT_EQ(preview->iw_status_popup != nullptr, !c.window);
        // Every microhelp text reaches what is open: the popup without the blank.
        EXPECT_EQ(preview->setmicrohelp(QStringLiteral("Finished")), 1);
        preview->wf_set_progress(42, 100);
        if (c.window) {
            EXPECT_EQ(microhelp(*preview), QStringLiteral(" Finished"));
            EXPECT_EQ(preview->iw_status->dw_progress->value(), 42);
        } else {
            EXPECT_EQ(preview->iw_status_popup->st_hinweis->text(), QStringLiteral("Finished"));
            EXPECT_EQ(preview->iw_status_popup->st_prozent->text(), QStringLiteral("42 %"));
        }
        // The report's items follow whether it has a definition.
        EXPECT_EQ(item(*preview, "m_print")->enabled(), c.columns > 0);
        preview->close();
        settle();
    }
    EXPECT_EQ(source.RowCount(), 2);
}

TEST_F(w_printpreview_test,
       fitting_turns_the_page_for_landscape_and_reports_an_unknown_orientation) {
    dw_store source;
    w_printpreview* preview = preview_of_long_list(source, 20);
    ASSERT_NE(preview, nullptr);
    dw_store& report = preview->dw_report->store();
    const QSizeF paper =
        preview->dw_report->report().page_layout().pageSize().size(QPageSize::Point);
    const double px = 96.0 / 72.0 * screen_dpi_scale();
    const int control = preview->dw_report->height();
    const auto expected = [&](double page) {
        return std::clamp((control - 17) * 100 / int(page * px), 10, 400);
    };

    ASSERT_EQ(report.Modify(QStringLiteral("datawindow.print.orientation=1")), QString());
    EXPECT_EQ(preview->ue_dwn_zoom_full(QStringLiteral("Height")), 1);
    EXPECT_EQ(preview->dw_report->zoom(), expected(paper.width()));  // the paper turned

    ASSERT_EQ(report.Modify(QStringLiteral("datawindow.print.orientation=2")), QString());
    EXPECT_EQ(preview->ue_dwn_zoom_full(QStringLiteral("h")), 1);
    EXPECT_EQ(preview->dw_report->zoom(), expected(paper.height()));

    // A mode other than height or width changes nothing.
    preview->dw_report->ue_dwn_zoom(100);
    EXPECT_EQ(preview->ue_dwn_zoom_full(QStringLiteral("x")), 1);
    EXPECT_EQ(preview->ue_dwn_zoom_full(QString()), 1);
    EXPECT_EQ(preview->dw_report->zoom(), 100);
    EXPECT_TRUE(env.dialogs.messages.empty());

    // An orientation the report should not have: said, then the paper as it is.
    ASSERT_EQ(report.Modify(QStringLiteral("datawindow.print.orientation=7")), QString());
    EXPECT_EQ(preview->ue_dwn_zoom_full(QStringLiteral("h")), 1);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, QStringLiteral("Datawindow"));
    EXPECT_EQ(env.dialogs.messages[0].text, QStringLiteral("Unknown Print Orientation!"));
    EXPECT_EQ(preview->dw_report->zoom(), expected(paper.height()));
}

}  // namespace tarnvik
