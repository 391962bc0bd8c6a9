// Data files read back: what the writers put out comes back (names, units, values, markers,
// comment, constants, every page), tables from other programs are read, and a damaged file is
// refused with its line and column.
#include "../commun/banc.h"

#include "base/cp1252.h"
#include "base/utilitaires.h"
#include "exchange/donnees.h"
#include "exchange/lecture.h"
#include "instruments/appareil.h"

#include <QTest>
#include <cmath>

namespace {
// Builds one page with two channels (pH without a unit, σ in µS), one marker, a two-line comment
// and one constant, so the writers have every kind of field to put out. The instruments live on
// the heap under unique_ptr, so the raw pointers in acq stay valid as long as the Page does; a
// TPageDonnees from donnees() must not outlive its Page.
struct Page {
    TEchantillons g;
    TInfosPage infos;
    std::unique_ptr<Tappareil> pH = std::make_unique<Tappareil>();
    std::unique_ptr<Tappareil> sigma = std::make_unique<Tappareil>();
    // Value-initialised to null; only the first two slots are filled in the constructor, matching
    // NbreVoies = 2.
    std::array<Tappareil*, TEchantillons::MaxVoies> acq{};

    // decalage shifts only the pH values, so the second page differs from the first: Page(4, 1)
    // gives pH 4, 4.125, 4.25, 4.375.
    explicit Page(int n, double decalage = 0) {
        pH->SymboleGrandeur = QStringLiteral("pH");
        pH->UniteGrandeur = QString();
        pH->Precision = 4;
        sigma->SymboleGrandeur = QStringLiteral("σ");
        sigma->UniteGrandeur = QStringLiteral("µS");
        sigma->Precision = 5;
        acq = {pH.get(), sigma.get()};
        g.NbreVoies = 2;
        g.NbrePoints = n;
        g.mondeX.Nom = QStringLiteral("V");
        g.mondeX.Unite = QStringLiteral("mL");
        // Quarters and eighths are exact in binary and short enough for the precision set above,
        // which lets the read-back values be compared with exact equality.
        for (int i = 0; i < n; ++i) {
            g.mondeX.valeur[i] = 0.25 * i;
            g.mondeY[0].valeur[i] = 3 + 0.125 * i + decalage;
            // Point 2 of σ is NaN, to check that a missing value survives writing and reading; the
            // others are 1250 + i.
            g.mondeY[1].valeur[i] = i == 2 ? NaN : 1250 + i;
        }
        // The single marker sits at 0.5, the abscissa of point 2.
        g.ListeRepere = {{0.5, QStringLiteral("ajout d'eau")}};
        infos.Commentaire = {QStringLiteral("Dosage de l'acide"), QStringLiteral("groupe 3")};
        infos.Const1 = true;
        infos.Nom1 = QStringLiteral("C");
        infos.Unite1 = QStringLiteral("mol/L");
        infos.Valeur1 = QStringLiteral("0.1");
    }
    TPageDonnees donnees() { return {g, infos, acq}; }
};
} // namespace

class TstLecture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void allerRetour_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("kw3") << "kw3";
        QTest::newRow("txt") << "txt";
        QTest::newRow("csv") << "csv";
    }
    // Two pages written as the program appends them, read back whole.
    void allerRetour() {
        QFETCH(QString, format);
        Page p1(6), p2(4, 1);
        QString texte;
        const bool csv = format == QLatin1String("csv");
        // The header is written once, from the first page, then each page is appended in turn; txt
        // and csv share the text writers and differ only by the csv flag.
        if (format == QLatin1String("kw3")) {
            EcritEnteteKW3(texte, p1.donnees());
            EcritPageKW3(texte, p1.donnees());
            EcritPageKW3(texte, p2.donnees());
        } else {
            EcritEnteteTexte(texte, p1.donnees(), csv);
            EcritPageTexte(texte, p1.donnees(), csv);
            EcritPageTexte(texte, p2.donnees(), csv);
        }
        // The reader is given the bytes a saved file would hold, not the QString.
        const TFichierLu f = LitDonnees(versCp1252(texte));
        QCOMPARE(f.erreur, QString());
        QCOMPARE(f.pages.size(), 2);
        for (int k = 0; k < 2; ++k) {
            const Page& attendu = k == 0 ? p1 : p2;
            const TPageLue& lu = f.pages[k];
            QCOMPARE(lu.NomX, QStringLiteral("V"));
            QCOMPARE(lu.UniteX, QStringLiteral("mL"));
            QCOMPARE(lu.voies.size(), 2);
            // The tables are in Windows-1252, which has no Greek letters.
            QCOMPARE(lu.voies[1].Symbole,
                     format == QLatin1String("kw3") ? QStringLiteral("σ") : QStringLiteral("?"));
            QCOMPARE(lu.voies[1].Unite, QStringLiteral("µS"));
            QCOMPARE(int(lu.abscisses.size()), attendu.g.NbrePoints);
            for (int i = 0; i < attendu.g.NbrePoints; ++i) {
                QCOMPARE(lu.abscisses[i], attendu.g.mondeX.valeur[i]);
                QCOMPARE(lu.voies[0].valeurs[i], attendu.g.mondeY[0].valeur[i]);
                const double s = attendu.g.mondeY[1].valeur[i];
                // NaN never equals itself, so a NaN expected value is checked with estNaN instead.
                QVERIFY(estNaN(s) ? estNaN(lu.voies[1].valeurs[i]) : lu.voies[1].valeurs[i] == s);
            }
            QCOMPARE(lu.reperes.size(), 1);
            QCOMPARE(lu.reperes[0].Valeur, 0.5);
            QCOMPARE(lu.reperes[0].Text, QStringLiteral("ajout d'eau"));
            QVERIFY(lu.infos.Const1);
            QVERIFY(!lu.infos.Const2);
            QCOMPARE(lu.infos.Valeur1, QStringLiteral("0.1"));
            // The constant's value is checked for every format; its name and unit, the comment and
            // the title only for kw3.
            if (format == QLatin1String("kw3")) {
                QCOMPARE(lu.infos.Nom1, QStringLiteral("C"));
                QCOMPARE(lu.infos.Unite1, QStringLiteral("mol/L"));
                QCOMPARE(lu.infos.Commentaire, attendu.infos.Commentaire);
                // Page sets no title, so only its fixed start is checked.
                QVERIFY(lu.titre.startsWith(QStringLiteral("Cinétique")));
            }
        }
    }

    // Each row is one table layout; y1 is the expected second value of the first channel, NaN
    // where that cell is empty.
    void autresProgrammes_data() {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<double>("y1");
        QTest::newRow("point-virgule, virgule décimale")
            << QByteArray("t;T\r\ns;°C\r\n0;20,5\r\n1;21,25\r\n") << 21.25;
        QTest::newRow("virgule, point décimal, UTF-8 avec BOM")
            << QByteArray("\xEF\xBB\xBFt,θ\ns,°C\n0,20.5\n1,21.25\n") << 21.25;
        QTest::newRow("tabulation, case vide") << QByteArray("t\tT\ns\t°C\n0\t20.5\n1\t\n") << NaN;
    }
    void autresProgrammes() {
        QFETCH(QByteArray, octets);
        QFETCH(double, y1);
        const TFichierLu f = LitDonnees(octets);
        QCOMPARE(f.erreur, QString());
        QCOMPARE(f.pages.size(), 1);
        const TPageLue& p = f.pages[0];
        QCOMPARE(p.UniteX, QStringLiteral("s"));
        QCOMPARE(p.voies[0].Unite, QStringLiteral("°C"));
        QCOMPARE(p.voies[0].valeurs[0], 20.5);
        // An empty cell reads as NaN, which only estNaN can match.
        QVERIFY(estNaN(y1) ? estNaN(p.voies[0].valeurs[1]) : p.voies[0].valeurs[1] == y1);
    }

    void endommage_data() {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("message");
        QTest::newRow("nombre illisible")
            << QByteArray("t\tpH\ns\t\n0\t7\n1\t7,2x\n")
            << "Fichier de données illisible (ligne 4, colonne 2) : nombre illisible « 7,2x »";
        QTest::newRow("colonne en moins") << QByteArray("t\tpH\ns\t\n0\t7\n1\n")
                                          << "Fichier de données illisible (ligne 4) : 2 "
                                             "colonnes attendues, 1 trouvées";
        QTest::newRow("kw3 tronqué")
            << QByteArray("MORVALDE KALVENTO WINDOWS 1.0\r\n£2 NOM VAR\r\nt\r\npH\r\n"
                          "£2 UNITE VAR\r\ns\r\n\r\n£1 PAGE COMMENT\r\nx\r\n&3 VALEUR VAR\r\n"
                          "0 7\r\n1 7.5\r\n")
            << "Fichier de données illisible (ligne 13) : fichier tronqué";
        QTest::newRow("kw3 valeur") << QByteArray("MORVALDE KALVENTO WINDOWS 1.0\r\n£2 NOM VAR\r\n"
                                                  "t\r\npH\r\n£1 PAGE COMMENT\r\nx\r\n"
                                                  "&2 VALEUR VAR\r\n0 7\r\n1 sept\r\n")
                                    << "Fichier de données illisible (ligne 9, colonne 2) : "
                                       "nombre illisible « sept »";
        QTest::newRow("vide") << QByteArray("\r\n")
                              << "Fichier de données illisible (ligne 1) : "
                                 "fichier vide";
    }
    void endommage() {
        QFETCH(QByteArray, octets);
        QFETCH(QString, message);
        const TFichierLu f = LitDonnees(octets);
        QCOMPARE(f.erreur, message);
        // On any error no page at all is returned, not even the ones read before the fault.
        QVERIFY(f.pages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstLecture)
#include "tst_lecture.moc"
