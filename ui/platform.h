// The one place where the program talks to the platform for message boxes and
// file dialogs. Windows call the free functions below; the program installs
// QtPlatform (QMessageBox, QFileDialog), tests install a scripted stand-in that
// records every box and answers every dialog.
//
// Guarded() is the fence around every handler that calls the core: number and
// file errors end the user action where they arise and show the standard error
// box; the program goes on.
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <utility>

namespace radexo::ui {

// One open or save dialog of a window. It keeps the name chosen the previous
// time and starts with it.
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
};

// How a box looks; the caption and the text are given by the caller.
enum class BoxIcon { Warning, Information, Error };

// The answers to "save the changes first?": 保存, 不保存, 取消.
enum class SaveChoice { Save, Discard, Cancel };

class Platform {
public:
    virtual ~Platform() = default;
    // A modal box owned by the application with one OK button.
    virtual void messageBox(BoxIcon icon, const QString& caption, const QString& text) = 0;
    // A modal box with OK and Cancel and the information icon; true for OK.
    virtual bool question(const QString& caption, const QString& text) = 0;
    // A modal box with 保存, 不保存 and 取消 and the question icon.
    virtual SaveChoice saveQuestion(const QString& caption, const QString& text) = 0;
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
// The standard error box: caption "Radexo", stop icon, the message and a
// period when its last character sorts after ".".
void ShowErrorBox(const QString& message);
// The text the standard error box shows for a message.
QString ErrorBoxText(const QString& message);

// File dialogs through the current platform; the confirmed name is also kept
// in the dialog for the next time.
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
