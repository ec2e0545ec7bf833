#include "u_ddlb_history.h"

// To be completed.
namespace tarnvik {

u_ddlb_history::u_ddlb_history(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
}
u_ddlb_history::~u_ddlb_history() = default;
void u_ddlb_history::of_load(const QString&, bool) {}
void u_ddlb_history::of_save(const QString&) {}

}  // namespace tarnvik
