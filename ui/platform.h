// The one place where the program talks to the platform for message boxes and
// file dialogs. Windows call the free functions below; the program installs
// QtPlatform (QMessageBox, QFileDialog), tests install a scripted stand-in that
// records every box and answers every dialog.
//
// Guarded() is the fence around every handler that calls the core: number and
// file errors end the user action where they arise and show the standard error
// box; the program goes on.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>
#include <utility>

namespace radexo::ui {

// One open or save dialog of a window. It keeps the name chosen the previous
// time and starts with it, in the folder last used by a dialog of its kind
// (remembered across runs, see DialogFolder).
struct FileDialog {
    // Alternating descriptions and patterns: "求根结果文件(*.rtresult)|*.rtresult|...".
    QString filter;
    // Extension appended to a typed name that has none, taken from the
    // selected filter when that names a single extension.
    QString defaultExtension;
    // False: a name typed without an extension is taken as it stands.
    bool appendExtension = true;
    int filterIndex = 0;  // the selected entry of the filter list
    QString fileName;     // the name chosen last time; empty at first
    // The kind of file the dialog is for; dialogs of one kind share their
    // folder. Empty: the first extension of the filter ("cfini", "csv").
    QString folderKind;
    // Set when the dialog is asked for: the folder it starts in, or empty
    // for the folder of fileName.
    QString startFolder;
};

// How a box looks; the caption and the text are given by the caller.
enum class BoxIcon { Warning, Information, Error };

// The answers to "save the changes first?": 保存, 不保存, 取消.
enum class SaveChoice { Save, Discard, Cancel };

// The answers to "restore the unsaved table?": 恢复, 放弃, 稍后决定.
enum class RecoveryChoice { Restore, Discard, Later };

// Boxes and dialogs are parented on the window whose command raised them, so
// they open centred on it: the window of the innermost BoxOwner alive, else
// the active window (the one the user's key or click went to), else none.
QWidget* BoxParent();

// While it lives, boxes and dialogs are parented on `window`: for work done
// on a window's behalf while another is active (files opened at start).
class BoxOwner {
public:
    explicit BoxOwner(QWidget* window);
    ~BoxOwner();
    BoxOwner(const BoxOwner&) = delete;
    BoxOwner& operator=(const BoxOwner&) = delete;

private:
    QPointer<QWidget> before_;
};

class Platform {
public:
    virtual ~Platform() = default;
    // A modal box with one OK button, on BoxParent().
    virtual void messageBox(BoxIcon icon, const QString& caption, const QString& text) = 0;
    // A modal box with OK and Cancel and the information icon; true for OK.
    virtual bool question(const QString& caption, const QString& text) = 0;
    // A modal box with 保存, 不保存 and 取消 and the question icon.
    virtual SaveChoice saveQuestion(const QString& caption, const QString& text) = 0;
    // A modal box with 恢复, 放弃 and 稍后决定 and the question icon; a
    // platform that cannot ask leaves the decision for later.
    virtual RecoveryChoice recoveryQuestion(const QString& caption, const QString& text) {
        (void)caption;
        (void)text;
        return RecoveryChoice::Later;
    }
    // The name the user confirmed, or nothing when the dialog was cancelled.
    virtual std::optional<QString> openFileName(FileDialog& dialog) = 0;
    virtual std::optional<QString> saveFileName(FileDialog& dialog) = 0;
};

// The platform in use. Until one is installed, QtPlatform serves.
Platform& CurrentPlatform();
// Installs a platform (nullptr: back to QtPlatform); returns the one before.
Platform* InstallPlatform(Platform* platform);

class QtPlatform final : public Platform {
public:
    void messageBox(BoxIcon icon, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    SaveChoice saveQuestion(const QString& caption, const QString& text) override;
    RecoveryChoice recoveryQuestion(const QString& caption, const QString& text) override;
    std::optional<QString> openFileName(FileDialog& dialog) override;
    std::optional<QString> saveFileName(FileDialog& dialog) override;
};

// Captions of the boxes.
inline const QString kWarningCaption = QStringLiteral("警告");
inline const QString kApplicationTitle = QStringLiteral("Radexo");

// A refused input: caption "警告", exclamation icon, OK.
void ShowWarning(const QString& text);
// An information box with the given caption.
void ShowInformation(const QString& caption, const QString& text);
// OK/Cancel question with caption and information icon; true for OK.
bool AskQuestion(const QString& caption, const QString& text);
// 保存 / 不保存 / 取消, caption "提示".
SaveChoice AskSaveChanges(const QString& text);
// 恢复 / 放弃 / 稍后决定, caption "提示".
RecoveryChoice AskRecovery(const QString& text);
// The standard error box: caption "Radexo", stop icon, the message and a
// period when its last character sorts after ".".
void ShowErrorBox(const QString& message);
// The text the standard error box shows for a message.
QString ErrorBoxText(const QString& message);

// The folder last used by dialogs of a kind ("cfini", "kfini", "csv", "pdf",
// "png", "rtresult"), empty when none was. Kept in the program's settings
// ($XDG_CONFIG_HOME/radexo/radexo.conf): a settings file that is missing,
// unreadable or unwritable only means no folder is remembered.
QString DialogFolder(const QString& kind);
void RememberDialogFolder(const QString& kind, const QString& folder);
// The kind a dialog's folder is kept under.
QString DialogFolderKind(const FileDialog& dialog);
// Forgets what was read from the settings, so the next question reads them
// again (as a new run of the program would).
void ReloadDialogFolders();

// File dialogs through the current platform, started in the folder last used
// by their kind; the confirmed name is also kept in the dialog for the next
// time, and its folder for the dialogs of its kind.
std::optional<QString> AskOpenFileName(FileDialog& dialog);
std::optional<QString> AskSaveFileName(FileDialog& dialog);

// Runs one user action. An exception that ends it (a number error, a file
// error, or anything else the core throws) shows the standard error box with
// its message; what the action changed before stays changed.
template <class Action>
void Guarded(Action&& action) {
    try {
        std::forward<Action>(action)();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
}

}  // namespace radexo::ui
