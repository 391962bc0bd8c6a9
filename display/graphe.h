#pragma once

#include "analyse/analyse.h"
#include "exchange/echantillons.h"
#include "exchange/lecture.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QImage;
class QPainter;

// Mouse drag on an axis.
enum Tcurseur { curSelect, curYmax, curXmax };

// Pixel rectangle with exclusive Right and Bottom, as the plot's rules count them.
struct Trectangle {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    static Trectangle depuis(const QRect& r) {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
};

// Colours of the channels, shared by the plot and the channel panels.
QColor CouleurVoie(int v);

// The plot of a sample store: the engine's, or one of its own (tests, benchmarks).
class Tgraphe {
    std::unique_ptr<TEchantillons> propre_;

public:
    static constexpr int MaxVoies = TEchantillons::MaxVoies;

    Tgraphe() : Tgraphe(nullptr) {}
    explicit Tgraphe(TEchantillons& stock) : Tgraphe(&stock) {}
    Tgraphe(const Tgraphe&) = delete;
    Tgraphe& operator=(const Tgraphe&) = delete;

    // The store drawn, and its fields under their usual names.
    TEchantillons& stock;
    Tmonde& mondeX;
    Tmonde (&mondeY)[MaxVoies];
    QList<Trepere>& ListeRepere;
    int& NbrePoints;
    int& NbreVoies;
    TabscisseMaitre& AbscisseMaitre;
    indiceVoie& voieMaitre;
    bool& avecLigne;

    qint32 dimPoint = 0;
    // Surface drawn on, set by the window before drawing; not owned. Incremental drawings
    // outside a full redraw open their own painter on it.
    QImage* Canvas = nullptr;
    // The surface's font: the margins are measured from it.
    QFont Police;
    bool quadrillage = true;
    int NbreReg = 0;
    Trectangle LimiteCourbe;
    QRect LimiteFenetre;
    qint32 marge = 0;
    qint32 largCarac = 0;
    qint32 hautCarac = 0;
    Tcurseur curseur = curSelect;
    qint32 xCurseur = 0;
    qint32 yCurseur = 0;
    bool loupeAuto = false;
    // The channel whose axis the right side shows with two channels or more: channel 1 unless
    // the user picks another, so that every channel's scale can be read.
    int voieDroite = 1;
    // Called after a drawing made between two paints, so that the window shows it; the
    // rectangle holds what changed (empty: anything may have).
    std::function<void(const QRect&)> surfaceModifiee;
    // Called by a full redraw once the axes are scaled, before the cursor crosses are drawn:
    // the window puts them back on the current values, so that they follow a rescale.
    std::function<void()> replaceCurseurs;
    // Runs kept as references (greyed, under the curves) and analysis results (lines and their
    // texts), drawn by DrawG with the rest; not owned, none when null.
    const QList<TReference>* references = nullptr;
    const QList<TTraceAnalyse>* analyses = nullptr;

    void CalculMonde();
    // Pixels of a value pair; -1 for a NaN value, both -1 when the mapping fails.
    void WindowXY(double x, double y, int v, int& xi, int& yi) const;
    // Values of a pixel pair; both NaN when the mapping fails.
    void MondeXY(int xi, int yi, int v, double& x, double& y) const;
    void DrawG();
    // The same plot drawn with `p` into LimiteFenetre for a page that leaves the program (PDF,
    // SVG, printer): each channel's squares as one path, its line as polylines broken at
    // missing samples, text as text; no cursor.
    void DessineSur(QPainter& p);
    void DrawAxis();
    void TraceCourbe(int v);
    void TraceCourbe(int v, class TTraceDirect& direct);
    void TracePoint(int v, int i);
    void TraceRepere(const Trepere& repere);
    void AjouteRepere(const QString& texte, double valeur);
    void TraceCurseurs();
    void TraceReferences();
    void TraceAnalyses();
    [[nodiscard]] bool isAxeX(int x, int y) const;
    [[nodiscard]] bool isAxeY(int x, int y) const;
    // Right of the plotting area, beside the right axis (two channels or more).
    [[nodiscard]] bool isAxeDroit(int x, int y) const;
    // The channel the right axis shows: voieDroite when it is one of 1 .. NbreVoies - 1 with a
    // curve, else channel 1; -1 without a right axis.
    [[nodiscard]] int VoieAxeDroit() const;
    // Gives the right axis to the next channel that has a curve, after the last back to 1.
    void AxeDroitSuivant();
    void changeEchelleX(int xn, int xo);
    void changeEchelleY(int yn, int yo);
    void LineG(int x1, int y1, int x2, int y2);
    // Graduation label and title of an axis after its setDelta. The labels are divided by
    // the axis' power of ten only when the title shows the prefix.
    [[nodiscard]] static QString Etiquette(const Tmonde& m, double t);
    [[nodiscard]] static QString TitreAxe(const Tmonde& m);

private:
    explicit Tgraphe(TEchantillons* stock)
        : propre_(stock ? nullptr : std::make_unique<TEchantillons>()),
          stock(stock ? *stock : *propre_), mondeX(this->stock.mondeX), mondeY(this->stock.mondeY),
          ListeRepere(this->stock.ListeRepere), NbrePoints(this->stock.NbrePoints),
          NbreVoies(this->stock.NbreVoies), AbscisseMaitre(this->stock.AbscisseMaitre),
          voieMaitre(this->stock.voieMaitre), avecLigne(this->stock.avecLigne) {}

    enum Ancre { ancreGauche, ancreCentre, ancreDroite };

    // Runs a drawing on the open painter, or on a painter of its own opened on Canvas; `zone`
    // bounds what it draws (empty: anywhere).
    template <class F> void dessine(F&& dessin, const QRect& zone = QRect());
    // The channel's vertical scale for a curve (the automatic zoom), and the samples to draw.
    int EchelleCourbe(int v);
    // Margins from the painter's font, the plot's frame and the axes' mappings.
    void prepareCadre(QPainter& p);
    void TraceChemin(int v);
    [[nodiscard]] bool courbeTracee(int v) const;
    void ecrit(int x, int y, const QString& texte);
    void crayon(const QColor& couleur, Qt::PenStyle style = Qt::SolidLine, int largeur = 1);
    void carre(int xi, int yi);
    void axeX();
    void axeGauche();
    void axeDroit();
    void ligneZero(int v);

    QPainter* peintre_ = nullptr;
    Ancre ancre_ = ancreGauche;
    QColor couleurTexte_;
};
