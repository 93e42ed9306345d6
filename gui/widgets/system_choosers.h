#pragma once
// The system dialogs the main window asks for files, folders and colours.
// One object serves the whole window; tests put their own in its place so no
// modal dialog ever opens under them.
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace elvarin {

class Choosers {
public:
    virtual ~Choosers() = default;
    // Existing files, several allowed; empty when cancelled. `filters` uses Qt's
    // form ("Label (*.a *.b);;Label (*.c)"), the first being the default.
    virtual QStringList open_files(QWidget* parent, const QString& title, const QString& dir, const QString& filters);
    // An existing folder; nothing when cancelled.
    virtual std::optional<QString> folder(QWidget* parent, const QString& title, const QString& dir);
    // A file to write, `proposed` being a full path or a bare name; nothing when cancelled.
    virtual std::optional<QString> save_file(QWidget* parent, const QString& title, const QString& proposed,
                                             const QString& filters, const QString& default_suffix);
    // A colour; nothing when cancelled.
    virtual std::optional<QColor> colour(QWidget* parent, const QString& title, const QColor& initial);
};

// Qt's filter text for the picture dialogs: "Images (PNG, JPG, SVG)" first.
QString picture_filters();

}  // namespace elvarin
