#pragma once

#include "exchange/donnees.h"

#include <QByteArray>
#include <QString>

// The kinds of data file "Enregistre nouveau fichier" and the recorder write, told apart by
// the name's extension.
enum class TTypeDonnees { KW3, Texte, CSV, ODS, CSVUtf8 };

// ".fods" is the OpenDocument spreadsheet, ".utf8.csv" the UTF-8 table with ";"; ".kw3" and
// ".csv" keep their historical formats, and any other name the tab-separated table (Texte).
[[nodiscard]] TTypeDonnees TypeDonnees(const QString& chemin);
// The save box's filter, "caption|pattern" pairs, each kind once.
[[nodiscard]] QString FiltreDonnees();

// An OpenDocument spreadsheet in its flat single-file form (.fods), UTF-8: the first sheet
// "Mesures" holds the names, then the units, then one row of numbers per sample (a missing
// value is an empty cell); the sheet "Page" holds the comment, the date, the instruments, the
// constants and the markers. `date` is written as given.
[[nodiscard]] QByteArray FichierODS(const TPageDonnees& acq, const QString& date);
// The same two sheets in Gnumeric's own XML (.gnumeric, uncompressed): Gnumeric does not read
// the flat OpenDocument form.
[[nodiscard]] QByteArray FichierGnumeric(const TPageDonnees& acq, const QString& date);
// The table for French spreadsheets: UTF-8 with its byte-order mark, ";" between fields, ","
// as decimal mark, CR LF line ends; names and units first, then the samples, then after an
// empty line the markers and the constants.
[[nodiscard]] QByteArray FichierCSVUtf8(const TPageDonnees& acq);
