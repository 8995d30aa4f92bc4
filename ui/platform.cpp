/*
 * Routes message boxes, questions and file dialogs through a replaceable Platform object, with
 * QtPlatform as the default when none is installed. Boxes are parented to the window of the
 * innermost BoxOwner, or else to the active window. AskOpenFileName and AskSaveFileName start each
 * dialog in the folder last used for that kind of file, read from an INI settings file opened
 * lazily, and save the chosen file's folder back. RunFileDialog translates the pipe-separated
 * filter string and keeps the chosen filter index in the FileDialog for the next call.
 */
#include "ui/platform.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <memory>

namespace radexo::ui {

namespace {

QtPlatform& DefaultPlatform() {
    // Built on first use and kept for the program's life.
    static QtPlatform platform;
    return platform;
}

// When set, replaces the default; InstallPlatform swaps it and returns the previous one so it can
// be restored.
Platform* gPlatform = nullptr;

// A QPointer, so a destroyed owner window reads as null and boxes fall back to the active window.
QPointer<QWidget> gBoxOwner;

// The program's settings, read when first needed; none when the system
// names no folder for them.
std::unique_ptr<QSettings> gSettings;
// Set even when no folder is found, so the location is asked once until ReloadDialogFolders clears
// it.
bool gSettingsRead = false;

QSettings* Settings() {
    if (!gSettingsRead) {
        gSettingsRead = true;
        const QString home =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (!home.isEmpty())
            gSettings = std::make_unique<QSettings>(home + QStringLiteral("/radexo/radexo.conf"),
                                                    QSettings::IniFormat);
    }
    return gSettings.get();
}

QString FolderKey(const QString& kind) {
    return QStringLiteral("DialogFolders/") + kind;
}

struct NameFilter {
    QString qtFilter;   // "描述(*.ext)" as QFileDialog shows it
    QString extension;  // the single extension of the pattern, or empty
};

// "desc|pattern|desc|pattern" into QFileDialog's filters.
QList<NameFilter> ParseFilter(const QString& filter) {
    QList<NameFilter> result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are read two at a time; a trailing description without a pattern is dropped, e.g.
    // "A|*.a|B" gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        // Semicolons separate patterns in the source string, spaces in Qt's filter.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        NameFilter entry;
        // Qt reads the patterns from the parentheses at the end of a filter.
        if (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            entry.qtFilter = description;
        else
            entry.qtFilter = description + QStringLiteral(" (") + patterns + QLatin1Char(')');
        // Only a single pattern like "*.txt" yields an extension; "*.ini;*.cfini" or "*.*" yield
        // none, and the dialog's default extension is used.
        if (patterns.startsWith(QStringLiteral("*.")) && !patterns.contains(QLatin1Char(' '))) {
            const QString ext = patterns.mid(2);
            if (!ext.contains(QLatin1Char('*')) && !ext.contains(QLatin1Char('?')))
                entry.extension = ext;
        }
        result.append(entry);
    }
    return result;
}

std::optional<QString> RunFileDialog(FileDialog& dialogState, QFileDialog::AcceptMode mode) {
    const QList<NameFilter> filters = ParseFilter(dialogState.filter);
    QStringList qtFilters;
    for (const NameFilter& f : filters)
        qtFilters.append(f.qtFilter);

    QFileDialog dialog(BoxParent());
    dialog.setAcceptMode(mode);
    // An open dialog takes only files that exist, so a mistyped name cannot
    // stand for an empty file.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (mode == QFileDialog::AcceptSave)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(qtFilters);
    // A filter with its own extension supplies the suffix; otherwise, or for an index out of range
    // such as -1, the dialog's default extension does.
    auto suffixFor = [&filters, &dialogState](int index) {
        if (index >= 0 && index < filters.size() && !filters[index].extension.isEmpty())
            return filters[index].extension;
        return dialogState.defaultExtension;
    };
    if (dialogState.filterIndex >= 0 && dialogState.filterIndex < qtFilters.size())
        dialog.selectNameFilter(qtFilters[dialogState.filterIndex]);
    const bool addSuffix = mode == QFileDialog::AcceptSave && dialogState.appendExtension;
    if (addSuffix)
        dialog.setDefaultSuffix(suffixFor(dialogState.filterIndex));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &qtFilters, &suffixFor, addSuffix](const QString& chosen) {
                         if (addSuffix)
                             dialog.setDefaultSuffix(suffixFor(int(qtFilters.indexOf(chosen))));
                     });
    if (!dialogState.startFolder.isEmpty())
        dialog.setDirectory(dialogState.startFolder);
    // A remembered start folder wins over the previous file's folder; the previous name is still
    // preselected.
    if (!dialogState.fileName.isEmpty()) {
        const QFileInfo last(dialogState.fileName);
        if (dialogState.startFolder.isEmpty())
            dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The filter index is updated only when the chosen filter is one of ours, so it stays in
    // dialogState for the next call.
    const int chosenFilter = int(qtFilters.indexOf(dialog.selectedNameFilter()));
    if (chosenFilter >= 0)
        dialogState.filterIndex = chosenFilter;
    // Only the first selected file is returned; both file modes take a single file.
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QWidget* BoxParent() {
    // The owner's top-level window, not the owning widget itself, parents the box.
    if (gBoxOwner)
        return gBoxOwner->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return nullptr;
}

// Owners nest: each saves the one before and its destructor restores it, so scopes must end in
// reverse order.
BoxOwner::BoxOwner(QWidget* window) : before_(gBoxOwner) {
    gBoxOwner = window;
}

BoxOwner::~BoxOwner() {
    gBoxOwner = before_;
}

Platform& CurrentPlatform() {
    return gPlatform ? *gPlatform : DefaultPlatform();
}

Platform* InstallPlatform(Platform* platform) {
    Platform* before = gPlatform;
    gPlatform = platform;
    return before;
}

void QtPlatform::messageBox(BoxIcon icon, const QString& caption, const QString& text) {
    QMessageBox::Icon qtIcon = QMessageBox::Information;
    if (icon == BoxIcon::Warning)
        qtIcon = QMessageBox::Warning;
    else if (icon == BoxIcon::Error)
        qtIcon = QMessageBox::Critical;
    // Lines of a box's text may be separated by a carriage return alone.
    QString shown = text;
    // CRLF is replaced first, so "a\r\nb" gives one line break rather than two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(qtIcon, caption, shown, QMessageBox::Ok, BoxParent());
    // Plain text, so characters such as '<' in the message are shown as typed.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtPlatform::question(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    BoxParent());
    box.setTextFormat(Qt::PlainText);
    // Only Ok gives true; Cancel or Escape gives false.
    return box.exec() == QMessageBox::Ok;
}

SaveChoice QtPlatform::saveQuestion(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, BoxParent());
    box.setTextFormat(Qt::PlainText);
    QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Enter chooses save and Escape chooses cancel; any way of closing that picks neither save nor
    // discard gives Cancel.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::Save;
    if (box.clickedButton() == discard)
        return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

RecoveryChoice QtPlatform::recoveryQuestion(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, BoxParent());
    box.setTextFormat(Qt::PlainText);
    QPushButton* restore = box.addButton(QStringLiteral("恢复"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("放弃"), QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton(QStringLiteral("稍后决定"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    // Escape means decide later, the same as closing without a choice.
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == restore)
        return RecoveryChoice::Restore;
    if (box.clickedButton() == discard)
        return RecoveryChoice::Discard;
    return RecoveryChoice::Later;
}

std::optional<QString> QtPlatform::openFileName(FileDialog& dialog) {
    return RunFileDialog(dialog, QFileDialog::AcceptOpen);
}

std::optional<QString> QtPlatform::saveFileName(FileDialog& dialog) {
    return RunFileDialog(dialog, QFileDialog::AcceptSave);
}

void ShowWarning(const QString& text) {
    CurrentPlatform().messageBox(BoxIcon::Warning, kWarningCaption, text);
}

RecoveryChoice AskRecovery(const QString& text) {
    return CurrentPlatform().recoveryQuestion(QStringLiteral("提示"), text);
}

SaveChoice AskSaveChanges(const QString& text) {
    return CurrentPlatform().saveQuestion(QStringLiteral("提示"), text);
}

void ShowInformation(const QString& caption, const QString& text) {
    CurrentPlatform().messageBox(BoxIcon::Information, caption, text);
}

bool AskQuestion(const QString& caption, const QString& text) {
    return CurrentPlatform().question(caption, text);
}

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(const QString& message) {
    CurrentPlatform().messageBox(BoxIcon::Error, kApplicationTitle, ErrorBoxText(message));
}

QString DialogFolderKind(const FileDialog& dialog) {
    if (!dialog.folderKind.isEmpty())
        return dialog.folderKind;
    // "描述(*.ext)|*.ext|...": the first pattern names the kind.
    const QStringList parts = dialog.filter.split(QLatin1Char('|'));
    // Example: "Text(*.txt)|*.TXT;*.log" gives "*.TXT", then "TXT", then the kind "txt"; a filter
    // with no pattern part gives an empty kind, which DialogFolder treats as none.
    QString pattern = parts.size() > 1 ? parts[1] : QString();
    pattern = pattern.section(QLatin1Char(';'), 0, 0).trimmed();
    if (pattern.startsWith(QStringLiteral("*.")))
        pattern = pattern.mid(2);
    return pattern.toLower();
}

QString DialogFolder(const QString& kind) {
    QSettings* settings = Settings();
    if (kind.isEmpty() || !settings)
        return {};
    const QVariant folder = settings->value(FolderKey(kind));
    if (!folder.canConvert<QString>())
        return {};
    const QString path = folder.toString();
    // A folder since removed, or a value that is no folder, is not used.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo(path).isDir())
        return {};
    return path;
}

void RememberDialogFolder(const QString& kind, const QString& folder) {
    QSettings* settings = Settings();
    if (kind.isEmpty() || folder.isEmpty() || !settings)
        return;
    // An unchanged folder is not written again, sparing a sync for each dialog.
    if (settings->value(FolderKey(kind)).toString() == folder)
        return;
    settings->setValue(FolderKey(kind), folder);
    // Written at once (through a temporary file renamed over the old one);
    // a settings file that cannot be written leaves the folder remembered
    // for this run only.
    settings->sync();
}

void ReloadDialogFolders() {
    // Closing the settings object here makes the next Settings call open the file afresh.
    gSettings.reset();
    gSettingsRead = false;
}

namespace {

template <class Ask>
std::optional<QString> AskFileName(FileDialog& dialog, Ask ask) {
    const QString kind = DialogFolderKind(dialog);
    // Any startFolder the caller set is replaced by the remembered one, or emptied when none is
    // remembered.
    dialog.startFolder = DialogFolder(kind);
    std::optional<QString> name = ask(dialog);
    if (name) {
        // The chosen name becomes the next dialog's preselected file, and its folder is remembered
        // for this kind.
        dialog.fileName = *name;
        RememberDialogFolder(kind, QFileInfo(*name).absolutePath());
    }
    return name;
}

}  // namespace

std::optional<QString> AskOpenFileName(FileDialog& dialog) {
    return AskFileName(dialog, [](FileDialog& d) { return CurrentPlatform().openFileName(d); });
}

std::optional<QString> AskSaveFileName(FileDialog& dialog) {
    return AskFileName(dialog, [](FileDialog& d) { return CurrentPlatform().saveFileName(d); });
}

}  // namespace radexo::ui
