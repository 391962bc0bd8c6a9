#include "becher.h"

#include <cmath>

namespace {
constexpr double Ke = 1E-14;
} // namespace

bool ReglagesBecher::choisit(const QString& nom) {
    const QString n = nom.trimmed().toLower();
    struct Espece {
        const char* nom;
        bool base;
        std::optional<double> pKa;
    };
    static const Espece especes[] = {{"hcl", false, std::nullopt},
                                     {"acetique", false, 4.76},
                                     {"acétique", false, 4.76},
                                     {"soude", true, std::nullopt},
                                     {"ammoniac", true, 9.25}};
    for (const Espece& e : especes)
        if (n == QString::fromUtf8(e.nom)) {
            base = e.base;
            pKa = e.pKa;
            return true;
        }
    return false;
}

Becher::Becher(const ReglagesBecher& reglages, std::function<double(double)> volumeVerse)
    : reglages_(reglages), volumeVerse_(std::move(volumeVerse)) {}

double Becher::pHEquilibre(double volumeTitrant) const {
    const double Vt = std::max(0.0, volumeTitrant);
    const double total = reglages_.volumeBecher + Vt;
    const double espece = reglages_.concentrationBecher * reglages_.volumeBecher / total;
    const double titrant = reglages_.concentrationTitrant * Vt / total;
    const double Ka = reglages_.pKa ? std::pow(10.0, -*reglages_.pKa) : 0;
    // Charge balance: [H+] + cations = anions + [OH-]. Acid titrated: the cation is Na+ from the
    // titrant, the anion A-; base titrated: the cation is the base's protonated form (or Na+),
    // the anion Cl- from the titrant. The excess of charge grows with [H+]: halve the pH range.
    const auto exces = [&](double h) {
        if (reglages_.base) {
            const double cation = reglages_.pKa ? espece * h / (Ka + h) : espece;
            return h + cation - Ke / h - titrant;
        }
        const double anion = reglages_.pKa ? espece * Ka / (Ka + h) : espece;
        return h + titrant - Ke / h - anion;
    };
    double bas = -2;
    double haut = 16;
    for (int i = 0; i < 100; ++i) {
        const double milieu = (bas + haut) / 2;
        (exces(std::pow(10.0, -milieu)) > 0 ? bas : haut) = milieu;
    }
    return (bas + haut) / 2;
}

double Becher::pH(double t) {
    const double equilibre = pHEquilibre(volumeVerse_(t));
    if (premier_ || reglages_.constanteTemps <= 0) {
        lu_ = equilibre;
    } else {
        const double dt = std::max(0.0, t - tPrecedent_);
        lu_ = equilibre + (lu_ - equilibre) * std::exp(-dt / reglages_.constanteTemps);
    }
    premier_ = false;
    tPrecedent_ = t;
    return lu_;
}
