/*
 * Drives the two small number dialogs, Go To Line and Set Tab Width, through their open functions,
 * which hand back the answer as a string. A call to open returns only when the dialog has ended,
 * so each test first sets up a scoped_response_runner whose callback receives the dialog, checks
 * it, types into it and ends it. The last two tests run the same steps on both dialogs, with
 * parts_of hiding the different member names.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/app_environment.h"
#include "editor/w_goto.h"
#include "editor/w_tabwidth.h"
#include "support/response_runner.h"

namespace tarnvik {

namespace {

// What a test sees of either dialog: its field and its two buttons.
struct dialog_parts {
    QLineEdit* field;
    QPushButton* accept;
    QPushButton* cancel;
};

// Anything that is not a w_goto is taken to be a w_tabwidth, so the argument must be one of these
// two.
dialog_parts parts_of(response_window& dialog) {
    if (auto* go = qobject_cast<w_goto*>(&dialog))
        return {go->em_line, go->cb_goto, go->cb_cancel};
    auto& tab = *qobject_cast<w_tabwidth*>(&dialog);
    return {tab.em_width, tab.cb_ok, tab.cb_cancel};
}

// Opens one of the two dialogs through its opener, as the sheet does.
using opener = QString (*)(QWidget*);
// The name goes into the failure trace; the function pointer lets one loop body open either
// dialog.
const std::pair<const char*, opener> both_dialogs[] = {
    {"w_goto", &w_goto::open},
    {"w_tabwidth", &w_tabwidth::open},
};

// Works through key events, so a character the field refuses is refused here as it is for a user.
// With an empty text the field is simply left empty.
void retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

}  // namespace

TEST(w_goto, shows_its_title_texts_and_starts_at_line_one_every_time) {
    test::app_environment env;
    QStringList seen;
    // One runner serves both openings, so its callback runs twice and the list collects the first
    // text of each.
    test::scoped_response_runner runner([&](response_window& dialog) {
        auto& go = *qobject_cast<w_goto*>(&dialog);
        EXPECT_EQ(go.windowTitle(), "Go To Line");
        EXPECT_EQ(go.st_1->text(), "Line:");
        EXPECT_EQ(go.cb_goto->text(), "Go To");
        EXPECT_EQ(go.cb_cancel->text(), "Cancel");
        EXPECT_TRUE(go.cb_goto->isDefault());
        EXPECT_EQ(QApplication::focusWidget(), go.em_line);
        // Read before retyping, since it is the initial text that matters.
        seen << go.em_line->text();
        retype(go.em_line, "42");
        QTest::mouseClick(go.cb_goto, Qt::LeftButton);
    });
    EXPECT_EQ(w_goto::open(nullptr), "42");
    EXPECT_EQ(w_goto::open(nullptr), "42");
    EXPECT_EQ(seen, (QStringList{"1", "1"}));  // the last entry is not kept
}

TEST(w_tabwidth, shows_the_stored_width_read_afresh_at_every_opening) {
    test::app_environment env;
    struct Case {
        const char* stored;  // nullptr: no value
        const char* shown;
    };
    // The order matters: all rows share one environment, and only the first still finds nothing
    // stored. An empty value counts as no value and gives 3 as well.
    const Case cases[] = {{nullptr, "3"}, {"", "3"}, {"8", "8"}, {"12", "12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored)
            gn_app().of_setreg("TabWidth", QString::fromLatin1(c.stored));
        QString shown;
        test::scoped_response_runner runner([&](response_window& dialog) {
            auto& tab = *qobject_cast<w_tabwidth*>(&dialog);
            EXPECT_EQ(tab.windowTitle(), "Set Tab Width");
            EXPECT_EQ(tab.st_1->text(), "Tab Width:");
            EXPECT_EQ(tab.cb_ok->text(), "OK");
            EXPECT_TRUE(tab.cb_ok->isDefault());
            EXPECT_EQ(QApplication::focusWidget(), tab.em_width);
            shown = tab.em_width->text();
            // The field is accepted untouched, so the result must equal the text shown.
            QTest::mouseClick(tab.cb_ok, Qt::LeftButton);
        });
        EXPECT_EQ(w_tabwidth::open(nullptr), QString::fromLatin1(c.shown));
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    }
    // The dialog stores nothing itself.
    EXPECT_EQ(gn_app().of_getreg("TabWidth", "(none)"), "12");
}

// Cancelling is reported by the word "cancel" in the same string that otherwise carries the field.
// The field accepts only digits, so no entry can be mistaken for it, and an empty field that is
// accepted gives an empty string instead.
TEST(response_dialogs, enter_hands_back_the_field_and_every_other_way_out_is_cancel) {
    test::app_environment env;
    enum class way { enter, button, escape, cancel_button, close_box };
    struct Case {
        const char* name;
        way how;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"enter", way::enter, "17", "17"},
        {"button", way::button, "00005", "00005"},  // handed back as it stands
        {"empty field", way::button, "", ""},
        {"escape", way::escape, "17", "cancel"},
        {"cancel button", way::cancel_button, "17", "cancel"},
        {"close box", way::close_box, "17", "cancel"},
    };
    for (const auto& [dialog_name, open] : both_dialogs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(dialog_name) + " " + c.name);
            // Made anew for each case, so its count of opened dialogs starts at zero and must end
            // at one.
            test::scoped_response_runner runner([&](response_window& dialog) {
                const dialog_parts parts = parts_of(dialog);
                retype(parts.field, QString::fromLatin1(c.typed));
                switch (c.how) {
                    case way::enter:
                        QTest::keyClick(parts.field, Qt::Key_Return);
                        break;
                    case way::button:
                        QTest::mouseClick(parts.accept, Qt::LeftButton);
                        break;
                    case way::escape:
                        QTest::keyClick(parts.field, Qt::Key_Escape);
                        break;
                    case way::cancel_button:
                        QTest::mouseClick(parts.cancel, Qt::LeftButton);
                        break;
                    case way::close_box:
                        dialog.close();
                        break;
                }
            });
            EXPECT_EQ(open(nullptr), QString::fromLatin1(c.expected));
            EXPECT_EQ(runner.opened, 1);
            EXPECT_FALSE(runner.still_open);
        }
    }
}

TEST(response_dialogs, the_field_takes_five_digits_and_nothing_else) {
    test::app_environment env;
    for (const auto& [dialog_name, open] : both_dialogs) {
        SCOPED_TRACE(dialog_name);
        test::scoped_response_runner runner([&](response_window& dialog) {
            const dialog_parts parts = parts_of(dialog);
            // The minus, the letters, the plus, the point and the blank are dropped. Of the digits
            // 1 to 8 the first five fill the field, and 6, 7 and 8 find no room.
            retype(parts.field, "-1a2+b3.4 5678");
            EXPECT_EQ(parts.field->text(), "12345");
            QTest::keyClick(parts.field, Qt::Key_Return);
        });
        EXPECT_EQ(open(nullptr), "12345");
    }
}

}  // namespace tarnvik
