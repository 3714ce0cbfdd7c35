#pragma once

#include <QString>
#include <QStringList>

namespace parcelo {

// The longest peer text that goes into a sentence, a title or a list of ours, in UTF-16
// code units: room for any real device name or message, while a name of thousands of
// characters still leaves our words and our buttons in sight.
inline constexpr qsizetype kMaxPeerTextLength = 100;

// A peer text for a place that shows it on one line (or a few wrapped ones): every line
// and paragraph separator and every other control character becomes a space, so that it
// can neither break our line nor start a line that looks like ours.
QString peerTextOnOneLine(const QString &text);

// A peer text of at most maxLength code units: a longer one keeps its start and its end (a
// file name's extension, a message's reason) around an ellipsis, cut between characters as
// they are drawn. A peer text that is a title of its own (a sheet named by the peer) is
// elidePeerText(peerTextOnOneLine(text)).
QString elidePeerText(const QString &text, qsizetype maxLength = kMaxPeerTextLength);

// A text a peer chose (an alias, a file name, a message) as it is put together with a text
// of ours into one string, a sentence or a row: on one line (peerTextOnOneLine), bounded
// (elidePeerText), its own embedding, override and isolate controls removed, and the rest
// isolated (FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE). It keeps its own direction
// inside and can never reorder our words and numbers around it, nor decide the direction of
// our sentence, nor push our words out of sight. Every peer text that meets ours goes
// through here; a peer text alone in its own line needs only peerTextOnOneLine.
QString isolatePeerText(const QString &text);

// Peer texts, each isolated, joined by a separator of ours (one name per line).
QString joinPeerTexts(const QStringList &texts, const QString &separator);

// Whether a peer text holds combining marks, whose stacks (thousands of accents on one
// letter) can draw far beyond the line: such a text is clipped to its own box. Others are
// not, since each clipped text costs the renderer a draw call of its own.
bool hasCombiningMarks(const QString &text);

} // namespace parcelo
