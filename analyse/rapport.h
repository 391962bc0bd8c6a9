#pragma once

#include "exchange/lecture.h"

#include <QStringList>

// What `telmira --analyse` prints for a file read back, one French line each: for every channel
// of every page, its equivalence point and half-equivalence when its curve has a step, then its
// line fitted over the whole range. Pages are named ("Page 2 : ") when there are several.
QStringList RapportAnalyse(const TFichierLu& fichier, QChar separateur);
