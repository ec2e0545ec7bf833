/*
 * Checks how the menu service follows the focused control: which Edit and list items it enables,
 * what its Edit verbs do and answer, and how the tag of a clicked item leads to an event on the
 * sheet, the frame or the control. The tests share one fixture, which opens a frame with an active
 * sheet and puts real controls into it. A test either hands a control straight to the service or
 * gives it the keyboard focus and lets the service find it. Item states are read back as one
 * string in menu order, so a single comparison covers both what must be on and what must be off.
 * The clipboard is shared by the whole process, so a test that depends on its content sets it
 * first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>

#include "../app/app_environment.h"
#include "editor/u_scilexer.h"
#include "lists/udw_base.h"
#include "menus/m_frame.h"
#include "menus/unv_mnu_srv.h"
#include "rich_text_double.h"
#include "runtime/datawindow/dw_control.h"
#include "support/settle.h"

namespace tarnvik {

namespace {

// The order matters: the expected strings in the tests list the enabled names in this order,
// without the leading m_.
const QStringList edit_items = {"m_cut",  "m_copy", "m_paste",    "m_clear",
                                "m_undo", "m_redo", "m_selectall"};
// These four follow a different rule from the Edit items: they depend on the class of list, not on
// selection, clipboard or column. The order is again that of the expected strings.
const QStringList list_items = {"m_sort", "m_filter", "m_printpreview", "m_saveas"};

using test::settle;

void set_clipboard_text(const QString& text) {
    QApplication::clipboard()->setText(text);
}

// The clipboard holds a picture and no text.
void set_clipboard_picture() {
    auto* data = new QMimeData;
    QImage image(4, 4, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::red);
    data->setImageData(image);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// A list whose columns can be edited in every style the Edit items tell
// apart: text, display-only text, edit mask, drop-downs with and without
// AllowEdit, and a drop-down from another definition.
const char list_syntax[] = R"(release 9;
datawindow(units=0 color=1073741824 processing=1 )
header(height=72 color="536870912" )
detail(height=80 color="536870912" )
table(column=(type=char(20) name=name dbname="name" )
 column=(type=char(20) name=locked dbname="locked" )
 column=(type=char(10) name=kind dbname="kind" values="Window~tWindow/Menu~tMenu/" )
 column=(type=char(10) name=typed dbname="typed" values="Window~tWindow/Menu~tMenu/" )
 column=(type=char(30) name=pick dbname="pick" )
 column=(type=char(10) name=code dbname="code" ) )
column(band=detail id=1 tabsequence=10 x="9" y="4" height="64" width="300" name=name edit.limit=20 font.face="Tahoma" font.height="-8" background.mode="1" )
column(band=detail id=2 tabsequence=20 x="320" y="4" height="64" width="300" name=locked edit.displayonly=yes font.face="Tahoma" font.height="-8" background.mode="1" )
column(band=detail id=3 tabsequence=30 x="630" y="4" height="64" width="300" name=kind ddlb.limit=0 ddlb.allowedit=no font.face="Tahoma" font.height="-8" background.mode="1" )
column(band=detail id=4 tabsequence=40 x="940" y="4" height="64" width="300" name=typed ddlb.limit=0 ddlb.allowedit=yes font.face="Tahoma" font.height="-8" background.mode="1" )
column(band=detail id=5 tabsequence=50 x="1250" y="4" height="64" width="300" name=pick dddw.name=dw_columnvalues dddw.displaycolumn=c_displayvalue dddw.datacolumn=c_value dddw.allowedit=no font.face="Tahoma" font.height="-8" background.mode="1" )
column(band=detail id=6 tabsequence=60 x="1560" y="4" height="64" width="300" name=code editmask.mask="XXXXXX" editmask.readonly=no font.face="Tahoma" font.height="-8" background.mode="1" )
)";

// A frame with one test sheet in it, active, into which a test puts
// controls.
class routing : public ::testing::Test {
protected:
    // Opens the frame, makes it the active window and only then adds the sheet. A failed ASSERT in
    // here makes the test framework skip the test body, so the tests can use the frame and the
    // sheet without checking them.
    void SetUp() override {
        frame_ = &env_.open_frame();
        frame_->activateWindow();
        // Qt reports a focus widget only while a window of the program is active. Without this
        // wait, the focus checks below could fail for reasons that have nothing to do with the
        // menu.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
        sheet_ = new QWidget;
        layout_ = new QVBoxLayout(sheet_);
        ASSERT_EQ(frame_->open_sheet(sheet_), 1);
        // Leaves room for the lists, which are resized to 900 by 300.
        frame_->mdi_1()->currentSubWindow()->resize(1000, 900);
        settle();
    }

    // Puts the widget into the sheet, which becomes its parent and owner through the layout. The
    // pointer handed back is therefore not to be deleted and is good only as long as the sheet
    // lives. It keeps its concrete type, so a test can go on setting the control up.
    template <class W>
    W* add(W* widget) {
        layout_->addWidget(widget);
        widget->show();
        settle();
        return widget;
    }

    // Gives `widget` the keyboard focus (or its focus proxy, as an editable
    // combo box takes it for its line edit); null takes it away from
    // everything.
    void focus(QWidget* widget) {
        // The widget that should end up with the focus. It differs from the one asked for when a
        // focus proxy stands in, and it is null when the focus is to be taken away.
        QWidget* expected = widget;
        if (widget != nullptr) {
            widget->setFocus();
            // Proxies can be chained, so the walk goes on to the last one. For the rich-text
            // double it takes one step, from the outer widget to its text edit.
            while (expected->focusProxy() != nullptr)
                expected = expected->focusProxy();
        } else if (QWidget* current = QApplication::focusWidget()) {
            current->clearFocus();
        }
        settle();
        // Reports a focus that went elsewhere, since a verb sent to the wrong control would give
        // misleading results. A failed ASSERT leaves this helper only; the calling test runs on
        // with the failure recorded.
        ASSERT_EQ(QApplication::focusWidget(), expected);
    }

    menu_item* item(const QString& name) { return frame_->menu_id()->item(name); }

    // The enabled ones among `names`, separated by blanks.
    std::string enabled(const QStringList& names) {
        // Cuts the leading m_ off each name, so m_cut and m_copy both enabled read as "cut copy".
        QStringList on;
        for (const QString& name : names) {
            if (item(name)->enabled())
                on << name.mid(2);
        }
        return on.join(u' ').toStdString();
    }

    // Puts the Edit and list items into one known state, so that a later reading shows what the
    // service wrote and not what an earlier step left.
    void set_all(bool enabled) {
        for (const QString& name : edit_items + list_items)
            item(name)->set_enabled(enabled);
    }

    // Asks the service for the state that belongs to `control`, whether or not it has the focus.
    // Both halves are needed: one call writes the seven Edit items, the other the four list items.
    // The items are passed by position, so their order must match the service's parameters.
    void refresh(QWidget* control) {
        unv_mnu_srv& srv = *gnv_mnu_srv();
        srv.uf_change_edit_for_control(control, item("m_cut"), item("m_copy"), item("m_paste"),
                                       item("m_clear"), item("m_undo"), item("m_redo"),
                                       item("m_selectall"));
        srv.uf_change_options_for_dw(control, item("m_sort"), item("m_filter"),
                                     item("m_printpreview"), item("m_saveas"));
    }

    // A list of the test definition with one row, its edit field open over
    // `column` (when given) and `length` characters of it selected.
    template <class List = dw_control>
    List* add_list(const QString& column, const QString& value = QStringLiteral("Window"),
                   int length = 0) {
        // The checks in this function are EXPECT and not ASSERT because it returns a value, and
        // ASSERT can be used only in functions returning void.
        auto* list = add(new List);
        list->resize(900, 300);
        EXPECT_EQ(list->Create(list_syntax), 1);
        // The values stand in the order of the table's columns: name gets "alpha", locked "fixed",
        // kind and typed both get `value`, pick "a" and code "abc123". So `value` matters only to
        // the two ddlb columns.
        EXPECT_EQ(list->store().assign_rows({{QString("alpha"), QString("fixed"), value, value,
                                              QString("a"), QString("abc123")}}),
                  1);
        // Stops before a row or column is chosen, which gives the tests a list without a current
        // column.
        if (column.isEmpty())
            return list;
        // Row and column come first because edit_current opens the field over the current cell.
        EXPECT_EQ(list->SetRow(1), 1);
        EXPECT_EQ(list->SetColumn(column), 1);
        EXPECT_EQ(list->edit_current(), 1) << column.toStdString();
        // SelectText counts from 1 and answers the number of characters selected. With a length of
        // 0 the selection is left as opening the field made it.
        if (length > 0) {
            EXPECT_EQ(list->SelectText(1, length), length);
        }
        return list;
    }

    test::app_environment env_;
    // The raw pointers own nothing: the frame belongs to the application in env_, the sheet to the
    // frame once it is opened, and the layout to the sheet.
    w_lib_frame* frame_ = nullptr;
    QWidget* sheet_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

// ---- a few test controls that serve events ----

// A focused control that serves events and records them.
class serving_line : public QLineEdit {
    Q_OBJECT
public:
    // Q_INVOKABLE makes the handler callable by its name through Qt's meta-object system, which
    // suits an event known only as text in a tag. The word "line" in the entry tells which control
    // ran it when several serve the same event.
    Q_INVOKABLE void ue_saveas() { record(QStringLiteral("line ue_saveas")); }
    Q_INVOKABLE void ue_reload() { record(QStringLiteral("line ue_reload")); }
    Q_INVOKABLE void ue_both() { record(QStringLiteral("line ue_both")); }
    // Belongs to the test and must be set before an event is raised, as the handlers write through
    // it without a check.
    QStringList* log = nullptr;
    // Starts true and turns false for good as soon as one event runs without the wait cursor. It
    // also stays true when no event ran, so it means something only together with the log.
    bool hourglass = true;

private:
    void record(const QString& what) {
        // Null when no override cursor is set, which counts as no hour-glass.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        hourglass = hourglass && cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        *log << what;
    }
};

// A list that serves Save As itself.
class serving_list : public dw_control {
    Q_OBJECT
public:
    // Same event name as in the line above, with another entry, so the log shows whether the list
    // or the line was called.
    Q_INVOKABLE void ue_saveas() { *log << QStringLiteral("list ue_saveas"); }
    QStringList* log = nullptr;
};

// A sheet that serves one event.
class serving_sheet : public QWidget {
    Q_OBJECT
public:
    // The line serves this event too, so the log tells which of the two was asked first.
    Q_INVOKABLE void ue_both() { *log << QStringLiteral("sheet ue_both"); }
    QStringList* log = nullptr;
};

}  // namespace

// ---- the Edit and list items by control kind and state ----

TEST_F(routing, edit_and_list_items_follow_the_kind_and_state_of_the_control) {
    struct Case {
        const char* name;
        // Run inside the loop, right before the refresh, and not while the table is built. Each
        // case can thus set the clipboard and the selection without being undone by a later one.
        // Controls from earlier cases stay in the sheet.
        std::function<QWidget*()> make;  // the control passed as the focused one
        std::string edit;                // enabled, in the order of edit_items
        // Left out in most rows, which then expect the four list items to be off.
        std::string list = "";           // enabled, in the order of list_items
    };
    const Case cases[] = {
        {"no control", [] { return nullptr; }, ""},
        {"display-only line edit with selected text",
         [&] {
             // With text on the clipboard, Paste staying off must come from the display-only state
             // and not from an empty clipboard.
             set_clipboard_text(QStringLiteral("clip"));
             auto* line = add(new QLineEdit(QStringLiteral("hello")));
             line->setReadOnly(true);
             line->setSelection(0, 3);
             return line;
         },
         "copy"},
        {"editable line edit after typing, with selection and clipboard text",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* line = add(new QLineEdit);
             // Typed rather than set, because typing leaves an undo history and setText does not.
             // That is what puts undo in the expected list.
             QTest::keyClicks(line, "hello");
             line->setSelection(1, 2);
             return line;
         },
         "cut copy paste clear undo selectall"},
        {"editable multi-line edit, nothing selected, text on the clipboard",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* edit = add(new QPlainTextEdit(QStringLiteral("one\ntwo")));
             // The viewport is the inner widget of the scroll area. The service has to find the
             // edit around it, and the expected states are those of the edit. Text given to the
             // constructor cannot be undone, so undo stays off.
             return edit->viewport();
         },
         "paste selectall"},
        {"editable multi-line edit, a picture on the clipboard",
         [&] {
             // A picture is not text, so Paste must stay off although the clipboard is not empty
             // and the edit can be written to.
             set_clipboard_picture();
             return add(new QPlainTextEdit(QStringLiteral("one\ntwo")));
         },
         "selectall"},
        {"display-only multi-line edit with selection",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* edit = add(new QPlainTextEdit(QStringLiteral("one\ntwo")));
             edit->setReadOnly(true);
             edit->selectAll();
             return edit;
         },
         "copy"},
        {"edit mask with selection",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* line = add(new QLineEdit);
             // The input mask is what turns a plain line edit into an edit mask here. The text
             // comes from setText and leaves nothing to undo.
             line->setInputMask(QStringLiteral("999-999"));
             line->setText(QStringLiteral("123456"));
             line->setSelection(0, 2);
             return line;
         },
         "cut copy paste clear selectall"},
        {"drop-down list box without AllowEdit, text selected",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* combo = add(new QComboBox);
             combo->setEditable(true);
             combo->addItems({QStringLiteral("alpha"), QStringLiteral("beta")});
             // Editable with a display-only line edit stands for a drop-down without AllowEdit
             // whose text can still be marked, so Copy remains.
             combo->lineEdit()->setReadOnly(true);
             combo->lineEdit()->setSelection(0, 3);
             return combo->lineEdit();
         },
         "copy"},
        {"drop-down list box that cannot be typed in",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* combo = add(new QComboBox);
             // Not editable, so the combo box has no line edit and therefore no selection to copy.
             combo->addItems({QStringLiteral("alpha"), QStringLiteral("beta")});
             return combo;
         },
         ""},
        {"editable drop-down list box after typing, with selection: no undo",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* combo = add(new QComboBox);
             combo->setEditable(true);
             // Typing gives the line edit an undo history. Undo staying off therefore comes from
             // the kind of control and not from a lack of something to undo; the same typing in a
             // lone line edit switches it on.
             QTest::keyClicks(combo->lineEdit(), "gamma");
             combo->lineEdit()->setSelection(0, 2);
             return combo->lineEdit();
         },
         "cut copy paste clear selectall"},
        // A plain list is no program list: Sort, Filter, Print Preview and
        // Save As stay off.
        {"list, editable edit column, selection, clipboard text",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             // The service gets the edit field and must answer for the list around it. The name
             // column holds "alpha", so the three characters selected are "alp".
             return add_list(QStringLiteral("name"), QStringLiteral("Window"), 3)->edit_field();
         },
         "cut copy paste clear selectall"},
        {"list, display-only edit column with selection",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             // Select All stays on for a display-only column, unlike for a display-only line edit.
             return add_list(QStringLiteral("locked"), QStringLiteral("Window"), 2)->edit_field();
         },
         "copy selectall"},
        {"list, edit mask column, selection, a picture on the clipboard",
         [&] {
             set_clipboard_picture();
             // Here the list itself is passed instead of its edit field; the states are found
             // through the open column all the same. Only Paste is off compared with the edit
             // column above, because of the picture.
             return static_cast<QWidget*>(
                 add_list(QStringLiteral("code"), QStringLiteral("Window"), 2));
         },
         "cut copy clear selectall"},
        {"list, ddlb column without AllowEdit",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             // Nothing is on for this column, not even Paste or Select All, although there is text
             // on the clipboard.
             return static_cast<QWidget*>(add_list(QStringLiteral("kind")));
         },
         ""},
        {"list, ddlb column with AllowEdit, selection",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             // The typed column holds "Window", so the selection is "Win".
             return add_list(QStringLiteral("typed"), QStringLiteral("Window"), 3)->edit_field();
         },
         "cut copy paste clear selectall"},
        {"list, dddw column without AllowEdit",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             return static_cast<QWidget*>(add_list(QStringLiteral("pick")));
         },
         ""},
        {"list without a current column",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* list = add_list(QString());
             // Confirms the premise of the case: no column is current.
             EXPECT_EQ(list->GetColumnName(), "");
             return static_cast<QWidget*>(list);
         },
         ""},
        {"program list without a current column",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             // The list items need only a list of the program's class. They are on although there
             // is no column, and the Edit items are off.
             return static_cast<QWidget*>(add_list<udw_base>(QString()));
         },
         "", "sort filter printpreview saveas"},
        {"program list, display-only column with selection",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             return add_list<udw_base>(QStringLiteral("locked"), QStringLiteral("Window"), 2)
                 ->edit_field();
         },
         "copy selectall", "sort filter printpreview saveas"},
        {"source editor, nothing selected, after an edit",
         [&] {
             auto* editor = add(new u_scilexer);
             // The object name counts, not just the class: a later case gives the same class
             // another name and expects everything off.
             editor->setObjectName(QStringLiteral("uo_editor"));
             editor->of_settext(QStringLiteral("abc def"));
             editor->of_inserttext(QStringLiteral("x"));
             // These three answers are the ground for the expected list: undo is on, redo is off
             // and paste is on.
             EXPECT_TRUE(editor->of_canundo());
             EXPECT_FALSE(editor->of_canredo());
             EXPECT_TRUE(editor->of_canpaste());
             return editor->viewport();
         },
         "paste undo selectall"},
        {"source editor with selection and something to redo",
         [&] {
             auto* editor = add(new u_scilexer);
             editor->setObjectName(QStringLiteral("uo_editor"));
             editor->of_settext(QStringLiteral("abc def"));
             editor->of_inserttext(QStringLiteral("x"));
             editor->of_undo();
             // Undo as the editor answers: the text set still can be undone.
             EXPECT_TRUE(editor->of_canundo());
             EXPECT_TRUE(editor->of_canredo());
             // Marks three characters from position 1, which is "bc " in "abc def", so that Cut,
             // Copy and Clear have something to work on.
             editor->of_selecttext(1, 3);
             EXPECT_TRUE(editor->of_cancopy());
             return editor;
         },
         "cut copy paste clear undo redo selectall"},
        {"the editor's class under another name",
         [&] {
             auto* editor = add(new u_scilexer);
             editor->setObjectName(QStringLiteral("uo_other"));
             editor->of_settext(QStringLiteral("abc def"));
             // There is a selection, so it is the name alone that keeps Copy and the rest off.
             editor->of_selecttext(1, 3);
             return editor;
         },
         ""},
        {"rich-text control with selection, not display-only",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* rte = add(new test::rich_text_double);
             rte->text->setPlainText(QStringLiteral("rich text"));
             rte->select(0, 4);
             // The inner text edit is passed, and the service must reach the control that holds
             // it. Undo is off because setPlainText leaves no history. Select All is off because
             // this control does not offer it, although the text could be selected.
             return rte->text;
         },
         "cut copy paste clear"},
        {"display-only rich-text control with selection",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* rte = add(new test::rich_text_double);
             // Only the control's own answer changes; the inner text edit can still be written to.
             // Cut, Paste and Clear go off only if the service asks the control.
             rte->displayonly = true;
             rte->text->setPlainText(QStringLiteral("rich text"));
             rte->select(0, 4);
             return static_cast<QWidget*>(rte);
         },
         "copy"},
        {"a rich-text kind without the rich-text control's event",
         [&] {
             set_clipboard_text(QStringLiteral("clip"));
             auto* rte = add(new test::other_rich_text);
             rte->setPlainText(QStringLiteral("rich text"));
             // Selected text and clipboard text are both there, so only the lacking event can
             // explain that nothing is on.
             rte->selectAll();
             return static_cast<QWidget*>(rte);
         },
         ""},
        {"push button", [&] { return add(new QPushButton(QStringLiteral("OK"))); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = c.make();
        // From everything on and from everything off: each item must be
        // written to its state.
        for (const bool start : {true, false}) {
            set_all(start);
            refresh(control);
            EXPECT_EQ(enabled(edit_items), c.edit) << "from all " << (start ? "on" : "off");
            EXPECT_EQ(enabled(list_items), c.list) << "from all " << (start ? "on" : "off");
        }
    }
}

// Compares write counts before and after a refresh, since the states alone cannot tell an item
// left alone from one written again with the same value.
TEST_F(routing, a_second_refresh_with_the_same_state_writes_no_item) {
    set_clipboard_text(QStringLiteral("clip"));
    const QStringList all = edit_items + list_items;
    // Takes a snapshot of the write counters, in the order of `all`, so that an index in one
    // snapshot names the same item in another.
    const auto writes = [&] {
        std::vector<int> counts;
        for (const QString& name : all)
            counts.push_back(item(name)->enabled_writes());
        return counts;
    };
    auto* line = add(new QLineEdit(QStringLiteral("hello")));
    line->setSelection(0, 2);
    auto* editor = add(new u_scilexer);
    editor->setObjectName(QStringLiteral("uo_editor"));
    editor->of_settext(QStringLiteral("abc"));
    auto* rte = add(new test::rich_text_double);
    rte->text->setPlainText(QStringLiteral("rich"));
    rte->select(0, 2);
    auto* list = add_list<udw_base>(QStringLiteral("name"), QStringLiteral("Window"), 2);
    auto* button = add(new QPushButton(QStringLiteral("OK")));
    struct Case {
        const char* name;
        QWidget* control;
    };
    // One control of each kind, some passed by an inner widget. They live side by side in the
    // sheet and are not changed within the loop, so a repeated refresh meets the same state.
    const Case cases[] = {
        {"line edit", line},        {"source editor", editor->viewport()},
        {"rich-text control", rte}, {"program list", list->edit_field()},
        {"push button", button},    {"no control", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From the opposite of every state: the first refresh writes each item.
        refresh(c.control);
        // The refresh before this only finds out the right states. They are kept as the reference
        // before the items are flipped away from them.
        const std::string edit_state = enabled(edit_items);
        const std::string list_state = enabled(list_items);
        for (const QString& name : all)
            item(name)->set_enabled(!item(name)->enabled());
        // Taken after the flipping, so that the difference counts the writes of the refresh alone.
        const std::vector<int> before = writes();
        refresh(c.control);
        std::vector<int> after = writes();
        // Exactly one write for each item: none would leave the flipped state, and two would mean
        // the item was switched to and fro.
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i] - before[i], 1) << all[qsizetype(i)].toStdString();
        EXPECT_EQ(enabled(edit_items), edit_state);
        EXPECT_EQ(enabled(list_items), list_state);
        // The same state again: nothing is written.
        refresh(c.control);
        EXPECT_EQ(writes(), after);
    }
    // A change of state writes the items that change, and only those.
    refresh(list->edit_field());
    // A length of 0 drops the selection, which Cut, Copy and Clear depend on. Paste and Select All
    // do not, and must keep their state.
    list->SelectText(1, 0);
    const std::vector<int> before = writes();
    refresh(list->edit_field());
    EXPECT_EQ(enabled(edit_items), "paste selectall");
    const std::vector<int> after = writes();
    QStringList written;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i])
            written << all[qsizetype(i)];
    }
    // Three of the eleven items change, and their counters are the only ones allowed to move.
    EXPECT_EQ(written, (QStringList{"m_cut", "m_copy", "m_clear"}));
}

TEST_F(routing, a_clipboard_change_is_heard_without_asking_the_clipboard_on_every_refresh) {
    auto* line = add(new QLineEdit);
    set_clipboard_picture();
    set_all(false);
    refresh(line);
    // Select All is on even though the line is empty; only Paste depends on the clipboard here.
    EXPECT_EQ(enabled(edit_items), "selectall");
    // There is no settle between the change and the refresh, so the new content has to count at
    // once, without waiting for the event loop.
    set_clipboard_text(QStringLiteral("now text"));
    refresh(line);
    EXPECT_EQ(enabled(edit_items), "paste selectall");
    // An emptied clipboard must count like one with a picture: no text, no Paste.
    QApplication::clipboard()->clear();
    refresh(line);
    EXPECT_EQ(enabled(edit_items), "selectall");
}

// ---- the Edit verbs on the focused control ----

TEST_F(routing, edit_verbs_reach_the_focused_line_edit_in_any_letter_case) {
    auto* line = add(new QLineEdit(QStringLiteral("hello world")));
    focus(line);
    for (const char* verb : {"cut", "Cut", "CUT"}) {
        SCOPED_TRACE(verb);
        // The cut of the round before has removed "hello", so each spelling starts from the full
        // text again.
        line->setText(QStringLiteral("hello world"));
        line->setSelection(0, 5);
        // A known content, so that finding "hello" afterwards proves this cut put it there and not
        // the previous round.
        set_clipboard_text(QStringLiteral("before"));
        // The result is the number of characters cut, 5 for "hello".
        EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command(QString::fromLatin1(verb)), 5);
        EXPECT_EQ(line->text(), " world");
        EXPECT_EQ(QApplication::clipboard()->text(), "hello");
    }
    // Copy, paste, clear and undo with the run time's results.
    line->setText(QStringLiteral("hello world"));
    line->setSelection(6, 5);
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("copy"), 5);
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
    line->setSelection(0, 5);
    // Replaces the selected "hello" with "world" from the clipboard and answers the number of
    // characters pasted.
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("paste"), 5);
    EXPECT_EQ(line->text(), "world world");
    // Marks the blank and the second word, six characters, so that only the first "world" remains.
    line->setSelection(5, 6);
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("clear"), 6);
    EXPECT_EQ(line->text(), "world");
    // Clear must not touch the clipboard: had it copied, there would be a leading blank here.
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("undo"), 1);
    EXPECT_EQ(line->text(), "world world");
    line->setText(QStringLiteral("fresh"));  // no undo history
    // Undo answers 1 when it took something back and -1 when there was nothing to take back.
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("undo"), -1);
    // Select All selects the whole text.
    line->deselect();
    // The answer is -1 although the verb works, so the selected text is the only evidence of
    // success.
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("selectall"), -1);
    EXPECT_EQ(line->selectedText(), "fresh");
}

TEST_F(routing, an_unknown_verb_does_nothing_but_the_items_still_follow) {
    auto* line = add(new QLineEdit(QStringLiteral("hello")));
    focus(line);
    // The comparison ignores letter case but nothing else: blanks before, after or inside a verb
    // make it unknown, and so does an empty string.
    for (const char* verb : {"delete", "", " cut", "cut ", "select all"}) {
        SCOPED_TRACE(verb);
        line->setText(QStringLiteral("hello"));
        line->setSelection(0, 2);
        // With everything switched off beforehand, m_copy can be on afterwards only if the refresh
        // ran despite the unknown verb.
        set_all(false);
        EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command(QString::fromLatin1(verb)), -1);
        EXPECT_EQ(line->text(), "hello");
        EXPECT_EQ(line->selectedText(), "he");
        EXPECT_TRUE(item("m_copy")->enabled()) << "the Edit items were refreshed";
    }
    // A null string is treated like an empty one.
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command(QString()), -1);
}

TEST_F(routing, redo_reaches_only_the_source_editor) {
    auto* line = add(new QLineEdit);
    auto* plain = add(new QPlainTextEdit);
    auto* mask = add(new QLineEdit);
    // Room for three characters, enough for the "xyz" typed into each control below.
    mask->setInputMask(QStringLiteral("XXX"));
    auto* combo = add(new QComboBox);
    combo->setEditable(true);
    auto* rte = add(new test::rich_text_double);
    auto* list = add_list(QStringLiteral("name"));
    struct Case {
        const char* name;
        QWidget* focus;
        // Reads the control's text anew at each call, since each kind offers it through a
        // different method.
        std::function<QString()> text;
    };
    const Case cases[] = {
        {"line edit", line, [&] { return line->text(); }},
        {"multi-line edit", plain, [&] { return plain->toPlainText(); }},
        {"edit mask", mask, [&] { return mask->text(); }},
        {"drop-down list box", combo->lineEdit(), [&] { return combo->currentText(); }},
        {"rich-text control", rte->text, [&] { return rte->text->toPlainText(); }},
        {"list", list->edit_field(), [&] { return list->GetText(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focus(c.focus);
        QTest::keyClicks(c.focus, "xyz");
        // The undo verb works for the combo box too, although its Undo item stays off. Having
        // undone something is also what makes the next step meaningful, as there would now be
        // something to redo.
        EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("undo"), 1);
        const QString undone = c.text();
        // The answer is -1 and the text stays as undo left it, so redo was not passed on to the
        // control.
        EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("redo"), -1);
        EXPECT_EQ(c.text(), undone) << "nothing was redone";
    }
    // The double notes each verb it receives. Only the undo arrived.
    EXPECT_EQ(rte->calls, (QStringList{"undo"}));
}

TEST_F(routing, select_all_in_a_list_selects_its_edit_text_and_answers_minus_one) {
    auto* list = add_list(QStringLiteral("name"), QStringLiteral("Window"));
    focus(list->edit_field());
    list->store().SetItem(1, QStringLiteral("name"), QString("abc"));
    // Opens the field again after the stored value was changed behind it.
    ASSERT_EQ(list->edit_current(), 1);
    auto* line = qobject_cast<QLineEdit*>(list->edit_field());
    // An ASSERT, because the steps below use the pointer.
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("abc"));
    // Makes sure the selection found afterwards is the work of the verb.
    line->deselect();
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("selectall"), -1);
    EXPECT_EQ(list->SelectedText(), "abc");
    EXPECT_EQ(line->selectionStart(), 0);
    // An empty field: nothing to select.
    line->clear();
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("selectall"), -1);
    EXPECT_EQ(list->SelectedText(), "");
    // The list's own results for the other verbs.
    line->setText(QStringLiteral("abcdef"));
    // Marks "abc"; the cut then answers 3 and leaves "def", and undo brings "abcdef" back.
    ASSERT_EQ(list->SelectText(1, 3), 3);
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("cut"), 3);
    EXPECT_EQ(list->GetText(), "def");
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("undo"), 1);
    EXPECT_EQ(list->GetText(), "abcdef");
}

TEST_F(routing, select_all_selects_the_whole_text_of_the_edit_kinds) {
    auto* plain = add(new QPlainTextEdit(QStringLiteral("one\ntwo")));
    focus(plain);
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("selectall"), -1);
    // QTextCursor gives a line break in selected text as the paragraph separator U+2029, not as a
    // newline.
    EXPECT_EQ(plain->textCursor().selectedText(), QStringLiteral("one\u2029two"));
    auto* combo = add(new QComboBox);
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("gamma"));
    combo->lineEdit()->deselect();
    focus(combo->lineEdit());
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("selectall"), -1);
    EXPECT_EQ(combo->lineEdit()->selectedText(), "gamma");
    // The rich-text control has no Select All.
    auto* rte = add(new test::rich_text_double);
    rte->text->setPlainText(QStringLiteral("rich"));
    focus(rte->text);
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("selectall"), -1);
    // Neither a selection nor a noted call: the verb ends in the service and does not reach the
    // control.
    EXPECT_EQ(rte->text->textCursor().selectedText(), "");
    EXPECT_TRUE(rte->calls.isEmpty());
}

TEST_F(routing, the_source_editor_deletes_without_the_clipboard_and_cuts_to_it) {
    auto* editor = add(new u_scilexer);
    editor->setObjectName(QStringLiteral("uo_editor"));
    editor->of_settext(QStringLiteral("abc def"));
    focus(editor);
    set_clipboard_text(QStringLiteral("before"));
    editor->of_selecttext(0, 3);  // Scintilla's positions count from 0
    // Removes "abc" and must leave "before" on the clipboard, which the paste below then inserts
    // at the start.
    gnv_mnu_srv()->uf_do_edit_command("clear");
    EXPECT_EQ(editor->of_gettext(), " def");
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    gnv_mnu_srv()->uf_do_edit_command("paste");
    EXPECT_EQ(editor->of_gettext(), "before def");
    // "before " takes positions 0 to 6, so three characters from 7 are "def".
    editor->of_selecttext(7, 3);
    gnv_mnu_srv()->uf_do_edit_command("cut");
    EXPECT_EQ(editor->of_gettext(), "before ");
    EXPECT_EQ(QApplication::clipboard()->text(), "def");
    // The undo restores the cut and the redo repeats it, which shows that redo does work for this
    // one control.
    gnv_mnu_srv()->uf_do_edit_command("undo");
    EXPECT_EQ(editor->of_gettext(), "before def");
    gnv_mnu_srv()->uf_do_edit_command("redo");
    EXPECT_EQ(editor->of_gettext(), "before ");
    // The mixed case is deliberate: the verb is matched in any case for the editor as well.
    gnv_mnu_srv()->uf_do_edit_command("SelectAll");
    EXPECT_EQ(editor->of_getselectedtext(), "before ");
}

TEST_F(routing, the_rich_text_control_answers_with_its_own_results) {
    auto* rte = add(new test::rich_text_double);
    rte->text->setPlainText(QStringLiteral("rich text"));
    focus(rte->text);
    // The double notes the call before it looks for something to undo, so this failed undo is the
    // first entry in the list checked at the end.
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("undo"), -1) << "nothing to undo";
    rte->select(0, 5);
    // 0 and not the number of characters cut, as a line edit would answer: the control's own
    // result is passed through. The five characters are "rich " with its blank.
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("cut"), 0);
    EXPECT_EQ(rte->text->toPlainText(), "text");
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("paste"), 0);
    // Nothing is selected after the paste, yet the verb still reaches the control and its 0 comes
    // back.
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("copy"), 0);
    rte->select(0, 1);
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("clear"), 0);
    EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command("undo"), 1);
    EXPECT_EQ(rte->calls, (QStringList{"undo", "cut", "paste", "copy", "clear", "undo"}));
}

TEST_F(routing, controls_that_serve_no_verb_get_nothing) {
    auto* button = add(new QPushButton(QStringLiteral("OK")));
    auto* other_editor = add(new u_scilexer);
    other_editor->setObjectName(QStringLiteral("uo_other"));
    other_editor->of_settext(QStringLiteral("abc"));
    // Does not get the focus in this test. Its text is checked at the end to show that a verb
    // without a taker does not stray to a neighbouring control.
    auto* line = add(new QLineEdit(QStringLiteral("keep")));
    struct Case {
        const char* name;
        QWidget* focus;
    };
    const Case cases[] = {
        {"push button", button},
        {"the editor's class under another name", other_editor},
        {"no control", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focus(c.focus);
        // The verbs include selectall, paste and cut, which would leave visible traces in the
        // editor's text or selection if they got through.
        for (const char* verb : {"selectall", "paste", "undo", "redo", "cut"}) {
            set_clipboard_text(QStringLiteral("clip"));
            // A stale item: the refresh after the verb must switch it off.
            item("m_copy")->set_enabled(true);
            EXPECT_EQ(gnv_mnu_srv()->uf_do_edit_command(QString::fromLatin1(verb)), -1) << verb;
            EXPECT_FALSE(item("m_copy")->enabled()) << verb;
        }
    }
    EXPECT_EQ(other_editor->of_gettext(), "abc");
    EXPECT_EQ(other_editor->of_getselectedtext(), "");
    EXPECT_EQ(line->text(), "keep");
}

// ---- the click dispatch ----

TEST_F(routing, a_click_fires_the_tagged_event_on_the_sheet_then_on_the_focused_control) {
    // The fixture's sheet is a plain widget without events, so here a served event always ends up
    // at the focused control.
    QStringList log;
    auto* line = add(new serving_line);
    line->log = &log;
    auto* list = add_list<serving_list>(QStringLiteral("name"));
    list->log = &log;
    // Built by hand and apart from the frame's menu, so each case can set its own tag. Each item
    // is given its parent, so the parents are declared first and go last.
    menu_item bar(QStringLiteral("bar"), menu_item::kind::bar, nullptr);
    menu_item menu(QStringLiteral("m_menu"), menu_item::kind::menu, &bar);
    menu_item clicked(QStringLiteral("m_clicked"), menu_item::kind::item, &menu);
    struct Case {
        const char* name;
        const char* tag;
        QWidget* focus;
        // 1 when a handler ran, 0 when none did, with or without a message.
        int16_t result;
        QStringList ran;
        // The message is about a tag that yields no event name, not about an event nobody serves:
        // "Event:ue_nothing" fails silently, while "subscribe:1" brings up the message.
        bool message;
    };
    // Tokens are separated by semicolons, and markers are found in any letter case, even after
    // other text. The name is taken up to the separator, blanks included, so "ue_saveas " finds no
    // handler. With several event tokens, an unserved one does not keep a later one from running.
    const Case cases[] = {
        {"the focused control serves it", "Event:ue_saveas", line, 1, {"line ue_saveas"}, false},
        // The list's edit field has the focus: the list is the control.
        {"the list's edit field is focused",
         "Event:ue_saveas",
         list->edit_field(),
         1,
         {"list ue_saveas"},
         false},
        {"the tag in capitals", "EVENT:UE_SAVEAS", line, 1, {"line ue_saveas"}, false},
        {"text before the marker", "xxEvent:ue_saveas", line, 1, {"line ue_saveas"}, false},
        {"a blank after the event name", "Event:ue_saveas ", line, 0, {}, false},
        {"nobody serves it", "Event:ue_nothing", line, 0, {}, false},
        {"the subscribe token alone", "subscribe:1", line, 0, {}, true},
        {"an empty tag", "", line, 0, {}, true},
        {"the last event token names nothing", "Event:ue_nothing;Event:", line, 0, {}, true},
        {"a leading separator", ";Event:ue_reload;subscribe:1", line, 1, {"line ue_reload"}, false},
        {"the first event unserved, the second served",
         "Event:ue_nothing;Event:ue_reload",
         line,
         1,
         {"line ue_reload"},
         false},
        {"no control has the focus", "Event:ue_saveas", nullptr, 0, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focus(c.focus);
        log.clear();
        // Log and messages are emptied for each case, so the checks below see this click only.
        env_.dialogs.messages.clear();
        clicked.set_tag(QString::fromLatin1(c.tag));
        EXPECT_EQ(gnv_mnu_srv()->uf_clicked(&clicked), c.result);
        EXPECT_EQ(log, c.ran);
        // An ASSERT, because the first message is read right after.
        ASSERT_EQ(env_.dialogs.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(env_.dialogs.messages[0].title, "Menu Error");
            EXPECT_EQ(env_.dialogs.messages[0].text, "No Event Found!");
        }
        // The wait cursor must be taken back after each click, including those that ran nothing.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hour-glass is gone";
    }
    // Checked once at the end, because the flag gathers the result over all the clicks served by
    // the line.
    EXPECT_TRUE(line->hourglass) << "the hour-glass showed while the events ran";
}

TEST_F(routing, the_sheet_is_asked_first_and_the_frame_stands_in_without_a_sheet) {
    QStringList log;
    // Opened after the fixture's sheet and therefore the active one. It holds the line, so sheet
    // and focused control can both serve the same event.
    auto* sheet = new serving_sheet;
    sheet->log = &log;
    auto* layout = new QVBoxLayout(sheet);
    auto* line = new serving_line;
    line->log = &log;
    layout->addWidget(line);
    ASSERT_EQ(frame_->open_sheet(sheet), 1);
    settle();
    focus(line);
    menu_item bar(QStringLiteral("bar"), menu_item::kind::bar, nullptr);
    menu_item clicked(QStringLiteral("m_clicked"), menu_item::kind::menu, &bar);

    // Both serve it: the sheet's handler runs, the control's does not.
    clicked.set_tag(QStringLiteral("Event:ue_both"));
    EXPECT_EQ(gnv_mnu_srv()->uf_clicked(&clicked), 1);
    // A single entry: once the sheet has served the event, the control is not asked.
    EXPECT_EQ(log, (QStringList{"sheet ue_both"}));

    // Without a sheet, the frame is asked (it serves ue_sheet_opened) ...
    frame_->mdi_1()->closeAllSubWindows();
    settle();
    // With any sheet left, the frame would not be asked and the next checks would mean nothing.
    // The line went with its sheet and must not be used below.
    ASSERT_EQ(frame_->get_active_sheet(), nullptr);
    log.clear();
    clicked.set_tag(QStringLiteral("Event:ue_sheet_opened"));
    EXPECT_EQ(gnv_mnu_srv()->uf_clicked(&clicked), 1);
    // ... and then the focused control.
    auto* bar_line = new serving_line;
    bar_line->log = &log;
    // The sheets are gone, so the control to be focused has to live in the frame itself.
    frame_->statusBar()->addWidget(bar_line);
    settle();
    focus(bar_line);
    // The frame does not serve this one, so the event passes on to the focused control.
    clicked.set_tag(QStringLiteral("Event:ue_both"));
    EXPECT_EQ(gnv_mnu_srv()->uf_clicked(&clicked), 1);
    EXPECT_EQ(log, (QStringList{"line ue_both"}));
}

TEST_F(routing, the_walk_reads_tags_by_the_same_grammar_as_the_click) {
    menu_item bar(QStringLiteral("bar"), menu_item::kind::bar, nullptr);
    menu_item menu(QStringLiteral("m_menu"), menu_item::kind::menu, &bar);
    struct Case {
        const char* tag;
        bool subscribed;
        // The name as the service should store it: in lower case, blanks kept, empty when the tag
        // has a subscription but no event.
        const char* event;
    };
    // The number after the subscribe marker does not matter: "subscribe:0" counts as well. Of two
    // event tokens the later is stored, so "Event:ue_a;Event:ue_b;subscribe:1" gives ue_b, whereas
    // a click tries one after the other.
    const Case cases[] = {
        {"EVENT:UE_FINDDLG;SUBSCRIBE:1", true, "ue_finddlg"},
        {"subscribe:0", true, ""},
        {";Event:ue_reload;subscribe:1", true, "ue_reload"},
        {"Event:ue_a;Event:ue_b;subscribe:1", true, "ue_b"},
        {"Event:ue_saveas ;subscribe:1", true, "ue_saveas "},
        // A token with both markers is an event token only.
        {"Event:ue_x subscribe:1", false, ""},
        {"Event:ue_sortdlg", false, ""},
        {"", false, ""},
    };
    std::vector<std::unique_ptr<menu_item>> items;
    for (const auto& c : cases) {
        // The tag also serves as the item's name.
        items.push_back(
            std::make_unique<menu_item>(QString::fromLatin1(c.tag), menu_item::kind::item, &menu));
        items.back()->set_tag(QString::fromLatin1(c.tag));
    }
    // A service of its own, so the walk fills an empty table and the frame's subscriptions stay
    // out of it.
    unv_mnu_srv service;
    service.uf_init_subscriptions(&bar);
    // Counts the subscribed cases only, as the others get no row. The table must hold them in menu
    // order, so case and row move on together.
    size_t row = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].tag);
        // The walk switches a subscribed item off, to wait for a window that declares its event.
        // The others stay enabled.
        EXPECT_EQ(items[i]->enabled(), !cases[i].subscribed);
        if (!cases[i].subscribed)
            continue;
        ASSERT_LT(row, service.subscriptions().size());
        EXPECT_EQ(service.subscriptions()[row].mn_item, items[i].get());
        EXPECT_EQ(service.subscriptions()[row].s_event, QString::fromLatin1(cases[i].event));
        ++row;
    }
    // Rules out extra rows: five of the eight cases subscribe, so there must be five.
    EXPECT_EQ(service.subscriptions().size(), row);
    // The items go here while the service still has rows for them, and before the menu they were
    // put into.
    items.clear();
}

TEST_F(routing, find_options_change_nothing) {
    set_all(true);
    // Both options are off while each item is on, so any effect on the Edit items would show as a
    // name dropping out of the string.
    gnv_mnu_srv()->uf_change_find_options(false, false);
    EXPECT_EQ(enabled(edit_items), "cut copy paste clear undo redo selectall");
}

}  // namespace tarnvik

#include "unv_mnu_srv_test.moc"
