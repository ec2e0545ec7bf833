/*
 * Exercises events called by name on a QObject, then the names and window states that widgets
 * report. The targets are small classes whose invokable methods leave a trace in a counter or a
 * list, so a test can tell whether, when and in what order an event ran. A triggered event must
 * leave its trace before the call returns, a posted one only after processEvents. The widget tests
 * put sheets into a QMdiArea, which wraps each in a sub window.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QWidget>
#include <vector>

#include "runtime/class_name.h"
#include "runtime/events.h"
#include "runtime/window_state.h"

namespace tarnvik {

namespace {

// Q_INVOKABLE lists the methods in the meta-object, where they can be looked up by name at run
// time. Q_OBJECT in a source file is also why the .moc file is included at the end.
class event_target : public QObject {
    Q_OBJECT
public:
    int reloads = 0;
    Q_INVOKABLE void ue_reload() { ++reloads; }
    Q_INVOKABLE int ue_with_result() { return -1; }
    Q_INVOKABLE void ue_with_argument(int) {}
    std::vector<QString> calls;
    Q_INVOKABLE void ue_page(int32_t page) { calls.push_back(QString::number(page)); }
    Q_INVOKABLE void ue_switch(bool on) {
        calls.push_back(on ? QStringLiteral("on") : QStringLiteral("off"));
    }
    Q_INVOKABLE void ue_mode(const QString& mode) { calls.push_back(mode); }
};

// Declares no event of its own, so a ue_reload that runs on it was found in the base class.
class derived_target : public event_target {
    Q_OBJECT
};

// Without Q_OBJECT its meta-object would be that of QWidget, and so would the class name it gives.
class w_s_test_sheet : public QWidget {
    Q_OBJECT
};

}  // namespace

TEST(events, trigger_runs_an_event_of_the_class_or_its_bases_at_once) {
    derived_target target;
    EXPECT_EQ(trigger_event(&target, "ue_reload"), 1);
    EXPECT_EQ(target.reloads, 1);
    EXPECT_EQ(trigger_event(&target, "ue_with_result"), 1);  // whatever the event returns
    struct Case {
        QObject* target;
        const char* name;
    };
    const Case missing[] = {
        {&target, "ue_missing"},
        {&target, "ue_with_argument"},  // an event takes no arguments
        {&target, "destroyed"},         // signals are no events
        {nullptr, "ue_reload"},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trigger_event(c.target, c.name), -1);
    }
    // Still 1 from the first trigger: no failed call ran the event on the way.
    EXPECT_EQ(target.reloads, 1);
}

TEST(events, post_runs_the_event_later_and_not_on_a_deleted_target) {
    event_target target;
    EXPECT_EQ(post_event(&target, "ue_reload"), 1);
    EXPECT_EQ(target.reloads, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(target.reloads, 1);
    EXPECT_EQ(post_event(&target, "ue_missing"), -1);

    // On the heap, so that it can be deleted while its event is still waiting; the 1 returned by
    // the post does not promise that the event will run.
    auto* doomed = new event_target;
    EXPECT_EQ(post_event(doomed, "ue_reload"), 1);
    delete doomed;
    QCoreApplication::processEvents();  // nothing runs on the deleted object
}

TEST(events, one_argument_goes_to_the_event_that_takes_its_type) {
    event_target target;
    EXPECT_EQ(trigger_event(&target, "ue_page", int32_t(-3)), 1);
    EXPECT_EQ(trigger_event(&target, "ue_switch", true), 1);
    EXPECT_EQ(trigger_event(&target, "ue_mode", QString("h")), 1);
    EXPECT_EQ(target.calls, (std::vector<QString>{"-3", "on", "h"}));
    // Another argument type, or none, is no match.
    EXPECT_EQ(trigger_event(&target, "ue_page", QString("1")), -1);
    EXPECT_EQ(trigger_event(&target, "ue_page"), -1);
    EXPECT_EQ(trigger_event(&target, "ue_reload", true), -1);

    // Posted events run later, in the order posted.
    target.calls.clear();
    EXPECT_EQ(post_event(&target, "ue_mode", QString("w")), 1);
    EXPECT_EQ(post_event(&target, "ue_page", int32_t(7)), 1);
    EXPECT_EQ(post_event(&target, "ue_switch", false), 1);
    EXPECT_TRUE(target.calls.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(target.calls, (std::vector<QString>{"w", "7", "off"}));
}

TEST(class_name, windows_answer_their_class_and_controls_their_name) {
    // The area owns the sub window, which owns the sheet and through it the control, so neither
    // needs a delete.
    QMdiArea area;
    auto* sheet = new w_s_test_sheet;
    area.addSubWindow(sheet);
    auto* control = new QWidget(sheet);
    control->setObjectName("dw_lib_blocks");
    event_target service;
    service.setObjectName("named service");
    EXPECT_EQ(class_name(sheet), "w_s_test_sheet");
    EXPECT_EQ(class_name(control), "dw_lib_blocks");
    EXPECT_EQ(class_name(&service), "named service");
    sheet->setObjectName("a sheet keeps its class");
    EXPECT_EQ(class_name(sheet), "w_s_test_sheet");
    EXPECT_EQ(class_name(nullptr), "");
}

TEST(window_state, sheets_report_and_take_the_state_of_their_sub_window) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* sheet = new QWidget;
    QMdiSubWindow* sub = area.addSubWindow(sheet);
    sub->show();
    EXPECT_EQ(window_of(sheet), sub);
    EXPECT_EQ(window_state_of(sheet), window_state::normal);
    // The sheet starts out normal, so normal comes last, where it has to undo minimized.
    for (const auto state :
         {window_state::maximized, window_state::minimized, window_state::normal}) {
        SCOPED_TRACE(static_cast<int>(state));
        set_window_state(sheet, state);
        EXPECT_EQ(window_state_of(sheet), state);
    }
}

}  // namespace tarnvik

#include "events_test.moc"
