#include "u_ddlb_history.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <utility>

#include "runtime/units.h"
#include "runtime/window_state.h"

namespace tarnvik {

namespace {

// The size the control is created with, in the run time's units; the height
// counts the dropped list.
constexpr int32_t created_width_units = 1358;
constexpr int32_t created_height_units = 416;

// The edit field: tells its owner which key a change came from, and when the
// user commits (Enter, or the focus leaving for another control).
class history_line_edit : public QLineEdit {
public:
    history_line_edit(QWidget* parent, std::function<void(bool)> on_edit,
                      std::function<void()> on_commit)
        : QLineEdit(parent), on_edit_(std::move(on_edit)), on_commit_(std::move(on_commit)) {
        connect(this, &QLineEdit::textEdited, this, [this] { on_edit_(deleting_key_); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            on_commit_();
        // Only for as long as this key is being handled: a change it makes is
        // a deletion; later changes (a paste, a drop) are not.
        deleting_key_ = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
        QLineEdit::keyPressEvent(event);
        deleting_key_ = false;
    }

    void focusOutEvent(QFocusEvent* event) override {
        // The combo box's own list taking the focus is not leaving the field.
        if (event->reason() != Qt::PopupFocusReason)
            on_commit_();
        QLineEdit::focusOutEvent(event);
    }

private:
    std::function<void(bool)> on_edit_;
    std::function<void()> on_commit_;
    bool deleting_key_ = false;
};

// Turns every letter that reaches the field into capitals or small letters.
class case_validator : public QValidator {
public:
    case_validator(QObject* parent, bool lower) : QValidator(parent), lower_(lower) {}

    State validate(QString& input, int& pos) const override {
        input = lower_ ? input.toLower() : input.toUpper();
        pos = std::min(pos, static_cast<int>(input.size()));
        return Acceptable;
    }

private:
    bool lower_;
};

}  // namespace

u_ddlb_history::u_ddlb_history(QWidget* parent) : QComboBox(parent) {
    setLineEdit(new history_line_edit(
        this, [this](bool deleting) { on_user_edit(deleting); }, [this] { on_commit_point(); }));
    // The completion and the commit are this control's own: no completer
    // and no insertion by the combo box.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);

    QFont face(QStringLiteral("MS Sans Serif"));
    face.setPointSize(8);
    face.setWeight(QFont::Normal);
    face.setStyleHint(QFont::SansSerif);
    face.setFixedPitch(false);
    setFont(face);

    const int edit_height = sizeHint().height();
    resize(units_to_pixels(created_width_units, unit_conversion::x_units_to_pixels), edit_height);
    // The list drops as far as the created height reaches.
    const int list_height =
        units_to_pixels(created_height_units, unit_conversion::y_units_to_pixels) - edit_height;
    setMaxVisibleItems(std::max(1, list_height / std::max(1, QFontMetrics(face).height())));

    iw_parent = of_parentwindow();
}

u_ddlb_history::~u_ddlb_history() = default;

int32_t u_ddlb_history::editchanged() {
    QLineEdit* edit = lineEdit();
    if (deleting_ || edit == nullptr)
        return 0;
    const QString typed = edit->text();
    if (typed.isEmpty())
        return 0;
    const int row = find_item(typed, false);
    if (row < 0)
        return 0;
    const QString item = itemText(row);
    put_on_top(row, item);
    // The letters typed stay as typed; only the rest comes from the item.
    const QString completed = typed + item.mid(typed.size());
    edit->setText(completed);
    const auto tail = static_cast<int>(edit->text().size() - typed.size());
    if (tail > 0)
        edit->setSelection(static_cast<int>(typed.size()), tail);
    else
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
    return 0;
}

int32_t u_ddlb_history::modified() {
    const QString text = of_getdata();
    if (text.isEmpty())
        return 0;
    const int row = find_item(text, true);
    put_on_top(row, text);
    if (row >= 0)
        setCurrentIndex(0);
    return 0;
}

void u_ddlb_history::of_load(const QString&, bool) {}

void u_ddlb_history::of_save(const QString&) {}

QString u_ddlb_history::of_getdata() const {
    return currentText();
}

void u_ddlb_history::of_clear() {
    clear();
}

void u_ddlb_history::of_setcase(int16_t ai_case) {
    if (ai_case != es_uppercase && ai_case != es_lowercase)
        return;
    QLineEdit* edit = lineEdit();
    if (edit == nullptr)
        return;
    case_styles_ = static_cast<int16_t>(case_styles_ | ai_case);
    const auto* previous = dynamic_cast<const case_validator*>(edit->validator());
    edit->setValidator(new case_validator(edit, (case_styles_ & es_lowercase) != 0));
    delete previous;
}

QWidget* u_ddlb_history::of_parentwindow() const {
    return parent_window(this);
}

bool u_ddlb_history::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        iw_parent = of_parentwindow();
    return QComboBox::event(event);
}

void u_ddlb_history::on_user_edit(bool deleting) {
    typed_change_ = true;
    deleting_ = deleting;
    editchanged();
    deleting_ = false;
    emit edit_changed();
}

void u_ddlb_history::on_commit_point() {
    if (!typed_change_)
        return;
    typed_change_ = false;
    modified();
    emit text_committed();
}

int u_ddlb_history::find_item(const QString& text, bool exact) const {
    for (int row = 0; row < count(); ++row) {
        const QString item = itemText(row);
        const bool match = exact ? item.compare(text, Qt::CaseInsensitive) == 0
                                 : item.startsWith(text, Qt::CaseInsensitive);
        if (match)
            return row;
    }
    return -1;
}

void u_ddlb_history::put_on_top(int row, const QString& text) {
    QLineEdit* edit = lineEdit();
    const QString kept = edit != nullptr ? edit->text() : QString();
    const int cursor = edit != nullptr ? edit->cursorPosition() : 0;
    const int start = edit != nullptr ? edit->selectionStart() : -1;
    const int length = edit != nullptr ? edit->selectionLength() : 0;

    // The combo box shows another item's text when the current one goes and
    // the first one's when the list was empty; the field keeps its own.
    if (row >= 0)
        removeItem(row);
    insertItem(0, text);

    if (edit == nullptr)
        return;
    if (edit->text() != kept)
        edit->setText(kept);
    if (length > 0 && cursor == start)
        edit->setSelection(start + length, -length);
    else if (length > 0)
        edit->setSelection(start, length);
    else
        edit->setCursorPosition(cursor);
}

}  // namespace tarnvik
