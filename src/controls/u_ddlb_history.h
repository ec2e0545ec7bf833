#pragma once

#include <QComboBox>
#include <QString>

namespace tarnvik {

// A drop-down list with an editable field that completes typed text from its
// items and keeps the newest committed text at the top.
class u_ddlb_history : public QComboBox {
    Q_OBJECT
public:
    explicit u_ddlb_history(QWidget* parent = nullptr);
    ~u_ddlb_history() override;

    // The history is not kept between runs: both keep the list as it is.
    void of_load(const QString& as_section, bool ab_preselect);
    void of_save(const QString& as_section);
};

}  // namespace tarnvik
