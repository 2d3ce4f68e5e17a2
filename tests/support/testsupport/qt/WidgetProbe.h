#pragma once
// Looking at widgets as a person does: the texts that are visible, in reading order; buttons
// found by what they say; colours read from a grab at a point.

#include "ui/widgets/PlainText.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tarnwell::testing {

// Runs queued events and deferred deletions, so the tree is settled.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// A widget's own text as a person reads it: labels, button labels; none for containers. A button
// whose text is drawn by child labels counts through the labels.
inline QString shownText(QWidget* widget)
{
    if (auto* label = qobject_cast<ui::TextLabel*>(widget)) {
        return label->text();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* text = qobject_cast<QTextEdit*>(widget)) {
        return text->toPlainText();
    }
    if (auto* button = qobject_cast<ui::QuorinButton*>(widget)) {
        return button->label();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const bool drawnByLabels =
            !button->findChildren<ui::TextLabel*>().isEmpty() || !button->findChildren<QLabel*>().isEmpty();
        return drawnByLabels ? QString() : ui::stripMnemonic(button->text());
    }
    return {};
}

// The non-empty texts visible inside `root`, top to bottom, then left to right (rows within 4 px
// count as one line).
inline QStringList visibleTexts(QWidget* root)
{
    struct Entry
    {
        QPoint at;
        QString text;
    };
    std::vector<Entry> entries;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root)) {
            continue;
        }
        const QString text = shownText(widget);
        if (text.isEmpty()) {
            continue;
        }
        entries.push_back({widget->mapTo(root, QPoint(0, 0)), text});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (std::abs(a.at.y() - b.at.y()) > 4) {
            return a.at.y() < b.at.y();
        }
        return a.at.x() < b.at.x();
    });
    QStringList texts;
    for (const Entry& entry : entries) {
        texts << entry.text;
    }
    return texts;
}

// The first visible button whose label, text or accessible name is `text`.
inline QAbstractButton* findButton(QWidget* root, const QString& text)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(root)) {
            continue;
        }
        if (shownText(button) == text || ui::stripMnemonic(button->text()) == text ||
            button->accessibleName() == text) {
            return button;
        }
    }
    return nullptr;
}

// The colour at a point of `child` (in its coordinates) as it appears in a grab of `root`.
inline QColor pixelAt(QWidget* root, QWidget* child, QPoint point)
{
    const QImage image = root->grab().toImage();
    const QPoint inRoot = child->mapTo(root, point);
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(inRoot.x() * ratio), static_cast<int>(inRoot.y() * ratio));
}

// Colours within `tolerance` per channel (alpha ignored).
inline bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// `over` blended on `under` at `opacity`, as a painter draws it.
inline QColor blend(const QColor& over, const QColor& under, double opacity)
{
    const auto mix = [opacity](int a, int b) {
        return static_cast<int>(std::lround(a * opacity + b * (1 - opacity)));
    };
    return {mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue())};
}

} // namespace tarnwell::testing
