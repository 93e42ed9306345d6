/*
 * Opens the Qt dialogs for files, folders and colours and gives their results one convention:
 * open_files returns an empty list when cancelled, the others std::nullopt. Callers test the
 * optional and need not know that Qt reports a cancelled folder as an empty string and a cancelled
 * colour as an invalid one.
 */
#include "gui/widgets/system_choosers.h"

#include <QColorDialog>
#include <QFileDialog>

namespace elvarin {

QStringList Choosers::open_files(QWidget* parent, const QString& title, const QString& dir, const QString& filters) {
    return QFileDialog::getOpenFileNames(parent, title, dir, filters);
}

std::optional<QString> Choosers::folder(QWidget* parent, const QString& title, const QString& dir) {
    const QString d = QFileDialog::getExistingDirectory(parent, title, dir);
    if (d.isEmpty()) return std::nullopt;
    return d;
}

std::optional<QString> Choosers::save_file(QWidget* parent, const QString& title, const QString& proposed,
                                           const QString& filters, const QString& default_suffix) {
    // The static getSaveFileName takes no default suffix, so a dialog object is needed: with the
    // suffix "png", a typed "logo" comes back as "logo.png".
    QFileDialog dlg(parent, title, proposed, filters);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(default_suffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    const QString f = dlg.selectedFiles().first();
    if (f.isEmpty()) return std::nullopt;
    return f;
}

std::optional<QColor> Choosers::colour(QWidget* parent, const QString& title, const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, parent, title);
    if (!c.isValid()) return std::nullopt;
    return c;
}

QString picture_filters() {
    return QStringLiteral("Images (PNG, JPG, SVG) (*.png *.jpg *.jpeg *.webp *.svg);;PNG (*.png);;"
                          "JPEG (*.jpg *.jpeg);;WebP (*.webp);;SVG (*.svg)");
}

}  // namespace elvarin
