#pragma once
// The status panel's big title, "stamped" in: it fades in while shrinking from 112 % to its own
// size, pinned at its leading edge, with a little spring at the end. stamp() replays it; with
// animation off (tests, the gallery, reduced motion) the title is simply there. The enlarged
// early frames do not change the layout.

#include "ui/widgets/TextLabel.h"

class QVariantAnimation;

namespace tarnwell::ui {

class StampTitle : public TextLabel
{
    Q_OBJECT

public:
    StampTitle(const QFont& font, QWidget* parent = nullptr);

    // Starts the stamp from invisible and enlarged.
    void stamp();
    // 0 = invisible and enlarged, 1 = stamped.
    [[nodiscard]] qreal progress() const { return m_progress; }
    // How many times the stamp was started (a replay counts).
    [[nodiscard]] int stampCount() const { return m_stampCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_animation;
    qreal m_progress = 1.0;
    int m_stampCount = 0;
};

} // namespace tarnwell::ui
