/*
 * Drives the sort dialog, the filter dialog and the standard dialog provider of a dw_store with
 * real mouse and key events, and checks what the store or the dialog holds afterwards. Some tests
 * build a dialog directly on a store; others give the store a provider, so that SetSort(),
 * SetFilter() or SaveAs() without arguments asks the user. Every test begins by filling a store
 * with the same three rows. File choices and message boxes go through scripted_dialogs, which has
 * to exist, with its answers queued, before the call that asks.
 */
#include "runtime/datawindow/dw_dialogs.h"
#include "runtime/datawindow/dw_filter_dialog.h"
#include "runtime/datawindow/dw_model_fixtures.h"
#include "runtime/datawindow/dw_report_provider.h"
#include "runtime/datawindow/dw_sort_dialog.h"
#include "runtime/datawindow/dw_store.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tarnvik;

namespace {

// Failed expectations print a std::string as readable text, and comparing it with a char literal
// compares the contents.
std::string s(const QString& q) {
    return q.toStdString();
}

// A file that cannot be opened reads as empty, so a caller sees a missing file and an empty one
// alike; comparing with bytes that are not empty fails for both.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The values stand in the order name, size, changed, kind, hidden. Beta and alpha share size 3, so
// a second sort key has a tie to decide, and gamma with size 1 falls on the other side of a filter
// such as "size > 2". An ASSERT that fails in here leaves only this helper, and the test goes on.
void fill(dw_store& store) {
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    const QDateTime t(QDate(2024, 1, 2), QTime(3, 4, 5));
    ASSERT_EQ(
        store.assign_rows({{QString("beta"), int64_t(3), t, QString("1"), int64_t(0)},
                           {QString("alpha"), int64_t(3), t, QString("2"), int64_t(0)},
                           {QString("gamma"), int64_t(1), dw_value(), dw_value(), int64_t(7)}}),
        3);
}

// Rows count from 1, and the result follows the store's current order and filter, which is how the
// tests see the effect of Sort() and Filter().
QStringList names(dw_store& store) {
    QStringList out;
    for (int32_t r = 1; r <= store.RowCount(); ++r)
        out << store.GetItemString(r, "name");
    return out;
}

// Clicks (or double-clicks) the entry of a list that shows `text`.
void click_item(QListWidget* list, const QString& text, bool twice = false) {
    ASSERT_NE(list, nullptr);
    const auto items = list->findItems(text, Qt::MatchExactly);
    // The text must be the one shown at that moment: a sort entry turned descending is found as
    // "name (descending)", no longer as "name".
    ASSERT_EQ(items.size(), 1) << s(text);
    // visualItemRect() is relative to the visible part of the list, so an entry scrolled out of
    // view would give a point outside the viewport.
    list->scrollToItem(items.front());
    const QPoint at = list->visualItemRect(items.front()).center();
    // An item view takes its mouse events on the viewport, not on the frame around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // The double click goes to the same point as the single click, so the single click must leave
    // the entry where it is.
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A check box toggles when its box is clicked (the widget may be wider than
// its box and text).
void click(QCheckBox* box) {
    // Overload resolution picks this version by the pointer's static type: a check box held as a
    // QAbstractButton* would be clicked at the centre of the widget instead.
    ASSERT_NE(box, nullptr);
    QStyleOptionButton option;
    // The option carries the widget's rectangle, state and layout direction, from which the style
    // works out where the box is drawn.
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

void click_ok(QDialog& dialog) {
    // Pressing the button, and not calling accept(), lets the dialog's own check run first; the
    // filter dialog relies on that to refuse an expression.
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    click(box->button(QDialogButtonBox::Ok));
}

// The list must not be null. The texts come from top to bottom, so comparing them checks the order
// as well as the contents.
QStringList entries(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A provider whose dialogs a test drives: shown without a blocking exec(),
// `drive` clicks and types, and the dialog's result is what the buttons left.
dw_standard_dialogs driven(std::function<void(QDialog&)> drive) {
    // The callable is moved into the returned provider, which then owns it. A drive that closes
    // nothing leaves the result at 0, which is QDialog::Rejected, so it counts as a cancel.
    return dw_standard_dialogs([drive = std::move(drive)](QDialog& dialog) {
        dialog.show();
        drive(dialog);
        return dialog.result();
    });
}

}  // namespace

TEST(dw_sort_dialog, clicks_build_columns_and_directions) {
    dw_store store;
    fill(store);
    dw_sort_dialog dialog(store);
    dialog.show();
    auto* columns = dialog.findChild<QListWidget*>("columns");
    auto* order = dialog.findChild<QListWidget*>("order");
    auto* add = dialog.findChild<QPushButton*>("add");
    auto* ascending = dialog.findChild<QCheckBox*>("ascending");
    ASSERT_TRUE(columns && order && add && ascending);
    EXPECT_EQ(entries(columns), QStringList({"name", "size", "changed", "kind", "hidden"}));

    // Each of the two ways to add is used once: "size" by selecting it and pressing the button,
    // "name" by a double click. An added column leaves the left list, so it cannot be chosen
    // twice.
    click_item(columns, "size");
    click(add);
    click_item(columns, "name", true);  // a double click adds as well
    EXPECT_EQ(entries(order), QStringList({"size", "name"}));
    EXPECT_EQ(entries(columns), QStringList({"changed", "kind", "hidden"}));
    // "name" is the entry selected: it turns descending.
    EXPECT_TRUE(ascending->isChecked());
    click(ascending);
    EXPECT_EQ(entries(order), QStringList({"size", "name (descending)"}));
    // Selecting an entry makes the check box show that entry's direction. It goes from off for
    // "name" back to on for "size", and the criteria below prove that this change of the box did
    // not alter either entry.
    click_item(order, "size");
    EXPECT_TRUE(ascending->isChecked());
    // The list runs from the first sort key to the last, and each column is followed by A for
    // ascending or D for descending.
    EXPECT_EQ(s(dialog.criteria()), "size A, name D");

    // A double click takes an entry out again.
    click_item(order, "size", true);
    EXPECT_EQ(s(dialog.criteria()), "name D");
    EXPECT_TRUE(entries(columns).contains("size"));
    click_ok(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A screen reader works the direction box by its Toggle action, which sends
// no click: the entry takes the direction the box shows, as from a click.
TEST(dw_sort_dialog, the_direction_toggled_through_its_accessible_action_is_taken) {
    dw_store store;
    fill(store);
    dw_sort_dialog dialog(store);
    dialog.show();
    auto* columns = dialog.findChild<QListWidget*>("columns");
    auto* order = dialog.findChild<QListWidget*>("order");
    auto* ascending = dialog.findChild<QCheckBox*>("ascending");
    ASSERT_TRUE(columns && order && ascending);
    click_item(columns, "size", true);
    click_item(columns, "name", true);
    // Qt keeps the interface in its own cache, so the test must not delete it.
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(ascending);
    ASSERT_NE(told, nullptr);
    ASSERT_NE(told->actionInterface(), nullptr);
    // The action is looked up by name first, since doAction() returns nothing that would tell an
    // unknown action from one that ran.
    ASSERT_TRUE(told->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    struct Step {
        const char* entry;  // the entry chosen before the toggle
        const char* criteria;
    };
    // The steps build on one another, so their order matters. From "size A, name A" the first
    // turns name to D, the second size to D, and the third name back to A. By then the entry reads
    // "name (descending)", hence the longer text.
    const Step steps[] = {{"name", "size A, name D"},
                          {"size", "size D, name D"},
                          {"name (descending)", "size D, name A"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.entry);
        // The click loads the entry's direction into the box, and the toggle then flips it for
        // that entry alone.
        click_item(order, QString::fromLatin1(step.entry));
        told->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(s(dialog.criteria()), step.criteria);
    }
}

TEST(dw_sort_dialog, starts_from_the_criteria_in_force) {
    dw_store store;
    fill(store);
    // The criteria must be set before the dialog is built, because its constructor fills the lists
    // from them; the dialog is not even shown here. Reading criteria() back untouched must give
    // the same text.
    ASSERT_EQ(store.SetSort(QString("size D, name A")), 1);
    dw_sort_dialog dialog(store);
    auto* columns = dialog.findChild<QListWidget*>("columns");
    auto* order = dialog.findChild<QListWidget*>("order");
    EXPECT_EQ(entries(order), QStringList({"size (descending)", "name"}));
    EXPECT_FALSE(entries(columns).contains("size"));
    EXPECT_EQ(s(dialog.criteria()), "size D, name A");
}

TEST(dw_standard_dialogs, set_sort_without_text_takes_what_the_dialog_gives) {
    dw_store store;
    fill(store);
    auto dialogs = driven([](QDialog& dialog) {
        click_item(dialog.findChild<QListWidget*>("columns"), "size");
        click(dialog.findChild<QPushButton*>("add"));
        click_item(dialog.findChild<QListWidget*>("columns"), "name");
        click(dialog.findChild<QPushButton*>("add"));
        // The entry added last is the selected one, so this turns "name" to descending without a
        // click in the order list.
        click(dialog.findChild<QCheckBox*>("ascending"));
        click_ok(dialog);
    });
    // The store gets a pointer, so the provider is a local of the test that outlives the calls
    // using it.
    store.set_dialog_provider(&dialogs);
    ASSERT_EQ(store.SetSort(), 1);
    EXPECT_EQ(s(store.sort_criteria()), "size A, name D");
    // The dialog sets criteria; sorting stays the caller's step.
    EXPECT_EQ(names(store), QStringList({"beta", "alpha", "gamma"}));
    ASSERT_EQ(store.Sort(), 1);
    // Gamma has the smallest size and comes first; beta and alpha tie at 3, and the descending
    // name puts beta before alpha.
    EXPECT_EQ(names(store), QStringList({"gamma", "beta", "alpha"}));

    // Cancel: -1 and the criteria stay.
    auto cancel = driven([](QDialog& dialog) {
        // The entry is really removed before the dialog is rejected, so the unchanged criteria
        // afterwards show that a cancelled edit does not reach the store.
        click_item(dialog.findChild<QListWidget*>("order"), "size", true);
        dialog.reject();
    });
    store.set_dialog_provider(&cancel);
    EXPECT_EQ(store.SetSort(), -1);
    EXPECT_EQ(s(store.sort_criteria()), "size A, name D");
}

TEST(dw_filter_dialog, a_bad_expression_is_explained_and_the_dialog_stays_open) {
    test::scripted_dialogs boxes;
    dw_store store;
    fill(store);
    dw_filter_dialog dialog(store);
    dialog.show();
    auto* text = dialog.findChild<QPlainTextEdit*>("expression");
    ASSERT_NE(text, nullptr);

    struct Case {
        const char* typed;
    };
    // Three different faults: an expression that breaks off, a column that does not exist, and a
    // text column compared with a number.
    const Case bad[] = {{"size >"}, {"nosuch = 1"}, {"name > 3"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.typed);
        text->clear();
        const QString typed = QString::fromUtf8(c.typed);
        QTest::keyClicks(text, typed);
        // Messages pile up over the cases, so the count is taken just before the click and must
        // grow by exactly one.
        const size_t before = boxes.messages.size();
        click_ok(dialog);
        ASSERT_EQ(boxes.messages.size(), before + 1);
        EXPECT_EQ(s(boxes.messages.back().title), "Specify Filter");
        EXPECT_TRUE(boxes.messages.back().text.contains("not valid"));
        EXPECT_TRUE(boxes.messages.back().text.contains(typed));
        // The reason given is the store's own.
        EXPECT_TRUE(boxes.messages.back().text.contains(store.check_filter(typed)));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // The refused text stays in the editor for the user to correct.
        EXPECT_EQ(s(text->toPlainText()), c.typed);
    }

    // Columns and functions go in at the cursor.
    text->clear();
    // Inserting "upper( )" leaves the cursor just after the opening bracket, so the column lands
    // inside and gives "upper(name )". The End key then moves past the closing bracket before the
    // rest is typed.
    click_item(dialog.findChild<QListWidget*>("functions"), "upper( )", true);
    click_item(dialog.findChild<QListWidget*>("columns"), "name", true);
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClicks(text, " = 'ALPHA' or size < 2");
    EXPECT_EQ(s(dialog.expression()), "upper(name ) = 'ALPHA' or size < 2");
    click_ok(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The three messages are those of the bad expressions; the valid one adds none.
    EXPECT_EQ(boxes.messages.size(), 3u);
}

TEST(dw_standard_dialogs, set_filter_without_text_takes_a_checked_expression) {
    test::scripted_dialogs boxes;
    dw_store store;
    fill(store);
    auto dialogs = driven([](QDialog& dialog) {
        auto* text = dialog.findChild<QPlainTextEdit*>("expression");
        // The refused text and the cursor stay as they were, so typing " 2" completes it to "size
        // > 2". One message in all proves that the first OK was refused and the second was not.
        QTest::keyClicks(text, "size >");
        click_ok(dialog);  // refused: the dialog stays
        QTest::keyClicks(text, " 2");
        click_ok(dialog);
    });
    store.set_dialog_provider(&dialogs);
    ASSERT_EQ(store.SetFilter(), 1);
    EXPECT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(s(store.filter_expression()), "size > 2");
    ASSERT_EQ(store.Filter(), 1);
    // Beta and alpha have size 3 and pass; gamma with size 1 is filtered out.
    EXPECT_EQ(names(store), QStringList({"beta", "alpha"}));

    // The dialog starts from the filter in force; emptied, it shows every row.
    auto clear = driven([](QDialog& dialog) {
        auto* text = dialog.findChild<QPlainTextEdit*>("expression");
        EXPECT_EQ(s(text->toPlainText()), "size > 2");
        text->selectAll();
        // An empty expression passes the check and is accepted, which takes the filter away:
        // SetFilter() returns 1, unlike the -1 of a cancel.
        QTest::keyClick(text, Qt::Key_Delete);
        click_ok(dialog);
    });
    store.set_dialog_provider(&clear);
    ASSERT_EQ(store.SetFilter(), 1);
    ASSERT_EQ(store.Filter(), 1);
    EXPECT_EQ(store.RowCount(), 3);

    auto cancel = driven([](QDialog& dialog) { dialog.reject(); });
    store.set_dialog_provider(&cancel);
    EXPECT_EQ(store.SetFilter(), -1);
}

TEST(dw_standard_dialogs, save_as_without_a_file_writes_the_format_chosen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::scripted_dialogs files;
    dw_store store;
    fill(store);
    dw_report_provider pages(store);
    const dw_view_link pages_link = store.set_view_provider(pages);
    dw_standard_dialogs dialogs;
    store.set_dialog_provider(&dialogs);

    struct Case {
        const char* name;
        // Counted from 0 in the filter text checked below: 1 is the second pair, "Text (*.txt)",
        // and 5 the last, "Report file (*.psr)".
        int type;  // entry of the dialog's filter; -1: chosen by the name's ending
        dw_save_type saved;
        bool headers;
    };
    // The two .txt cases show that the chosen entry decides on headers, as the ending is the same
    // for both. With -1 only the name counts: "named.csv" is written with headers as the CSV entry
    // does, and "named.PSR" shows that the case of the ending does not matter.
    const Case cases[] = {
        {"with.txt", 0, dw_save_type::text, true},
        {"plain.txt", 1, dw_save_type::text, false},
        {"list.csv", 2, dw_save_type::csv, true},
        {"list.html", 3, dw_save_type::html, false},
        {"list.pdf", 4, dw_save_type::pdf, false},
        {"list.psr", 5, dw_save_type::report, false},
        {"named.csv", -1, dw_save_type::csv, true},
        {"named.htm", -1, dw_save_type::html, false},
        {"named.PSR", -1, dw_save_type::report, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        if (c.type >= 0)
            files.answer_save(path, c.type);
        else
            files.answer_save(path);
        // The answer was queued just above; SaveAs() without arguments then asks for the file and
        // finds it waiting.
        ASSERT_EQ(store.SaveAs(), 1);
        const QByteArray bytes = read(path);
        // A PDF file is known by its opening signature and checked by that alone; the other
        // formats must equal the store's own export byte for byte.
        if (c.saved == dw_save_type::pdf)
            EXPECT_TRUE(bytes.startsWith("%PDF"));
        else
            EXPECT_EQ(bytes, store.export_bytes(c.saved, c.headers));
    }
    ASSERT_FALSE(files.file_requests.empty());
    const auto& asked = files.file_requests.back();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(s(asked.request.title), "Save As");
    // The filter is a flat list of label and pattern in turn, parted by commas; two patterns for
    // one entry are joined by a semicolon, so "*.html;*.htm" still counts as one.
    EXPECT_EQ(s(asked.request.filter),
              "Text with headers (*.txt),*.txt,Text (*.txt),*.txt,CSV (*.csv),*.csv,"
              "HTML table (*.html;*.htm),*.html;*.htm,PDF (*.pdf),*.pdf,"
              "Report file (*.psr),*.psr");
    // Each case writes a new name into a fresh folder, so the question about replacing a file does
    // not come up.
    EXPECT_TRUE(files.messages.empty());

    // Cancelled: nothing written.
    files.cancel_file();
    EXPECT_EQ(store.SaveAs(), -1);
}

TEST(dw_standard_dialogs, save_as_asks_before_it_replaces_a_file) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::scripted_dialogs files;
    dw_store store;
    fill(store);
    dw_standard_dialogs dialogs;
    store.set_dialog_provider(&dialogs);
    const QString path = dir.filePath("old.txt");
    {
        // The inner block closes the file and flushes its contents before SaveAs() looks at the
        // path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // One SaveAs() uses up two answers: the file name first, then the button of the question about
    // replacing it, where 1 is Yes and 2 is No.
    files.answer_save(path, 1);
    files.answer_message(2);  // No
    // Answering No ends like a cancel, with -1, and the old contents stay.
    EXPECT_EQ(store.SaveAs(), -1);
    EXPECT_EQ(read(path), QByteArray("keep me"));
    ASSERT_EQ(files.messages.size(), 1u);
    EXPECT_TRUE(files.messages[0].text.contains("old.txt"));
    EXPECT_EQ(files.messages[0].buttons, msg_buttons::yes_no);

    files.answer_save(path, 1);
    files.answer_message(1);  // Yes
    EXPECT_EQ(store.SaveAs(), 1);
    // Entry 1 is text without headers, and the old contents are gone completely, not merely added
    // to.
    EXPECT_EQ(read(path), store.export_bytes(dw_save_type::text, false));
}

TEST(dw_standard_dialogs, a_report_file_saved_from_the_dialog_loads_again_as_data_object) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::scripted_dialogs files;
    dw_store store;
    fill(store);
    // Modify() gives back an empty text on success. Both properties are changed at run time, so
    // the saved file has to carry the store's present definition along with its rows.
    ASSERT_EQ(s(store.Modify("datawindow.print.orientation = 1 name.width=444")), "");
    dw_standard_dialogs dialogs;
    store.set_dialog_provider(&dialogs);
    const QString path = dir.filePath("list.psr");
    files.answer_save(path, 5);
    ASSERT_EQ(store.SaveAs(), 1);

    dw_store back;
    // The path of the report file stands in place of a data object's name, and both definition and
    // rows come from it; no rows are assigned to this store.
    ASSERT_EQ(back.SetDataObject(path), 1);
    EXPECT_EQ(s(back.Describe("datawindow.syntax")), s(store.Describe("datawindow.syntax")));
    EXPECT_EQ(s(back.Describe("datawindow.data")), s(store.Describe("datawindow.data")));
    // Asked for two properties at once, Describe() answers with one value per line, in the order
    // asked.
    EXPECT_EQ(s(back.Describe("datawindow.print.orientation name.width")), "1\n444");
    EXPECT_EQ(back.RowCount(), 3);
}

TEST(dw_dialogs, label_mnemonics_move_the_focus_to_their_lists) {
    dw_store store;
    fill(store);
    dw_sort_dialog sort(store);
    dw_filter_dialog filter(store);
    struct Case {
        QDialog* dialog;
        // The same letter may serve both dialogs, as C does, because a shortcut works only within
        // the active window.
        Qt::Key key;
        const char* target;
    };
    const Case cases[] = {
        {&sort, Qt::Key_C, "columns"},
        {&sort, Qt::Key_O, "order"},
        {&filter, Qt::Key_C, "columns"},
        {&filter, Qt::Key_U, "functions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        c.dialog->show();
        c.dialog->activateWindow();
        // Qt matches a label's shortcut only while its window is active, so the key press has to
        // wait for that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.dialog));
        QTest::keyClick(c.dialog, c.key, Qt::AltModifier);
        ASSERT_NE(c.dialog->focusWidget(), nullptr);
        EXPECT_EQ(c.dialog->focusWidget()->objectName(), QString::fromUtf8(c.target));
        // Both dialogs live through the whole loop; hiding this one leaves the next free to become
        // the active window.
        c.dialog->hide();
    }
}

namespace {

// The keyboard's way to an item of a dialog's list: the label's Alt key, Home
// and Down to the item, then `key` (Enter from the keypad).
void press_on_item(QDialog& dialog, Qt::Key mnemonic, QListWidget& list, const char* item,
                   Qt::Key key) {
    // A failed assertion returns only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    QTest::keyClick(&dialog, mnemonic, Qt::AltModifier);
    ASSERT_EQ(dialog.focusWidget(), &list);
    QTest::keyClick(&list, Qt::Key_Home);
    const QList<QListWidgetItem*> wanted =
        list.findItems(QString::fromLatin1(item), Qt::MatchExactly);
    ASSERT_EQ(wanted.size(), 1);
    // Home goes to row 0, so the item's row number is the number of Down presses: "kind" in name,
    // changed, kind is row 2 and takes two.
    for (int i = 0; i < list.row(wanted.front()); ++i)
        QTest::keyClick(&list, Qt::Key_Down);
    ASSERT_EQ(list.currentItem(), wanted.front());
    // Qt::Key_Enter is the key of the number pad and arrives with the keypad modifier on a real
    // keyboard; Return has none.
    QTest::keyClick(&list, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
}

}  // namespace

TEST(dw_filter_dialog, return_in_a_list_puts_its_name_into_the_expression) {
    // The keyboard's way to a column or function: the label's Alt key, the
    // arrows to the name, Return (or Enter) to insert it; the dialog stays
    // open on the half-written expression.
    test::scripted_dialogs boxes;
    dw_store store;
    fill(store);
    struct Case {
        Qt::Key mnemonic;
        const char* list;
        const char* item;
        Qt::Key key;
        const char* expression;  // after "size > " was typed
    };
    const Case cases[] = {
        {Qt::Key_C, "columns", "name", Qt::Key_Return, "size > name"},
        {Qt::Key_U, "functions", "len( )", Qt::Key_Return, "size > len( )"},
        {Qt::Key_U, "functions", "upper( )", Qt::Key_Enter, "size > upper( )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A new dialog for each case starts with an empty expression, since no filter is set on
        // the store.
        dw_filter_dialog dialog(store);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* text = dialog.findChild<QPlainTextEdit*>("expression");
        auto* list = dialog.findChild<QListWidget*>(QString::fromLatin1(c.list));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(list, nullptr);
        text->setFocus();
        QTest::keyClicks(text, "size > ");
        ASSERT_NO_FATAL_FAILURE(press_on_item(dialog, c.mnemonic, *list, c.item, c.key));
        // Lets queued events run, so that a dialog closing late would be noticed by the checks
        // that follow.
        QApplication::processEvents();
        // Return in a QDialog normally presses its default button. A dialog still open and no
        // message box show that the list used the key up itself and OK was not tried.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(boxes.messages.empty());
        EXPECT_EQ(s(text->toPlainText()), c.expression);
        dialog.reject();
    }
}

TEST(dw_sort_dialog, return_in_a_list_adds_or_removes_its_entry_as_a_double_click_does) {
    // The keyboard's way through the sort dialog: the label's Alt key, the
    // arrows to the entry, Return (or Enter) to move it over; the dialog stays
    // open for the next one.
    dw_store store;
    fill(store);
    // The order list thus begins with one entry, "size (descending)", to which a column can be
    // added or which can be taken out.
    ASSERT_EQ(store.SetSort(QString("size D")), 1);
    struct Case {
        Qt::Key mnemonic;
        const char* list;
        const char* item;
        Qt::Key key;
        QStringList columns;  // the lists afterwards
        QStringList order;
        const char* criteria;
    };
    // Each case starts again from "size D", as a rejected dialog leaves the store alone. In the
    // last one, "size" returns to the end of the columns, not to its old second place, and an
    // empty order gives empty criteria.
    const Case cases[] = {
        // A column joins the end of the order, ascending, and leaves the columns.
        {Qt::Key_C,
         "columns",
         "kind",
         Qt::Key_Return,
         {"name", "changed", "hidden"},
         {"size (descending)", "kind"},
         "size D, kind A"},
        {Qt::Key_C,
         "columns",
         "name",
         Qt::Key_Enter,
         {"changed", "kind", "hidden"},
         {"size (descending)", "name"},
         "size D, name A"},
        // An entry of the order goes back to the columns.
        {Qt::Key_O,
         "order",
         "size (descending)",
         Qt::Key_Return,
         {"name", "changed", "kind", "hidden", "size"},
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        dw_sort_dialog dialog(store);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* list = dialog.findChild<QListWidget*>(QString::fromLatin1(c.list));
        ASSERT_NE(list, nullptr);
        // Stops the test if the key did not reach the wanted entry, since the lists below would
        // then be compared for nothing.
        ASSERT_NO_FATAL_FAILURE(press_on_item(dialog, c.mnemonic, *list, c.item, c.key));
        QApplication::processEvents();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(entries(dialog.findChild<QListWidget*>("columns")), c.columns);
        EXPECT_EQ(entries(dialog.findChild<QListWidget*>("order")), c.order);
        EXPECT_EQ(s(dialog.criteria()), c.criteria);
        dialog.reject();
    }
}

TEST(dw_dialogs, a_screen_reader_tells_each_list_by_its_label) {
    // As the list is met with the label's Alt key: focused, and told by the
    // label's words, not as a "list".
    dw_store store;
    fill(store);
    struct Case {
        bool sort;  // else the filter dialog
        Qt::Key mnemonic;
        const char* list;
        const char* name;
    };
    const Case cases[] = {
        {true, Qt::Key_C, "columns", "Columns"},
        {true, Qt::Key_O, "order", "Sort order"},
        {false, Qt::Key_C, "columns", "Columns"},
        {false, Qt::Key_U, "functions", "Functions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held by the common base so that one loop serves both dialogs; QDialog's virtual
        // destructor destroys the right type.
        std::unique_ptr<QDialog> dialog;
        if (c.sort)
            dialog = std::make_unique<dw_sort_dialog>(store);
        else
            dialog = std::make_unique<dw_filter_dialog>(store);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto* list = dialog->findChild<QListWidget*>(QString::fromLatin1(c.list));
        ASSERT_NE(list, nullptr);
        QTest::keyClick(dialog.get(), c.mnemonic, Qt::AltModifier);
        // Asks the application, not the dialog, for the focus: the list must really hold the
        // keyboard, which the focused state below depends on.
        ASSERT_EQ(QApplication::focusWidget(), list);
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->role(), QAccessible::List);
        // The name is the label's plain words, without a mark for the Alt key, while the role
        // still tells that it is a list.
        EXPECT_EQ(s(told->text(QAccessible::Name)), c.name);
        EXPECT_TRUE(told->state().focused);
    }
}
