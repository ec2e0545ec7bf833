// The progress over a loading list as a screen reader and the keyboard meet
// it: found from the sheet through QAccessible, read, and its Cancel pressed
// through the accessible action and by keys.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library_view_harness.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/turn_until.h"
#include "views/list_load_progress.h"
#include "views/udw_library_list.h"
#include "views/udw_pbl_blocks.h"
#include "views/w_s_library_blocks.h"

namespace tarnvik {

namespace {

using test::turn_until;

QByteArray two_entries() {
    library_writer writer(library_form::ansi);
    writer.add_entry({QStringLiteral("w_main.srw"), source_data(library_form::ansi, "w"), QString(),
                      1330716950});
    writer.add_entry({QStringLiteral("n_util.sru"), source_data(library_form::ansi, "u"), QString(),
                      1330716950});
    return writer.build();
}

using test::held_reads;

// Entries enough for a library's read to take more than the second after
// which its progress shows, here.
constexpr int entries_for_a_long_read = 60000;

// Calls `painted` as each paint of the object it watches begins.
class paint_recorder : public QObject {
public:
    explicit paint_recorder(std::function<void()> painted) : painted_(std::move(painted)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> painted_;
};

// The way from `from` down to the first interface that `wanted` takes, each
// step a child of the one before: empty when there is none within `depth`.
std::vector<QAccessibleInterface*> path_to(QAccessibleInterface* from,
                                           const std::function<bool(QAccessibleInterface*)>& wanted,
                                           int depth = 12) {
    if (from == nullptr || depth == 0)
        return {};
    if (wanted(from))
        return {from};
    for (int i = 0; i < from->childCount(); ++i) {
        std::vector<QAccessibleInterface*> below = path_to(from->child(i), wanted, depth - 1);
        if (!below.empty()) {
            below.insert(below.begin(), from);
            return below;
        }
    }
    return {};
}

// Each step of `path` is a child of the step before as both tell it: the
// parent names the child's index, and the child names the parent.
void expect_tree_agrees(const std::vector<QAccessibleInterface*>& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        SCOPED_TRACE(path[i]->text(QAccessible::Name).toStdString());
        const int index = path[i - 1]->indexOfChild(path[i]);
        ASSERT_GE(index, 0) << "the parent does not list it";
        EXPECT_EQ(path[i - 1]->child(index), path[i]);
        EXPECT_EQ(path[i]->parent(), path[i - 1]);
    }
}

QAccessibleInterface* child_with_role(QAccessibleInterface* of, QAccessible::Role role) {
    for (int i = 0; i < of->childCount(); ++i)
        if (QAccessibleInterface* c = of->child(i); c != nullptr && c->role() == role)
            return c;
    return nullptr;
}

void post_key(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}

class list_load_progress_test : public test::library_view_harness {
protected:
    // Opens `path` while `held` holds its read and waits until the progress
    // shows over the list: the sheet.
    w_s_library_dump* open_held(const QString& path, held_reads& held) {
        frame->show();
        if (!test::make_active(*frame))
            return nullptr;
        frame->wf_openfile(path);
        auto* sheet = qobject_cast<w_s_library_dump*>(frame->get_active_sheet());
        if (sheet == nullptr || !held.wait_held())
            return nullptr;
        list = sheet->dw_lib_blocks;
        progress = list->findChild<QFrame*>(QStringLiteral("load_progress"));
        if (progress == nullptr || !turn_until([&] { return progress->isVisible(); }))
            return nullptr;
        return sheet;
    }

    udw_pbl_dump* list = nullptr;
    QFrame* progress = nullptr;
};

}  // namespace

TEST_F(list_load_progress_test, a_screen_reader_finds_reads_and_presses_cancel_from_the_sheet) {
    const QString path = write(QStringLiteral("two.pbl"), two_entries());
    held_reads held;
    QPointer<w_s_library_dump> sheet = open_held(path, held);
    ASSERT_FALSE(sheet.isNull());
    ASSERT_TRUE(list->loading());

    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(sheet.data());
    ASSERT_NE(top, nullptr);
    const std::vector<QAccessibleInterface*> to_cancel = path_to(top, [](QAccessibleInterface* i) {
        return i->role() == QAccessible::Button && i->text(QAccessible::Name) == "Cancel";
    });
    ASSERT_FALSE(to_cancel.empty()) << "no Cancel in the sheet's tree";
    expect_tree_agrees(to_cancel);
    // The way runs through the list and the panel over it.
    QAccessibleInterface* list_told = QAccessible::queryAccessibleInterface(list);
    ASSERT_GE(to_cancel.size(), 3u);
    EXPECT_NE(std::find(to_cancel.begin(), to_cancel.end(), list_told), to_cancel.end());
    QAccessibleInterface* panel = to_cancel[to_cancel.size() - 2];
    EXPECT_EQ(panel->object(), progress);
    // A group of controls within the list, not a window of its own.
    EXPECT_EQ(panel->role(), QAccessible::Grouping);
    // The list's hit test at the panel's middle gives the panel, not a cell.
    const QPoint middle = progress->mapToGlobal(progress->rect().center());
    EXPECT_EQ(list_told->childAt(middle.x(), middle.y()), panel);

    // Its words, whole, and the bar's share of the read.
    const QString words = "Reading the entries of " + QDir::toNativeSeparators(path);
    EXPECT_TRUE(test::load_words(panel->text(QAccessible::Name), words));
    QAccessibleInterface* text = child_with_role(panel, QAccessible::StaticText);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(test::load_words(text->text(QAccessible::Name), words));
    QAccessibleInterface* bar = child_with_role(panel, QAccessible::ProgressBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Name), "Progress");
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    // The read is a share of the whole: a tenth of a percent a step.
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 1000);
    auto* shown_bar = progress->findChild<QProgressBar*>(QStringLiteral("load_progress_bar"));
    ASSERT_NE(shown_bar, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), shown_bar->value());

    // Cancel pressed as an assistive tool presses it.
    QAccessibleInterface* cancel = to_cancel.back();
    QAccessibleActionInterface* actions = cancel->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(turn_until([&] { return !progress->isVisible(); })) << "the press was not taken";
    // Gone from the tree as from the screen.
    EXPECT_TRUE(path_to(list_told, [&](QAccessibleInterface* i) { return i == panel; }).empty());
    held.release();
    ASSERT_TRUE(turn_until([&] { return !list->loading(); }));
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_TRUE(sheet->windowTitle().contains(QStringLiteral("cancelled")));
}

// A read goes through the library in steps (the object list's: the node
// tree, the rows of its nodes, the entries; the cross-reference's: every
// block, the node tree, the entries' chains), each counted from 0. Every
// report of the read waits on its thread until the window shows it: under
// one text the bar only moves on, a bar that starts again does so under
// words of their own, which name what the step reads, and each step's bar
// reaches its end before the next starts; while the rows are made the bar is
// told as busy, its numbers all 0, as Qt tells a busy bar's range.
TEST_F(list_load_progress_test,
       each_step_of_the_read_has_its_own_words_ends_full_and_the_making_is_told_busy) {
    // Enough entries for the rows of the nodes and the entries' read to be
    // told on their way (every 4,096 rows, every 256 entries).
    library_writer writer(library_form::ansi);
    for (int i = 0; i < 5000; ++i)
        writer.add_entry({QStringLiteral("n_%1.sru").arg(i), source_data(library_form::ansi, "u"),
                          QString(), 1330716950});
    library_layout layout;
    const QString path = write(QStringLiteral("many.pbl"), writer.build(&layout));

    struct Case {
        const char* sheet;
        std::function<udw_library_list*()> open;
        QString listed;     // what the words say is read
        QStringList steps;  // what each step reads, in order
        int32_t rows;       // the rows of the list once loaded
    };
    const Case cases[] = {
        {"object list",
         [&]() -> udw_library_list* {
             frame->wf_openfile(path);
             auto* sheet = qobject_cast<w_s_library_dump*>(frame->get_active_sheet());
             return sheet != nullptr ? sheet->dw_lib_blocks : nullptr;
         },
         QStringLiteral("entries"),
         {QStringLiteral("the node blocks"), QStringLiteral("the entry records of the node blocks"),
          QStringLiteral("the entries' data blocks")},
         5000},
        {"cross-reference",
         [&]() -> udw_library_list* {
             auto* sheet = w_s_library_xref::open_sheet(*frame, path);
             return sheet != nullptr ? sheet->dw_lib : nullptr;
         },
         QStringLiteral("blocks"),
         {QStringLiteral("every block"), QStringLiteral("the node blocks"),
          QStringLiteral("the entries' chains")},
         int32_t(layout.file_size / 512)},
    };
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        struct report {
            int64_t done, total;
        };
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<report> waiting;  // a report the window has yet to show
        bool making = false, making_released = false;
        const auto wait_on_job = [&](std::unique_lock<std::mutex>& lock, const auto& until) {
            changed.wait_for(lock, std::chrono::seconds(20), until);
        };
        udw_library_list::set_progress_hook([&](int64_t done, int64_t total) {
            std::unique_lock lock(mutex);
            if (making_released)
                return;
            waiting = report{done, total};
            changed.notify_all();
            wait_on_job(lock, [&] { return !waiting; });
        });
        udw_library_list::set_making_hook([&] {
            std::unique_lock lock(mutex);
            making = true;
            changed.notify_all();
            wait_on_job(lock, [&] { return making_released; });
        });
        struct hooks_off {
            ~hooks_off() {
                udw_library_list::set_progress_hook({});
                udw_library_list::set_making_hook({});
            }
        } off;
        const auto let_go = [&](bool all) {
            const std::lock_guard lock(mutex);
            waiting.reset();
            making_released = making_released || all;
            changed.notify_all();
        };
        // However the test ends, the job's thread is let go before what it
        // waits on goes.
        struct let_go_at_end {
            std::function<void()> release;
            ~let_go_at_end() { release(); }
        } at_end{[&] { let_go(true); }};

        udw_library_list* list = c.open();
        ASSERT_NE(list, nullptr);
        auto* panel = list->findChild<QFrame*>(QStringLiteral("load_progress"));
        ASSERT_NE(panel, nullptr);
        auto* bar = panel->findChild<QProgressBar*>(QStringLiteral("load_progress_bar"));
        ASSERT_NE(bar, nullptr);
        QAccessibleInterface* panel_told = QAccessible::queryAccessibleInterface(panel);
        QAccessibleInterface* bar_told = QAccessible::queryAccessibleInterface(bar);
        ASSERT_TRUE(panel_told != nullptr && bar_told != nullptr);

        // What the window showed for each report: its words and the bar.
        std::vector<std::pair<QString, int>> shown;
        for (;;) {
            std::optional<report> now;
            ASSERT_TRUE(turn_until([&] {
                const std::lock_guard lock(mutex);
                now = waiting;
                return waiting.has_value() || making;
            }));
            if (!now)
                break;
            ASSERT_GT(now->total, 0);
            const int share =
                int(std::clamp<int64_t>(now->done, 0, now->total) * 1000 / now->total);
            ASSERT_TRUE(turn_until([&] { return panel->isVisible() && bar->value() == share; }))
                << now->done << " of " << now->total;
            shown.emplace_back(panel_told->text(QAccessible::Name), bar->value());
            let_go(false);
        }
        ASSERT_GE(shown.size(), 3u);
        const QString first = "Reading the " + c.listed + " of " + QDir::toNativeSeparators(path);
        // Each step's words, and the bar as it showed them last.
        std::vector<std::pair<QString, int>> steps;
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(shown[i].first.startsWith(first)) << shown[i].first.toStdString();
            if (steps.empty() || steps.back().first != shown[i].first)
                steps.push_back(shown[i]);
            else
                EXPECT_GE(shown[i].second, steps.back().second)
                    << "the bar went back under " << shown[i].first.toStdString();
            steps.back().second = shown[i].second;
        }
        // The bar started again for each step, under words that say what it
        // reads, and each step ended with its bar full.
        QStringList words;
        for (const auto& [step_words, last] : steps) {
            words << step_words;
            EXPECT_EQ(last, 1000) << "the step ended short: " << step_words.toStdString();
        }
        QStringList expected;
        for (const QString& step : c.steps)
            expected << first + ": " + step;
        EXPECT_EQ(words.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

        // The rows are made: busy, with no number.
        ASSERT_TRUE(turn_until([&] {
            return panel_told->text(QAccessible::Name) == QStringLiteral("Making the rows...");
        }));
        EXPECT_EQ(bar_told->role(), QAccessible::ProgressBar);
        EXPECT_EQ(bar_told->text(QAccessible::Name), "Progress");
        EXPECT_TRUE(bar_told->state().busy);
        EXPECT_EQ(bar_told->text(QAccessible::Value), "Busy");
        // A screen reader's bridge reads the numbers of any progress bar:
        // they are there, and defined.
        QAccessibleValueInterface* busy_value = bar_told->valueInterface();
        ASSERT_NE(busy_value, nullptr);
        for (const QVariant& number :
             {busy_value->currentValue(), busy_value->minimumValue(), busy_value->maximumValue()}) {
            bool is_number = false;
            EXPECT_EQ(number.toDouble(&is_number), 0.0);
            EXPECT_TRUE(is_number) << number.typeName();
        }
        let_go(true);
        ASSERT_TRUE(turn_until([&] { return !list->loading(); }));
        EXPECT_EQ(list->RowCount(), c.rows);
    }
}

// A screen reader hears that the bar changed, by an event that carries no
// value, and reads the bar back from the accessibility tree once the window's
// event loop answers it. So the tree is read here as such a listener reads it:
// after every turn of the event loop, from the bar's interface and its
// group's, while the real sheets (the object list, the cross-reference and
// the node list) load a library of several steps at their own pace (the job
// is held only once its rows are made, so that the load does not end before
// the progress is heard out). Each step that the read has is heard in order,
// under its own words, with its bar full before the next step's words, long
// enough for a listener's trip over the bus, and the full bar is painted
// under those words; then the making of the rows.
TEST_F(list_load_progress_test, each_step_is_read_back_full_before_the_next_steps_words) {
    // Enough entries for the read of each sheet to pass the second after
    // which its progress shows, with every step told on its way.
    library_writer writer(library_form::ansi);
    for (int i = 0; i < entries_for_a_long_read; ++i)
        writer.add_entry({QStringLiteral("n_%1.sru").arg(i), source_data(library_form::ansi, "u"),
                          QString(), 1330716950});
    library_layout layout;
    const QString path = write(QStringLiteral("many.pbl"), writer.build(&layout));
    // A listener's trip over the accessibility bus and back, on a busy
    // machine: the least time a full bar stands to be read back.
    constexpr qint64 listener_ms = 50;
    // Turns the event loop until `done` holds, for as long as these loads
    // take on a machine busy on every core (longer than turn_until waits).
    const auto wait_long = [](const auto& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 120'000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return done();
    };

    struct Case {
        const char* sheet;
        std::function<udw_library_list*()> open;
        QString listed;     // what the words say is read
        QStringList steps;  // what each step reads, in order
        int32_t rows;       // the rows of the list once loaded
    };
    const Case cases[] = {
        {"object list",
         [&]() -> udw_library_list* {
             frame->wf_openfile(path);
             auto* sheet = qobject_cast<w_s_library_dump*>(frame->get_active_sheet());
             return sheet != nullptr ? sheet->dw_lib_blocks : nullptr;
         },
         QStringLiteral("entries"),
         {QStringLiteral("the node blocks"), QStringLiteral("the entry records of the node blocks"),
          QStringLiteral("the entries' data blocks")},
         entries_for_a_long_read},
        {"cross-reference",
         [&]() -> udw_library_list* {
             auto* sheet = w_s_library_xref::open_sheet(*frame, path);
             return sheet != nullptr ? sheet->dw_lib : nullptr;
         },
         QStringLiteral("blocks"),
         {QStringLiteral("every block"), QStringLiteral("the node blocks"),
          QStringLiteral("the entries' chains")},
         int32_t(layout.file_size / 512)},
        // One step, told by the load's words alone.
        {"node list",
         [&]() -> udw_library_list* {
             auto* sheet = w_s_library_xnod::open_sheet(*frame, path);
             return sheet != nullptr ? sheet->dw_lib : nullptr;
         },
         QStringLiteral("node blocks"),
         {},
         int32_t(layout.nodes.size())},
    };
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const QString making = QStringLiteral("Making the rows...");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        // The made rows wait until the making has been heard.
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        udw_library_list::set_rows_made_hook([&] {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::minutes(2), [&] { return released; });
        });
        const auto release = [&] {
            const std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
        };
        struct at_end {
            std::function<void()> release;
            ~at_end() {
                release();
                udw_library_list::set_rows_made_hook({});
            }
        } end{release};

        QElapsedTimer clock;
        clock.start();
        udw_library_list* list = c.open();
        ASSERT_NE(list, nullptr);
        auto* panel = list->findChild<QFrame*>(QStringLiteral("load_progress"));
        ASSERT_NE(panel, nullptr);
        auto* bar = panel->findChild<QProgressBar*>(QStringLiteral("load_progress_bar"));
        ASSERT_NE(bar, nullptr);
        QAccessibleInterface* bar_told = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(bar_told, nullptr);
        ASSERT_NE(bar_told->parent(), nullptr);
        QAccessibleValueInterface* value = bar_told->valueInterface();
        ASSERT_NE(value, nullptr);

        // What the listener reads back, each state once, with when it was
        // first and last read.
        struct heard {
            QString words;
            int value, maximum;
            qint64 first_ms, last_ms;
        };
        std::vector<heard> read_back;
        QTimer listener;
        listener.setInterval(0);
        QObject::connect(&listener, &QTimer::timeout, [&] {
            if (!panel->isVisible())
                return;
            const QString words = bar_told->parent()->text(QAccessible::Name);
            const int now = value->currentValue().toInt();
            const int maximum = value->maximumValue().toInt();
            const qint64 at = clock.elapsed();
            if (!read_back.empty() && read_back.back().words == words &&
                read_back.back().value == now && read_back.back().maximum == maximum)
                read_back.back().last_ms = at;
            else
                read_back.push_back({words, now, maximum, at, at});
        });
        // What the bar was painted with: its group's words and its value.
        std::vector<std::pair<QString, int>> painted;
        paint_recorder recorder(
            [&] { painted.emplace_back(panel->accessibleName(), bar->value()); });
        bar->installEventFilter(&recorder);
        listener.start();
        const bool made =
            wait_long([&] { return !read_back.empty() && read_back.back().words == making; });
        listener.stop();
        bar->removeEventFilter(&recorder);
        release();

        std::string trace;
        for (const heard& h : read_back)
            trace += QStringLiteral("%1 | %2 of %3 | %4-%5 ms\n")
                         .arg(h.words)
                         .arg(h.value)
                         .arg(h.maximum)
                         .arg(h.first_ms)
                         .arg(h.last_ms)
                         .toStdString();
        SCOPED_TRACE(trace);
        EXPECT_TRUE(made) << "the making of the rows was never heard";
        const QString first = "Reading the " + c.listed + " of " + QDir::toNativeSeparators(path);
        QStringList expected;
        for (const QString& step : c.steps)
            expected << first + ": " + step;
        if (c.steps.isEmpty())
            expected << first;
        expected << making;
        // The words in the order they were heard: each step once, none left out.
        QStringList words;
        for (const heard& h : read_back)
            if (words.isEmpty() || words.back() != h.words)
                words << h.words;
        EXPECT_EQ(words.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        // Each step's last reading before the next words: its bar full, read
        // back for a listener's time, and painted so.
        for (const QString& step : expected.mid(0, expected.size() - 1)) {
            SCOPED_TRACE(step.toStdString());
            const auto last = std::find_if(read_back.rbegin(), read_back.rend(),
                                           [&](const heard& h) { return h.words == step; });
            if (last == read_back.rend()) {
                ADD_FAILURE() << "never heard";
                continue;
            }
            EXPECT_EQ(last->maximum, 1000);
            EXPECT_EQ(last->value, last->maximum) << "the step was left short of its end";
            const auto next = last.base();
            if (next != read_back.end()) {
                EXPECT_GE(next->first_ms - last->first_ms, listener_ms)
                    << "its end stood too briefly to be read back";
            }
            EXPECT_NE(std::find(painted.begin(), painted.end(), std::pair{step, 1000}),
                      painted.end())
                << "never painted full";
        }

        ASSERT_TRUE(wait_long([&] { return !list->loading(); }));
        EXPECT_EQ(list->RowCount(), c.rows);
    }
}

TEST_F(list_load_progress_test, return_and_enter_on_the_focused_cancel_press_it) {
    const QString path = write(QStringLiteral("two.pbl"), two_entries());
    const std::pair<Qt::KeyboardModifiers, const char*> keys[] = {
        {Qt::NoModifier, "Return"},
        {Qt::KeypadModifier, "Enter"},
    };
    for (const auto& [modifiers, name] : keys) {
        SCOPED_TRACE(name);
        held_reads held;
        QPointer<w_s_library_dump> sheet = open_held(path, held);
        ASSERT_FALSE(sheet.isNull());
        auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("load_progress_cancel"));
        ASSERT_NE(cancel, nullptr);
        list->setFocus();
        ASSERT_TRUE(turn_until([&] { return list->hasFocus(); }));
        post_key(list, Qt::Key_Tab);
        ASSERT_TRUE(turn_until([&] { return cancel->hasFocus(); }));
        post_key(cancel, modifiers == Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return,
                 modifiers);
        EXPECT_TRUE(turn_until([&] { return !progress->isVisible(); })) << "the key did nothing";
        held.release();
        ASSERT_TRUE(turn_until([&] { return !list->loading(); }));
        EXPECT_EQ(list->RowCount(), 0);
        frame->mdi_1()->closeAllSubWindows();
        test::settle();
    }
}

TEST_F(list_load_progress_test, the_words_of_a_long_path_stay_on_one_line_and_whole_for_a_reader) {
    // A path far wider than any list.
    QDir folder(env.path(QString()));
    const QString deep = QString(120, QLatin1Char('d')) + '/' + QString(120, QLatin1Char('e'));
    ASSERT_TRUE(folder.mkpath(deep));
    const QString path = write(deep + QStringLiteral("/two.pbl"), two_entries());
    held_reads held;
    QPointer<w_s_library_dump> sheet = open_held(path, held);
    ASSERT_FALSE(sheet.isNull());
    auto* label = progress->findChild<QLabel*>(QStringLiteral("load_progress_text"));
    ASSERT_NE(label, nullptr);
    const QString words = "Reading the entries of " + QDir::toNativeSeparators(path);
    EXPECT_GT(label->fontMetrics().horizontalAdvance(words), list->width());
    // On screen one line within the list ...
    EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing());
    EXPECT_LE(progress->width(), list->width());
    EXPECT_LE(label->width(), progress->width());
    // ... and the whole text for a reader and as the tooltip.
    EXPECT_TRUE(test::load_words(label->text(), words));
    EXPECT_TRUE(test::load_words(label->toolTip(), words));
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(test::load_words(told->text(QAccessible::Name), words));
}

}  // namespace tarnvik

namespace tarnvik {

namespace {

// Clicks `on` at its middle by events posted behind whatever is queued.
void post_click(QWidget* on) {
    const QPointF at = QRectF(on->rect()).center();
    const QPointF global = on->mapToGlobal(at);
    QCoreApplication::postEvent(
        on, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier));
    QCoreApplication::postEvent(on, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

}  // namespace

// The object list's read ends while its progress shows the first of its
// steps ended, the others still to be shown each for its time. The list takes
// its rows as the job's news that it ended arrives, on the turn after it,
// with no timer run meanwhile (the panel's time for a step among them), and
// the panel goes with the steps it had yet to show: what comes next is the
// list's end, not steps told after it (see list_load_progress_bus_test for
// what a screen reader hears of it).
TEST_F(list_load_progress_test,
       a_load_that_ends_while_steps_are_to_be_shown_gives_its_rows_at_once) {
    const QString path = write(QStringLiteral("two.pbl"), two_entries());
    held_reads held;
    QPointer<w_s_library_dump> sheet = open_held(path, held);
    ASSERT_FALSE(sheet.isNull());
    auto* label = progress->findChild<QLabel*>(QStringLiteral("load_progress_text"));
    ASSERT_NE(label, nullptr);
    const QString words = "Reading the entries of " + QDir::toNativeSeparators(path);
    // Every step of the read has ended: the first shows full, the others wait.
    ASSERT_NE(label->text(), words + ": the entries' data blocks");

    held.release();
    ASSERT_TRUE(test::jobs_ended_without_a_turn());
    // What was posted, and what that posts in turn, without a timer.
    for (int turn = 0; turn < 4 && list->loading(); ++turn)
        QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(list->loading()) << "the rows wait for a timer";
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_FALSE(progress->isVisible()) << "the progress stays after the load's end";
    EXPECT_EQ(sheet->windowTitle(), path);
}

// A Cancel ends the load at whatever moment of it it is given: before the
// progress shows (Esc on the list), while the read runs, while the rows are
// made, and as the job ends with steps still to be shown (given right behind
// the job's news). Each time the list stops loading, takes no row, and the
// sheet says that its list is incomplete.
TEST_F(list_load_progress_test, a_cancel_at_any_moment_of_a_load_ends_it) {
    const QString path = write(QStringLiteral("two.pbl"), two_entries());
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    enum class moment { before_shown, reading, making, ending };
    const std::pair<moment, const char*> cases[] = {
        {moment::before_shown, "before the progress shows"},
        {moment::reading, "while the read runs"},
        {moment::making, "while the rows are made"},
        {moment::ending, "as the job ends, steps still to be shown"},
    };
    for (const auto& [when, name] : cases) {
        SCOPED_TRACE(name);
        // The job is held at the end of its read, or where its rows are made.
        std::optional<held_reads> read_held;
        std::optional<test::job_gate> made_held;
        if (when == moment::making)
            made_held.emplace(&udw_library_list::set_rows_made_hook);
        else
            read_held.emplace();
        test::job_gate& gate = made_held ? *made_held : static_cast<test::job_gate&>(*read_held);
        frame->wf_openfile(path);
        QPointer<w_s_library_dump> sheet =
            qobject_cast<w_s_library_dump*>(frame->get_active_sheet());
        ASSERT_FALSE(sheet.isNull());
        list = sheet->dw_lib_blocks;
        progress = list->findChild<QFrame*>(QStringLiteral("load_progress"));
        ASSERT_NE(progress, nullptr);
        auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("load_progress_cancel"));
        ASSERT_NE(cancel, nullptr);
        auto* label = progress->findChild<QLabel*>(QStringLiteral("load_progress_text"));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(gate.wait_held());
        switch (when) {
            case moment::before_shown:
                ASSERT_FALSE(progress->isVisible());
                post_key(list, Qt::Key_Escape);
                gate.release();
                break;
            case moment::reading:
                ASSERT_TRUE(turn_until([&] { return progress->isVisible(); }));
                QTest::mouseClick(cancel, Qt::LeftButton);
                gate.release();
                break;
            case moment::making:
                ASSERT_TRUE(turn_until([&] {
                    return progress->isVisible() && label->text() == u"Making the rows...";
                })) << label->text().toStdString();
                QTest::mouseClick(cancel, Qt::LeftButton);
                gate.release();
                break;
            case moment::ending:
                ASSERT_TRUE(turn_until([&] { return progress->isVisible(); }));
                gate.release();
                ASSERT_TRUE(test::jobs_ended_without_a_turn());
                ASSERT_TRUE(progress->isVisible());
                post_click(cancel);
                break;
        }
        EXPECT_TRUE(turn_until([&] { return !list->loading(); })) << "the list kept loading";
        test::settle();
        EXPECT_FALSE(list->loading());
        EXPECT_FALSE(progress->isVisible());
        EXPECT_EQ(list->RowCount(), 0) << "the list filled after the Cancel";
        EXPECT_EQ(sheet->windowTitle(), path + " (cancelled: the list is incomplete)");
        EXPECT_EQ(udw_library_list::loads_under_way(), 0);
        frame->mdi_1()->closeAllSubWindows();
        test::settle();
    }
}

}  // namespace tarnvik
