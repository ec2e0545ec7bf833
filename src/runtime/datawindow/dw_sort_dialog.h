#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tarnvik {

class dw_store;

// The sort dialog of SetSort without criteria: the list's columns on the
// left, the sort order on the right. A column is added to the order with
// "Add >" or a double click, taken out with "< Remove" or a double click;
// Return (Enter) in a list does what its double click does and never presses
// OK. "Ascending" sets the direction of the entry selected. The order starts
// from the store's criteria and reads back as criteria text ("name A,
// size D").
class dw_sort_dialog : public QDialog {
    Q_OBJECT
public:
    explicit dw_sort_dialog(const dw_store& store, QWidget* parent = nullptr);

    // The order as SetSort takes it; "" when it is empty.
    QString criteria() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void add_selected();
    void remove_selected();
    void add_entry(const QString& name, bool ascending);
    void show_direction();
    void set_direction(bool ascending);

    QListWidget* columns_;
    QListWidget* order_;
    QPushButton* add_;
    QPushButton* remove_;
    QCheckBox* ascending_;
};

}  // namespace tarnvik
