/*
 * Corrects the character maps of a PDF written by Qt by comparing them with the text the program
 * actually painted. DrawnText is filled by painting the pages again through a RecordingDevice,
 * whose engine discards all drawing and only collects each text item's font and characters.
 * CorrectTextLayer then lays out each recorded character in its font to learn which glyph in which
 * real font drew it, and hands RewriteToUnicodeMaps a fixer that replaces a single-character map
 * entry naming a character never drawn with the drawn character sharing its glyph.
 */
#include "ui/pdf_text_layer.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextItem>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "core/pdf_text_map.h"

namespace radexo::ui {

namespace {

// Draws nothing; hands the text of every text item to the DrawnText.
class RecordingEngine final : public QPaintEngine {
public:
    explicit RecordingEngine(DrawnText& drawn) : QPaintEngine(AllFeatures), drawn_(drawn) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    // The only override with an effect: the item's font and text are recorded, and nothing is
    // drawn.
    void drawTextItem(const QPointF&, const QTextItem& item) override {
        drawn_.add(item.font(), item.text());
    }
    Type type() const override { return User; }

private:
    DrawnText& drawn_;
};

// A page of A4 at 72 dots an inch, painted onto the recording engine.
class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(DrawnText& drawn) : engine_(drawn) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // An A4 page in points: 595 by 842 at 72 dots an inch matches 210 by 297 mm, since 210 / 25.4
    // × 72 ≈ 595.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return 595;
            case PdmHeight:
                return 842;
            case PdmWidthMM:
                return 210;
            case PdmHeightMM:
                return 297;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 72;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return INT_MAX;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    mutable RecordingEngine engine_;
};

// One of the fonts the glyphs came from (a family the text fell back to
// included), and which drawn character each of its glyphs stood for.
struct GlyphSource {
    QRawFont font;
    QString name;  // letters and digits of the family's name, in lower case
    // Glyph index in this font to the drawn character it was laid out for; a glyph reached from
    // two characters keeps the last one inserted.
    QHash<quint32, char32_t> characters;
};

// Drops everything but ASCII letters and digits and lowers the case, e.g. "Ab-C 1" becomes "abc1",
// so a family name and a PDF base font name can be compared.
QString NameKey(QString name) {
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    return name.toLower();
}

std::vector<GlyphSource> GlyphSources(const DrawnText& drawn) {
    std::vector<GlyphSource> sources;
    for (const auto& [font, characters] : drawn.byFont()) {
        for (const char32_t c : characters) {
            // Each character is laid out alone in its recorded font; font fallback may put the
            // glyph in another font, and the run reports that real font.
            QTextLayout layout(QString::fromUcs4(&c, 1), font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns()) {
                const QList<quint32> glyphs = run.glyphIndexes();
                // Only a run of exactly one glyph maps back to one character; runs with none or
                // several are skipped.
                if (glyphs.size() != 1)
                    continue;
                // Sources are shared by raw font, so a fallback font reached from several recorded
                // fonts gathers all their glyphs.
                auto source = std::find_if(sources.begin(), sources.end(),
                                           [&](const auto& s) { return s.font == run.rawFont(); });
                if (source == sources.end()) {
                    sources.push_back({run.rawFont(), NameKey(run.rawFont().familyName()), {}});
                    source = sources.end() - 1;
                }
                source->characters.insert(glyphs[0], c);
            }
        }
    }
    return sources;
}

// The drawn character that `source` draws with the glyph of `c`.
std::optional<char32_t> DrawnWithGlyphOf(const GlyphSource& source, char32_t c) {
    const QList<quint32> glyphs = source.font.glyphIndexesForString(QString::fromUcs4(&c, 1));
    // Glyph 0 means the font has no glyph for c, so it counts as no answer.
    if (glyphs.size() != 1 || glyphs[0] == 0)
        return std::nullopt;
    const auto found = source.characters.find(glyphs[0]);
    if (found == source.characters.end())
        return std::nullopt;
    return *found;
}

}  // namespace

void DrawnText::add(const QFont& font, QStringView text) {
    // Fonts are keyed by QFont::key, so equal fonts share one entry; the latest QFont is kept
    // beside its characters.
    auto& entry = fonts_[font.key()];
    entry.first = font;
    for (const char32_t c : text.toUcs4()) {
        entry.second.insert(c);
        all_.insert(c);
    }
}

void DrawnText::record(int pages, const std::function<void(QPainter&, int)>& paint) {
    RecordingDevice device(*this);
    QPainter painter(&device);
    for (int page = 0; page < pages; ++page)
        paint(painter, page);
}

QByteArray CorrectTextLayer(const QByteArray& pdf, const DrawnText& drawn) {
    const std::vector<GlyphSource> sources = GlyphSources(drawn);
    const StreamInflater inflate = [](std::string_view data) -> std::optional<std::string> {
        // qUncompress takes zlib data after the size it expects (a hint: it
        // grows its buffer as it must).
        QByteArray framed(4, '\0');
        // The hint is eight times the compressed size, capped at 1 << 24, written big-endian; e.g.
        // 1000 bytes of data give a hint of 8000.
        const quint32 hint = static_cast<quint32>(std::min<std::size_t>(data.size() * 8, 1u << 24));
        for (int i = 0; i < 4; ++i)
            framed[i] = static_cast<char>(hint >> (24 - 8 * i));
        framed.append(data.data(), static_cast<qsizetype>(data.size()));
        const QByteArray plain = qUncompress(framed);
        // An empty result is taken as failure, so a stream that inflates to nothing is also
        // reported as not inflatable.
        if (plain.isEmpty())
            return std::nullopt;
        return plain.toStdString();
    };
    const ToUnicodeFixer fix = [&](std::string_view baseFont, ToUnicodeMap& map) {
        // The font's name after its subset tag ("ABCDEF+").
        const std::size_t plus = baseFont.find('+');
        const QString name = NameKey(QString::fromLatin1(
            plus == std::string_view::npos ? baseFont : baseFont.substr(plus + 1)));
        std::vector<const GlyphSource*> named;
        for (const GlyphSource& source : sources)
            if (!source.name.isEmpty() && name.startsWith(source.name))
                named.push_back(&source);
        for (auto& [code, text] : map) {
            // Entries of several characters, and entries already naming a drawn character, are
            // left as they are.
            if (text.size() != 1 || drawn.contains(text[0]))
                continue;
            // The named font decides; failing a name, every font that drew
            // text must agree.
            std::optional<char32_t> drawnChar;
            bool agreed = true;
            if (!named.empty()) {
                for (const GlyphSource* source : named)
                    if (!drawnChar)
                        drawnChar = DrawnWithGlyphOf(*source, text[0]);
            } else {
                for (const GlyphSource& source : sources) {
                    const std::optional<char32_t> c = DrawnWithGlyphOf(source, text[0]);
                    // Two unnamed sources giving different characters cancel the change, and the
                    // entry keeps its text.
                    if (c && drawnChar && *c != *drawnChar)
                        agreed = false;
                    if (c)
                        drawnChar = c;
                }
            }
            if (drawnChar && agreed)
                text = std::u32string(1, *drawnChar);
        }
    };
    const std::optional<std::string> fixed =
        RewriteToUnicodeMaps(std::string_view(pdf.constData(), pdf.size()), inflate, fix);
    // When the maps cannot be rewritten, the original bytes are returned untouched.
    if (!fixed)
        return pdf;
    return QByteArray(fixed->data(), static_cast<qsizetype>(fixed->size()));
}

}  // namespace radexo::ui
