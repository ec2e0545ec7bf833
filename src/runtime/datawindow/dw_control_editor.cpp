// The list control's edit field over the current cell: a line edit, or a
// combo box for drop-downs, opened, placed, committed and closed.

#include "dw_control.h"

#include "dw_control_layout.h"
#include "runtime/accessible_name.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegion>

namespace tarnvik {

using namespace dw_control_detail;

// ---- the edit field ----

namespace {

// Puts a line edit or a combo box over one cell and carries its text back to the store. The
// column's definition decides whether a field may open and of which kind; opening fills it from
// the store, and placing and clipping keep it over its cell. At most one of the two field pointers
// is set, and the object, row and column remembered beside them say which cell it belongs to.
// Closing discards what was typed, so text that should be kept has to be accepted first. While the
// field is open, its key presses pass through the event filter.
struct edit_info {
    QString style;
    bool editable = false;  // has an edit field at all
    bool read_only = false;
    bool allow_edit = false;  // drop-downs: the text may be typed
};

// An early return leaves editable false, so callers need to test only that flag. A read-only
// column still counts as editable: it opens a field whose text can be selected and copied but not
// changed.
edit_info edit_of(dw_store& store, const dw_object& o) {
    edit_info e;
    if (o.kind != u"column")
        return e;
    const QString name = o.name();
    e.style = store.Describe(name + QStringLiteral(".edit.style")).toLower();
    bool ok = false;
    const int tab = o.properties.value(u"tabsequence").toInt(&ok);
    // A tab order of 0 (written 32766) keeps the column out of editing.
    if (!ok || tab <= 0 || tab >= 32766)
        return e;
    if (e.style == u"edit" || e.style == u"editmask") {
        e.editable = true;
        e.read_only = is_yes(
            o.properties.value(e.style == u"edit" ? u"edit.displayonly" : u"editmask.readonly"));
    } else if (e.style == u"ddlb" || e.style == u"dddw") {
        e.editable = true;
        e.allow_edit = is_yes(o.properties.value(e.style + QStringLiteral(".allowedit")));
    }
    return e;
}

}  // namespace

bool dw_control::takes_typing() const {
    for (const dw_object& o : store_->definition().objects)
        if (o.band() == u"detail" && edit_of(*store_, o).editable)
            return true;
    return false;
}

bool dw_control::is_editing() const {
    return line_edit_ || combo_;
}

int32_t dw_control::edit_current() {
    const int32_t row = store_->GetRow();
    const int column = store_->GetColumn();
    if (row < 1 || column < 1)
        return -1;
    const layout l = build_layout();
    // The store counts columns from 1 and the layout from 0, so current column 3 is the item with
    // column 2. The first detail object of that column decides.
    for (const item& it : l.detail)
        if (it.column == column - 1) {
            if (!edit_of(*store_, *it.obj).editable)
                return -1;
            open_editor(it.name, row);
            // open_editor reports nothing and can give up, so success is read from whether a field
            // now exists.
            return is_editing() ? 1 : -1;
        }
    return -1;
}

// Looks the object up by name only after the old field is closed: closing
// may move the focus and raise events whose handlers change the definition.
void dw_control::open_editor(const QString& object, int32_t row) {
    // Asking again for the cell being edited must keep the field, since rebuilding it would lose
    // the typed text.
    if (is_editing() && edit_row_ == row && edit_object_ == object)
        return;
    close_editor();
    // Checked after closing, because handlers run by the close may have changed the number of
    // rows; a row out of range therefore still closes the old field.
    if (row < 1 || row > store_->RowCount())
        return;
    const dw_definition& def = store_->definition();
    const dw_object* o = def.object(object);
    const int column = o ? def.column_of_object(*o) : -1;
    if (column < 0)
        return;
    const item it{o, o->name(), o->kind, column};
    const edit_info info = edit_of(*store_, *it.obj);
    if (!info.editable)
        return;
    const dw_value value = store_->GetItem(row, it.column + 1);
    const QString data = dw_value_text(value);
    edit_object_ = it.name;
    edit_row_ = row;
    edit_column_ = it.column + 1;
    if (info.style == u"ddlb" || info.style == u"dddw") {
        auto* box = new QComboBox(this);
        box->setEditable(info.allow_edit);
        if (info.style == u"ddlb") {
            // The object's own code table goes first; the table column's is used only when the
            // object has none.
            QString values = it.obj->properties.value(u"values");
            if (values.isEmpty())
                values = store_->definition().columns[it.column].properties.value(u"values");
            for (const auto& e : dw_parse_code_table(values))
                box->addItem(e.display, e.data);
        } else {
            dw_store* child = nullptr;
            if (store_->GetChild(it.name, child) == 1 && child) {
                const QString data_column = it.obj->properties.value(u"dddw.datacolumn");
                const QString display_column = it.obj->properties.value(u"dddw.displaycolumn");
                // Each entry shows the display column and carries the data column as text, the
                // same form as the cell's text that findData looks for below.
                for (int32_t r = 1; r <= child->RowCount(); ++r)
                    box->addItem(child->GetItemString(r, display_column),
                                 dw_value_text(child->GetItem(r, data_column)));
            }
        }
        // A value without an entry gives -1: nothing is selected, and only a drop-down that allows
        // typing can show the raw value instead.
        const int index = box->findData(data);
        box->setCurrentIndex(index);
        if (index < 0 && info.allow_edit)
            box->setEditText(data);
        edit_original_ = data;
        // Connected after the entries and the selection are set, so filling the box raises no
        // editaction.
        connect(box, &QComboBox::currentIndexChanged, &callbacks_, [this] { editaction(); });
        if (QLineEdit* line = box->lineEdit()) {
            connect(line, &QLineEdit::textChanged, &callbacks_, [this] { editaction(); });
            connect(line, &QLineEdit::selectionChanged, &callbacks_, [this] { editaction(); });
        }
        box->installEventFilter(this);
        combo_ = box;
    } else {
        auto* line = new QLineEdit(this);
        line->setFrame(false);
        const bool code_table = is_yes(it.obj->properties.value(u"edit.codetable"));
        // With a code table the field holds the display text, which accept_edit translates back to
        // the data value.
        const QString text = code_table ? store_->display_text(it.name, row) : data;
        line->setText(text);
        line->setReadOnly(info.read_only);
        // A missing or non-numeric limit reads as 0 and leaves the field's default maximum length.
        const int limit = it.obj->properties.value(u"edit.limit").toInt();
        if (limit > 0)
            line->setMaxLength(limit);
        if (is_yes(it.obj->properties.value(u"edit.autoselect")))
            line->selectAll();
        edit_original_ = text;
        // Any change of the text after it is shown, a key's or a screen
        // reader's (which sets the text through the field's accessible
        // interface, with no key).
        connect(line, &QLineEdit::textChanged, &callbacks_, [this] { editaction(); });
        connect(line, &QLineEdit::selectionChanged, &callbacks_, [this] { editaction(); });
        connect(line, &QLineEdit::cursorPositionChanged, &callbacks_, [this] { editaction(); });
        line->installEventFilter(this);
        line_edit_ = line;
    }
    QWidget* w = edit_field();
    // A screen reader tells the field as the cell it stands on: by its
    // column's heading, else by the column's name.
    QString heading = it.name;
    for (const shown_column& c : shown_columns())
        if (c.object == it.name && !c.header.isEmpty())
            heading = c.header;
    set_accessible_name(*w, heading);
    // Over the cells, under whatever else shows over the list (a load's
    // progress), as it stood on the viewport.
    w->lower();
    // The viewport has to be lowered second: it ends up beneath the field, whereas the reverse
    // order would hide the field behind it.
    viewport()->lower();
    place_editor();
    w->show();
    w->setFocus();
}

void dw_control::place_editor() {
    QWidget* w = edit_field();
    if (!w)
        return;
    const dw_object* o = store_->definition().object(edit_object_);
    const int32_t first = first_visible_row();
    // The field is only hidden, not closed: its text and cell are kept, is_editing stays true, and
    // a later call shows it again once the row is back in view.
    if (!o || first < 1 || edit_row_ < first || edit_row_ > last_visible_row()) {
        w->hide();
        return;
    }
    const double top = header_px() + (edit_row_ - first) * row_px();
    // The object's rectangle is relative to the viewport, but the field is a child of the list,
    // hence the shift by the viewport's position.
    w->setGeometry(object_rect(*o, edit_object_, edit_row_, top)
                       .toAlignedRect()
                       .translated(viewport()->pos()));
    clip_editor();
    w->show();
}

void dw_control::clip_editor() {
    QWidget* w = edit_field();
    if (!w)
        return;
    // Both rectangles are in the list's coordinates, while a mask is in the field's own. A field
    // at x 90, 40 wide, in a viewport ending at 100 shows 10 px, and shifting by -90 gives a mask
    // from 0, 10 wide.
    const QRect shown = w->geometry().intersected(viewport()->geometry());
    if (shown == w->geometry())
        w->clearMask();
    else if (shown.isEmpty())
        // Nothing of it shows; an empty mask would be none, showing it whole.
        w->setMask(QRegion(-1, -1, 1, 1));
    else
        w->setMask(QRegion(shown.translated(-w->pos())));
}

void dw_control::close_editor() {
    for (QWidget* w : {static_cast<QWidget*>(line_edit_), static_cast<QWidget*>(combo_)})
        if (w) {
            w->removeEventFilter(this);
            // Read before hiding, because a hidden widget loses the focus and the list could no
            // longer tell that it should take it over.
            const bool had_focus = w->hasFocus();
            w->hide();
            // Deletion waits for the event loop, since the close may be running inside one of the
            // field's own events.
            w->deleteLater();
            if (had_focus)
                setFocus();
        }
    // The widgets still exist until the deferred deletion, so the guarded pointers would not be
    // null yet; clearing them here makes is_editing false at once.
    line_edit_ = nullptr;
    combo_ = nullptr;
    edit_object_.clear();
    edit_row_ = 0;
    edit_column_ = 0;
}

// Commits the edit field into the store: 1, or -1 when its text does not
// fit the column (the field stays open, the row keeps its value).
int32_t dw_control::accept_edit() {
    // No open field counts as accepted, so callers can go on without checking first.
    if (!is_editing())
        return 1;
    if (edit_row_ < 1 || edit_row_ > store_->RowCount() || edit_column_ < 1)
        return -1;
    QString text;
    if (combo_) {
        const int index = combo_->currentIndex();
        // Typed text wins only where it differs from the selected entry. With an entry "Open"
        // carrying "1", choosing it gives "1", while typing "Opened" over it gives "Opened".
        if (combo_->isEditable() && (index < 0 || combo_->itemText(index) != combo_->currentText()))
            text = combo_->currentText();
        else
            text = index >= 0 ? combo_->itemData(index).toString() : QString();
    } else {
        if (line_edit_->isReadOnly())
            return 1;
        text = line_edit_->text();
        const dw_object* o = store_->definition().object(edit_object_);
        if (o && is_yes(o->properties.value(u"edit.codetable"))) {
            QString values = o->properties.value(u"values");
            if (values.isEmpty())
                values = store_->definition().columns[edit_column_ - 1].properties.value(u"values");
            // Text that matches no display value goes on as typed.
            for (const auto& e : dw_parse_code_table(values))
                if (e.display == text) {
                    text = e.data;
                    // Stopping here matters because text now holds data: with entries A to B and B
                    // to C, typing A must give B, and going on would turn it into C.
                    break;
                }
        }
    }
    const dw_type type = store_->definition().columns[edit_column_ - 1].type.type;
    const auto value = dw_value_from_text(text, type);
    if (!value)
        return -1;
    const dw_value old = store_->GetItem(edit_row_, edit_column_);
    // Null is compared apart from the text, so a change between null and a value is written even
    // if both read the same. An equal value skips SetItem.
    if (dw_is_null(old) != dw_is_null(*value) || dw_value_text(old) != dw_value_text(*value))
        if (store_->SetItem(edit_row_, edit_column_, *value) != 1)
            return -1;
    // From here on Escape goes back to the text last accepted, not to the one the field opened
    // with.
    edit_original_ = combo_ ? combo_->currentText() : line_edit_->text();
    return 1;
}

QString dw_control::GetText() const {
    if (line_edit_)
        return line_edit_->text();
    if (combo_)
        return combo_->currentText();
    const int32_t row = store_->GetRow();
    const int column = store_->GetColumn();
    if (row < 1 || column < 1)
        return {};
    const dwobject h = column_handle(column);
    return h.is_valid() ? store_->display_text(h.name(), row) : QString();
}

namespace {

// A combo box that allows no typing has no line edit, so the text calls below treat it like having
// no field.
QLineEdit* line_of(QLineEdit* line, QComboBox* combo) {
    return line ? line : combo ? combo->lineEdit() : nullptr;
}

}  // namespace

int32_t dw_control::SelectText(int32_t start, int32_t length) {
    QLineEdit* line = line_of(line_edit_, combo_);
    if (!line || start < 1 || length < 0)
        return -1;
    // Start and length are cut to the text: for "Hello", start 4 and length 10 select the 2
    // characters "lo", and start 9 selects none and returns 0.
    const int from = std::min<int>(start - 1, line->text().size());
    const int count = std::min<int>(length, line->text().size() - from);
    line->setSelection(from, count);
    return count;
}

QString dw_control::SelectedText() const {
    QLineEdit* line = line_of(line_edit_, combo_);
    return line ? line->selectedText() : QString();
}

bool dw_control::CanUndo() const {
    QLineEdit* line = line_of(line_edit_, combo_);
    return line && !line->isReadOnly() && line->isUndoAvailable();
}

int32_t dw_control::Undo() {
    if (!CanUndo())
        return -1;
    line_of(line_edit_, combo_)->undo();
    return 1;
}

int32_t dw_control::Cut() {
    QLineEdit* line = line_of(line_edit_, combo_);
    if (!line || line->isReadOnly())
        return -1;
    // Counted first, since cutting removes the selection.
    const int32_t n = line->selectedText().size();
    line->cut();
    return n;
}

int32_t dw_control::Copy() {
    QLineEdit* line = line_of(line_edit_, combo_);
    if (!line)
        return -1;
    const int32_t n = line->selectedText().size();
    // An empty selection leaves the clipboard as it was.
    if (n > 0)
        QApplication::clipboard()->setText(line->selectedText());
    return n;
}

int32_t dw_control::Paste() {
    QLineEdit* line = line_of(line_edit_, combo_);
    if (!line || line->isReadOnly())
        return -1;
    // Pasting replaces the selection, so the count starts from the text without it: 6 characters
    // with 2 selected give 4, and a result of 7 means 3 were pasted. Characters the length limit
    // drops are not counted.
    const int before = line->text().size() - line->selectedText().size();
    line->paste();
    return line->text().size() - before;
}

int32_t dw_control::Clear() {
    QLineEdit* line = line_of(line_edit_, combo_);
    if (!line || line->isReadOnly())
        return -1;
    const int32_t n = line->selectedText().size();
    if (n > 0)
        line->del();
    return n;
}

// Returning true keeps a key from the field; keys not handled here go on to it as usual.
bool dw_control::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QAbstractScrollArea::eventFilter(watched, event);
    QWidget* editor = line_edit_ ? static_cast<QWidget*>(line_edit_) : combo_;
    if (watched == editor) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // The key is consumed whatever the result, so a refused text simply stays in the
                // field.
                accept_edit();
                return true;
            case Qt::Key_Escape:
                // Escape restores the text but leaves the field open; a combo box keeps its
                // choice, though the key is consumed there too.
                if (line_edit_)
                    line_edit_->setText(edit_original_);
                return true;
            case Qt::Key_Tab:
                move_column(1);
                return true;
            case Qt::Key_Backtab:
                move_column(-1);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
                // In a line edit these keys move by a row; a combo box needs them to step through
                // its entries.
                if (line_edit_) {
                    move_to(store_->GetRow() + (key->key() == Qt::Key_Up ? -1 : 1), 0);
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace tarnvik
