#pragma once

// Editor sheets in a frame of a private application, with scripted message
// boxes, and the Find and Replace dialogs driven as the user drives them.

#include <gtest/gtest.h>

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <utility>

#include "app/app_environment.h"
#include "app/globals.h"
#include "app/n_appobject.h"
#include "app/w_lib_frame.h"
#include "controls/u_ddlb_history.h"
#include "editor/scilexer_probe.h"
#include "editor/w_find.h"
#include "editor/w_lib_notepad.h"
#include "editor/w_replace.h"
#include "support/settle.h"

namespace tarnvik::test {

// Closes the Find and Replace dialogs and marks the frame's editor sheets as
// not changed, so that closing the sheets asks nothing.
inline void close_search_dialogs(w_lib_frame& frame) {
    if (w_find* find = w_find::instance())
        find->close();
    if (w_replace* replace = w_replace::instance())
        replace->close();
    for (w_lib_notepad* sheet : frame.findChildren<w_lib_notepad*>())
        sheet->uo_editor->of_setnotmodified();
}

class find_replace_harness : public ::testing::Test {
protected:
    find_replace_harness() { frame = &env.open_frame(); }
    ~find_replace_harness() override {
        close_search_dialogs(*frame);
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }

    // A new editor sheet in the frame showing `text` (ASCII), caret at the start.
    w_lib_notepad* open_sheet(const QByteArray& text) {
        w_lib_notepad* sheet = w_lib_notepad::open_sheet(*frame);
        EXPECT_NE(sheet, nullptr);
        if (sheet != nullptr)
            set_text(sheet, text);
        settle();
        return sheet;
    }

    // Shows `text` (ASCII) in the sheet as not changed, caret at the start.
    static void set_text(w_lib_notepad* sheet, const QByteArray& text) {
        sheet->wf_set_text(QString::fromLatin1(text), QStringLiteral("test.txt"));
    }

    // Closes the sheet, its changes discarded without a question.
    void close_sheet(w_lib_notepad* sheet) {
        sheet->uo_editor->of_setnotmodified();
        sheet->parentWidget()->close();
        settle();
    }

    static QByteArray text_of(w_lib_notepad* sheet) {
        return test::text_of(*sheet->uo_editor).toUtf8();
    }

    // Selects from `anchor` to `caret` (0-based byte positions).
    static void select(w_lib_notepad* sheet, long anchor, long caret) {
        sheet->uo_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL,
                                        static_cast<unsigned long>(anchor), caret);
    }

    // The selection as (start, end).
    static std::pair<long, long> selection(w_lib_notepad* sheet) {
        u_scilexer& editor = *sheet->uo_editor;
        return {editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)};
    }

    // Empties the drop-down's field and types `text` into it.
    static void type_into(u_ddlb_history* box, const QString& text) {
        QLineEdit* field = box->lineEdit();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Ticks or clears a check box with the mouse.
    static void set_checked(QCheckBox* box, bool checked) {
        if (box->isChecked() != checked)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_EQ(box->isChecked(), checked) << box->objectName().toStdString();
    }

    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QStringList message_texts() const {
        QStringList texts;
        for (const auto& message : env.dialogs.messages)
            texts << message.title + QStringLiteral(": ") + message.text;
        return texts;
    }

    app_environment env;
    w_lib_frame* frame = nullptr;
};

}  // namespace tarnvik::test
