/*
 * Checks three answers about a widget: which control it belongs to (logical_control), what kind of
 * control that is (type_of) and whether it is the source editor (is_source_editor). Each test runs
 * a table of named cases, a null widget among them. The first needs real inner widgets, so it
 * builds a shown window and opens the list's edit field before its table is filled; the second
 * asks about controls without a parent; the third places its controls on a window, because there
 * the parent is part of the answer.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "editor/u_scilexer.h"
#include "menus/control_kind.h"
#include "rich_text_double.h"
#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

namespace {

// A list with one editable text column and two rows.
const char list_syntax[] = R"(release 9;
datawindow(units=0 color=1073741824 processing=1 )
header(height=72 color="536870912" )
detail(height=80 color="536870912" )
table(column=(type=char(20) name=name dbname="name" ) )
column(band=detail id=1 tabsequence=10 x="9" y="4" height="64" width="500" name=name edit.limit=20 font.face="Tahoma" font.height="-8" background.mode="1" )
)";

}  // namespace

TEST(control_kind, inner_widgets_belong_to_the_control_the_user_sees) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new dw_control;
    auto* combo = new QComboBox;
    // Only an editable combo box has a line edit; without this, lineEdit() would be null and its
    // case below would ask about nothing.
    combo->setEditable(true);
    auto* plain = new QPlainTextEdit;
    auto* rich = new QTextEdit;
    auto* editor = new u_scilexer;
    editor->setObjectName(QStringLiteral("uo_editor"));
    auto* rte = new test::rich_text_double;
    auto* line = new QLineEdit;
    auto* button = new QPushButton;
    // Adding a control to the layout makes the window its parent, which also deletes it at the end
    // of the test.
    for (QWidget* w :
         std::initializer_list<QWidget*>{list, combo, plain, rich, editor, rte, line, button})
        layout->addWidget(w);
    window.resize(900, 900);
    window.show();

    // The list's edit field opens over its current cell.
    ASSERT_EQ(list->Create(list_syntax), 1);
    // The row has to exist before it can be made current, and edit_current() works on the current
    // row and column, so the steps keep this order.
    ASSERT_EQ(list->store().assign_rows({{QString("alpha")}}), 1);
    ASSERT_EQ(list->SetRow(1), 1);
    ASSERT_EQ(list->SetColumn(1), 1);
    ASSERT_EQ(list->edit_current(), 1);
    // Stops here if there is no field: a null focus expects a null control, while the field's case
    // below expects the list.
    ASSERT_NE(list->edit_field(), nullptr);

    struct Case {
        const char* name;
        QWidget* focus;
        QWidget* control;
    };
    // Viewports and edit fields are child widgets of their own, and each must lead back to the
    // control around it. Controls given directly must come back as themselves, although they too
    // have a parent, the window.
    const Case cases[] = {
        {"null", nullptr, nullptr},
        {"the list itself", list, list},
        {"the list's edit field", list->edit_field(), list},
        {"the list's viewport", list->viewport(), list},
        {"an editable combo box's line edit", combo->lineEdit(), combo},
        {"the combo box itself", combo, combo},
        {"a multi-line edit's viewport", plain->viewport(), plain},
        {"a rich Qt edit's viewport", rich->viewport(), rich},
        {"the source editor's viewport", editor->viewport(), editor},
        {"the source editor", editor, editor},
        // The rich-text control answers for the text edit inside it.
        {"the rich-text control's text", rte->text, rte},
        {"the rich-text control's viewport", rte->text->viewport(), rte},
        {"a line edit", line, line},
        {"a push button", button, button},
        // The window is no control of anything: the search stops there.
        {"the window", &window, &window},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the pointers, so another control of the same class would not pass.
        EXPECT_EQ(logical_control(c.focus), c.control);
    }
}

TEST(control_kind, kinds_by_what_the_control_is) {
    QLineEdit line;
    QLineEdit mask;
    // The mask is all that sets this control apart from the one above; both are plain QLineEdit
    // objects, so the class alone cannot decide between the two kinds.
    mask.setInputMask(QStringLiteral("999-999"));
    QPlainTextEdit plain;
    QTextEdit rich;
    QComboBox combo;
    QComboBox editable_combo;
    editable_combo.setEditable(true);
    dw_control list;
    u_scilexer editor;
    test::rich_text_double rte;
    test::other_rich_text other_rte;
    QPushButton button;
    QCheckBox check;
    struct Case {
        const char* name;
        const QWidget* control;
        control_kind kind;
    };
    const Case cases[] = {
        {"line edit", &line, control_kind::single_line_edit},
        {"line edit with an input mask", &mask, control_kind::edit_mask},
        {"plain text edit", &plain, control_kind::multi_line_edit},
        {"rich Qt text edit", &rich, control_kind::multi_line_edit},
        {"combo box", &combo, control_kind::drop_down_list_box},
        {"editable combo box", &editable_combo, control_kind::drop_down_list_box},
        {"list", &list, control_kind::datawindow},
        {"source editor class", &editor, control_kind::user_object},
        // A control's own answer counts, whatever its Qt class.
        {"rich-text control", &rte, control_kind::rich_text_edit},
        {"a text edit that answers rich-text", &other_rte, control_kind::rich_text_edit},
        {"push button", &button, control_kind::other},
        {"check box", &check, control_kind::other},
        {"null", nullptr, control_kind::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the names rather than the enum values makes a failure print readable text.
        EXPECT_EQ(control_kind_name(type_of(c.control)), control_kind_name(c.kind));
    }
}

TEST(control_kind, the_source_editor_takes_its_class_and_its_name) {
    // Controls placed on a window, which the run time names by their name.
    QWidget window;
    // Setting the parent hands the control to the window, which deletes it, so the cases can
    // create theirs with a bare new. An empty name leaves the object name empty.
    const auto placed = [&window](QWidget* control, const char* name) {
        control->setParent(&window);
        control->setObjectName(QString::fromLatin1(name));
        return control;
    };
    struct Case {
        const char* name;
        QWidget* control;
        bool editor;
    };
    // Class and name must both match: of the three u_scilexer objects that differ only in name
    // from the first, none counts, and neither does the right name on a QPlainTextEdit.
    const Case cases[] = {
        {"u_scilexer named uo_editor", placed(new u_scilexer, "uo_editor"), true},
        {"u_scilexer under another name", placed(new u_scilexer, "uo_source"), false},
        {"u_scilexer without a name", placed(new u_scilexer, ""), false},
        {"another class named uo_editor", placed(new QPlainTextEdit, "uo_editor"), false},
        // The name is compared exactly.
        {"the name in capitals", placed(new u_scilexer, "UO_EDITOR"), false},
        {"null", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_source_editor(c.control), c.editor);
    }
    // A window of the editor's class is named by its class, not "uo_editor".
    u_scilexer top_level;
    // Same class and same object name as the first case above; only the parent is lacking, and
    // that alone turns the answer to false.
    top_level.setObjectName(QStringLiteral("uo_editor"));
    EXPECT_FALSE(is_source_editor(&top_level));
}

}  // namespace tarnvik
