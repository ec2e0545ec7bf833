#include "controls/u_ddlb_history.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace tarnvik {
namespace {

// A dialog with the history drop-down and a second field to take the focus,
// shown and active so that keys and focus changes reach the controls as they
// reach them on a desktop.
struct history_dialog {
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
    u_ddlb_history* ddlb = new u_ddlb_history(dialog.get());
    QLineEdit* other = new QLineEdit(dialog.get());

    explicit history_dialog(const QStringList& items = {}) {
        auto* layout = new QVBoxLayout(dialog.get());
        layout->addWidget(ddlb);
        layout->addWidget(other);
        ddlb->addItems(items);
        ddlb->setEditText(QString());
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        ddlb->setFocus();
        EXPECT_TRUE(ddlb->lineEdit()->hasFocus());
    }

    QLineEdit* edit() const { return ddlb->lineEdit(); }

    QStringList items() const {
        QStringList list;
        for (int i = 0; i < ddlb->count(); ++i)
            list << ddlb->itemText(i);
        return list;
    }

    void type(const QString& text) const { QTest::keyClicks(edit(), text); }
    void key(Qt::Key key) const { QTest::keyClick(edit(), key); }
};

TEST(u_ddlb_history, typing_completes_from_the_first_item_that_begins_with_the_text) {
    history_dialog h({QStringLiteral("xyz"), QStringLiteral("abcdef")});

    // Each step: what is typed, then the field, its selected tail and the list.
    struct Step {
        const char* keys;
        Qt::Key key;  // a single key instead of text, when keys is null
        QString text, selected;
        QStringList items;
    };
    const QString abcdef = QStringLiteral("abcdef");
    const QString xyz = QStringLiteral("xyz");
    const Step steps[] = {
        // The rest of the item is appended and selected; the item moves up.
        {"a", Qt::Key_unknown, abcdef, QStringLiteral("bcdef"), {abcdef, xyz}},
        // The next letter replaces the selection and completes again.
        {"b", Qt::Key_unknown, abcdef, QStringLiteral("cdef"), {abcdef, xyz}},
        // Backspace removes the tail and completes nothing.
        {nullptr, Qt::Key_Backspace, QStringLiteral("ab"), QString(), {abcdef, xyz}},
        // So does Delete, at the caret's place.
        {nullptr, Qt::Key_Left, QStringLiteral("ab"), QString(), {abcdef, xyz}},
        {nullptr, Qt::Key_Delete, QStringLiteral("a"), QString(), {abcdef, xyz}},
        // After a deletion, the next typed letter completes again.
        {"b", Qt::Key_unknown, abcdef, QStringLiteral("cdef"), {abcdef, xyz}},
        {"x", Qt::Key_unknown, QStringLiteral("abx"), QString(), {abcdef, xyz}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.keys != nullptr ? s.keys : "key");
        if (s.keys != nullptr)
            h.type(QString::fromLatin1(s.keys));
        else
            h.key(s.key);
        EXPECT_EQ(h.edit()->text(), s.text);
        EXPECT_EQ(h.edit()->selectedText(), s.selected);
        EXPECT_EQ(h.items(), s.items);
    }
}

TEST(u_ddlb_history, committing_moves_only_an_equal_item_and_adds_any_other_text_on_top) {
    history_dialog h({QStringLiteral("xyz"), QStringLiteral("abcdef")});
    h.type(QStringLiteral("ab"));
    h.key(Qt::Key_Backspace);  // "ab" with the tail gone
    ASSERT_EQ(h.edit()->text(), QStringLiteral("ab"));
    h.key(Qt::Key_Return);
    // The item that only begins with "ab" stays in the list.
    EXPECT_EQ(h.items(),
              (QStringList{QStringLiteral("ab"), QStringLiteral("abcdef"), QStringLiteral("xyz")}));

    // Committing a text that equals an item, in other letters, moves that
    // item to the top as committed, without a second copy.
    h.edit()->selectAll();
    h.type(QStringLiteral("XYZ"));
    ASSERT_EQ(h.edit()->text(), QStringLiteral("XYZ"));
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.items(),
              (QStringList{QStringLiteral("XYZ"), QStringLiteral("ab"), QStringLiteral("abcdef")}));
    EXPECT_EQ(h.ddlb->currentIndex(), 0);
    EXPECT_EQ(h.edit()->text(), QStringLiteral("XYZ"));

    // A new text enters at the top; committing it again moves it.
    h.edit()->selectAll();
    h.type(QStringLiteral("new one"));
    h.key(Qt::Key_Enter);
    h.edit()->selectAll();
    h.type(QStringLiteral("x"));  // completes to "XYZ", now moved up
    h.edit()->selectAll();
    h.type(QStringLiteral("new one"));
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.items(), (QStringList{QStringLiteral("new one"), QStringLiteral("XYZ"),
                                      QStringLiteral("ab"), QStringLiteral("abcdef")}));
}

TEST(u_ddlb_history, completion_keeps_the_typed_letters_and_the_items_own_text) {
    history_dialog h({QStringLiteral("one"), QStringLiteral("Select * From")});
    h.type(QStringLiteral("SEL"));
    EXPECT_EQ(h.edit()->text(), QStringLiteral("SELect * From"));
    EXPECT_EQ(h.edit()->selectedText(), QStringLiteral("ect * From"));
    EXPECT_EQ(h.items(), (QStringList{QStringLiteral("Select * From"), QStringLiteral("one")}));

    // A text equal to an item appends nothing and selects nothing.
    h.edit()->selectAll();
    h.type(QStringLiteral("one"));
    EXPECT_EQ(h.edit()->text(), QStringLiteral("one"));
    EXPECT_FALSE(h.edit()->hasSelectedText());
    EXPECT_EQ(h.edit()->cursorPosition(), 3);
    EXPECT_EQ(h.items(), (QStringList{QStringLiteral("one"), QStringLiteral("Select * From")}));
}

TEST(u_ddlb_history, leaving_the_field_commits_a_typed_change_and_nothing_else) {
    history_dialog h({QStringLiteral("abc")});
    h.type(QStringLiteral("zeta"));
    h.other->setFocus();
    EXPECT_EQ(h.items(), (QStringList{QStringLiteral("zeta"), QStringLiteral("abc")}));

    // Back and away again without typing: nothing moves.
    h.ddlb->setFocus();
    h.ddlb->setEditText(QStringLiteral("abc"));
    h.other->setFocus();
    EXPECT_EQ(h.items(), (QStringList{QStringLiteral("zeta"), QStringLiteral("abc")}));

    // Nor does an empty field.
    h.ddlb->setFocus();
    h.edit()->selectAll();
    h.key(Qt::Key_Delete);
    ASSERT_EQ(h.edit()->text(), QString());
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.items(), (QStringList{QStringLiteral("zeta"), QStringLiteral("abc")}));
}

TEST(u_ddlb_history, texts_the_program_sets_neither_complete_nor_commit) {
    history_dialog h({QStringLiteral("abcdef")});
    QSignalSpy edited(h.ddlb, &u_ddlb_history::edit_changed);
    QSignalSpy committed(h.ddlb, &u_ddlb_history::text_committed);
    h.ddlb->setEditText(QStringLiteral("a"));
    EXPECT_EQ(h.edit()->text(), QStringLiteral("a"));
    h.key(Qt::Key_Return);
    h.other->setFocus();
    EXPECT_EQ(h.items(), QStringList{QStringLiteral("abcdef")});
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(committed.count(), 0);
}

TEST(u_ddlb_history, listeners_hear_each_typed_change_after_its_completion_and_each_commit) {
    history_dialog h({QStringLiteral("abcdef")});
    QStringList seen;
    QObject::connect(h.ddlb, &u_ddlb_history::edit_changed, h.ddlb,
                     [&] { seen << h.ddlb->of_getdata(); });
    QSignalSpy committed(h.ddlb, &u_ddlb_history::text_committed);
    h.type(QStringLiteral("ab"));
    h.key(Qt::Key_Backspace);
    h.key(Qt::Key_Backspace);
    h.key(Qt::Key_Backspace);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("abcdef"), QStringLiteral("abcdef"),
                                 QStringLiteral("ab"), QStringLiteral("a"), QString()}));
    EXPECT_EQ(committed.count(), 0);
    h.type(QStringLiteral("q"));
    h.key(Qt::Key_Return);
    EXPECT_EQ(committed.count(), 1);
}

// A descendant that extends the completion, as the dialogs do.
class extended_history : public u_ddlb_history {
public:
    using u_ddlb_history::u_ddlb_history;
    int32_t editchanged() override {
        u_ddlb_history::editchanged();
        seen << lineEdit()->text();
        return 0;
    }
    QStringList seen;
};

TEST(u_ddlb_history, a_descendants_extension_runs_after_the_completion) {
    QDialog dialog;
    auto* ddlb = new extended_history(&dialog);
    ddlb->addItem(QStringLiteral("hello"));
    ddlb->setEditText(QString());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ddlb->setFocus();
    QTest::keyClicks(ddlb->lineEdit(), QStringLiteral("he"));
    EXPECT_EQ(ddlb->seen, (QStringList{QStringLiteral("hello"), QStringLiteral("hello")}));
}

TEST(u_ddlb_history, enter_commits_before_the_dialogs_default_button_acts) {
    history_dialog h({QStringLiteral("abc")});
    auto* button = new QPushButton(QStringLiteral("Find Next"), h.dialog.get());
    h.dialog->layout()->addWidget(button);
    button->setDefault(true);
    button->show();
    QStringList top_when_clicked;
    QObject::connect(button, &QPushButton::clicked, h.ddlb,
                     [&] { top_when_clicked << h.ddlb->itemText(0); });
    h.ddlb->setFocus();
    h.type(QStringLiteral("find me"));
    h.key(Qt::Key_Return);
    EXPECT_EQ(top_when_clicked, QStringList{QStringLiteral("find me")});
}

TEST(u_ddlb_history, loading_and_saving_keep_the_list_as_it_is) {
    u_ddlb_history fresh;
    fresh.of_load(QStringLiteral("find_string"), true);
    EXPECT_EQ(fresh.count(), 0);
    EXPECT_EQ(fresh.of_getdata(), QString());

    history_dialog h({QStringLiteral("b"), QStringLiteral("a")});
    h.ddlb->setEditText(QStringLiteral("typed"));
    h.ddlb->of_save(QStringLiteral("find_string"));
    h.ddlb->of_load(QStringLiteral("replace_string"), true);
    EXPECT_EQ(h.items(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(h.ddlb->of_getdata(), QStringLiteral("typed"));

    h.ddlb->of_clear();
    EXPECT_EQ(h.ddlb->count(), 0);
}

TEST(u_ddlb_history, a_case_style_turns_typed_letters_into_capitals_or_small_letters) {
    struct Case {
        std::vector<int16_t> styles;
        QString typed, shown;
    };
    const Case cases[] = {
        {{}, QStringLiteral("aBc"), QStringLiteral("aBc")},
        {{12}, QStringLiteral("aBc"), QStringLiteral("aBc")},  // not a case style
        {{8}, QStringLiteral("aBc"), QStringLiteral("ABC")},
        {{16}, QStringLiteral("aBc"), QStringLiteral("abc")},
        {{8, 16}, QStringLiteral("aBc"), QStringLiteral("abc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + std::to_string(c.styles.size()));
        history_dialog h;
        for (const int16_t style : c.styles)
            h.ddlb->of_setcase(style);
        h.type(c.typed);
        EXPECT_EQ(h.edit()->text(), c.shown);
    }
}

TEST(u_ddlb_history, its_parent_window_is_the_first_window_among_its_parents) {
    QDialog dialog;
    auto* group = new QGroupBox(&dialog);
    auto* inside = new u_ddlb_history(group);
    EXPECT_EQ(inside->of_parentwindow(), &dialog);
    EXPECT_EQ(inside->iw_parent, &dialog);

    u_ddlb_history alone;
    EXPECT_EQ(alone.of_parentwindow(), nullptr);
    auto* later = new u_ddlb_history;
    later->setParent(group);
    EXPECT_EQ(later->iw_parent, &dialog);
}

}  // namespace
}  // namespace tarnvik
