/*
 * Builds the command-line analysis report from a file already read, page by page and channel by
 * channel. For each channel it looks for an equivalence point, tries the half-equivalence only at
 * that point's abscissa, then fits a line over the page's whole abscissa range. A fit that fails
 * still gives a line of text.
 */
#include "analyse/rapport.h"

#include "analyse/analyse.h"

#include <algorithm>

QStringList RapportAnalyse(const TFichierLu& fichier, QChar separateur) {
    QStringList lignes;
    const bool plusieurs = fichier.pages.size() > 1;
    for (int k = 0; k < fichier.pages.size(); ++k) {
        const TPageLue& p = fichier.pages[k];
        const QString page = plusieurs ? QStringLiteral("Page %1 : ").arg(k + 1) : QString();
        const std::vector<double>& x = p.abscisses;
        // A page with no abscissas is skipped entirely and adds no line.
        if (x.empty()) continue;
        // The fit range is the real minimum and maximum, so abscissas out of order still cover
        // every sample.
        const auto [mini, maxi] = std::minmax_element(x.begin(), x.end());
        for (const TVoieLue& v : p.voies) {
            const QString nomY = v.Symbole.isEmpty() ? QStringLiteral("?") : v.Symbole;
            if (const auto e = PointEquivalence(x, v.valeurs)) {
                lignes << page + QStringLiteral("Équivalence : ") +
                              TexteEquivalence(*e, p.NomX, p.UniteX, nomY, v.Unite, separateur);
                if (const auto d = DemiEquivalence(x, v.valeurs, e->x))
                    lignes << page + QStringLiteral("Demi-équivalence : ") +
                                  TexteDemiEquivalence(*d, p.NomX, p.UniteX, nomY, v.Unite,
                                                       separateur);
            }
            // A fit fails with fewer than two valid samples or with all abscissas equal; the
            // report then says so instead of leaving the channel out.
            if (const auto d = AjustementLineaire(x, v.valeurs, *mini, *maxi))
                lignes << page + QStringLiteral("Droite ") +
                              TexteDroite(*d, nomY, v.Unite, p.UniteX, separateur);
            else
                lignes << page + nomY + QStringLiteral(" : pas assez de valeurs pour une droite");
        }
    }
    return lignes;
}
