#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace tarnvik {

// The status bar: parts along the bottom edge of its window, each with a text.
class uo_comctl_statusbar : public QWidget {
    Q_OBJECT
public:
    explicit uo_comctl_statusbar(QWidget* parent = nullptr);
    ~uo_comctl_statusbar() override;

    // The right edges of the parts in pixels, -1 reaching the right border;
    // an empty list changes nothing. True when the parts were taken.
    bool of_setparts(const std::vector<int32_t>& alparts);
    // The text of part `aipart` in drawing style `aistyle`.
    bool of_settext(int16_t aipart, int16_t aistyle, const QString& astext);
};

}  // namespace tarnvik
