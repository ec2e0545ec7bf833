#pragma once

#include <QFutureWatcher>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/unv_library.h"
#include "lists/udw_base.h"

namespace tarnvik {

class dw_store;
class list_load_progress;

// A list whose reload reads its whole library: the object list, the
// cross-reference and the node list. They load one way: ue_reload() starts
// the read, and the making of the rows from what it read, as a job on a
// thread of its own and returns at once; the list takes the rows in one
// step when the job's result arrives by a queued signal. The window never
// waits for the job: keys, clicks and closes act while it runs. A load past
// a second shows its progress over the list, with Cancel (Esc on the list
// too); a Cancel stops the job in any of its steps within a moment and
// leaves the list empty, and so does one given as the job ends, while the
// progress still shows: the list takes the rows a turn of the event loop
// after the job's news, so that what the user gave until then comes first.
// What the list works out of the rows (their order, what its columns' fit
// measures) is worked out on the job, so that taking them costs the window
// little however many there are. While a list loads, what needs its rows (its row
// menu, sort, filter, Save As, print preview) says that the list is
// loading, and Reload does nothing: the load under way reads the file as it
// is. The list owns its job: closing it cancels the job and forgets it, and
// the job, which reads a library object of its own, ends on its own.
class udw_library_list : public udw_base {
    Q_OBJECT
public:
    ~udw_library_list() override;

    // Binds the list to `anv_library` (not owned; null unbinds): the library
    // whose file its loads read.
    void uf_set_library(unv_library* anv_library) { inv_library = anv_library; }

    // Starts a load of the list's library, unless one is under way or the
    // list has no library (see load_plan()).
    void ue_reload() override;

    // Whether a load is under way, and a request that it stop (the list
    // then comes up empty, as after the progress's Cancel).
    bool loading() const { return job_ != nullptr; }
    void cancel_load();
    // Cancels the load under way and forgets it: its rows are never taken
    // and it says nothing (the list's sheet closes).
    void abandon_load();
    // The list empties, its rows freed off the window's thread (its sheet
    // closes: a million rows take a while to free).
    virtual void let_go_of_rows();

    // What needs the rows says that the list is loading, while it is.
    void ue_saveas() override;
    void ue_sortdlg() override;
    void ue_filterdlg() override;
    void ue_printpreview() override;
    // While a load runs, the rows it will replace are not sorted: the order
    // goes to the job, which gives it to the rows it makes.
    int32_t Sort() override;

    // The loads under way in the program (started, their rows not yet taken
    // nor their list gone), and the jobs still running, cancelled ones among
    // them: tests wait for both to come to nothing.
    static int loads_under_way();
    static int jobs_running();
    // Cancels every load and waits until every job has ended: as the
    // program ends, before what the jobs use goes.
    static void cancel_and_join_all();
    // While the program ends (`ending`: its frame closes for good), what
    // the lists and their jobs let go of from then on (the rows a cancelled
    // job made, a list's old rows) is kept rather than freed one row at a
    // time, which for a million rows holds the program's end for seconds:
    // the process gives its memory back whole. What is kept stays
    // reachable, so that a leak checker does not count it. False again when
    // the frame stays after all.
    static void set_program_ending(bool ending);

    // Runs on a load's thread once the rows are made (or given up for a
    // Cancel), before they are sorted and the list takes them; none by
    // default. Tests hold a load there to order what the window does against
    // it. Set it while no load runs.
    static void set_rows_made_hook(std::function<void()> hook);
    // The same once the read has ended (or was given up for a Cancel),
    // before the rows are made of it.
    static void set_read_hook(std::function<void()> hook);
    // The same at every report of the read's progress (see
    // unv_library::walk_progress), before the job looks whether it was
    // cancelled; and as the rows begin to be made of a read that was not.
    static void set_progress_hook(std::function<void(int64_t done, int64_t total)> hook);
    static void set_making_hook(std::function<void()> hook);
    // The same on the thread that frees what a load let go of (its job,
    // the list's old rows), before it is freed. Tests hold it there.
    static void set_free_hook(std::function<void()> hook);
    // The same each time the made rows have been sorted by the list's order,
    // before the job looks whether an order was given meanwhile.
    static void set_sorted_hook(std::function<void()> hook);

    // How long a load runs before its progress shows, in milliseconds.
    static constexpr int show_progress_after_ms = 1000;

    // Hands what a list or a library read lets go of (old rows, records) to
    // a thread of its own to be freed there; while the program ends, it is
    // kept (see set_program_ending).
    static void free_later(std::shared_ptr<void> what);

signals:
    // A load ended and the list holds what it made; `cancelled` when the
    // user stopped it, which leaves the list without the rows it did not
    // reach.
    void load_ended(bool cancelled);

protected:
    explicit udw_library_list(QWidget* parent);

    // What a load did: the read's code (0 for a Cancel), whether the user
    // cancelled, and whether the rows came sorted by the list's order.
    struct load_result {
        int16_t rc = 0;
        bool cancelled = false;
        bool sorted = false;
        bool out_of_memory = false;  // the read or the rows took more than the system gave
    };

    // A load, as a list plans it on the window's thread. `read`, `fill` and
    // `ordered` run on the job's thread and reach only what they capture
    // (never the list): read(progress) reads the library and gives its code;
    // fill(made) puts what it read into `made`, a store of the list's
    // definition, which is then sorted there when the list's order is by
    // columns alone; ordered(made) then reads what the list wants of the
    // rows in the order it will show them (when they came sorted). A Cancel
    // or memory the system cannot give (std::bad_alloc: a file can make a
    // list as large as it likes) leaves `made` empty. take(result) runs on
    // the window's thread once the list shows the rows, unless the list
    // went first; it says what the load left to say.
    struct load_plan {
        QString file;   // the file read
        QString label;  // what the progress says is read
        // What each step of the read reads, in order (see
        // list_load_progress::begin); none for a read of one step.
        QStringList steps;
        std::function<int16_t(const unv_library::walk_progress&)> read;
        std::function<void(dw_store&)> fill;
        std::function<void(const dw_store&)> ordered;
        std::function<void(const load_result&)> take;
        // Then, once the sheet has heard that the load ended (its title),
        // what the load left to say (messages); none when the list went.
        std::function<void(const load_result&)> report;
        // What the job keeps until it ends, to be freed off the window's
        // thread with it (the library object it reads, the records).
        std::shared_ptr<void> keep;
    };
    // The plan of a reload; none when the list has nothing to load.
    virtual std::optional<load_plan> plan_load() = 0;

    // What every list's plan begins with: the bound library's file, a
    // progress that says "Reading the <listed> of <file>", read(progress)
    // calling `read_with` on `library` (a library object of the load's own,
    // for the sheet's may go while the load runs) once it has the file, a
    // report of what the read left to say of its `listed`, and `keep` held
    // until the job ends. None without a bound library.
    std::optional<load_plan> plan_reading(
        std::shared_ptr<unv_library> library, std::shared_ptr<void> keep, const QString& listed,
        std::function<int16_t(unv_library&, const unv_library::walk_progress&)> read_with) const;

    // What a load of `library` left to say, as the lists say it once their
    // sheet has heard that it ended: nothing after a Cancel; memory the
    // system could not give the file's `listed` ("entries", "blocks"); else
    // what report_library_load says of the read. Whether the read listed
    // the file (its code 1).
    static bool report_load(const load_result& read, const unv_library& library,
                            const QString& listed);

    // Esc cancels a load; keys that need the rows (the Menu key, Shift+F10)
    // say that the list is loading.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab from the list reaches the progress's Cancel while it shows.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    // Whether a load is under way; when so, a message titled `title` says
    // that the list is loading and its rows cannot be used yet.
    bool says_loading(const QString& title);

    // The bound library (see uf_set_library); null when there is none.
    unv_library* bound_library() const { return inv_library; }

private:
    unv_library* inv_library = nullptr;  // not owned
    struct job;
    void on_job_finished();
    // Takes what the ended job made (nothing after a Cancel), unless the
    // list let the job go meanwhile.
    void take_rows(const std::shared_ptr<job>& ended);
    // Shows the progress once the load has taken its time, then follows it.
    void follow_progress();

    std::shared_ptr<job> job_;
    std::unique_ptr<QFutureWatcher<void>> watcher_;
    load_plan plan_;
    list_load_progress* progress_ = nullptr;
    QTimer progress_timer_;  // the progress's first showing, then its updates
};

}  // namespace tarnvik
