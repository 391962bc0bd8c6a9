#pragma once

#include <QStringList>

class QTextStream;

// "telmira --analyse FICHIER": reads a kw3, txt or csv file and prints its analysis (see
// RapportAnalyse). 0 when read, 2 for a wrong command line, 3 for a file that cannot be read
// (its message on `erreurs`).
int AnalyseFichier(const QStringList& arguments, QTextStream& sortie, QTextStream& erreurs);
