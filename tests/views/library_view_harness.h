#pragma once

// A frame with the library view registered for library files, an INI of its
// own and scripted dialogs (message boxes, file dialogs and the lists' sort
// and filter dialogs), on which a test opens files as the user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <optional>
#include <utility>

#include "app/app_environment.h"
#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"
#include "runtime/datawindow/dw_providers.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/window_state.h"
#include "support/settle.h"
#include "support/test_files.h"
#include "views/dump_view_openers.h"
#include "views/library_view_openers.h"
#include "views/udw_pbl_dump.h"
#include "views/w_s_library_dump.h"

namespace tarnvik::test {

// The lists' sort and filter dialogs, answered from the script: no answer
// cancels.
class scripted_list_dialogs final : public dw_dialog_provider {
public:
    std::optional<QString> sort;
    std::optional<QString> filter;
    std::optional<QString> ask_sort(dw_store&) override { return std::exchange(sort, {}); }
    std::optional<QString> ask_filter(dw_store&) override { return std::exchange(filter, {}); }
    std::optional<dw_save_request> ask_save_as(dw_store&) override { return std::nullopt; }
};

class library_view_harness : public ::testing::Test {
protected:
    library_view_harness() {
        register_library_view_openers(true);
        register_dump_view_openers(true);
        dw_store::set_default_dialog_provider(&list_dialogs);
        frame = &env.open_frame();
    }
    ~library_view_harness() override {
        frame->mdi_1()->closeAllSubWindows();
        settle();
        sheet_openers::set(sheet_kind::library, nullptr);
        sheet_openers::set_request<dump_block_request>(nullptr);
        sheet_openers::set_request<dump_object_request>(nullptr);
        dw_store::set_default_dialog_provider(nullptr);
    }

    // Writes `bytes` into the test's folder as `name`: its path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = env.path(name);
        test::write_all(path, bytes);
        return path;
    }

    // Opens `path` through the frame's file opener, as File/Open does: the
    // library sheet that opened, or null.
    w_s_library_dump* open(const QString& path) {
        frame->wf_openfile(path);
        settle();
        return qobject_cast<w_s_library_dump*>(frame->get_active_sheet());
    }

    void close(QWidget* sheet) {
        window_of(sheet)->close();
        settle();
    }

    static QStringList column(udw_pbl_dump& list, const QString& name) {
        QStringList values;
        for (int32_t row = 1; row <= list.RowCount(); ++row)
            values << list.GetItemString(row, name);
        return values;
    }

    QString ini_text() const {
        QFile file(env.ini_path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll());
    }

    // Right click over a cell of `row`: the context menu that opened, or null.
    static QMenu* right_click(udw_pbl_dump& list, int32_t row) {
        const QPoint at = list.painted_rect(QStringLiteral("objectname"), row).center();
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // The action of `menu` (or one of its submenus) with `text`.
    static QAction* action(QMenu* menu, const QString& text) {
        if (menu == nullptr)
            return nullptr;
        for (QAction* a : menu->actions()) {
            if (a->text() == text)
                return a;
            if (QAction* inner = action(a->menu(), text))
                return inner;
        }
        return nullptr;
    }

    // Chooses `text` in the context menu opened over `row`, then lets the
    // posted command run.
    static void choose(udw_pbl_dump& list, int32_t row, const QString& text) {
        QMenu* menu = right_click(list, row);
        ASSERT_NE(menu, nullptr) << "no context menu over row " << row;
        QAction* chosen = action(menu, text);
        ASSERT_NE(chosen, nullptr) << text.toStdString();
        chosen->trigger();
        menu->close();
        settle();
    }

    app_environment env;
    scripted_list_dialogs list_dialogs;
    w_lib_frame* frame = nullptr;
};

// Whether `told` is a load's `words`, with the step the read is in named
// after them from its second step on (a read held at its end is there).
inline ::testing::AssertionResult load_words(const QString& told, const QString& words) {
    static const QRegularExpression step(QStringLiteral("^(, step \\d+)?$"));
    if (told.startsWith(words) && step.match(told.mid(words.size())).hasMatch())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << told.toStdString();
}

}  // namespace tarnvik::test
