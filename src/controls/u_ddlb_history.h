#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <cstdint>

namespace tarnvik {

// A drop-down list with an editable field that completes typed text from its
// items and keeps the newest committed text at the top, so that the list
// reads in order of last use.
//
// Completion (editchanged, after each change the user types): the first item
// that begins with the field's text, ignoring letter case, lends the rest of
// its text, which is appended and selected so that the next typed character
// replaces it; the letters the user typed stay as typed, and the item moves to
// the top keeping its own text. Nothing completes while the key being typed is
// Delete or Backspace, nor for an empty field.
//
// Commit (modified: Enter, or leaving the field after a change the user
// typed): an item that equals the text, ignoring letter case, moves to the
// top holding the text as committed and becomes current; any other text
// enters at the top. An empty text is not committed. Items that only begin
// with the text stay as they are.
//
// Both events are virtual: a descendant extends one by calling it here first;
// each also emits a signal for owners that only listen. The history lives as
// long as the control and is not kept between runs.
class u_ddlb_history : public QComboBox {
    Q_OBJECT
public:
    // The case styles of of_setcase.
    static constexpr int16_t es_uppercase = 8;
    static constexpr int16_t es_lowercase = 16;

    explicit u_ddlb_history(QWidget* parent = nullptr);
    ~u_ddlb_history() override;

    // The completion; 0.
    virtual int32_t editchanged();
    // Moves the committed text to the top; 0.
    virtual int32_t modified();

    // The history is not kept between runs: both keep the list as it is.
    void of_load(const QString& as_section, bool ab_preselect);
    void of_save(const QString& as_section);
    // The text of the edit field.
    QString of_getdata() const;
    // Removes every item.
    void of_clear();
    // With es_uppercase or es_lowercase, the field turns the letters that
    // reach it into capitals or small letters (small letters when both were
    // asked for); any other value changes nothing.
    void of_setcase(int16_t ai_case);
    // The window that holds the control (a dialog or a sheet), or null.
    QWidget* of_parentwindow() const;

    // The window on which the control stands, kept as it moves between
    // parents.
    QPointer<QWidget> iw_parent;

signals:
    // After the completion of each change the user types.
    void edit_changed();
    // After a commit has moved the text to the top.
    void text_committed();

protected:
    bool event(QEvent* event) override;

private:
    // The user typed a change into the field (`deleting`: with Delete or
    // Backspace).
    void on_user_edit(bool deleting);
    // Enter, or the field lost the focus: commits a typed change.
    void on_commit_point();
    // The first item that begins with `text` (or equals it), ignoring letter
    // case; -1 when there is none.
    int find_item(const QString& text, bool exact) const;
    // Moves or puts `text` at the top, in place of item `row` when it is not
    // -1, keeping the field's text and selection as they are.
    void put_on_top(int row, const QString& text);

    bool deleting_ = false;
    bool typed_change_ = false;
    int16_t case_styles_ = 0;
};

}  // namespace tarnvik
