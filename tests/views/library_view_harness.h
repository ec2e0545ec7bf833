#pragma once

// A frame with the library view registered for library files, an INI of its
// own and scripted dialogs (message boxes, file dialogs and the lists' sort
// and filter dialogs), on which a test opens files as the user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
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
#include "views/udw_library_list.h"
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

// Whether `told` is a load's `words`, with what the step the read is in
// reads named after them where the read has several steps.
inline ::testing::AssertionResult load_words(const QString& told, const QString& words) {
    static const QRegularExpression step(QStringLiteral("^(: the [^:]+)?$"));
    if (told.startsWith(words) && step.match(told.mid(words.size())).hasMatch())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << told.toStdString();
}

// A left click at `at` of `viewport`, queued as the mouse's are.
inline void post_click(QWidget* viewport, QPoint at) {
    const QPointF local(at);
    const QPointF global(viewport->mapToGlobal(at));
    QCoreApplication::postEvent(
        viewport, new QMouseEvent(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        viewport, new QMouseEvent(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                                  Qt::NoButton, Qt::NoModifier));
}

// Waits on the window's thread, without turning its event loop, until every
// load's job has ended: what the window would do meanwhile waits in its
// queue, behind what was posted before.
inline bool jobs_ended_without_a_turn() {
    QElapsedTimer waited;
    waited.start();
    while (udw_library_list::jobs_running() > 0 && waited.elapsed() < 20'000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return udw_library_list::jobs_running() == 0;
}

// A gate at which a test holds a load's job on the job's own thread: one of
// the load's hooks calls hold(), which tells the test that the job is there
// and waits until the test releases the gate. The first `holds` jobs to reach
// it are held, later ones pass; every one is counted. No job is held longer
// than 20 seconds, and the gate is released as it goes and waits for every
// job still at it to leave: a test that fails halfway leaves no job blocked,
// nor one waiting on a gate that is gone.
class job_gate {
public:
    explicit job_gate(int holds = std::numeric_limits<int>::max()) : holds_(holds) {}
    // Sets a load's hook (`set_hook` is one of the lists' static setters) to
    // hold its jobs here, and takes it off again as the gate goes, once the
    // loads it let go have ended.
    template <class Setter>
    explicit job_gate(Setter set_hook, int holds = std::numeric_limits<int>::max())
        : holds_(holds), unhook_([set_hook] { set_hook({}); }) {
        set_hook([this](auto&&...) { hold(); });
    }
    ~job_gate() {
        release();
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return at_gate_ == 0; });
        }
        if (unhook_) {
            settle();
            unhook_();
        }
    }
    job_gate(const job_gate&) = delete;
    job_gate& operator=(const job_gate&) = delete;

    // On the job's thread, from the hook.
    void hold() {
        std::unique_lock lock(mutex_);
        held_on_ = std::this_thread::get_id();
        if (++reached_ > holds_)
            return;
        ++at_gate_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
        --at_gate_;
        changed_.notify_all();
    }

    // Whether `count` jobs have reached the gate: for a test that turns the
    // event loop while it waits (turn_until).
    bool reached(int count = 1) {
        const std::lock_guard lock(mutex_);
        return reached_ >= count;
    }

    // Waits, with the window's event loop standing, until `count` jobs have
    // reached the gate: whether they have.
    bool wait_held(int count = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return reached_ >= count; });
    }

    // Lets the jobs held go on, and every later one pass.
    void release() {
        {
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

    // The thread of the last job that reached the gate.
    std::optional<std::thread::id> held_on() {
        const std::lock_guard lock(mutex_);
        return held_on_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const int holds_;
    std::function<void()> unhook_;
    int reached_ = 0;
    int at_gate_ = 0;
    bool released_ = false;
    std::optional<std::thread::id> held_on_;
};

// The gate at the end of every load's read, before its rows are made: the
// first `holds` reads are held.
class held_reads : public job_gate {
public:
    explicit held_reads(int holds = std::numeric_limits<int>::max())
        : job_gate(&udw_library_list::set_read_hook, holds) {}
};

}  // namespace tarnvik::test
