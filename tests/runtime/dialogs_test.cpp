#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "runtime/dialogs.h"
#include "runtime/units.h"
#include "support/scripted_dialogs.h"

namespace tarnvik {

TEST(dialogs, filters_list_every_pattern_in_both_cases) {
    struct Case {
        QString filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Libraries (*.pbl),*.pbl;*.pbd", {"Libraries (*.pbl *.PBL *.pbd *.PBD)"}},
        {"Text,*.txt,All Files (*.*),*.*", {"Text (*.txt *.TXT)", "All Files (*)"}},
        {"", {}},
        {"dangling description", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        EXPECT_EQ(qt_name_filters(c.filter), c.expected);
    }
}

TEST(dialogs, scripted_service_records_and_answers) {
    test::scripted_dialogs scripted;
    scripted.answer_message(2);
    EXPECT_EQ(message_box("Title", "Text", msg_icon::question, msg_buttons::yes_no), 2);
    EXPECT_EQ(message_box("Second", "unscripted"), 1);  // the default button
    ASSERT_EQ(scripted.messages.size(), 2u);
    EXPECT_EQ(scripted.messages[0].title, "Title");
    EXPECT_EQ(scripted.messages[1].icon, msg_icon::information);

    QString path = "proposal.txt", file;
    scripted.answer_save("/tmp/out/chosen.txt");
    EXPECT_EQ(get_file_save_name("Save", path, file, "txt", "Text,*.txt"), 1);
    EXPECT_EQ(path, "/tmp/out/chosen.txt");
    EXPECT_EQ(file, "chosen.txt");
    EXPECT_EQ(get_file_save_name("Save", path, file), 0);  // unscripted: cancelled
    EXPECT_EQ(path, "/tmp/out/chosen.txt");                // and left as it was
    EXPECT_EQ(scripted.file_requests.at(0).request.path, "proposal.txt");

    QString folder = "/start";
    EXPECT_EQ(get_folder("Pick", folder), 0);
    EXPECT_EQ(folder, "/start");
}

TEST(dialogs, a_typed_extension_chooses_its_type_in_qt_s_save_dialog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString filter = QStringLiteral(
        "Text with headers (*.txt),*.txt,Text (*.txt),*.txt,CSV (*.csv),*.csv,"
        "HTML table (*.html;*.htm),*.html;*.htm,PDF (*.pdf),*.pdf,Report file (*.psr),*.psr");
    struct Case {
        const char* typed;
        int selected;  // the type chosen in the dialog's list
        int type;      // the type saved
        const char* file;
    };
    const Case cases[] = {
        {"x.psr", 0, 5, "x.psr"},      // another type's extension chooses that type
        {"x.PDF", 0, 4, "x.PDF"},      // in any letter case
        {"x.htm", 2, 3, "x.htm"},      // any of a type's patterns
        {"x.txt", 1, 1, "x.txt"},      // the type chosen has the extension too
        {"x", 2, 2, "x.csv"},          // none typed: the chosen type's
        {"x.notes", 0, 0, "x.notes"},  // one no type has: the chosen type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Qt's own dialog is typed into and confirmed with Return once it
        // shows; a deadline closes it should it never take the name.
        QTimer typist;
        QElapsedTimer since;
        since.start();
        QObject::connect(&typist, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr || since.elapsed() > 10000) {
                dialog->reject();
                return;
            }
            name->setText(QString::fromLatin1(c.typed));
            QTest::keyClick(name, Qt::Key_Return);
        });
        typist.start(10);
        QString path;
        QString file;
        int type = c.selected;
        ASSERT_EQ(get_file_save_name_typed(QStringLiteral("Save As"), path, file, type, filter,
                                           dir.path()),
                  1);
        typist.stop();
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(file, QString::fromLatin1(c.file));
        EXPECT_EQ(path, dir.filePath(QString::fromLatin1(c.file)));
    }
}

TEST(dialogs, a_message_box_shows_and_tells_its_lines_ended_by_new_lines) {
    struct Case {
        QString text;  // as the program writes it
        QString told;  // as the box shows it and a screen reader reads it
    };
    const Case cases[] = {
        {"lib.pbl\r\nThe library is damaged.", "lib.pbl\nThe library is damaged."},
        {"a\r\n\r\nb\r\n", "a\n\nb\n"},  // an empty line, and a last one ended
        {"one\ntwo", "one\ntwo"},        // a new line alone stays
        {"one\rtwo", "one\ntwo"},        // a return alone ends a line too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Qt's own box is read once it shows, then closed with its button; a
        // deadline closes it should it never be found.
        QString label_told;
        QString shown;
        QTimer reader;
        QElapsedTimer since;
        since.start();
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown = label->text();
                if (QAccessibleInterface* told = QAccessible::queryAccessibleInterface(label))
                    label_told = told->text(QAccessible::Name);
            }
            if (!label_told.isEmpty() || since.elapsed() > 10000)
                box->button(QMessageBox::Ok)->click();
        });
        reader.start(10);
        EXPECT_EQ(message_box(QStringLiteral("Open"), c.text), 1);
        reader.stop();
        EXPECT_EQ(shown, c.told);
        EXPECT_EQ(label_told, c.told);
    }
}

TEST(units, convert_at_96_dpi_and_scale_with_dpi) {
    EXPECT_DOUBLE_EQ(convert_units(32, unit_conversion::x_units_to_pixels, 1.0), 7.0);
    EXPECT_DOUBLE_EQ(convert_units(100, unit_conversion::y_units_to_pixels, 1.0), 25.0);
    EXPECT_DOUBLE_EQ(convert_units(7, unit_conversion::x_pixels_to_units, 1.0), 32.0);
    EXPECT_DOUBLE_EQ(convert_units(25, unit_conversion::y_pixels_to_units, 1.0), 100.0);
    EXPECT_DOUBLE_EQ(convert_units(32, unit_conversion::x_units_to_pixels, 2.0), 14.0);
    // Whole-number conversions round to the nearest pixel and back.
    const double scale = screen_dpi_scale();
    EXPECT_EQ(units_to_pixels(100, unit_conversion::y_units_to_pixels),
              static_cast<int32_t>(std::lround(25 * scale)));
    // A place or size converts x and widths horizontally, y and heights
    // vertically.
    const auto x = [scale](double units) {
        return static_cast<int>(std::lround(units * 7 / 32 * scale));
    };
    const auto y = [scale](double units) {
        return static_cast<int>(std::lround(units / 4 * scale));
    };
    EXPECT_EQ(units_to_pixels(QRect(64, 100, 320, 40)), QRect(x(64), y(100), x(320), y(40)));
    EXPECT_EQ(units_to_pixels(QSize(3566, 1648)), QSize(x(3566), y(1648)));
    EXPECT_EQ(units_to_pixels(QPoint(873, 428)), QPoint(x(873), y(428)));
}

}  // namespace tarnvik
