/*
 * Appends each write to a byte array until one does not fit, then keeps an error code that makes
 * every later write fail.
 */
#include "dw_pdf_memory_part.h"

#include <cerrno>
#include <new>

namespace tarnvik {

dw_pdf_memory_part::dw_pdf_memory_part(qint64 room) : room_(room) {
    open(QIODevice::WriteOnly);
}

QString dw_pdf_memory_part::cut_reason() const {
    return cut_error_ != 0 ? qt_error_string(cut_error_) : QString();
}

qint64 dw_pdf_memory_part::readData(char*, qint64) {
    return -1;  // written only
}

qint64 dw_pdf_memory_part::writeData(const char* data, qint64 len) {
    if (cut_error_ != 0)
        return -1;  // a document with a hole in it is no document
    // Comparing with the room left avoids overflowing a sum: with room 10 and 8 bytes held, 2 more
    // fit, 3 are refused whole.
    bool taken = len <= room_ - bytes_.size();
    try {
        if (taken)
            bytes_.append(data, qsizetype(len));
    } catch (const std::bad_alloc&) {
        taken = false;
    }
    if (taken)
        return len;
    // Set before cut_reason() is called, which builds its message from it.
    cut_error_ = ENOMEM;
    setErrorString(cut_reason());
    return -1;
}

}  // namespace tarnvik
