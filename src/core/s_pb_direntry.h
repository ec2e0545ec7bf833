#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace tarnvik {

// One object of a library with its source and compiled entries merged: the
// source entry fills the source half, the compiled entry the compiled half.
struct s_pb_direntry {
    QString s_objectname;  // without extension; the whole entry name when the type is not known
    QString
        s_objecttype;  // the source extension of a known object, else the text after the last "."
    std::optional<QDateTime> dt_modified;  // the source entry's time
    std::optional<QDateTime> dt_compiled;  // the compiled entry's time
    int32_t l_sourcesize = 0;
    int32_t l_compiledsize = 0;
    QString s_comment;  // the source entry's comment
    QString s_version;  // from the library's source-control records
    int32_t l_sourceoffset = 0;
    int32_t l_compiledoffset = 0;
    int32_t l_commentlength = 0;  // not filled by the directory read
};

}  // namespace tarnvik
