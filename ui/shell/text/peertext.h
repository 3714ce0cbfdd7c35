#pragma once

#include <QString>
#include <QStringList>

namespace parcelo {

// A text a peer chose (an alias, a file name, a message) as it is put together with a text
// of ours into one string, a sentence or a row: its own embedding, override and isolate
// controls removed, and the rest isolated (FIRST STRONG ISOLATE ... POP DIRECTIONAL
// ISOLATE). It keeps its own direction inside and can never reorder our words and numbers
// around it, nor decide the direction of our sentence. Every peer text that meets ours goes
// through here; a peer text alone in its own line needs nothing.
QString isolatePeerText(const QString &text);

// Peer texts, each isolated, joined by a separator of ours (one name per line).
QString joinPeerTexts(const QStringList &texts, const QString &separator);

// Whether a peer text holds combining marks, whose stacks (thousands of accents on one
// letter) can draw far beyond the line: such a text is clipped to its own box. Others are
// not, since each clipped text costs the renderer a draw call of its own.
bool hasCombiningMarks(const QString &text);

} // namespace parcelo
