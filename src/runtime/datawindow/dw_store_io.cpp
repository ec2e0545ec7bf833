#include "dw_store.h"

namespace tarnvik {

int32_t dw_store::ImportString(const QString& text, int32_t first_row, int32_t last_row, int first_column,
                               int last_column, int dw_column) {
    return ImportString(dw_import_format::text, text, first_row, last_row, first_column, last_column, dw_column);
}

int32_t dw_store::ImportString(dw_import_format, const QString&, int32_t, int32_t, int, int, int) {
    return -1;
}

int32_t dw_store::ImportFile(const QString&, int32_t, int32_t, int, int, int) {
    return -1;
}

QString dw_store::data_text() const {
    return {};
}

int32_t dw_store::SaveAs(const std::optional<QString>&, dw_save_type, bool) {
    return -1;
}

QByteArray dw_store::export_bytes(dw_save_type, bool) {
    return {};
}

int32_t dw_store::load_report_file(const QString&) {
    return -1;
}

}  // namespace tarnvik
