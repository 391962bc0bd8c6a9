#pragma once

#include "analyse/analyse.h"
#include "exchange/donnees.h"
#include "exchange/lecture.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;
class QPrinter;

// The graph as a page that leaves the program: a header (the page comment, the date, the
// instruments) above the plot as the window draws it. Every output lays out the same page, an
// A4 sheet in landscape at 96 units per inch, so that PNG, SVG, PDF and print agree.
struct TPageGraphe {
    static constexpr QSize Taille{1123, 794};
    static constexpr int Marge = 38; // 1 cm

    // A copy of the samples: drawing sets the axes' mappings, which the window keeps its own.
    TEchantillons stock;
    QStringList entete;
    QFont police;
    bool quadrillage = true;
    bool loupeAuto = false;
    // The runs kept as references and the analysis results, drawn as on screen; none when null.
    const QList<TReference>* references = nullptr;
    const QList<TTraceAnalyse>* analyses = nullptr;

    // The page of `acq`, its header dated `date`; `police` is the plot's (its size in pixels).
    TPageGraphe(const TPageDonnees& acq, const QString& date, const QFont& police);

    // Where the plot goes on the page, under the header.
    [[nodiscard]] QRect zoneGraphe() const;
    // Draws the page in the page's units on `p`.
    void dessine(QPainter& p) const;
    // PNG, SVG or PDF by the name's extension (case ignored); false when the extension is none
    // of them or the file could not be written.
    [[nodiscard]] bool exporte(const QString& chemin) const;
    // The page scaled to the printer's page, keeping its proportions.
    void imprime(QPrinter& imprimante) const;
};

// The plot's font, as the window sets it.
[[nodiscard]] QFont PoliceGraphe();
// "PDF (*.pdf)|*.pdf|SVG (*.svg)|*.svg|PNG (*.png)|*.png" for the save box.
[[nodiscard]] QString FiltreGraphe();
[[nodiscard]] bool ExtensionGraphe(const QString& chemin);
