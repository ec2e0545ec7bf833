// Splitting import text into records of fields, as views into the text.
#include "dw_import.h"

namespace tarnvik {

qsizetype dw_split_tab_text(QStringView text, const dw_import_record& record) {
    dw_import_fields fields;
    qsizetype records = 0;
    const qsizetype n = text.size();
    // Up to and including the empty piece after a last line break, which is
    // dropped as every empty line is.
    for (qsizetype at = 0; at <= n;) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = n;
        QStringView line = text.sliced(at, end - at);
        at = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        fields.clear();
        for (qsizetype from = 0;;) {
            const qsizetype tab = line.indexOf(u'\t', from);
            if (tab < 0) {
                fields.push_back(line.sliced(from));
                break;
            }
            fields.push_back(line.sliced(from, tab - from));
            from = tab + 1;
        }
        ++records;
        if (!record(fields))
            break;
    }
    return records;
}

namespace {

// Reads CSV text one character at a time. A field is a view of the text
// while it is plain text or one quoted part alone ("a, b"); a doubled quote
// or text before or after a quoted part moves it into `copy_`, where the
// fields of the current record that needed it lie one after another.
class csv_splitter {
public:
    csv_splitter(QStringView text, const dw_import_record& record) : text_(text), record_(record) {}

    qsizetype run() {
        const qsizetype n = text_.size();
        qsizetype line_start = 0;
        start_field(0);
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text_[i];
            if (quoted_) {
                if (c == u'"') {
                    if (i + 1 < n && text_[i + 1] == u'"') {
                        if (form_ != form::copied)
                            to_copy(begin_, i);
                        copy_ += u'"';
                        ++i;
                    } else {
                        quoted_ = false;
                        if (form_ == form::quoted_part)
                            end_ = i;
                    }
                } else if (form_ == form::copied) {
                    copy_ += c;
                }
                continue;
            }
            if (c == u',') {
                finish_field(i);
                start_field(i + 1);
            } else if (c == u'\n' || c == u'\r') {
                finish_field(i);
                if (c == u'\r' && i + 1 < n && text_[i + 1] == u'\n')
                    ++i;
                if (!finish_record(false))
                    return records_;
                start_field(i + 1);
                line_start = i + 1;
            } else if (c == u'"') {
                quoted_ = true;
                if (form_ == form::plain && i == begin_) {
                    form_ = form::quoted_part;
                    begin_ = i + 1;
                } else if (form_ == form::plain) {
                    to_copy(begin_, i);
                } else if (form_ == form::quoted_part) {
                    to_copy(begin_, end_);
                }
            } else if (form_ != form::plain) {
                if (form_ == form::quoted_part)
                    to_copy(begin_, end_);
                copy_ += c;
            }
        }
        // A last line without a break is a record even when its one field is
        // empty ("" at the end of the text).
        if (line_start < n) {
            finish_field(n);
            finish_record(true);
        }
        return records_;
    }

private:
    enum class form { plain, quoted_part, copied };
    struct span {
        bool copied;
        qsizetype begin, size;
    };

    void start_field(qsizetype at) {
        form_ = form::plain;
        begin_ = at;
        end_ = -1;
    }

    // The field so far, text_[from, to), continues in the copy.
    void to_copy(qsizetype from, qsizetype to) {
        const qsizetype at = copy_.size();
        copy_.append(text_.sliced(from, to - from));
        form_ = form::copied;
        begin_ = at;
    }

    // The field ends before `at` (a comma, a line break or the end).
    void finish_field(qsizetype at) {
        switch (form_) {
            case form::plain:
                spans_.push_back({false, begin_, at - begin_});
                break;
            case form::quoted_part:  // a quote left open runs to the end
                spans_.push_back({false, begin_, (end_ < 0 ? at : end_) - begin_});
                break;
            case form::copied:
                spans_.push_back({true, begin_, copy_.size() - begin_});
                break;
        }
    }

    bool finish_record(bool last) {
        bool go_on = true;
        if (last || spans_.size() > 1 || spans_.front().size > 0) {
            fields_.clear();
            for (const span& s : spans_)
                fields_.push_back(s.copied ? QStringView(copy_).sliced(s.begin, s.size)
                                           : text_.sliced(s.begin, s.size));
            ++records_;
            go_on = record_(fields_);
        }
        spans_.clear();
        copy_.truncate(0);
        return go_on;
    }

    QStringView text_;
    const dw_import_record& record_;
    std::vector<span> spans_;
    dw_import_fields fields_;
    QString copy_;
    qsizetype records_ = 0;
    form form_ = form::plain;
    qsizetype begin_ = 0;  // in the text, or in the copy when copied
    qsizetype end_ = -1;   // the closing quote of a quoted part; -1 while open
    bool quoted_ = false;
};

}  // namespace

qsizetype dw_split_csv(QStringView text, const dw_import_record& record) {
    return csv_splitter(text, record).run();
}

}  // namespace tarnvik
