/*
 * Drives a uo_seach_properties panel with simulated mouse, keyboard and accessibility input, and
 * checks what it shows, stores and signals. Input goes from the form's widgets into row 1 of the
 * store behind dw_searchprops; starting a search sends that row out through ue_search and writes
 * it to the INI, from which the next panel fills its form. The INI is therefore the state that
 * outlives a panel within a test, and several tests replace the panel to read it back. After a
 * search the panel counts as running until show_search_button() is called, a call the tests make
 * in the holder's place.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "app/app_environment.h"
#include "app/nvo_app.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/units.h"
#include "support/settle.h"
#include "views/uo_seach_properties.h"

namespace tarnvik {

namespace {

using test::settle;

const QString section = QStringLiteral("QWidget_uo_searchobjects");
// Same order as the five flags of ue_search, which follow its three texts as arguments 3 to 7. The
// row saved in the INI orders these columns differently.
const QStringList boxes = {"includepbl", "ignorebinaries", "includepbd", "includesrx",
                           "casesensitive"};

// A holder window with a panel in it, shown, as the search sheet holds one.
class panel_test : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so env is already set up when open()
    // creates the first panel.
    panel_test() { open(); }

    // Creates a new holder and panel; assigning to holder deletes an earlier holder together with
    // its panel. Widget pointers, accessible interfaces and spies taken before a second call
    // belong to the old panel and have to be fetched again.
    void open() {
        holder = std::make_unique<QWidget>();
        panel = new uo_seach_properties(holder.get());
        // The panel is a plain child with no layout, so the holder is sized to it; a smaller
        // holder would clip the form.
        holder->resize(panel->size());
        // The tests check isVisible() and send keys to focused fields, which needs the window
        // shown and active before the first step.
        holder->show();
        holder->activateWindow();
        settle();
    }

    // Gives null when the form has no such widget or it is not a line edit, so a test asserts on
    // the result before relying on a name for the first time.
    QLineEdit* edit(const char* name) const {
        return qobject_cast<QLineEdit*>(panel->form_widget(QString::fromLatin1(name)));
    }
    QCheckBox* box(const QString& name) const {
        return qobject_cast<QCheckBox*>(panel->form_widget(name));
    }
    // The default "?" tells a key that was never written from one that holds an empty string.
    QString ini_data() const {
        return gnv_app()->uf_profilestring(section, QStringLiteral("data"), QStringLiteral("?"));
    }

    // Declared before holder so that it is destroyed after it: the panel goes while the
    // application environment still exists.
    test::app_environment env;
    std::unique_ptr<QWidget> holder;
    // Not owned: holder deletes it as its child, and after holder.reset() the pointer dangles
    // until open() sets it again.
    uo_seach_properties* panel = nullptr;
};

}  // namespace

TEST_F(panel_test, first_start_shows_the_stored_row_with_every_box_set_and_bold) {
    EXPECT_EQ(panel->section(), section);
    EXPECT_EQ(panel->objectName(), "uo_searchobjects");
    EXPECT_EQ(ini_data(), "?");  // creation writes nothing
    ASSERT_NE(edit("rootdirectory"), nullptr);
    EXPECT_EQ(edit("rootdirectory")->text(), "");
    EXPECT_EQ(edit("objectname")->text(), "");
    EXPECT_EQ(edit("searchstring")->text(), "");
    for (const QString& name : boxes) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NE(box(name), nullptr);
        EXPECT_TRUE(box(name)->isChecked());
        EXPECT_TRUE(box(name)->isVisible());
        // The weight follows the tick: 800 for a ticked box, 400 for a cleared one.
        EXPECT_EQ(box(name)->font().weight(), QFont::Weight(800));
        EXPECT_FALSE(box(name)->font().underline());
    }
    EXPECT_EQ(box("includepbl")->text(), "in PB&Ls");
    EXPECT_EQ(box("ignorebinaries")->text(), "Ignore &Binaries");
    EXPECT_EQ(qobject_cast<QLabel*>(panel->form_widget("rootdirectory_t"))->text(), "Search &in:");
    // Protected: the search string and the criteria a search does not use.
    for (const char* name : {"searchstring", "includesrx", "casesensitive", "ignorebinaries"})
        EXPECT_FALSE(panel->form_widget(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char* name : {"rootdirectory", "objectname", "includepbl", "includepbd"})
        EXPECT_TRUE(panel->form_widget(QString::fromLatin1(name))->isEnabled()) << name;
    // Idle: Search shown, Cancel hidden, both in one place.
    EXPECT_TRUE(panel->cb_search->isVisible());
    EXPECT_FALSE(panel->cb_stop->isVisible());
    EXPECT_FALSE(panel->cb_stop->isEnabled());
    // Equal geometry makes the swap look like one button changing its text, so only one of the two
    // may be visible at a time.
    EXPECT_EQ(panel->cb_search->geometry(), panel->cb_stop->geometry());
    EXPECT_EQ(panel->cb_search->text(), "&Search");
    EXPECT_EQ(panel->cb_stop->text(), "&Cancel");
}

TEST_F(panel_test, the_labels_show_their_texts_whole) {
    struct Case {
        const char* label;
        QString shown;  // the text without its accelerator mark
    };
    const Case cases[] = {{"rootdirectory_t", "Search in:"},
                          {"objectname_t", "Search for Objectname:"},
                          {"searchstring_t", "Search for String in Object:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* label = qobject_cast<QLabel*>(panel->form_widget(QString::fromLatin1(c.label)));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        EXPECT_EQ(QString(label->text()).remove(u'&'), c.shown);
        // Measured with the label's own font and without the ampersand, which marks the
        // accelerator and takes no room on screen.
        const int needed = QFontMetrics(label->font()).horizontalAdvance(c.shown);
        EXPECT_GE(label->contentsRect().width(), needed);
        // Inside the form, which shows it.
        const QRect in_form = label->geometry();
        EXPECT_LE(in_form.right(), label->parentWidget()->rect().right());
    }
}

TEST_F(panel_test, protected_boxes_do_not_change_when_clicked) {
    for (const char* name : {"includesrx", "casesensitive", "ignorebinaries"}) {
        SCOPED_TRACE(name);
        QTest::mouseClick(box(QString::fromLatin1(name)), Qt::LeftButton);
        settle();
        EXPECT_TRUE(box(QString::fromLatin1(name))->isChecked());
        // Looks behind the widget as well: rows count from 1, and the stored value must stay 1
        // along with the tick.
        EXPECT_EQ(panel->dw_searchprops->store().GetItemNumber(1, QString::fromLatin1(name)), 1);
    }
}

TEST_F(panel_test, clearing_in_pbls_hides_ignore_binaries_and_keeps_its_value) {
    QTest::mouseClick(box("includepbl"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(box("includepbl")->isChecked());
    EXPECT_EQ(box("includepbl")->font().weight(), QFont::Weight(400));
    // Only the visibility follows includepbl. The value stays in the row, which is why the box is
    // still ticked when it comes back below.
    EXPECT_FALSE(box("ignorebinaries")->isVisible());
    EXPECT_EQ(panel->dw_searchprops->store().GetItemNumber(1, "includepbl"), 0);

    // The keyboard works the box too.
    box("includepbl")->setFocus();
    QTest::keyClick(box("includepbl"), Qt::Key_Space);
    settle();
    EXPECT_TRUE(box("includepbl")->isChecked());
    EXPECT_TRUE(box("ignorebinaries")->isVisible());
    EXPECT_TRUE(box("ignorebinaries")->isChecked());
    EXPECT_EQ(box("includepbl")->font().weight(), QFont::Weight(800));
}

TEST_F(panel_test, search_writes_the_criteria_swaps_the_buttons_and_passes_them_on) {
    QSignalSpy search(panel, &uo_seach_properties::ue_search);
    QTest::mouseClick(edit("rootdirectory"), Qt::LeftButton);
    QTest::keyClicks(edit("rootdirectory"), "/data/libs");
    QTest::mouseClick(edit("objectname"), Qt::LeftButton);
    QTest::keyClicks(edit("objectname"), "w_*");
    QTest::mouseClick(box("includepbd"), Qt::LeftButton);
    QTest::mouseClick(panel->cb_search, Qt::LeftButton);
    settle();

    // Stops the test here if no search was signalled, since at(0) on an empty spy would be out of
    // range.
    ASSERT_EQ(search.count(), 1);
    const QList<QVariant> args = search.at(0);
    EXPECT_EQ(args.at(0).toString(), "/data/libs");
    EXPECT_EQ(args.at(1).toString(), "w_*");
    // Null is stricter than empty: a field never filled in has to reach the receiver as no value,
    // not as a text of length zero.
    EXPECT_TRUE(args.at(2).toString().isNull());  // the search string has no value
    // includepbl, ignorebinaries, includepbd, includesrx, casesensitive
    const bool flags[] = {true, true, false, true, true};
    // The flags start after the three texts: i = 2 reads argument 5, includepbd, which is false
    // because its box was clicked once above.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(args.at(3 + i).toBool(), flags[i]) << i;
    // In the INI in table order: includepbd comes before ignorebinaries there.
    EXPECT_EQ(ini_data(), "/data/libs\tw_*\t\t1\t0\t1\t1\t1");
    EXPECT_FALSE(panel->cb_search->isVisible());
    EXPECT_FALSE(panel->cb_search->isEnabled());
    EXPECT_TRUE(panel->cb_stop->isVisible());
    EXPECT_TRUE(panel->is_running());

    // Cancel asks the holder to stop; the buttons wait for the holder.
    QSignalSpy stop(panel, &uo_seach_properties::ue_stop);
    QTest::mouseClick(panel->cb_stop, Qt::LeftButton);
    EXPECT_EQ(stop.count(), 1);
    EXPECT_TRUE(panel->cb_stop->isVisible());
    // Stands in for the holder reporting that the search has ended; the click on Cancel alone
    // leaves is_running() true.
    panel->show_search_button();
    EXPECT_TRUE(panel->cb_search->isVisible());
    EXPECT_FALSE(panel->cb_stop->isVisible());
    EXPECT_FALSE(panel->is_running());

    // The next panel shows the same form.
    holder.reset();
    open();
    EXPECT_EQ(edit("rootdirectory")->text(), "/data/libs");
    EXPECT_EQ(edit("objectname")->text(), "w_*");
    EXPECT_FALSE(box("includepbd")->isChecked());
    EXPECT_EQ(box("includepbd")->font().weight(), QFont::Weight(400));
    EXPECT_TRUE(box("includepbl")->isChecked());
    EXPECT_EQ(panel->dw_searchprops->Describe("datawindow.data"),
              "/data/libs\tw_*\t\t1\t0\t1\t1\t1");
}

TEST_F(panel_test, a_box_changed_through_its_accessible_action_is_what_the_search_takes) {
    // Switch access and voice control work a box through the actions it
    // lists (a toggle, which sends no click, among them).
    QStringList actions;
    {
        // The interface belongs to a box that the loop below deletes, so the block ends its use
        // before the first holder.reset(); only the action names are kept.
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(box("includepbd"));
        ASSERT_NE(told, nullptr);
        ASSERT_NE(told->actionInterface(), nullptr);
        const QStringList listed = told->actionInterface()->actionNames();
        ASSERT_TRUE(listed.contains(QAccessibleActionInterface::toggleAction()));
        // The ones that work the box, not the focus.
        for (const QString& action : {QAccessibleActionInterface::toggleAction(),
                                      QAccessibleActionInterface::pressAction()})
            if (listed.contains(action))
                actions << action;
    }
    for (const QString& action : actions) {
        SCOPED_TRACE(action.toStdString());
        holder.reset();
        open();
        QSignalSpy search(panel, &uo_seach_properties::ue_search);
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(box("includepbd"));
        ASSERT_NE(told, nullptr);
        ASSERT_NE(told->actionInterface(), nullptr);
        ASSERT_TRUE(told->actionInterface()->actionNames().contains(action));
        // The search before left it unticked in the INI: ticked by a click.
        if (!box("includepbd")->isChecked())
            QTest::mouseClick(box("includepbd"), Qt::LeftButton);
        // The action flips the box, so it must start ticked; from a cleared box the same action
        // would tick it and the wait below would fail.
        ASSERT_TRUE(box("includepbd")->isChecked());
        told->actionInterface()->doAction(action);
        // The press action animates the button and clicks it only after a short delay, so the
        // change is waited for instead of checked at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box("includepbd")->isChecked(); }));
        settle();
        EXPECT_EQ(panel->dw_searchprops->store().GetItemNumber(1, "includepbd"), 0);
        EXPECT_EQ(box("includepbd")->font().weight(), QFont::Weight(400));

        QTest::mouseClick(panel->cb_search, Qt::LeftButton);
        settle();
        ASSERT_EQ(search.count(), 1);
        // includepbl, ignorebinaries, includepbd, includesrx, casesensitive
        const bool flags[] = {true, true, false, true, true};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(search.at(0).at(3 + i).toBool(), flags[i]) << i;
        // Starting the search must not write an older stored value back into the box.
        EXPECT_FALSE(box("includepbd")->isChecked()) << "the box came back ticked";
        panel->show_search_button();
    }
}

// A screen reader or a voice tool sets a field's text through its accessible
// interface (the text as a whole, or a part replaced), which sends no key:
// the search takes what the field shows.
TEST_F(panel_test, a_text_set_through_the_accessible_interface_is_what_the_search_takes) {
    using set_text = std::function<void(QAccessibleInterface&, const QString&)>;
    struct Case {
        const char* how;
        set_text set;
    };
    const Case cases[] = {
        {"value", [](QAccessibleInterface& told,
                     const QString& text) { told.setText(QAccessible::Value, text); }},
        {"editable text",
         [](QAccessibleInterface& told, const QString& text) {
             // A failed assertion here leaves only the lambda, not the test; the comparison of the
             // field's text after c.set() then fails too.
             QAccessibleEditableTextInterface* editable = told.editableTextInterface();
             ASSERT_NE(editable, nullptr);
             ASSERT_NE(told.textInterface(), nullptr);
             // The range runs from 0 to the character count, so the whole old text is replaced and
             // none of it is left beside the new one.
             editable->replaceText(0, told.textInterface()->characterCount(), text);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        holder.reset();
        open();
        QSignalSpy search(panel, &uo_seach_properties::ue_search);
        // The previous folder, typed.
        QTest::mouseClick(edit("rootdirectory"), Qt::LeftButton);
        // On the second pass the field already holds "/new/libs", saved by the first pass's
        // search, so it is selected for the typing to replace it.
        edit("rootdirectory")->selectAll();
        QTest::keyClicks(edit("rootdirectory"), "/old/libs");
        struct Field {
            const char* name;
            QString text;
            int argument;  // of ue_search
        };
        // searchstring is disabled for the user, yet a text set this way must still reach the
        // search as argument 2.
        const Field fields[] = {{"rootdirectory", "/new/libs", 0},
                                {"objectname", "d_*", 1},
                                {"searchstring", "of_open", 2}};
        for (const Field& f : fields) {
            QAccessibleInterface* told = QAccessible::queryAccessibleInterface(edit(f.name));
            ASSERT_NE(told, nullptr);
            c.set(*told, f.text);
            // Checked before the search, so that a text that never arrived in the field is told
            // apart from one the search did not pick up.
            EXPECT_EQ(edit(f.name)->text(), f.text);
        }
        QTest::mouseClick(panel->cb_search, Qt::LeftButton);
        settle();
        ASSERT_EQ(search.count(), 1);
        for (const Field& f : fields) {
            SCOPED_TRACE(f.name);
            EXPECT_EQ(search.at(0).at(f.argument).toString(), f.text);
            EXPECT_EQ(panel->dw_searchprops->store().GetItemString(1, QString::fromLatin1(f.name)),
                      f.text);
        }
        panel->show_search_button();
    }
}

TEST_F(panel_test, the_stored_row_passes_null_texts_and_enter_and_esc_work_the_buttons) {
    QSignalSpy search(panel, &uo_seach_properties::ue_search);
    QSignalSpy stop(panel, &uo_seach_properties::ue_stop);
    QSignalSpy focus(panel, &uo_seach_properties::ue_control_getfocus);
    // Esc while idle stops nothing.
    edit("objectname")->setFocus();
    settle();
    EXPECT_GE(focus.count(), 1);
    QTest::keyClick(edit("objectname"), Qt::Key_Escape);
    // There is no settle() between a key and its check in this test, so the signals have to be
    // sent while the key is being handled.
    EXPECT_EQ(stop.count(), 0);
    QTest::keyClick(edit("objectname"), Qt::Key_Return);
    ASSERT_EQ(search.count(), 1);
    EXPECT_TRUE(search.at(0).at(1).toString().isNull());
    EXPECT_TRUE(search.at(0).at(2).toString().isNull());
    // Null texts are saved as nothing between the tabs: three empty columns, then five ones for
    // the ticked boxes.
    EXPECT_EQ(ini_data(), "\t\t\t1\t1\t1\t1\t1");
    // Running: Enter starts no second search; Esc cancels.
    QTest::keyClick(edit("objectname"), Qt::Key_Return);
    // show_search_button() has not been called, so the panel still counts as running and the
    // second Enter is ignored.
    EXPECT_EQ(search.count(), 1);
    QTest::keyClick(edit("objectname"), Qt::Key_Escape);
    EXPECT_EQ(stop.count(), 1);
}

TEST_F(panel_test, the_folder_button_picks_the_root_directory) {
    auto* button = qobject_cast<QPushButton*>(panel->form_widget("b_selectfolder"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "...");
    QTest::mouseClick(edit("rootdirectory"), Qt::LeftButton);
    QTest::keyClicks(edit("rootdirectory"), "/start");
    // The answer has to be in place before the click, because the click is what asks for the
    // folder.
    env.dialogs.answer_folder(QStringLiteral("/picked/folder"));
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    ASSERT_EQ(env.dialogs.folder_titles.size(), 1u);
    EXPECT_EQ(env.dialogs.folder_titles.at(0), "my targets");
    EXPECT_EQ(edit("rootdirectory")->text(), "/picked/folder");

    env.dialogs.cancel_folder();
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    // One title is recorded for each time the dialog is asked for, so 2 shows that it did open
    // again and that the unchanged path comes from cancelling.
    EXPECT_EQ(env.dialogs.folder_titles.size(), 2u);
    EXPECT_EQ(edit("rootdirectory")->text(), "/picked/folder");
}

TEST_F(panel_test, restores_what_the_ini_holds) {
    struct Case {
        const char* data;
        QString root;
        bool pbl;
    };
    // In the last case "not a number" stands in the numeric column includepbl. The whole row is
    // refused, so "/r" is lost as well, and the empty row put in its place shows no root directory
    // and a cleared box.
    const Case cases[] = {
        {"", "", true},                                   // empty: the stored row
        {"/r\t\t\t0\t1\t1\t1\t1", "/r", false},           // a saved row
        {"/r\t\t\tnot a number\t1\t1\t1\t1", "", false},  // imports nothing: one empty row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // Written while the previous panel still exists, so the test also relies on deleting a
        // panel not saving its own row over this one.
        gnv_app()->uf_setprofilestring(section, QStringLiteral("data"), QString::fromUtf8(c.data));
        holder.reset();
        open();
        EXPECT_EQ(panel->dw_searchprops->RowCount(), 1);
        EXPECT_EQ(edit("rootdirectory")->text(), c.root);
        EXPECT_EQ(box("includepbl")->isChecked(), c.pbl);
    }
}

TEST_F(panel_test, the_box_under_the_pointer_is_underlined) {
    // Starts from an empty spot of the form, so that the next move really brings the pointer onto
    // the box.
    QTest::mouseMove(panel->dw_searchprops->viewport(), QPoint(2, 2));
    settle();
    QTest::mouseMove(box("includepbd"));
    settle();
    EXPECT_TRUE(box("includepbd")->font().underline());
    EXPECT_FALSE(box("includepbl")->font().underline());
    QTest::mouseMove(panel->form_widget("b_selectfolder"));
    settle();
    for (const QString& name : boxes)
        EXPECT_FALSE(box(name)->font().underline()) << name.toStdString();
    // This box is disabled, and the underline must follow the pointer there too.
    QTest::mouseMove(box("casesensitive"));
    settle();
    EXPECT_TRUE(box("casesensitive")->font().underline());
    // Off the boxes, on the empty form: none.
    QTest::mouseMove(panel->dw_searchprops->viewport(), QPoint(2, 2));
    settle();
    for (const QString& name : boxes)
        EXPECT_FALSE(box(name)->font().underline()) << name.toStdString();
}

TEST_F(panel_test, a_wider_panel_widens_the_border_and_moves_nothing_else) {
    const QRect border = panel->border_rect();
    const QRect list = panel->dw_searchprops->geometry();
    const QRect button = panel->cb_search->geometry();
    // The border keeps the same margin left and right: with x = 10 in a panel 500 wide it is 480
    // wide, and 680 once the panel is 200 wider.
    EXPECT_EQ(border.width(), panel->width() - 2 * border.x());
    panel->resize(panel->width() + 200, panel->height());
    settle();
    EXPECT_EQ(panel->border_rect().width(), border.width() + 200);
    EXPECT_EQ(panel->border_rect().topLeft(), border.topLeft());
    EXPECT_EQ(panel->border_rect().height(), border.height());
    EXPECT_EQ(panel->dw_searchprops->geometry(), list);
    EXPECT_EQ(panel->cb_search->geometry(), button);
}

}  // namespace tarnvik
