/*
 * Turns a card's progress into ready-made texts and a fraction for QML. Both a new progress value
 * and a language change end in update, which recomputes everything and emits textsChanged; only
 * moved progress feeds the smoother.
 */
#include "ui/shell/transfer/transferprogressview.h"

#include "core/async/clock.h"
#include "ui/context/uicontext.h"
#include "ui/shell/text/texts.h"
#include "ui/shell/transfer/transfertexts.h"

namespace parcelo {

TransferProgressView::TransferProgressView(QObject *parent)
    : QObject(parent)
{
}

void TransferProgressView::componentComplete()
{
    m_texts = &UiContext::of(this).facade<Texts>();
    // A language change passes false: it rewords the seconds already shown, without counting as
    // another estimate.
    connect(m_texts, &Texts::changed, this, [this] { update(false); });
    update(true);
}

void TransferProgressView::setProgress(const QVariant &progress)
{
    const std::optional<TransferProgressInfo> info = TransferProgressInfo::fromVariant(progress);
    m_progress = progress;
    // Compared before m_info is overwritten. Setting equal progress again must not pull the
    // smoothed time towards the same estimate twice.
    const bool moved = info != m_info;
    // Another start time means another transfer, whose first estimate should not be blended with
    // the old one.
    if (info && m_info && info->startTime != m_info->startTime)
        m_smoother.reset();
    m_info = info;
    Q_EMIT progressChanged();
    if (moved)
        update(true);
}

void TransferProgressView::update(bool progressMoved)
{
    if (progressMoved) {
        if (m_info) {
            const qint64 now = (m_clock ? *m_clock : Clock::system()).wallMs();
            m_shownSeconds = m_smoother.update(remainingSeconds(*m_info, now), now);
        } else {
            m_smoother.reset();
            m_shownSeconds.reset();
        }
    }
    m_fraction = m_info ? std::clamp(progressFraction(*m_info), 0.0, 1.0) : 0.0;
    // Progress may be set before componentComplete has found the texts; they stay empty until
    // then.
    if (!m_info || !m_texts) {
        m_statusText = m_percentText = m_remainingText = m_amountText = QString();
    } else {
        const TextCatalog &texts = m_texts->catalog();
        m_statusText = transferStatusText(*m_info, texts);
        m_percentText = transferPercentText(*m_info, texts);
        m_remainingText = m_shownSeconds ? remainingTimeTextFor(*m_shownSeconds, texts) : QString();
        m_amountText = transferAmountText(*m_info, texts);
    }
    Q_EMIT textsChanged();
}

} // namespace parcelo
