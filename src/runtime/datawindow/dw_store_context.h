#pragma once

#include "dw_expression.h"
#include "dw_rows.h"

namespace tarnvik {

class dw_store;

// What an expression of a store reads: the rows of one buffer (or of a row
// set being filtered), the store's computed fields, current row and Describe.
//
// With `views`, texts of cells refer to the store's characters instead of
// being copied: for a filter, a sort or a find, which read every row, change
// nothing meanwhile and keep no value past their end.
class dw_store_context : public dw_eval_context {
public:
    enum class texts { copied, views };
    dw_store_context(dw_store& store, const dw_row_list& rows, texts mode = texts::copied);

    dw_value column_value(int32_t row, int column) override;
    std::optional<dw_value> named_value(int32_t row, const QString& name) override;
    int32_t current_row() override;
    int32_t row_count() override;
    QString describe(const QString& request) override;
    std::optional<dw_value> call(const QString& name, const std::vector<dw_value>& args,
                                 int32_t row) override;

private:
    dw_store& store_;
    const dw_row_list& rows_;
    const texts mode_;
};

// The text of a file the list reads (a definition, an import): UTF-16LE or
// UTF-8 with or without a byte order mark, else Windows-1252.
QString dw_decode_file_text(const QByteArray& bytes);

}  // namespace tarnvik
