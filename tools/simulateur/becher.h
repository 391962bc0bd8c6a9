#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the beaker holds and how the electrode answers.
struct ReglagesBecher {
    // Volume (mL) and concentration (mol/L) of the acid or base titrated.
    double volumeBecher = 20;
    double concentrationBecher = 0.1;
    // The beaker holds a base titrated by hydrochloric acid; otherwise an acid titrated by
    // sodium hydroxide.
    bool base = false;
    // pKa of the weak acid, or of the weak base's conjugate acid; none when strong.
    std::optional<double> pKa;
    // Concentration of the titrant in the burette, mol/L.
    double concentrationTitrant = 0.1;
    // The electrode follows the solution's pH with this time constant, seconds.
    double constanteTemps = 3;

    // "hcl", "acetique" (acetic acid, pKa 4.76), "soude" (sodium hydroxide) or "ammoniac"
    // (ammonia, pKa 9.25); false for any other name.
    bool choisit(const QString& nom);
};

// A beaker of acid titrated by sodium hydroxide, or of base titrated by hydrochloric acid,
// delivered by the burette, with a pH electrode that settles exponentially towards the
// solution's pH.
class Becher {
public:
    // `volumeVerse(t)`: the volume of titrant delivered at time t (s).
    Becher(const ReglagesBecher& reglages, std::function<double(double)> volumeVerse);

    // The solution's pH once mixed, for a volume of titrant (charge balance, 25 °C).
    [[nodiscard]] double pHEquilibre(double volumeTitrant) const;
    // What the electrode reads at time t (calls in increasing time).
    double pH(double t);

private:
    ReglagesBecher reglages_;
    std::function<double(double)> volumeVerse_;
    bool premier_ = true;
    double tPrecedent_ = 0;
    double lu_ = 7;
};
