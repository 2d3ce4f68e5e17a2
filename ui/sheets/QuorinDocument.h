#pragma once
// The two shareable documents in Quorin's voice: the certificate that names the user an ethical
// employer, and the overtime notice with the number of overtime requests turned away this week.
// Each is one canvas of 1200 x 840 drawn by paintDocument, the single drawing routine behind the
// sheet's preview, the PNG and the PDF, so all three show the same picture. Documents are always
// drawn in the light look, whatever the desktop's appearance.
//
// The document reads nothing from the dashboard itself: the caller passes the kind, the count,
// the issue moment and the locale and calendar that write the date.

#include "core/Calendar.h"
#include "ui-model/LocaleInfo.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>

class QPainter;

namespace tarnwell::ui {

struct QuorinDocument
{
    enum class Kind
    {
        certificate,
        overtimeNotice
    };

    static constexpr int canvasWidth = 1200;
    static constexpr int canvasHeight = 840;

    Kind kind = Kind::certificate;
    std::int64_t count = 0; // overtime requests turned away this week; only the notice shows it
    double issued = 0;      // seconds since 1970
    uimodel::LocaleInfo locale;
    core::Calendar calendar;

    // The illustration: "quorin-mascot" or "quorin-strike".
    [[nodiscard]] QString art() const;
    // "TARNWELL · LOCAL 001" or "TARNWELL · OFFICIAL NOTICE".
    [[nodiscard]] QString header() const;
    // Two lines joined by "\n": "ETHICAL AI" / "EMPLOYER" or "OVERTIME" / "NOTICE".
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString body() const;
    // "ISSUED DEC 15, 2026 · FICTIONAL QUORIN DOCUMENT": the abbreviated date in the document's
    // locale, upper-cased by the desktop locale's rules.
    [[nodiscard]] QString footer() const;
    // Every text the canvas shows, in reading order, the headline as its two lines.
    [[nodiscard]] QStringList texts() const;

    // Same kind and same texts: the same picture.
    [[nodiscard]] bool drawsSameAs(const QuorinDocument& other) const;
};

// Draws the document's canvas into the rectangle (0, 0, 1200, 840) of the painter's coordinates:
// paper, the two red borders, the art and the text column. Texts are drawn as text (a PDF keeps
// them searchable and copyable), with ligatures off so they read back letter for letter.
void paintDocument(QPainter& painter, const QuorinDocument& document);

} // namespace tarnwell::ui
