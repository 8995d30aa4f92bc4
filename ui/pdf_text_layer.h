// A PDF's text layer made to give back exactly the characters drawn.
//
// Qt's PDF writer tells readers which character each glyph stands for by
// reading the font's character map backwards, taking the first character
// that leads to the glyph. The CJK fonts draw many ideographs with the glyph
// of a compatibility character placed earlier in the map: 八 with the Kangxi
// radical ⼋ (U+2F0B), 方 with ⽅ (U+2F45), 页 with ⻚, and ～ with 〜. The
// PDF then reads "⽅" where "方" was drawn, and a search for "平方" fails.
//
// The text drawn is known: the pages are painted once more onto a device
// that only records each font's characters, and every map entry that names
// a character not drawn is given the drawn character that the same font
// draws with the same glyph.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

class QPainter;

namespace radexo::ui {

// The characters drawn with each font.
class DrawnText {
public:
    void add(const QFont& font, QStringView text);
    // Paints through `paint` onto a device that draws nothing and records
    // the text; `paint` is called once per page with the page's number.
    void record(int pages, const std::function<void(QPainter&, int)>& paint);
    bool contains(char32_t c) const { return all_.contains(c); }
    const QHash<QString, QPair<QFont, QSet<char32_t>>>& byFont() const { return fonts_; }

private:
    QHash<QString, QPair<QFont, QSet<char32_t>>> fonts_;
    QSet<char32_t> all_;
};

// `pdf` (as Qt's writer wrote it) with its ToUnicode maps corrected to the
// characters of `drawn`; unchanged when its layout is not the writer's.
QByteArray CorrectTextLayer(const QByteArray& pdf, const DrawnText& drawn);

}  // namespace radexo::ui
