#include "stock_icons.h"

#include <QStandardPaths>
#include <algorithm>
#include <iterator>
#include <mutex>

#include "resources.h"

namespace tarnvik {

namespace {

struct stock_picture {
    const char* picture;  // as the menus write it; matched in any letter case
    const char* icon;     // freedesktop icon name
};

// Every picture of the frame menu, the list and editor context menus and the
// print preview menu. The frame's toolbar buttons all get icons of their own;
// names that differ only in letter case ("find!", "Find!") are one picture.
constexpr stock_picture pictures[] = {
    // File
    {"new!", "document-new"},
    {"open!", "document-open"},
    {"close!", "window-close"},
    {"saveas!", "document-save-as"},
    {"print!", "document-print"},
    {"exit!", "application-exit"},
    // Edit
    {"undo!", "edit-undo"},
    {"redo!", "edit-redo"},
    {"cut!", "edit-cut"},
    {"copy!", "edit-copy"},
    {"paste!", "edit-paste"},
    {"clear!", "edit-delete"},
    {"find!", "edit-find"},
    {"findnext!", "go-down-search"},
    {"replace!", "edit-find-replace"},
    {"selectall!", "edit-select-all"},
    // Data
    {"sort!", "view-sort-ascending"},
    {"where!", "view-filter"},
    {"preview!", "document-print-preview"},
    {"update5!", "view-refresh"},
    // Tools
    {"environment!", "configure"},
    {"Query5!", "folder-saved-search"},
    {"QueryGovernor!", "system-search"},
    {"editdatafreeform!", "document-edit"},
    {"run!", "system-run"},
    // Window
    {"tile!", "view-split-left-right"},
    {"horizontal!", "view-split-top-bottom"},
    {"layer!", "view-fullscreen"},
    {"cascade!", "window-duplicate"},
    // Help
    {"help!", "help-contents"},
    // The library lists' context menu
    {"statictext!", "format-font-size-more"},
    {"createruntime5!", "document-export"},
    {"StartRemoteDebugging!", "debug-run"},
    {"executesql5!", "view-list-text"},
    {"cursor!", "code-block"},
    {"unionreturn!", "view-list-details"},
    {"checkstatus5!", "document-properties"},
    {"taborder!", "view-list-tree"},
    // The source editor's context menu (its edit pictures are above)
    {"Comment!", "edit-comment"},
    {"Uncomment!", "delete-comment"},
    // The print preview's menu
    {"custom050!", "document-open"},
    {"custom039!", "document-close"},
    {"parameter!", "measure"},
    {"sizeboth!", "zoom-fit-best"},
    {"sizevertical!", "zoom-fit-height"},
    {"sizehorizontal!", "zoom-fit-width"},
    {"vcrfirst!", "go-first"},
    {"vcrprior!", "go-previous"},
    {"vcrnext!", "go-next"},
    {"vcrlast!", "go-last"},
    {"viewpainter!", "go-jump"},
};

// Qt looks in the fallback theme for names the current theme lacks. A platform
// without a desktop theme (offscreen) names no theme and no folder to look in,
// and then Qt looks nowhere: there the desktop's icon folders are searched and
// Breeze is the theme.
void use_fallback_theme() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QString fallback = QString::fromLatin1(stock_fallback_theme);
        QIcon::setFallbackThemeName(fallback);
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList data =
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                      QStandardPaths::LocateDirectory);
        for (const QString& folder : data) {
            if (!paths.contains(folder))
                paths << folder;
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(fallback);
    });
}

}  // namespace

QString stock_icon_name(const QString& picture) {
    if (picture.isEmpty())
        return {};
    const auto found = std::find_if(std::begin(pictures), std::end(pictures), [&](const auto& p) {
        return picture.compare(QLatin1String(p.picture), Qt::CaseInsensitive) == 0;
    });
    return found != std::end(pictures) ? QString::fromLatin1(found->icon) : QString();
}

QIcon stock_icon(const QString& picture) {
    if (picture.compare(QLatin1String(application_icon_picture), Qt::CaseInsensitive) == 0)
        return application_icon();
    const QString name = stock_icon_name(picture);
    if (name.isEmpty())
        return {};
    use_fallback_theme();
    return QIcon::fromTheme(name);
}

QIcon application_icon() {
    init_resources();
    return QIcon(QString::fromLatin1(application_icon_file));
}

QStringList stock_picture_names() {
    QStringList names;
    for (const auto& p : pictures)
        names << QString::fromLatin1(p.picture);
    return names;
}

}  // namespace tarnvik
