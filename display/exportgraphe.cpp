/*
 * Lays out a graph page of fixed size, 1123 × 794 units, with a header of comment lines, date and
 * instruments above a plot, and renders it to PDF, SVG, PNG or a printer. The constructor fills
 * the header from the page data and gives each channel's axis the symbol and unit of its
 * instrument. dessine paints the header, then hands a fresh Tgraphe the page's settings and the
 * rectangle that zoneGraphe finds under the header. exporte and imprime only choose a paint device
 * and a scale, so every output goes through dessine.
 */
#include "display/exportgraphe.h"

#include "display/graphe.h"
#include "display/polices.h"
#include "instruments/appareil.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>

namespace {
QString extension(const QString& chemin) {
    // The text after the last dot, in lower case: "Courbe.PDF" gives "pdf". A name with no dot
    // gives an empty suffix, which no format matches.
    return QFileInfo(chemin).suffix().toLower();
}

// The header's font: the plot's, a little larger for the comment.
QFont policeEntete(const QFont& police) {
    QFont f = police;
    // pixelSize() is -1 when the size was given in points, so a point font gains 1.5 points
    // instead; the 12-pixel plot font becomes 14 pixels.
    if (f.pixelSize() > 0)
        f.setPixelSize(f.pixelSize() + 2);
    else
        f.setPointSizeF(f.pointSizeF() + 1.5);
    return f;
}
} // namespace

TPageGraphe::TPageGraphe(const TPageDonnees& acq, const QString& date, const QFont& police)
    : stock(acq.graphe), police(police) {
    // Comment lines that are blank or only spaces are dropped; the date line is always the last.
    for (const QString& l : acq.InfosPage.Commentaire)
        if (!l.trimmed().isEmpty()) entete << l;
    QStringList appareils;
    for (int v = 0; v < std::min(acq.graphe.NbreVoies, int(TEchantillons::MaxVoies)); ++v)
        if (const Tappareil* a = acq.AppareilAcq[v]) {
            appareils << a->SymboleGrandeur + QStringLiteral(" : ") + a->NomAppareil;
            // The axes' titles, as the window sets them before each drawing.
            stock.mondeY[v].Nom = a->SymboleGrandeur;
            stock.mondeY[v].Unite = a->UniteGrandeur;
        }
    // With no instrument the line is just "Acquisition du " followed by `date`.
    QString ligne = QStringLiteral("Acquisition du ") + date;
    if (!appareils.isEmpty()) ligne += QStringLiteral(" — ") + appareils.join(QStringLiteral(", "));
    entete << ligne;
}

QRect TPageGraphe::zoneGraphe() const {
    const QFontMetrics fm(policeEntete(police));
    // Worked example: 2 header lines, line spacing 17 and height 16 give 38 + 34 + 8 = 80. The
    // plot then spans x 38–1084 and y 80–755, both inclusive.
    const int haut = Marge + int(entete.size()) * fm.lineSpacing() + fm.height() / 2;
    return QRect(QPoint(Marge, haut),
                 QPoint(Taille.width() - Marge - 1, Taille.height() - Marge - 1));
}

void TPageGraphe::dessine(QPainter& p) const {
    p.fillRect(QRect(QPoint(0, 0), Taille), Qt::white);
    p.save();
    p.setFont(policeEntete(police));
    p.setPen(Qt::black);
    const QFontMetrics fm = p.fontMetrics();
    // The first baseline sits one ascent below the margin, so the text's top starts where
    // zoneGraphe starts counting.
    int y = Marge;
    for (const QString& l : entete) {
        p.drawText(Marge, y + fm.ascent(), l);
        y += fm.lineSpacing();
    }
    p.restore();
    Tgraphe g;
    g.stock = stock;
    g.Police = police;
    g.quadrillage = quadrillage;
    g.loupeAuto = loupeAuto;
    g.references = references;
    g.analyses = analyses;
    // The plot is confined to the rectangle under the header, computed with the same header font.
    g.LimiteFenetre = zoneGraphe();
    g.DessineSur(p);
}

bool TPageGraphe::exporte(const QString& chemin) const {
    const QString ext = extension(chemin);
    if (ext == QLatin1String("pdf")) {
        QPdfWriter pdf(chemin);
        // A4 landscape at 96 dpi with no margins is about 1122.5 × 793.7 device units, so the page
        // draws unscaled.
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF());
        pdf.setResolution(96);
        pdf.setTitle(entete.value(0));
        pdf.setCreator(QStringLiteral("Telmira"));
        QPainter p;
        if (!p.begin(&pdf)) return false;
        dessine(p);
        return p.end();
    }
    if (ext == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(chemin);
        svg.setSize(Taille);
        svg.setViewBox(QRect(QPoint(0, 0), Taille));
        svg.setResolution(96);
        svg.setTitle(entete.value(0));
        QPainter p;
        if (!p.begin(&svg)) return false;
        dessine(p);
        // A file of zero bytes counts as a failed write even when end() succeeds.
        return p.end() && QFileInfo(chemin).size() > 0;
    }
    if (ext == QLatin1String("png")) {
        // Twice the page's units: sharp enough for a printed report.
        QImage image(Taille * 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The squares and lines fall on whole pixels, as on screen: only the text is smoothed
            // (smoothing the squares' path made the export seconds long).
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(2, 2);
            dessine(p);
        }
        // 2 × 96 dpi is 7559 dots per metre after integer division, so viewers give the image the
        // physical size of the A4 page.
        image.setDotsPerMeterX(2 * 96 * 10000 / 254);
        image.setDotsPerMeterY(2 * 96 * 10000 / 254);
        return image.save(chemin, "PNG");
    }
    return false;
}

void TPageGraphe::imprime(QPrinter& imprimante) const {
    QPainter p;
    if (!p.begin(&imprimante)) return;
    const QRectF page = imprimante.pageLayout().paintRectPixels(imprimante.resolution());
    // The smaller ratio keeps the whole page on paper. For a 6800 × 4700 paint rectangle,
    // 6800/1123 ≈ 6.06 and 4700/794 ≈ 5.92, so 5.92 is used.
    const double echelle = std::min(page.width() / Taille.width(), page.height() / Taille.height());
    p.scale(echelle, echelle);
    dessine(p);
    p.end();
}

QFont PoliceGraphe() {
    QFont police(FamilleInstallee(QStringLiteral("Arial")));
    police.setPixelSize(12);
    return police;
}

QString FiltreGraphe() {
    return QStringLiteral("PDF (*.pdf)|*.pdf|SVG (*.svg)|*.svg|PNG (*.png)|*.png");
}

bool ExtensionGraphe(const QString& chemin) {
    // The same three extensions that exporte writes; anything else is refused.
    const QString ext = extension(chemin);
    return ext == QLatin1String("pdf") || ext == QLatin1String("svg") ||
           ext == QLatin1String("png");
}
