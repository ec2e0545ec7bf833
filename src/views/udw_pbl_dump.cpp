#include "udw_pbl_dump.h"

#include <QCursor>
#include <QKeyEvent>
#include <vector>

#include "app/globals.h"
#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"
#include "core/s_libentry.h"
#include "core/unv_library.h"
#include "core/unv_pbtypes.h"
#include "lists/list_layout.h"
#include "menus/m_popup.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"
#include "views/library_messages.h"
#include "views/list_popup.h"
#include "views/object_info_action.h"
#include "views/pbl_entry_actions.h"

namespace tarnvik {

namespace {

// Opens the view of the request `make` builds from the current row's entry,
// in the window state the frame noted last; nothing without a current row.
template <class Entry, class Make>
void open_view_for(const std::optional<Entry>& entry, Make make) {
    w_lib_frame* frame = gw_frame();
    if (!entry || frame == nullptr)
        return;
    frame->wf_get_windowstate();
    sheet_openers::open_request(*frame, make(*entry));
}

}  // namespace

int16_t udw_pbl_dump::si_instance_cnt = 0;
std::unique_ptr<unv_pbtypes> udw_pbl_dump::inv_pbtypes;
std::unique_ptr<m_popup> udw_pbl_dump::im_popup;

udw_pbl_dump::udw_pbl_dump(QWidget* parent) : udw_library_list(parent) {
    SetDataObject(QStringLiteral("dw_lib_dump_objects"));
    SetRowFocusIndicator(dw_focus_indicator::focus_rect);
    setFocusPolicy(Qt::StrongFocus);
    if (si_instance_cnt == 0) {
        inv_pbtypes = std::make_unique<unv_pbtypes>();
        im_popup = std::make_unique<m_popup>();
    }
    ++si_instance_cnt;
}

udw_pbl_dump::~udw_pbl_dump() {
    --si_instance_cnt;
    if (si_instance_cnt == 0) {
        inv_pbtypes.reset();
        im_popup.reset();
    }
}

std::optional<udw_library_list::load_plan> udw_pbl_dump::plan_load() {
    // What the load reads and makes, its own library object among them.
    struct read_state {
        unv_library library;
        std::vector<s_libentry> rows;
        damaged_rows damaged;
        std::vector<int32_t> version_rows;
    };
    auto state = std::make_shared<read_state>();
    std::optional<load_plan> planned = plan_reading(
        std::shared_ptr<unv_library>(state, &state->library), state, QStringLiteral("entries"),
        [state](unv_library& library, const unv_library::walk_progress& progress) {
            // The rows are handed over, not copied: a copy of a large list
            // takes seconds and its memory twice.
            const int16_t rc = library.uf_load_library_dump_fast(state->rows, progress);
            if (rc == 1)
                state->damaged = damaged_rows(state->rows, library.entry_damage());
            return rc;
        });
    if (!planned)
        return std::nullopt;
    load_plan& plan = *planned;
    // The walk of the node tree, the rows made of the node blocks' records,
    // then each entry's data read for its row's fields.
    plan.steps = {QStringLiteral("the node blocks"),
                  QStringLiteral("the entry records of the node blocks"),
                  QStringLiteral("the entries' data blocks")};
    const QString filename = plan.file;
    const bool fit_columns = !columns_fitted_;
    plan.fill = [state](dw_store& made) {
        if (!state->rows.empty())
            made.assign_records(state->rows);
        // The records go with the read, off the window's thread.
        std::vector<s_libentry>().swap(state->rows);
    };
    plan.ordered = [state, fit_columns](const dw_store& ordered) {
        // The first load fits the version column to what it shows: one row
        // per version, found here among the many.
        if (fit_columns)
            state->version_rows = ordered.first_row_of_each_value(QStringLiteral("pbversion"));
    };
    plan.take = [this, state, filename, fit_columns](const load_result& read) {
        // What an earlier load told of the file goes off the window's thread.
        if (const auto told = damaged_rows_.find(filename); told != damaged_rows_.end()) {
            free_later(std::make_shared<damaged_rows>(std::move(told->second)));
            damaged_rows_.erase(told);
        }
        uf_set_damaged_rows(filename, read.rc == 1 ? std::move(state->damaged) : damaged_rows());
        uf_set_load_damage(filename, read.rc == 1 ? state->library.damage() : library_damage());
        if (read.rc == 1 && !read.sorted)
            list_layout::sort_rows(*this);
        if (fit_columns && RowCount() > 0) {
            const QString version = QStringLiteral("pbversion");
            widen_to_show(version, read.sorted ? painted_texts(version, state->version_rows)
                                               : painted_texts(version));
            columns_fitted_ = true;
        }
    };
    // The messages (plan.report) come once the list shows what it holds; a
    // read the user cancelled leaves the list empty and no message: the
    // sheet says that it is incomplete.
    return planned;
}

int32_t udw_pbl_dump::rbuttonup(int xpos, int ypos, int32_t row, const dwobject& dwo) {
    udw_base::rbuttonup(xpos, ypos, row, dwo);
    if (row <= 0 || says_loading(QStringLiteral("Library")))
        return 0;
    SetRow(row);
    return ue_popup();
}

int32_t udw_pbl_dump::ue_popup() {
    if (says_loading(QStringLiteral("Library")))
        return 1;
    popup_at(QCursor::pos());
    return 1;
}

void udw_pbl_dump::popup_at(QPoint global) {
    if (!im_popup)
        return;
    im_popup->mf_set_dw(this);
    im_popup->popmenu(global);
}

void udw_pbl_dump::keyPressEvent(QKeyEvent* event) {
    if (!is_menu_key(*event) || loading()) {
        udw_library_list::keyPressEvent(event);
        return;
    }
    event->accept();
    if (GetRow() >= 1)
        popup_at(keyboard_popup_point(*this, GetColumnName()));
}

int32_t udw_pbl_dump::getfocus() {
    udw_base::getfocus();
    QWidget* window = nullptr;
    if (of_getparent(window) == 1)
        trigger_event(window, "ue_control_getfocus");
    return 0;
}

int32_t udw_pbl_dump::editaction() {
    udw_base::editaction();
    QWidget* window = nullptr;
    if (of_getparent(window) == 1)
        trigger_event(window, "ue_control_editaction");
    return 0;
}

udw_pbl_dump::row_entry udw_pbl_dump::entry_of(int32_t row) const {
    const dw_store& rows = store();
    row_entry entry;
    entry.filename = rows.GetItemString(row, QStringLiteral("filename"));
    entry.objectname = rows.GetItemString(row, QStringLiteral("objectname"));
    // l_offset holds the offset's 32 bits as an unsigned number: 2 GiB and
    // more stay positive on the way to the readers.
    entry.offset = static_cast<int64_t>(
        static_cast<uint32_t>(rows.GetItemNumber(row, QStringLiteral("l_offset"))));
    entry.size = static_cast<int32_t>(rows.GetItemNumber(row, QStringLiteral("size")));
    entry.comment_len =
        static_cast<int16_t>(rows.GetItemNumber(row, QStringLiteral("comment_len")));
    if (const QDateTime time = rows.GetItemDateTime(row, QStringLiteral("dt_node")); time.isValid())
        entry.node_time = time;
    return entry;
}

std::optional<udw_pbl_dump::row_entry> udw_pbl_dump::current_entry() const {
    const int32_t row = GetRow();
    if (row < 1 || row > RowCount())
        return std::nullopt;
    return entry_of(row);
}

s_libentry udw_pbl_dump::listed_record(const row_entry& entry) {
    s_libentry listed;
    listed.s_objectname = entry.objectname;
    listed.ul_offset = static_cast<int32_t>(static_cast<uint32_t>(entry.offset));
    listed.l_size = entry.size;
    listed.dt_node = entry.node_time;
    listed.s_filename = entry.filename;
    return listed;
}

bool udw_pbl_dump::as_listed(const row_entry& entry, const QString& title) {
    return pbl_entry_actions::uf_entry_readable(title, listed_record(entry));
}

void udw_pbl_dump::uf_set_damaged_rows(const QString& as_filename, damaged_rows rows) {
    if (rows.empty())
        damaged_rows_.erase(as_filename);
    else
        damaged_rows_.insert_or_assign(as_filename, std::move(rows));
}

void udw_pbl_dump::uf_set_load_damage(const QString& as_filename, const library_damage& damage) {
    if (damage.sound())
        load_damage_.erase(as_filename);
    else
        load_damage_.insert_or_assign(as_filename, damage);
}

bool udw_pbl_dump::damaged_by_load(const row_entry& entry, const QString& title) const {
    const auto file = damaged_rows_.find(entry.filename);
    const library_damage* damage =
        file == damaged_rows_.end() ? nullptr : file->second.find(entry.offset, entry.objectname);
    if (damage == nullptr)
        return false;
    pbl_entry_actions::uf_report_damaged(title, entry.filename, entry.objectname, *damage);
    return true;
}

// ---- entry actions ----

// Each action that reads an entry's data (or, for Generate PBG, lists
// entries) first makes sure that the file still holds what the row shows: a
// library rewritten in place since it was listed would give another object's
// bytes at the row's offset.

void udw_pbl_dump::ue_export() {
    const auto entry = current_entry();
    if (!entry || !as_listed(*entry, QStringLiteral("Export Object")) ||
        damaged_by_load(*entry, QStringLiteral("Export Object")))
        return;
    pbl_entry_actions::ue_export(entry->filename, entry->objectname, entry->offset, entry->size,
                                 entry->comment_len);
}

void udw_pbl_dump::ue_viewsource() {
    const auto entry = current_entry();
    if (!entry || !as_listed(*entry, QStringLiteral("View Source")) ||
        damaged_by_load(*entry, QStringLiteral("View Source")))
        return;
    QString text;
    QString title;
    if (pbl_entry_actions::ue_viewsource(entry->filename, entry->objectname, entry->offset,
                                         entry->size, entry->comment_len, text, title) != 1)
        return;
    w_lib_frame* frame = gw_frame();
    if (frame == nullptr)
        return;
    frame->wf_get_windowstate();
    sheet_openers::open_request(*frame, view_source_request{text, title});
}

void udw_pbl_dump::ue_export_and_run() {
    const auto entry = current_entry();
    if (!entry || !as_listed(*entry, QStringLiteral("Export and Run")) ||
        damaged_by_load(*entry, QStringLiteral("Export and Run")))
        return;
    pbl_entry_actions::ue_export_and_run(entry->filename, entry->objectname, entry->offset,
                                         entry->size);
}

void udw_pbl_dump::ue_generatepbg() {
    const auto entry = current_entry();
    if (!entry)
        return;
    // The rows as the list shows them: in display order, the filtered out left out.
    std::vector<pbl_entry_actions::pbg_row> rows;
    const int32_t count = RowCount();
    rows.reserve(static_cast<std::size_t>(count));
    for (int32_t row = 1; row <= count; ++row)
        rows.push_back({store().GetItemString(row, QStringLiteral("objectname")),
                        store().GetItemString(row, QStringLiteral("filename"))});
    // The entries the file would list, as their rows show them.
    std::vector<s_libentry> listed;
    for (const std::size_t row : pbl_entry_actions::of_pbg_rows(rows, entry->filename))
        listed.push_back(listed_record(entry_of(static_cast<int32_t>(row) + 1)));
    if (!pbl_entry_actions::uf_entries_as_listed(QStringLiteral("Create PBG-File Error"),
                                                 entry->filename, listed))
        return;
    const auto damaged = load_damage_.find(entry->filename);
    pbl_entry_actions::ue_generatepbg(
        rows, entry->filename, damaged == load_damage_.end() ? library_damage() : damaged->second);
}

void udw_pbl_dump::ue_dumpblock() {
    const auto entry = current_entry();
    w_lib_frame* frame = gw_frame();
    if (!entry || frame == nullptr)
        return;
    sheet_openers::open_request(*frame, dump_block_request{entry->filename, entry->offset, this});
}

void udw_pbl_dump::ue_dumpobject() {
    const auto entry = current_entry();
    if (!entry || !as_listed(*entry, QStringLiteral("Dump Object")) ||
        damaged_by_load(*entry, QStringLiteral("Dump Object")))
        return;
    open_view_for(entry, [](const auto& listed) {
        return dump_object_request{listed.filename, listed.objectname, listed.offset, listed.size};
    });
}

void udw_pbl_dump::ue_object_info() {
    if (const auto entry = current_entry())
        open_object_info(entry->filename);
}

void udw_pbl_dump::ue_show_xref() {
    open_view_for(current_entry(),
                  [](const auto& entry) { return xref_view_request{entry.filename}; });
}

void udw_pbl_dump::ue_show_xnod() {
    open_view_for(current_entry(),
                  [](const auto& entry) { return node_view_request{entry.filename}; });
}

}  // namespace tarnvik
