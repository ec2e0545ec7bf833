#include "accessible_name.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tarnvik {

namespace {

// A combo box told by its name. Qt's own interface answers the name of a combo
// box with its value on Linux, where a screen reader is meant to find the
// label through the relation of a buddy label; the boxes named here have no
// such label. The rest is as Qt's own: the drop-down list and, when the box
// is editable, its text field as children, the shown text as the value,
// opening or closing the list as the actions.
class named_combo_accessible : public QAccessibleWidget {
public:
    explicit named_combo_accessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return box()->accessibleName();
            case QAccessible::Value:
                return box()->currentText();
            default:
                return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    // Expanded while its list is open, collapsed while it is shut.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// Keeps the selected item of a named box's drop-down list on the box's
// choice, and tells a screen reader when the list opens and shuts. Qt selects
// the item only as the list opens, and a screen reader on Linux, told of a new
// choice, reads the list's selected item: the choice of a box whose list never
// opened reached it not at all, and a list shut with Escape kept the item the
// keys had moved to, which the box did not choose. (A box that is not named is
// told by its shown text, which follows the choice.) The list's current item
// stays Qt's: the list tells of a new one as it opens.
class list_on_choice : public QObject {
public:
    explicit list_on_choice(QComboBox& box) : QObject(&box) {
        setObjectName(keeper_name());
        connect(&box, &QComboBox::currentIndexChanged, this, [this] { follow(); });
        // The list is hidden with the popup that holds it, and shown with it.
        box.view()->installEventFilter(this);
        follow();
    }

    static QString keeper_name() { return QStringLiteral("list_on_choice"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        // No box: it is being destroyed, its popup with it.
        QComboBox* box = this->box();
        if (box == nullptr || watched != box->view())
            return false;
        if (event->type() == QEvent::Hide)
            follow();
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent told(box, changed);
        QAccessible::updateAccessibility(&told);
        return false;
    }

private:
    QComboBox* box() const { return qobject_cast<QComboBox*>(parent()); }

    void follow() {
        QComboBox* box = this->box();
        QItemSelectionModel* selection = box != nullptr ? box->view()->selectionModel() : nullptr;
        if (selection == nullptr)
            return;
        // Quietly: the list is shut; the box itself tells of its new choice.
        const QSignalBlocker quiet(selection);
        const QModelIndex choice =
            box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex());
        if (choice.isValid())
            selection->select(choice, QItemSelectionModel::ClearAndSelect);
        else
            selection->clearSelection();
    }
};

void keep_list_on_choice(QComboBox& box) {
    if (box.findChild<QObject*>(list_on_choice::keeper_name(), Qt::FindDirectChildrenOnly) ==
        nullptr)
        new list_on_choice(box);
}

QAccessibleInterface* named_combo_factory(const QString&, QObject* object) {
    // By cast, not by class name: boxes derived from QComboBox are boxes.
    auto* box = qobject_cast<QComboBox*>(object);
    if (box == nullptr || box->accessibleName().isEmpty())
        return nullptr;
    return new named_combo_accessible(box);
}

}  // namespace

QString label_name(const QString& label_text) {
    QString name;
    name.reserve(label_text.size());
    for (qsizetype i = 0; i < label_text.size(); ++i) {
        if (label_text.at(i) != u'&') {
            name += label_text.at(i);
        } else if (i + 1 < label_text.size() && label_text.at(i + 1) == u'&') {
            name += u'&';
            ++i;
        }
    }
    name = name.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

void set_accessible_name(QWidget& control, const QString& name) {
    static const bool installed = [] {
        QAccessible::installFactory(&named_combo_factory);
        return true;
    }();
    Q_UNUSED(installed);
    control.setAccessibleName(name);
    // A spin box's text field is where the keys go as well: told by the
    // box's name, not as an "edit".
    if (qobject_cast<QAbstractSpinBox*>(&control) != nullptr)
        if (auto* field = control.findChild<QLineEdit*>(QStringLiteral("qt_spinbox_lineedit"),
                                                        Qt::FindDirectChildrenOnly))
            field->setAccessibleName(name);
    // Qt makes a combo box's interface as soon as the box takes items, and
    // keeps it: one made before the name is let go, and the next question
    // finds the name.
    auto* box = qobject_cast<QComboBox*>(&control);
    if (box == nullptr)
        return;
    // The text field of an editable box is where the keys go: a screen
    // reader tells it by the box's name, not as an "edit".
    if (QLineEdit* field = box->lineEdit())
        field->setAccessibleName(name);
    keep_list_on_choice(*box);
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&control);
    if (made != nullptr && dynamic_cast<named_combo_accessible*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void name_by_file(QWidget& view, const QString& what, const QString& path) {
    view.setAccessibleName(what + QStringLiteral(" of ") + QFileInfo(path).fileName());
}

QString empty_status_name() {
    return QStringLiteral("Status");
}

}  // namespace tarnvik
