#pragma once

#include "exchange/echantillons.h"
#include "exchange/infospage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

// A channel of a page read back: what the writers take from its instrument.
struct TVoieLue {
    QString Symbole;
    QString Unite;
    std::vector<double> valeurs;
};

// One page of a data file read back (a kw3 may hold several; a txt or csv one per block).
struct TPageLue {
    QString NomX;
    QString UniteX;
    std::vector<double> abscisses;
    QList<TVoieLue> voies;
    QList<Trepere> reperes;
    TInfosPage infos;
    // The kw3's page comment ("Cinétique" and the date when this program wrote it).
    QString titre;
};

struct TFichierLu {
    QList<TPageLue> pages;
    // Empty when the file was read; else a French message naming the line and column.
    QString erreur;
};

// Reads back the kw3, txt and csv files the program writes, and tables of the same layout from
// other programs: a kw3 by its first line, else a table whose columns are separated by tabs,
// semicolons or commas, with "." or "," as decimal mark. Pages longer than the store (2049
// samples) or with more than nine channels are refused with a message.
TFichierLu LitDonnees(const QByteArray& octets);
// The same from a file; its name goes in the message when it cannot be opened.
TFichierLu LitFichierDonnees(const QString& chemin);

struct TPageDonnees;

// The store, page information and channel descriptions of a page, as a page read back: what a
// reference keeps of a run and what `telmira --analyse` analyses.
TPageLue PageDe(const TPageDonnees& acq);

// A run kept beside the current one (drawn greyed, by channel index), or an opened file added.
struct TReference {
    QString nom;
    TPageLue page;
    bool visible = true;
};
