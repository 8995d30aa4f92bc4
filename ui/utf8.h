// The one crossing between the core's UTF-8 texts and Qt's QString.
#pragma once

#include <QFile>
#include <QLineEdit>
#include <QString>
#include <string>
#include <string_view>

namespace radexo::ui {

inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

// An edit box's text, as the core reads fields.
inline std::string ToUtf8(const QLineEdit* field) {
    return field->text().toStdString();
}

// A file name as the system's calls take it.
inline std::string FilePath(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

}  // namespace radexo::ui
