/*
 * Installs a callback in preview_opener that opens w_printpreview on the datasource passed to it.
 */
#include "print/preview_openers.h"

#include "lists/preview_opener.h"
#include "print/w_printpreview.h"

namespace tarnvik {

void register_preview_opener(bool replace) {
    if (replace || !preview_opener::has())
        preview_opener::set([](QObject& datasource) { w_printpreview::open_preview(datasource); });
}

}  // namespace tarnvik
