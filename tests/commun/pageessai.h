#pragma once

// A page of samples filled by hand for the writers and the graph export: θ in °C and
// conductivity σ against t, one value missing, a comment, two constants and a marker; and the
// outside programs the exchange tests check the files with.
#include "exchange/donnees.h"
#include "instruments/appareil.h"

#include <QProcess>
#include <QStandardPaths>
#include <memory>

namespace pageessai {

constexpr int NbrePoints = 5;
inline const double X[NbrePoints] = {0, 0.5, 1, 1.5, 2};
inline const double Y0[NbrePoints] = {21.5, 22.125, 22.75, 23.375, 1e-7};
// The third value is missing.
inline const double Y1[NbrePoints] = {1.25, 1.5, 0, 1.75, -0.000125};

struct Page {
    TEchantillons stock;
    TInfosPage infos;
    std::array<Tappareil*, TEchantillons::MaxVoies> appareils{};
    std::unique_ptr<Tappareil> theta = std::make_unique<Tappareil>();
    std::unique_ptr<Tappareil> sigma = std::make_unique<Tappareil>();

    Page() {
        theta->SymboleGrandeur = QStringLiteral("θ");
        theta->UniteGrandeur = QStringLiteral("°C");
        theta->nomGrandeur = QStringLiteral("Température");
        theta->NomAppareil = QStringLiteral("Hanna HI 9032 (T)");
        sigma->SymboleGrandeur = QStringLiteral("σ");
        sigma->UniteGrandeur = QStringLiteral("mS");
        sigma->nomGrandeur = QStringLiteral("Conductivité");
        sigma->NomAppareil = QStringLiteral("CONSORT C3010 (mS)");
        appareils[0] = theta.get();
        appareils[1] = sigma.get();
        stock.NbreVoies = 2;
        stock.NbrePoints = NbrePoints;
        stock.mondeX.Nom = QStringLiteral("t");
        stock.mondeX.Unite = QStringLiteral("s");
        stock.mondeX.SetMinMax(0, 2);
        // The axes' titles, as the set-up gives them from the instruments.
        stock.mondeY[0].Nom = theta->SymboleGrandeur;
        stock.mondeY[0].Unite = theta->UniteGrandeur;
        stock.mondeY[1].Nom = sigma->SymboleGrandeur;
        stock.mondeY[1].Unite = sigma->UniteGrandeur;
        stock.mondeY[0].SetMinMax(20, 25);
        stock.mondeY[1].SetMinMax(-0.5, 2);
        for (int i = 0; i < NbrePoints; ++i) {
            stock.mondeX.valeur[i] = X[i];
            stock.mondeY[0].valeur[i] = Y0[i];
            stock.mondeY[1].valeur[i] = i == 2 ? std::nan("") : Y1[i];
        }
        stock.ListeRepere.append({1.25, QStringLiteral("ajout de 2 mL; « équivalence »")});
        infos.Commentaire = {QStringLiteral("Dilution de l'acide, λ = 589 nm"),
                             QStringLiteral("groupe 3")};
        infos.Const1 = infos.Const2 = true;
        infos.Nom1 = QStringLiteral("V0");
        infos.Unite1 = QStringLiteral("mL");
        infos.Valeur1 = QStringLiteral("20,5");
        infos.Nom2 = QStringLiteral("Opérateur");
        infos.Valeur2 = QStringLiteral("Zoé");
    }
    [[nodiscard]] TPageDonnees donnees() { return {stock, infos, appareils}; }
};

// Debian's python3 first: its csv module is the reference reader.
inline QString python() {
    const QString debian =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return debian.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : debian;
}

// Runs a program to its end; its standard output, or a null array when it failed.
inline QByteArray lance(const QString& programme, const QStringList& arguments,
                        const QByteArray& entree = {}, int ms = 120000) {
    QProcess p;
    p.start(programme, arguments);
    if (!p.waitForStarted()) return {};
    p.write(entree);
    p.closeWriteChannel();
    if (!p.waitForFinished(ms) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    const QByteArray sortie = p.readAllStandardOutput();
    return sortie.isNull() ? QByteArray("") : sortie;
}

} // namespace pageessai
